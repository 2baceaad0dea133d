// Seeds of the story-script targets, laid out word by word or written as
// assembler text and assembled by our writer (the script tests' fixtures).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_seeds.h"
#include "script_vm/wrd_opcodes.h"
#include "support/wrd_fixture.h"
#include "support/wrd_image_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// wrd_interpreter_fuzz: images laid out word by word (markers and waits,
// conditions and numbers, an unclosed condition) and two assembled scripts
// (a loop through every flow command, a label that jumps to itself).
void WrdInterpreterSeeds(SeedWriter& out) {
  using namespace wrd_image_fixture;
  const std::vector<std::string> params = {"on", "flgDoor", "==", "&&", "off", "wkA", "B_", "lab_end", "30"};
  const std::pair<const char*, Bytes> seeds[] = {
      {"markers_and_waits",
       BuildImage(CodeBytes({Op(kWrdFLG), 0, 1, Op(kWrdLOG), Op(kWrdCED), Op(kWrdCHN), 8, Op(kWrdLAB), 0,
                             Op(kWrdWIN), 0, 1, 2, 3, Op(kWrdX44), 0, 0, Op(kWrdCLR), Op(kWrdEND)}),
                  params, {"lab_start"})},
      {"conditions_and_numbers",
       BuildImage(CodeBytes({Op(kWrdIFF), 1, 2, 0, 3, 1, 2, 4, kClose, Op(kWrdJMP), 7, Op(kWrdIFW), 5, 6, 3, kClose,
                             Op(kWrdFON), 3, 40, Op(kWrdKNS), 8, 1, 2, 3, 4, Op(kWrdSWI), 5, Op(kWrdCAS), 1,
                             Op(kWrdCAS), 65535, Op(kWrdLBN), 7, Op(kWrdJMN), 7, Op(kWrdRTS)}),
                  params, {})},
      {"unclosed_condition", BuildImage(CodeBytes({Op(kWrdLOG), Op(kWrdIFF), 1, 2, 0, 3}), params, {})},
  };
  for (const auto& [name, image] : seeds) out.Add("wrd_interpreter_fuzz", std::string(name) + ".wrd", image);
  const std::pair<const char*, const char*> scripts[] = {
      {"flow_loop.wrd",
       "label lab_Loop\nWRK wkA += 1\nFLG on flgA\nIFF flgA == on && flgB != on\nJMN 1\nIFW wkA S_ 50\nJMN 1\n"
       "JMP lab_Loop\nsublabel 1\nSWI wkA\nCAS 50\n WRK wkB = key_lamp\n JMP lab_End\nCAS 65535\n"
       "KEY key_lamp on\nKEY key_lamp off\nlabel lab_End\nWRK wkA /= 0\nSUB chap0/sub lab_Top\nRTS\nEND\n"},
      {"self_jump.wrd", "label lab_Spin\nLOG\nJMP lab_Spin\n"},
  };
  for (const auto& [name, text] : scripts) {
    const Bytes image = q7test::AssembleWrd(text);
    if (out.Check(!image.empty(), name, "the script does not assemble")) out.Add("wrd_interpreter_fuzz", name, image);
  }
}

// wrd_script_file_fuzz: assembled scripts (empty, every command, flow, long
// names, strings, the laid-out form) and two of their texts.
void WrdScriptFileSeeds(SeedWriter& out) {
  const std::string long_name(200, 'n');
  const std::pair<std::string, std::string> seeds[] = {
      {"empty.wrd", ""},
      {"every_opcode.wrd", q7test::EveryOpcodeScript()},
      {"flow.wrd",
       "label lab_Start\nFLG on flgA\nIFF flgA == on && flgB != off\nJMN 1\nWRK wkA += 1\n"
       "SWI wkA\nCAS 1\nJMP lab_Start\nCAS 65535\nsublabel 1\nLOC 3\nBTN\nSUB c01/c01_000 lab_Top\nRTS\nEND\n"},
      {"long_names.wrd", "label " + long_name + "\nCHN " + long_name + "x\nstring \"" + long_name + "\"\n"},
      {"strings.wrd", "LOC 0\nstring \"最初\"\nstring \"\"\nstring \"😀\\uD800\"\n"},
      {"laid_out.wrd", q7test::kWrdLaidOutScript},
  };
  for (const auto& [name, source] : seeds) {
    const Bytes image = q7test::AssembleWrd(source.c_str());
    if (out.Check(name == "empty.wrd" || !image.empty(), name.c_str(), "the script does not assemble")) {
      out.Add("wrd_script_file_fuzz", name, image);
    }
  }
  const std::string text = q7test::EveryOpcodeScript();
  out.Add("wrd_script_file_fuzz", "text_form.txt", Bytes(text.begin(), text.end()));
  const std::string laid_out = q7test::kWrdLaidOutScript;
  out.Add("wrd_script_file_fuzz", "laid_out.txt", Bytes(laid_out.begin(), laid_out.end()));
}

}  // namespace

void WriteScriptSeeds(SeedWriter& out) {
  WrdInterpreterSeeds(out);
  WrdScriptFileSeeds(out);
}
