// The story bytecode interpreter: runs and where they end, waiting commands,
// the markers it runs itself, argument decoding (texts, raw numbers, cleared
// slots), the hold countdown, the trace, the forward-scan skip and the faults
// of a broken script, which end the run with an error instead of a read
// outside the code.
#include "script_vm/wrd_interpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "kernel/byte_order.h"
#include "script/wrd_handler_table.h"
#include "script_vm/wrd_opcodes.h"
#include "script_vm/wrd_script_file.h"
#include "support/wrd_image_fixture.h"

namespace {
using namespace wrd_image_fixture;

struct TraceRecorder : WrdTraceSink {
  std::vector<std::pair<uint16_t, std::string>> lines;
  void TraceCommand(uint16_t position, const char* line) override { lines.emplace_back(position, line); }
  // "position line" per command of the runs since the last call.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    for (const auto& [position, line] : lines) out.push_back(std::to_string(position) + " " + line);
    lines.clear();
    return out;
  }
};

// One opened script with an interpreter tracing into a recorder. The
// interpreter runs the machine's own table: the game's commands only consume
// their arguments here (their own tests run them in a story run).
struct Runner {
  std::vector<uint8_t> image;
  WrdScriptFile file;
  WrdInterpreter interpreter;
  TraceRecorder trace;
  uint16_t pc = 0;

  explicit Runner(const std::vector<uint8_t>& code, std::vector<std::string> params = {},
                  std::vector<std::string> labels = {})
      : image(BuildImage(code, params, labels)) {
    std::string reason;
    EXPECT_TRUE(file.Open(image.data(), image.size(), &reason)) << reason;
    interpreter.SetScript(&file);
    interpreter.SetTraceSink(&trace);
  }
  uint16_t Run() { return WrdExecute(&interpreter, file.GetCode(), &pc); }
};

using Lines = std::vector<std::string>;

TEST(WrdInterpreter, FlgEndsTheRunAndTheNextRunGoesOnThroughLogCedChn) {
  Runner r(CodeBytes({Op(kWrdFLG), 0, 1, Op(kWrdLOG), Op(kWrdCED), Op(kWrdCHN), 2, Op(kWrdCLR), Op(kWrdEND)}),
           {"on", "flgDoor", "30"});
  EXPECT_EQ(r.Run(), 6);
  EXPECT_EQ(r.trace.Take(), Lines({"0 FLG on flgDoor"}));
  EXPECT_EQ(r.Run(), 16);
  EXPECT_EQ(r.trace.Take(), Lines({"6 LOG", "8 CED", "10 CHN 30", "14 CLR"}));
  EXPECT_EQ(r.pc, 16);
  EXPECT_EQ(r.Run(), 18);  // END: the code's end, which is the caller's to see
  EXPECT_FALSE(r.interpreter.HasError());
  EXPECT_STREQ(r.interpreter.GetTraceLine(), "END");
}

// A command that waits twice, then goes on; it records what it saw each time.
struct WaitProbe {
  int calls = 0;
  std::vector<std::string> seen;
};
WaitProbe g_wait;
int32_t WaitTwice(WrdInterpreter* in) {
  ++g_wait.calls;
  g_wait.seen.push_back(std::to_string(in->GetPc()) + " " + std::string(in->GetText(0)) + in->GetText(3));
  return g_wait.calls <= 2 ? in->Wait() : 1;
}

TEST(WrdInterpreter, AWaitingCommandRunsAgainEachRunFromItsOpcodeWord) {
  g_wait = {};
  Runner r(CodeBytes({Op(kWrdLOG), Op(kWrdWIN), 0, 1, 2, 3, Op(kWrdLOG), Op(kWrdCLR)}), {"a", "b", "c", "d"});
  r.interpreter.SetHandler(kWrdWIN, WaitTwice);
  EXPECT_EQ(r.Run(), 2);
  EXPECT_EQ(r.Run(), 2);
  EXPECT_EQ(r.trace.Take(), Lines({"0 LOG", "2 WIN a b c d", "2 WIN a b c d"}));
  EXPECT_EQ(r.Run(), 16);
  EXPECT_EQ(r.trace.Take(), Lines({"2 WIN a b c d", "12 LOG", "14 CLR"}));
  EXPECT_EQ(g_wait.seen, Lines({"4 ad", "4 ad", "4 ad"}));
}

TEST(WrdInterpreter, RunningIntoAMarkerCostsExactlyOneRun) {
  struct Case {
    WrdOp op;
    std::vector<uint16_t> words;
    const char* line;
  };
  const Case cases[] = {
      {kWrdLAB, {1}, "LAB lab_second"}, {kWrdCLR, {}, "CLR"}, {kWrdRET, {}, "RET"},
      {kWrdMSC, {0}, "MSC word"},       {kWrdENT, {}, "ENT"}, {kWrdX43, {7}, "X43"},
      {kWrdX44, {7, 7}, "X44"},         {kWrdX45, {7}, "X45"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<uint16_t> words = {Op(kWrdCHN), 0, Op(c.op)};
    words.insert(words.end(), c.words.begin(), c.words.end());
    const uint16_t after = static_cast<uint16_t>(2 * words.size());
    words.insert(words.end(), {Op(kWrdLOG), Op(kWrdCLR)});
    Runner r(CodeBytes(words), {"word"}, {"lab_first", "lab_second"});
    EXPECT_EQ(r.Run(), after);
    EXPECT_EQ(r.trace.Take(), Lines({"0 CHN word", "4 " + std::string(c.line)}));
    // The skipped words of 0x43-0x45 are not decoded, and nothing is left of CHN's.
    const char* text = c.op == kWrdLAB ? "lab_second" : c.op == kWrdMSC ? "word" : nullptr;
    if (text != nullptr) {
      EXPECT_STREQ(r.interpreter.GetText(0), text);
    } else {
      EXPECT_EQ(r.interpreter.GetText(0), nullptr);
    }
    EXPECT_EQ(r.Run(), after + 4);
    EXPECT_FALSE(r.interpreter.HasError());
  }
}

TEST(WrdInterpreter, CasRunIntoGoesBackToTheSwitchResumePositionNextRun) {
  Runner r(CodeBytes({Op(kWrdLOG), Op(kWrdCAS), 7, Op(kWrdLOG), Op(kWrdCLR), Op(kWrdCLR)}));
  r.interpreter.switch_resume = 10;
  EXPECT_EQ(r.Run(), 10);
  EXPECT_EQ(r.trace.Take(), Lines({"0 LOG", "2 CAS 7"}));
}

std::string Name(char prefix, int i) {
  char name[16];
  std::snprintf(name, sizeof(name), "%c%d", prefix, i);
  return name;
}

// Copies the argument slots of the command it replaces.
struct Slots {
  const char* texts[WrdInterpreter::kArgumentSlots];
  uint16_t numbers[WrdInterpreter::kArgumentSlots];
};
Slots g_slots;
int32_t CaptureSlots(WrdInterpreter* in) {
  for (int i = 0; i < WrdInterpreter::kArgumentSlots; ++i) {
    g_slots.texts[i] = in->GetText(i);
    g_slots.numbers[i] = in->GetNumber(i);
  }
  return 0;
}

// Every command after one that filled eleven slots: its raw-number positions
// arrive as numbers, the rest as parameter (LAB: label) names, and every slot
// past its own words is empty.
TEST(WrdInterpreter, ArgumentsDecodeAsTextsOrRawNumbersAndNothingIsLeftBeyondACommandsWords) {
  const std::vector<std::pair<WrdOp, std::vector<int>>> number_positions = {
      {kWrdSPW, {1}}, {kWrdLIG, {1}},    {kWrdKNS, {1, 2, 3, 4}}, {kWrdFON, {0, 1}},
      {kWrdLOC, {0}}, {kWrdCAS, {0}},    {kWrdLBN, {0}},          {kWrdJMN, {0}},
  };
  std::vector<std::string> params, labels;
  for (int i = 0; i < 12; ++i) {
    params.push_back(Name('p', i));
    labels.push_back(Name('l', i));
  }
  for (uint32_t op = 0; op < kWrdOpcodeCount; ++op) {
    const WrdOpcodeInfo* info = WrdGetOpcodeInfo(op);
    if (op == kWrdIFF || op == kWrdIFW || op == kWrdX43 || op == kWrdX44 || op == kWrdX45) continue;
    SCOPED_TRACE(info->mnemonic);
    std::vector<int> numbers;
    for (const auto& [number_op, positions] : number_positions) {
      if (number_op == op) numbers = positions;
    }
    std::vector<uint16_t> words = {Op(kWrdCSM), 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, Op(static_cast<WrdOp>(op))};
    for (int i = 0; i < info->words; ++i) words.push_back(static_cast<uint16_t>(i));
    Runner r(CodeBytes(words), params, labels);
    // The filler only fills the slots and ends the run (its own work needs a story run).
    r.interpreter.SetHandler(kWrdCSM, [](WrdInterpreter*) { return int32_t{0}; });
    r.interpreter.SetHandler(op, CaptureSlots);
    g_slots = {};
    EXPECT_EQ(r.Run(), 24);
    EXPECT_STREQ(r.interpreter.GetText(10), "p11");
    r.Run();
    ASSERT_FALSE(r.interpreter.HasError()) << r.interpreter.GetError().text;
    for (int i = 0; i < WrdInterpreter::kArgumentSlots; ++i) {
      SCOPED_TRACE(i);
      const bool number = std::find(numbers.begin(), numbers.end(), i) != numbers.end();
      if (i >= info->words) {
        EXPECT_EQ(g_slots.texts[i], nullptr);
        EXPECT_EQ(g_slots.numbers[i], 0);
      } else if (number) {
        EXPECT_EQ(g_slots.texts[i], nullptr);
        EXPECT_EQ(g_slots.numbers[i], i);
      } else {
        EXPECT_STREQ(g_slots.texts[i], Name(op == kWrdLAB ? 'l' : 'p', i).c_str());
        EXPECT_EQ(g_slots.numbers[i], 0);
      }
    }
  }
}

TEST(WrdInterpreter, CommandsOfLaterWorkConsumeTheirArgumentsAndGoOnOrEndByTheirKind) {
  const std::pair<WrdOp, bool> cases[] = {
      {kWrdFLG, false}, {kWrdWRK, true}, {kWrdCHN, true}, {kWrdSE, false},
      {kWrdKEY, true},  {kWrdBTN, false}, {kWrdEND, false}, {kWrdRTS, false},
  };
  for (const auto& [op, continues] : cases) {
    const WrdOpcodeInfo* info = WrdGetOpcodeInfo(op);
    SCOPED_TRACE(info->mnemonic);
    std::vector<uint16_t> words = {Op(op)};
    words.resize(1 + info->words, 0);
    const uint16_t after = static_cast<uint16_t>(2 * words.size());
    words.insert(words.end(), {Op(kWrdLOG), Op(kWrdCLR)});
    Runner r(CodeBytes(words), {"x"});
    EXPECT_EQ(r.Run(), continues ? after + 4 : after);
  }
}

TEST(WrdInterpreter, IffAndIfwPlaceholdersSkipTheirConditionListsAndTraceThem) {
  Runner r(CodeBytes({Op(kWrdIFF), 0, 1, 2, 3, 4, 5, 6, kClose, Op(kWrdJMP), 9,  //
                      Op(kWrdIFW), 7, 8, 65535, kClose, Op(kWrdCLR)}),
           {"flgA", "==", "on", "&&", "flgB", "!=", "off", "wkA", "B_", "lab_else"});
  EXPECT_EQ(r.Run(), 34);
  EXPECT_EQ(r.trace.Take(),
            Lines({"0 IFF flgA == on && flgB != off", "18 JMP lab_else", "22 IFW wkA B_ 65535", "32 CLR"}));
}

TEST(WrdInterpreter, TheHoldCountdownLosesOneEachRunDownToZero) {
  Runner r(CodeBytes({Op(kWrdCLR), Op(kWrdCLR), Op(kWrdCLR), Op(kWrdCLR)}));
  r.interpreter.hold_countdown = 2;
  std::vector<int32_t> seen;
  for (int i = 0; i < 3; ++i) {
    r.Run();
    seen.push_back(r.interpreter.hold_countdown);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 0, 0}));
}

TEST(WrdInterpreter, AWordThatIsNoCommandEndsTheRunJustPastIt) {
  Runner r(CodeBytes({0x1234, 0x704C, Op(kWrdFON), 3, 40, Op(kWrdCLR)}));
  EXPECT_EQ(r.Run(), 2);
  EXPECT_EQ(r.Run(), 4);
  EXPECT_TRUE(r.trace.Take().empty());
  EXPECT_EQ(r.Run(), 12);
  EXPECT_EQ(r.trace.Take(), Lines({"4 FON 3 40", "10 CLR"}));
  EXPECT_FALSE(r.interpreter.HasError());
}

TEST(WrdInterpreter, WithoutATraceSinkNothingIsTraced) {
  Runner r(CodeBytes({Op(kWrdLOG), Op(kWrdCLR)}));
  r.interpreter.SetTraceSink(nullptr);
  EXPECT_EQ(r.Run(), 4);
  EXPECT_STREQ(r.interpreter.GetTraceLine(), "");
}

int32_t JumpFarAway(WrdInterpreter* in) {
  in->JumpTo(0x1000);
  return 1;
}

// Broken scripts: the run ends where the fault is, with an error that stays
// (later runs do nothing), and nothing is read outside the code or a table.
TEST(WrdInterpreter, FaultsOfABrokenScriptEndTheRunWithAnError) {
  struct Case {
    const char* name;
    std::vector<uint8_t> code;
    std::vector<std::string> params;
    std::vector<std::string> labels;
    uint16_t start;
    WrdFault fault;
    uint16_t position;
    WrdHandler jmp = nullptr;
  };
  const Case cases[] = {
      {"arguments past the code", CodeBytes({Op(kWrdLOG), Op(kWrdFLG), 0}), {"on"}, {}, 0,
       WrdFault::kArgumentsPastCode, 2},
      {"skipped words past the code", CodeBytes({Op(kWrdX44), 0}), {}, {}, 0, WrdFault::kArgumentsPastCode, 0},
      {"parameter index past the table", CodeBytes({Op(kWrdLOG), Op(kWrdCHN), 1}), {"a"}, {}, 0,
       WrdFault::kParameterIndex, 2},
      {"label index past the table", CodeBytes({Op(kWrdLAB), 1}), {}, {"lab_a"}, 0, WrdFault::kLabelIndex, 0},
      {"IFF without its closing word", CodeBytes({Op(kWrdIFF), 0, 0, 0, 0, 0}), {"a"}, {}, 0,
       WrdFault::kUnclosedConditions, 0},
      {"IFW without its closing word", CodeBytes({Op(kWrdLOG), Op(kWrdIFW), 0, 0, 5}), {"a"}, {}, 0,
       WrdFault::kUnclosedConditions, 2},
      {"jump past the code", CodeBytes({Op(kWrdLOG), Op(kWrdJMP), 0}), {"lab_x"}, {}, 0, WrdFault::kPcPastCode, 2,
       JumpFarAway},
      {"run starting at the code's end", CodeBytes({Op(kWrdLOG)}), {}, {}, 2, WrdFault::kPcPastCode, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runner r(c.code, c.params, c.labels);
    if (c.jmp != nullptr) r.interpreter.SetHandler(kWrdJMP, c.jmp);
    r.pc = c.start;
    for (int run = 0; run < 4 && !r.interpreter.HasError(); ++run) r.Run();
    ASSERT_TRUE(r.interpreter.HasError());
    EXPECT_EQ(r.interpreter.GetError().fault, c.fault);
    EXPECT_EQ(r.interpreter.GetError().position, c.position);
    EXPECT_EQ(r.pc, c.position);
    EXPECT_NE(r.interpreter.GetError().text[0], '\0');
    r.trace.Take();
    EXPECT_EQ(r.Run(), c.position);
    EXPECT_TRUE(r.trace.Take().empty());
  }
}

TEST(WrdInterpreter, DecodingDirectlyIsBoundedByTheCodeAndTheTables) {
  Runner r(CodeBytes({Op(kWrdIFF), 0, 1, 0x7049}), {"flgA", "=="});
  r.interpreter.SetPosition(r.file.GetCode(), 2);
  EXPECT_TRUE(r.interpreter.DecodeArguments(2, 6, 2));
  EXPECT_STREQ(r.interpreter.GetText(1), "==");
  EXPECT_EQ(r.interpreter.GetNumber(2), 0x7049);
  EXPECT_FALSE(r.interpreter.DecodeArguments(2, 8));
  EXPECT_EQ(r.interpreter.GetError().fault, WrdFault::kArgumentsPastCode);
  r.interpreter.ClearError();
  EXPECT_FALSE(r.interpreter.DecodeArguments(2, 6));
  EXPECT_EQ(r.interpreter.GetError().fault, WrdFault::kParameterIndex);
  r.interpreter.ClearError();
  EXPECT_FALSE(r.interpreter.DecodeLabelArguments(2, 2));
  EXPECT_EQ(r.interpreter.GetError().fault, WrdFault::kLabelIndex);
}

TEST(WrdSkipCommand, StepsOverOneCommandWithoutEverPassingTheCode) {
  struct Case {
    const char* name;
    std::vector<uint16_t> words;
    uint32_t position;
    uint32_t next;
    bool ok;
  };
  const Case cases[] = {
      {"plain command", {Op(kWrdFLG), 0, 1, Op(kWrdLOG)}, 0, 6, true},
      {"marker that skips words", {Op(kWrdX44), 0, 0}, 0, 6, true},
      {"condition list", {Op(kWrdIFF), 0, 1, 2, kClose, Op(kWrdLOG)}, 0, 10, true},
      {"condition list, closing word only", {Op(kWrdIFW), kClose}, 0, 4, true},
      {"condition list without its closing word", {Op(kWrdIFF), 0, 1, 2, 3}, 0, 10, false},
      {"arguments past the code", {Op(kWrdLOG), Op(kWrdFLG), 0}, 2, 6, false},
      {"a word that is no command", {0x1234, Op(kWrdLOG)}, 0, 2, true},
      {"at the code's end", {Op(kWrdLOG)}, 2, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> code = CodeBytes(c.words);
    uint32_t next = 12345;
    EXPECT_EQ(WrdSkipCommand(code.data(), static_cast<uint32_t>(code.size()), c.position, &next), c.ok);
    EXPECT_EQ(next, c.next);
  }
}

}  // namespace
