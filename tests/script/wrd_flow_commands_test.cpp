// The flow-control and variable commands run through the script manager on a
// temporary run: each command as a table of small assembled scripts with the
// flags, work variables and program counter they leave; waits, the end of a
// run, sub-script calls and returns; and the faults of a broken script (a
// missing closing word, a division by zero, a jump past the code, an unknown
// name), which end the story with an error or, for a division, keep the
// variable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "save/save_data.h"
#include "script/wrd_handler_table.h"
#include "script_vm/wrd_interpreter.h"
#include "script_vm/wrd_opcodes.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "support/wrd_fixture.h"
#include "trial/trial_controller.h"
#include "wrd_test_fixture.h"
#include "writers/dat_writer.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace wrd_flow_commands_test {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kFlagA = 10, kFlagB = 11, kFlagC = 12;
constexpr int kWorkA = 20, kWorkB = 21;

class WrdFlowTest : public q7test::WrdManagerTest {
 protected:
  void SetUp() override {
    WrdManagerTest::SetUp();
    flags_ = q7test::LabelTableImage(
        "flgA\tFLG\t10\nflgB\tFLG\t11\nflgC\tFLG\t12\nflgMapOff\tFLG\t300\nflgButtonTrigReq\tFLG\t13\nflgMascot3\tFLG\t"
        "35\n");
    works_ = q7test::LabelTableImage(
        "wkA\tWAK\t20\nwkB\tWAK\t21\nwkRndMax\tWAK\t10\nwkSpw\tSPW\t40\nwkSsb\tSSB\t2\nwkOdd\tNONE\t3\n"
        "wkScreenMode\tWAK\t22\nwHeartDamage\tSPW\t30\n");
    words_ = q7test::LabelTableImage(
        "on\tCMD\t1\noff\tCMD\t0\nkey_lamp\tKEY\t7\nkey_map\tKEY\t9\nkey_rope\tKEY\t11\nkey_coin\tKEY\t13\n"
        "key_gem\tKEY\t15\n");
    ASSERT_TRUE(manager_->BindLabelTable(kWrdLabelFlag, flags_.data(), flags_.size()));
    ASSERT_TRUE(manager_->BindLabelTable(kWrdLabelWork, works_.data(), works_.size()));
    ASSERT_TRUE(manager_->BindLabelTable(kWrdLabelCommand, words_.data(), words_.size()));
    manager_->BeginTemporaryRun();
    state_ = manager_->GetWorkingState();
    interpreter_ = manager_->GetInterpreter();
  }

  void Load(const std::string& text) { Bind(q7test::AssembleWrd(text.c_str())); }
  void Bind(Bytes image) {
    image_ = std::move(image);
    std::string reason;
    ASSERT_TRUE(manager_->BindDepth(0, image_.data(), image_.size(), nullptr, 0, &reason)) << reason;
    state_->depth = 0;
    state_->pc[0] = 0;
    interpreter_->Reset();
  }
  const WrdScriptFile* Reader() const { return manager_->GetReader(0); }
  uint16_t& Pc() { return state_->pc[0]; }
  // One run of depth 0, as the story step does it.
  uint16_t Run() {
    interpreter_->SetScript(Reader());
    return WrdExecute(interpreter_, Reader()->GetCode(), &Pc());
  }
  // Runs until the code's end (or an error); the count of runs.
  int RunToEnd() {
    int runs = 0;
    while (runs < 50 && Pc() < Reader()->GetCodeLength() && !interpreter_->HasError()) {
      Run();
      ++runs;
    }
    return runs;
  }
  std::string Error() const { return interpreter_->HasError() ? interpreter_->GetError().text : ""; }

  Bytes flags_, works_, words_, image_;
  WrdScriptState* state_ = nullptr;
  WrdInterpreter* interpreter_ = nullptr;
};

// A branch that records which way it went in wkB: 1 then, 2 else.
std::string Branch(const std::string& test) {
  return test + "\n JMN 1\n WRK wkB = 1\n JMP lab_End\nsublabel 1\n WRK wkB = 2\nlabel lab_End\n";
}

struct Case {
  const char* name;
  std::string script;
  std::function<void(WrdScriptState*)> before;
  int runs;  // runs to the code's end
  std::function<void(const WrdScriptState&, WrdScriptManager*)> check;
};

auto Flags(std::vector<std::pair<int, bool>> flags) {
  return [flags](const WrdScriptState& s, WrdScriptManager*) {
    for (const auto& [n, on] : flags) EXPECT_EQ(s.GetFlag(n), on) << "flag " << n;
  };
}
auto Works(std::vector<std::pair<int, int16_t>> works) {
  return [works](const WrdScriptState& s, WrdScriptManager*) {
    for (const auto& [n, v] : works) EXPECT_EQ(s.GetWork(n), v) << "work " << n;
  };
}
auto SetFlags(std::vector<int> flags) {
  return [flags](WrdScriptState* s) {
    for (int n : flags) s->SetFlag(n, true);
  };
}
auto SetWorks(std::vector<std::pair<int, int16_t>> works) {
  return [works](WrdScriptState* s) {
    for (const auto& [n, v] : works) s->SetWork(n, v);
  };
}
auto Keys(std::vector<uint8_t> keys) {
  return [keys](const WrdScriptState& s, WrdScriptManager*) {
    EXPECT_EQ(std::vector<uint8_t>(s.key_entries, s.key_entries + s.key_entry_count), keys);
  };
}
const auto kNothing = [](WrdScriptState*) {};

TEST_F(WrdFlowTest, CommandsLeaveTheirFlagsVariablesAndProgramCounter) {
  const Case cases[] = {
      // FLG ends the run; LAB at the end costs one more.
      {"FLG sets", "FLG on flgA\nlabel lab_End\n", kNothing, 2, Flags({{kFlagA, true}})},
      {"FLG clears", "FLG off flgA\nlabel lab_End\n", SetFlags({kFlagA}), 2, Flags({{kFlagA, false}})},
      {"FLG flgMapOff hides the stage", "FLG on flgMapOff\nlabel lab_End\n", kNothing, 2,
       [](const WrdScriptState& s, WrdScriptManager*) {
         EXPECT_TRUE(s.GetFlag(300));
         EXPECT_EQ(s.stage_visible, 0);
       }},
      {"FLG flgButtonTrigReq sets the button guard", "FLG on flgButtonTrigReq\nlabel lab_End\n", kNothing, 2,
       [](const WrdScriptState&, WrdScriptManager* m) { EXPECT_EQ(m->Story().button_guard, 1); }},
      {"FLG of a hidden mascot marks it found in the save image, on or off", "FLG off flgMascot3\nlabel lab_End\n",
       kNothing, 2,
       [](const WrdScriptState& s, WrdScriptManager*) {
         EXPECT_FALSE(s.GetFlag(35));
         EXPECT_EQ(SaveData::IsHiddenMascotFound(3), 1);
       }},
      // IFF and IFW continue; the WRK of the branch ends the run, JMP goes on.
      {"IFF == on, set", Branch("IFF flgA == on"), SetFlags({kFlagA}), 2, Works({{kWorkB, 1}})},
      {"IFF == on, clear", Branch("IFF flgA == on"), kNothing, 2, Works({{kWorkB, 2}})},
      {"IFF != off, set", Branch("IFF flgA != off"), SetFlags({kFlagA}), 2, Works({{kWorkB, 1}})},
      {"IFF with a value that is neither on nor off", Branch("IFF flgA == maybe"), SetFlags({kFlagA}), 2,
       Works({{kWorkB, 2}})},
      // "||" stops on true, "&&" on false: the unknown flag is never looked up.
      {"IFF || stops on true", Branch("IFF flgA == on || flgUnknown == on"), SetFlags({kFlagA}), 2,
       Works({{kWorkB, 1}})},
      {"IFF && stops on false", Branch("IFF flgA == on && flgUnknown == on"), kNothing, 2, Works({{kWorkB, 2}})},
      {"IFF left to right, no precedence", Branch("IFF flgA == on && flgB == on || flgC == on"),
       SetFlags({kFlagA, kFlagC}), 2, Works({{kWorkB, 1}})},
      {"IFF the last condition decides", Branch("IFF flgA == on || flgB == on && flgC == on"), SetFlags({kFlagB}), 2,
       Works({{kWorkB, 2}})},
      {"IFW B_ is signed", Branch("IFW wkA B_ 3"), SetWorks({{kWorkA, -1}}), 2, Works({{kWorkB, 2}})},
      {"IFW S_ is signed", Branch("IFW wkA S_ 3"), SetWorks({{kWorkA, -1}}), 2, Works({{kWorkB, 1}})},
      {"IFW ==", Branch("IFW wkA == -4"), SetWorks({{kWorkA, -4}}), 2, Works({{kWorkB, 1}})},
      {"IFW !=", Branch("IFW wkA != 4"), SetWorks({{kWorkA, 4}}), 2, Works({{kWorkB, 2}})},
      {"IFW B= and S=", Branch("IFW wkA B= 5 && wkA S= 5"), SetWorks({{kWorkA, 5}}), 2, Works({{kWorkB, 1}})},
      {"IFW an unknown comparison is false", Branch("IFW wkA >= 0"), kNothing, 2, Works({{kWorkB, 2}})},
      // WRK ends the run.
      {"WRK =", "WRK wkA = 7\nlabel lab_End\n", kNothing, 2, Works({{kWorkA, 7}})},
      {"WRK += -= *= /=", "WRK wkA += 5\nWRK wkA *= 3\nWRK wkA -= 1\nWRK wkA /= 4\nlabel lab_End\n",
       SetWorks({{kWorkA, 2}}), 5, Works({{kWorkA, 5}})},
      {"WRK /= is signed", "WRK wkA /= 2\nlabel lab_End\n", SetWorks({{kWorkA, -9}}), 2, Works({{kWorkA, -4}})},
      {"WRK a named value", "WRK wkA = key_map\nlabel lab_End\n", kNothing, 2, Works({{kWorkA, 9}})},
      {"WRK wraps at 16 bits", "WRK wkA += 1\nlabel lab_End\n", SetWorks({{kWorkA, 32767}}), 2,
       Works({{kWorkA, -32768}})},
      {"WRK a special work", "WRK wkSpw = 4\nlabel lab_End\n", kNothing, 2,
       [](const WrdScriptState&, WrdScriptManager* m) { EXPECT_EQ(m->GetRuntimeState()->special_work[40], 4); }},
      {"WRK an unknown kind is special work 0", "WRK wkOdd = 6\nlabel lab_End\n", kNothing, 2,
       [](const WrdScriptState&, WrdScriptManager* m) { EXPECT_EQ(m->GetRuntimeState()->special_work[0], 6); }},
      {"WRK SSB applies the operator once, clamped at 0", "WRK wkSsb += 3\nWRK wkSsb -= 9\nlabel lab_End\n",
       [](WrdScriptState* s) { s->ssb_values[18] = 2; }, 3,
       [](const WrdScriptState& s, WrdScriptManager*) { EXPECT_EQ(s.ssb_values[18], 0); }},
      {"WRK wkScreenMode goes on", "WRK wkScreenMode = 1\nLOG\nlabel lab_End\n", kNothing, 1, Works({{22, 1}})},
      {"WRK wkRndMax", "WRK wkRndMax = 5\nlabel lab_End\n", kNothing, 2,
       [](const WrdScriptState& s, WrdScriptManager*) {
         EXPECT_EQ(s.GetWork(10), 5);
         EXPECT_GE(s.GetWork(9), 0);
         EXPECT_LE(s.GetWork(9), 5);
       }},
      {"WRK wHeartDamage -= on difficulty 0 takes a quarter", "WRK wHeartDamage -= 100\nlabel lab_End\n",
       [](WrdScriptState*) {
         SaveData::SetFirstDifficulty(0);
         SaveData::SetVoice(200);
       },
       2, [](const WrdScriptState&, WrdScriptManager*) { EXPECT_EQ(SaveData::GetVoice(), 175); }},
      {"WRK wHeartDamage -= stops at 0", "WRK wHeartDamage -= 100\nlabel lab_End\n",
       [](WrdScriptState*) {
         SaveData::SetFirstDifficulty(0);
         SaveData::SetVoice(10);
       },
       2, [](const WrdScriptState&, WrdScriptManager*) { EXPECT_EQ(SaveData::GetVoice(), 0); }},
      // SWI continues to its case; each body leaves with a jump.
      {"SWI to its case",
       "SWI wkA\nCAS 1\n WRK wkB = 1\n JMP lab_End\nCAS 2\n WRK wkB = 2\n JMP lab_End\n"
       "CAS 65535\nWRK wkB = 9\nlabel lab_End\n",
       SetWorks({{kWorkA, 2}}), 2, Works({{kWorkB, 2}})},
      {"SWI with no case of the value goes past the closing CAS",
       "SWI wkA\nCAS 1\n WRK wkB = 1\n JMP lab_End\nCAS 65535\nWRK wkB = 9\nlabel lab_End\n", SetWorks({{kWorkA, 5}}),
       2, Works({{kWorkB, 9}})},
      // JMP clears the jump marker; JMN and LBN go on.
      {"JMP forward and back",
       "JMP lab_B\nlabel lab_A\nWRK wkA += 1\nJMP lab_End\nlabel lab_B\nJMP lab_A\n"
       "label lab_End\n",
       [](WrdScriptState*) { WrdScriptManager::GetInstance()->Story().jump_marker = 1; }, 2,
       [](const WrdScriptState& s, WrdScriptManager* m) {
         EXPECT_EQ(s.GetWork(kWorkA), 1);
         EXPECT_EQ(m->Story().jump_marker, 0);
       }},
      {"JMP lab_Top restarts", "IFW wkA S_ 2\nJMN 1\nWRK wkA += 1\nJMP lab_Top\nsublabel 1\nlabel lab_End\n", kNothing,
       3, Works({{kWorkA, 2}})},
      // KEY continues.
      {"KEY on appends once", "KEY key_lamp on\nKEY key_map on\nKEY key_lamp on\nlabel lab_End\n", kNothing, 1,
       Keys({7, 9})},
      {"KEY on with four listed", "KEY key_gem on\nlabel lab_End\n",
       [](WrdScriptState* s) {
         const uint8_t keys[] = {7, 9, 11, 13};
         std::memcpy(s->key_entries, keys, 4);
         s->key_entry_count = 4;
       },
       1, Keys({7, 9, 11, 13})},
      {"KEY off removes the first of four in order", "KEY key_lamp off\nKEY key_gem off\nlabel lab_End\n",
       [](WrdScriptState* s) {
         const uint8_t keys[] = {7, 9, 11, 13};
         std::memcpy(s->key_entries, keys, 4);
         s->key_entry_count = 4;
       },
       1, Keys({9, 11, 13})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(state_->flags, 0, sizeof(state_->flags));
    std::memset(state_->work, 0, sizeof(state_->work));
    state_->key_entry_count = 0;
    Load(c.script);
    c.before(state_);
    EXPECT_EQ(RunToEnd(), c.runs);
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(Pc(), Reader()->GetCodeLength());
    c.check(*state_, manager_);
  }
}

// A flow command that ends the run leaves the counter on the next command; a
// handler that waits keeps it on its own opcode word and runs again.
int g_polls = 0;
int32_t WaitOnce(WrdInterpreter* in) { return ++g_polls == 1 ? in->Wait() : 1; }

TEST_F(WrdFlowTest, AWaitingCommandStaysOnItsOpcodeAndAnEndingOneEndsTheRun) {
  Load("LOG\nWRK wkA += 1\nWIN a b c d\nWRK wkA += 1\nlabel lab_End\n");
  interpreter_->SetHandler(kWrdWIN, WaitOnce);
  g_polls = 0;
  EXPECT_EQ(Run(), 10);  // LOG, WRK: ends after WRK's arguments
  EXPECT_EQ(state_->GetWork(kWorkA), 1);
  EXPECT_EQ(Run(), 10);  // WIN waits on its own opcode word
  EXPECT_EQ(Run(), 28);  // WIN again, then WRK ends
  EXPECT_EQ(g_polls, 2);
  EXPECT_EQ(state_->GetWork(kWorkA), 2);
}

// A loop of commands that all go on never ends its run by itself: the
// command budget ends it, the counter on the next command.
TEST_F(WrdFlowTest, AJumpToItselfEndsEachRunAtTheCommandBudget) {
  Load("label lab_Spin\nLOG\nJMP lab_Spin\n");
  interpreter_->SetCommandBudget(9);
  EXPECT_EQ(Run(), 4);  // LAB
  EXPECT_EQ(Run(), 6);  // LOG, JMP, ... LOG: nine commands
  EXPECT_EQ(Run(), 4);  // JMP, LOG, ... JMP
  EXPECT_EQ(Error(), "");
}

TEST_F(WrdFlowTest, SubCallsOneDepthDeeperReturnComesBackAndEndRequestsTheEnd) {
  Load("SUB chap0/sub_a lab_Top\nLOG\nRTS\nLOG\nEND\nlabel lab_End\n");
  EXPECT_EQ(Run(), 6);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(state_->depth, 1);
  // Depth 1 runs the same image here; its return lowers the depth and asks
  // the step to unload it.
  state_->depth = 1;
  Pc() = 6;
  EXPECT_EQ(Run(), 10);
  EXPECT_EQ(state_->depth, 0);
  EXPECT_EQ(manager_->Story().return_pending, 1);
  // At depth 0 the return only ends the run.
  manager_->Story().return_pending = 0;
  Pc() = 8;
  EXPECT_EQ(Run(), 10);
  EXPECT_EQ(state_->depth, 0);
  EXPECT_EQ(manager_->Story().return_pending, 0);
  EXPECT_EQ(Run(), 14);  // LOG, END
  EXPECT_EQ(manager_->Story().end_requested, 1);
  EXPECT_EQ(Error(), "");
}

TEST_F(WrdFlowTest, TheReturnWithTheHookSetAsksTheTrialController) {
  Load("RTS\nlabel lab_End\n");
  manager_->CreateTrialScene();
  manager_->Story().return_hook = 1;
  state_->depth = 1;
  Run();
  EXPECT_EQ(manager_->Story().return_hook, 0);
  EXPECT_EQ(manager_->IsMessageWaiting(), 1);
  // The sub-event's show starts again (mode 2, fonts asked for); the trial's state stays.
  TrialController* trial = manager_->GetTrialController();
  EXPECT_EQ(trial->GetSubEventMode(), 2);
  EXPECT_EQ(trial->debate_state, 1);
  EXPECT_NE(trial->phase, 2);
  manager_->DeleteTrialScene();
}

// The image of `text` with label 0's position or sub-label 0's position
// moved past the code.
Bytes WithTargetPastCode(const char* text, bool sub_label) {
  Bytes image = q7test::AssembleWrd(text);
  auto u32 = [&](size_t at) { return image[at] | image[at + 1] << 8 | image[at + 2] << 16 | image[at + 3] << 24; };
  const size_t at = sub_label ? u32(12) + 2 : u32(16);
  image[at] = 0xF0;
  image[at + 1] = 0x7F;
  return image;
}

TEST_F(WrdFlowTest, FaultsOfABrokenScriptEndTheStoryWithAnErrorNeverARead) {
  struct Fault {
    const char* name;
    std::string script;
    Bytes image;  // used instead of the script when not empty
    std::function<void(WrdScriptState*)> before;
    WrdFault fault;
    uint16_t position;
  };
  // Conditions written word by word have no closing word; parameters 0-3 are
  // "flgA", "==", "on", "&&" and "wkA" 4.
  const char* params = "EXP flgA\nEXP ==\nEXP on\nEXP &&\nEXP wkA\n";
  const Fault faults[] = {
      {"IFF stopping on false finds no closing word",
       std::string(params) + "word 0x7001\nword 0\nword 1\nword 2\nword 3\nword 0\nword 1\nword 2\nword 3\n",
       {},
       kNothing,
       WrdFault::kUnclosedConditions,
       20},
      {"IFW running to the code's end",
       std::string(params) + "word 0x7003\nword 4\nword 1\nword 0\nword 3\nword 4\n",
       {},
       kNothing,
       WrdFault::kUnclosedConditions,
       20},
      {"SWI without its closing CAS", "SWI wkA\nCAS 1\nLOG\n", {}, kNothing, WrdFault::kCommand, 0},
      {"a case body running into the next case", "SWI wkA\nCAS 1\nLOG\nCAS 65535\n", {},
       [](WrdScriptState* s) { s->SetWork(kWorkA, 1); }, WrdFault::kCommand, 10},
      {"JMP to a label past the code", "", WithTargetPastCode("LOG\nJMP lab_X\nlabel lab_X\n", false), kNothing,
       WrdFault::kPcPastCode, 2},
      {"JMN to a sub-label past the code", "", WithTargetPastCode("LOG\nJMN 3\nsublabel 3\n", true), kNothing,
       WrdFault::kPcPastCode, 2},
      {"the else jump of IFF past the code", "", WithTargetPastCode("IFF flgA == on\nJMN 3\nsublabel 3\n", true),
       kNothing, WrdFault::kPcPastCode, 10},
      {"an unknown flag", "FLG on flgUnknown\n", {}, kNothing, WrdFault::kCommand, 0},
      {"an unknown on/off word", "FLG yes flgA\n", {}, kNothing, WrdFault::kCommand, 0},
      {"an unknown work variable", "LOG\nWRK wkUnknown = 1\n", {}, kNothing, WrdFault::kCommand, 2},
      {"an unknown WRK value", "WRK wkA = nothing\n", {}, kNothing, WrdFault::kCommand, 0},
      {"an unknown IFW variable", "IFW wkUnknown == 1\nLOG\n", {}, kNothing, WrdFault::kCommand, 0},
      {"an unknown SWI variable", "SWI wkUnknown\nCAS 65535\n", {}, kNothing, WrdFault::kCommand, 0},
      {"an unknown key", "KEY key_none on\n", {}, kNothing, WrdFault::kCommand, 0},
      {"SUB beyond depth 4",
       "SUB chap0/deep lab_Top\n",
       {},
       [](WrdScriptState* s) { s->depth = 4; },
       WrdFault::kCommand,
       0},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    if (f.image.empty()) {
      Load(f.script);
    } else {
      Bind(f.image);
    }
    f.before(state_);  // a depth set here is the state's only: the code stays depth 0's
    RunToEnd();
    ASSERT_TRUE(interpreter_->HasError());
    EXPECT_EQ(interpreter_->GetError().fault, f.fault) << Error();
    EXPECT_EQ(interpreter_->GetError().position, f.position) << Error();
    EXPECT_EQ(Pc(), f.position);
  }
}

TEST_F(WrdFlowTest, DivisionByZeroIsLoggedAndKeepsTheVariable) {
  struct Division {
    const char* script;
    std::function<void(WrdScriptState*)> before;
    std::function<int16_t(const WrdScriptState&)> value;
    int16_t expected;
  };
  const Division cases[] = {
      {"WRK wkA /= 0\nlabel lab_End\n", SetWorks({{kWorkA, 9}}),
       [](const WrdScriptState& s) { return s.GetWork(kWorkA); }, 9},
      {"WRK wkSsb /= 0\nlabel lab_End\n", [](WrdScriptState* s) { s->ssb_values[18] = 6; },
       [](const WrdScriptState& s) { return s.ssb_values[18]; }, 6},
  };
  for (const Division& c : cases) {
    SCOPED_TRACE(c.script);
    Load(c.script);
    c.before(state_);
    const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] { EXPECT_EQ(RunToEnd(), 2); });
    EXPECT_NE(log.find("divided by zero"), std::string::npos) << log;
    EXPECT_NE(log.find("WRK at 0"), std::string::npos) << log;
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(c.value(*state_), c.expected);
  }
}

// Without a story run the commands end with an error and touch nothing.
TEST_F(WrdFlowTest, WithoutARunEveryFlowCommandFailsCleanly) {
  Load(
      "FLG on flgA\nIFF flgA == on\nWRK wkA = 1\nIFW wkA == 1\nSWI wkA\nCAS 65535\nJMP lab_Top\nJMN 1\n"
      "sublabel 1\nSUB chap0/a lab_Top\nRTS\nEND\nKEY key_lamp on\n");
  manager_->EndRun();
  const WrdScriptFile* reader = Reader();
  const WrdHandlerList flow = WrdFlowCommandHandlers();
  uint32_t failed = 0;
  for (uint32_t position = 0; position < reader->GetCodeLength();) {
    interpreter_->ClearError();
    interpreter_->SetScript(reader);
    uint16_t pc = static_cast<uint16_t>(position);
    const uint32_t op = (reader->GetCode()[position] << 8 | reader->GetCode()[position + 1]) - kWrdOpcodeHigh;
    WrdExecute(interpreter_, reader->GetCode(), &pc);
    for (size_t i = 0; i < flow.count; ++i) {
      if (flow.entries[i].op == op && op != kWrdLBN && op != kWrdJMN) {
        EXPECT_TRUE(interpreter_->HasError()) << WrdGetOpcodeInfo(op)->mnemonic;
        ++failed;
      }
    }
    uint32_t next = 0;
    ASSERT_TRUE(WrdSkipCommand(reader->GetCode(), reader->GetCodeLength(), position, &next));
    position = next;
  }
  EXPECT_EQ(failed, 10u);
  // And without a manager.
  WrdScriptFile file;
  ASSERT_TRUE(file.Open(image_.data(), image_.size()));
  WrdScriptManager::Destroy();
  WrdInterpreter alone(WrdGameHandlerTable());
  alone.SetScript(&file);
  uint16_t pc = 0;
  WrdExecute(&alone, file.GetCode(), &pc);
  EXPECT_EQ(alone.GetError().fault, WrdFault::kNoScript);
  EXPECT_EQ(pc, 0);
}

}  // namespace

}  // namespace wrd_flow_commands_test
