// Opens arbitrary bytes as a story script and runs it as the story step does:
// through the script manager on a temporary run with small label tables
// (flags, work variables of every kind, on/off words and keys), so the
// flow-control and variable commands execute. At most 1000 runs per input of
// at most 256 commands each (a script that jumps to itself forever ends each
// run at the budget), until an error, the end request or the code's end; a
// sub-script call is served by binding the same image one depth deeper, its
// return by unloading that depth. Also steps the forward-scan skip from every
// word. Nothing may read outside the image.
#include <cstdint>
#include <string>
#include <vector>

#include "script/wrd_interpreter.h"
#include "script/wrd_script_file.h"
#include "script/wrd_script_manager.h"
#include "writers/dat_writer.h"

namespace {

constexpr int kRuns = 1000;
constexpr uint32_t kCommandsPerRun = 256;

struct DiscardTrace : WrdTraceSink {
  uint32_t sum = 0;
  void TraceCommand(uint16_t position, const char* line) override { sum += position + static_cast<uint8_t>(line[0]); }
};

std::vector<uint8_t> LabelTable(const char* rows) {
  std::vector<uint8_t> image;
  std::string error;
  if (!DatBuildFromText(std::string("ラベル:LABEL\t種類:ASCII\tNo:u16\n") + rows, &image, &error)) __builtin_trap();
  return image;
}

// The names of the seeds (tests/script/wrd_flow_commands_test.cpp writes them).
WrdScriptManager* Manager() {
  static const std::vector<uint8_t> flags = LabelTable(
      "flgA\tFLG\t10\nflgB\tFLG\t11\nflgMascot\tFLG\t40\nflgCharaA\tFLG\t161\nflgCharaB\tFLG\t180\n"
      "flgMapOff\tFLG\t300\nflgVodezaOsasoi\tFLG\t301\nflgBackChannelClear\tFLG\t302\nflgHigh\tFLG\t65535\n");
  static const std::vector<uint8_t> works = LabelTable(
      "wkA\tWAK\t20\nwkB\tWAK\t21\nwkMode\tWAK\t2\nwkRndMax\tWAK\t10\nwkCoins\tWAK\t31\nwkFar\tWAK\t9999\n"
      "wkSpw\tSPW\t7\nwkSpwFar\tSPW\t900\nwkSsb\tSSB\t3\nwkSsbFar\tSSB\t40\nwkLov\tLOV\t3\nwkItem\tITEM\t1\n"
      "wkSkil\tSKIL\t1\nwkKsk\tKSK\t1\nwkSpe\tSPE\t2\nwkRul\tRUL\t1\nwkSin\tSIN\t2\nwkTrp\tTRP\t5\nwkOdd\tODD\t1\n"
      "wkWAIT\tWAK\t5\nwHeartDamage\tSPW\t30\nwkChapter\tWAK\t25\nwkNightTimeRand\tWAK\t29\nwkScreenMode\tWAK\t40\n");
  static const std::vector<uint8_t> words =
      LabelTable("on\tCMD\t1\noff\tCMD\t0\nkey_lamp\tKEY\t7\nkey_map\tKEY\t9\nkey_big\tKEY\t300\n");
  static WrdScriptManager* manager = [] {
    WrdScriptManager* m = WrdScriptManager::Create();
    if (m == nullptr || !m->BindLabelTable(kWrdLabelFlag, flags.data(), flags.size()) ||
        !m->BindLabelTable(kWrdLabelWork, works.data(), works.size()) ||
        !m->BindLabelTable(kWrdLabelCommand, words.data(), words.size())) {
      __builtin_trap();
    }
    return m;
  }();
  return manager;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static DiscardTrace trace;
  WrdScriptManager* manager = Manager();
  WrdInterpreter* interpreter = manager->GetInterpreter();
  // The reader only reads, but the image is its caller's: keep a copy of our own.
  std::vector<uint8_t> image(data, data + size);
  WrdScriptFile file;
  if (!file.Open(image.data(), image.size())) return 0;
  const uint8_t* code = file.GetCode();
  const uint32_t length = file.GetCodeLength();
  for (uint32_t position = 0; position < length; position += 2) {
    uint32_t next = 0;
    WrdSkipCommand(code, length, position, &next);
    if (next > length || (next <= position && next != length)) __builtin_trap();
  }

  manager->BeginTemporaryRun();
  if (!manager->BindDepth(0, image.data(), image.size(), nullptr, 0)) return 0;
  WrdScriptState* state = manager->GetWorkingState();
  interpreter->Reset();
  interpreter->SetTraceSink(&trace);
  interpreter->SetCommandBudget(kCommandsPerRun);
  for (int run = 0; run < kRuns && !interpreter->HasError() && manager->end_requested == 0; ++run) {
    if (manager->return_pending != 0) {
      manager->UnloadDepth(state->depth + 1);
      manager->return_pending = 0;
    }
    const int32_t depth = state->depth;
    if (depth >= kWrdDepthCount) __builtin_trap();
    // SUB made a deeper depth current: "load" the same image there.
    if (manager->GetReader(depth) == nullptr && !manager->BindDepth(depth, image.data(), image.size(), nullptr, 0)) {
      break;
    }
    const WrdScriptFile* reader = manager->GetReader(depth);
    if (state->pc[depth] >= reader->GetCodeLength()) break;
    interpreter->SetScript(reader);
    WrdExecute(interpreter, reader->GetCode(), &state->pc[depth]);
    if (state->pc[depth] > reader->GetCodeLength()) __builtin_trap();
  }
  interpreter->SetScript(nullptr);
  for (int32_t depth = 0; depth < kWrdDepthCount; ++depth) manager->UnloadDepth(depth);
  manager->EndRun();
  return 0;
}
