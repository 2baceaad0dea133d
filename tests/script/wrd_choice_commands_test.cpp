// The choice commands on a story run: the choice-label scan with its limits
// (the 200 entries, the code's end, a nested choice, a sub-label loop); the
// pick's jump to each form's branch and its fallback; the choice window of
// MOD with its answer texts, time and question branch; Chk at the end of a
// branch in each mode (the window offered again, the hold after the last
// branch, exploration started again, the trial's phase); the picks of a
// window and of exploration coming back from the adventure screens; and the
// stage preload of a pointed object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/wrd_block_scans.h"
#include "support/log_capture.h"
#include "trial/trial_controller.h"
#include "trial_hud/trial_hud.h"
#include "wrd_story_lines_fixture.h"

namespace {

using q7test::WrdStoryLinesTest;

class WrdChoiceTest : public WrdStoryLinesTest {
 protected:
  // The interpreter on the bound script, as after a run (the scans read its code).
  void Point() {
    interpreter_->SetScript(manager_->GetReader(0));
    interpreter_->SetPosition(manager_->GetReader(0)->GetCode(), 0);
  }
  std::vector<std::string> Labels(int32_t count) const {
    std::vector<std::string> labels;
    for (int32_t i = 0; i < count; ++i) labels.push_back(interpreter_->choice_label_names[i]);
    return labels;
  }
};

// A window block: MOD 0-9 (block end 10); Chk Choice1 10 (branch 14: LOC 1,
// then the branch proper at 18); Chk Choice2 20 (24, 28); Chk ChkEls 30 (34,
// 38); Chk ChkEnd 40 (44).
constexpr const char* kWindowBlock =
    "MOD modChoice 2 0 0\nChk Choice1\nLOC 1\nLOG\nChk Choice2\nLOC 2\nLOG\nChk ChkEls\nLOC 3\nLOG\nChk ChkEnd\nLOG\n";
// The same block as the choice window answers it: "Choice%d" with the 0-based answer.
constexpr const char* kAnswerBlock =
    "MOD modChoice 2 0 0\nChk Choice0\nLOC 1\nLOG\nChk Choice1\nLOC 2\nLOG\nChk ChkEls\nLOC 3\nLOG\nChk ChkEnd\nLOG\n";
// Frames a choice window takes from its opening until it takes the player's
// keys: the question line, the slide-in to the start answer, the story's hold.
constexpr int kWayIn = 3;

TEST_F(WrdChoiceTest, TheScanStopsAtChkEndTheCapacityAndTheCodesEnd) {
  std::string many;
  for (int i = 0; i < 250; ++i) many += "Chk m" + std::to_string(i) + "\n";
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> first;  // the first labels
    int32_t count;
    uint32_t from = 0;
  };
  const Case cases[] = {
      {"a block, from its end", kWindowBlock, {"Choice1", "Choice2", "ChkEls", "ChkEnd"}, 4, 10},
      {"the code ends before ChkEnd", "Chk A\nLOG\nChk B\nLOC 4\n", {"A", "B"}, 2},
      {"250 markers: the 200 entries", many, {"m0", "m1"}, 200},
      {"a nested choice goes on at its sub-label",
       "Chk A\nMOD modChoice 2 0 0\nJMN 5\nChk Skipped\nsublabel 5\nChk B\nChk ChkEnd\nChk After\n",
       {"A", "B", "ChkEnd"}, 3},
      {"a closing MOD is stepped over", "Chk A\nMOD modChoice modEnd 0 0\nChk B\nChk ChkEnd\n", {"A", "B", "ChkEnd"}, 3},
      {"a sub-label that leads back to its MOD", "Chk A\nsublabel 5\nMOD modChoice 2 0 0\nJMN 5\n", {"A"}, 1},
      {"a marker cut by the code's end", "Chk A\nword 0x700A\n", {"A"}, 1},
      {"a marker whose name is past the table", "Chk A\nword 0x700A\nword 999\nChk B\n", {"A"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.script, "1\tone\n");
    Point();
    const int32_t count = WrdScanChoiceLabels(*interpreter_, c.from);
    EXPECT_EQ(count, c.count);
    std::vector<std::string> labels = Labels(count);
    labels.resize(c.first.size());
    EXPECT_EQ(labels, c.first);
  }
}

TEST_F(WrdChoiceTest, APickMovesTheCounterToItsBranchOrFallsBack) {
  struct Case {
    const char* name;
    std::string script;
    const char* pick;
    uint16_t pc;
  };
  const Case cases[] = {
      {"Choice2: after its answer line", kWindowBlock, "Choice2", 28},
      {"Choice1", kWindowBlock, "Choice1", 18},
      {"Choice3 carries no branch: ChkEls, 4 further", kWindowBlock, "Choice3", 38},
      {"a number without a branch: ChkEls", kWindowBlock, "7", 34},
      {"no name: ChkEls", kWindowBlock, nullptr, 34},
      {"ChkEnd when it comes first", "MOD modChoice 1 0 0\nChk 5\nLOG\nChk ChkEnd\nChk ChkEls\n", "7", 20},
      {"a number with its branch", "MOD modChoice 1 0 0\nChk 5\nLOG\nChk ChkEnd\n", "5", 14},
      {"neither ChkEls nor ChkEnd: unchanged", "MOD modChoice 1 0 0\nChk 5\nLOG\n", "7", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.script, "1\tone\n2\ttwo\n");
    Point();
    Pc() = 10;
    state_->interpreter_hold = 1;
    state_->SetFlag(5, true);
    state_->name_plate[1] = 15;
    EXPECT_EQ(manager_->JumpToChoiceLabel(c.pick), c.pc);
    EXPECT_EQ(Pc(), c.pc);
    EXPECT_EQ(interpreter_->choice_block_end, 10);
    EXPECT_EQ(state_->interpreter_hold, 0);
    EXPECT_FALSE(state_->GetFlag(5)) << "the player's control is taken back";
    EXPECT_EQ(state_->name_plate[1], 998);
  }
  // The number variant, without the player's control: the plate stays.
  Load(kWindowBlock, "1\tone\n");
  Point();
  Pc() = 10;
  state_->name_plate[1] = 15;
  EXPECT_EQ(manager_->JumpToNumberLabel(12), 34);
  EXPECT_EQ(state_->name_plate[1], 15);
}

TEST_F(WrdChoiceTest, TheChoiceWindowOffersItsAnswersAndThePickRunsItsBranch) {
  Load(std::string("CHN Veska\n") + kAnswerBlock, "1\tAsk the\\nferryman\n2\tWalk on\n3\tOther\n");
  EXPECT_EQ(Run(), 14) << Error();  // CHN 0-3; the block is 4 further
  AdvUiManager* ui = manager_->GetAdvUi();
  const AdvChoiceWindow& window = ui->GetChoiceWindow();
  ASSERT_TRUE(window.IsOpen());
  EXPECT_EQ(window.GetCount(), 2);
  EXPECT_EQ(std::u16string(window.GetText(0)), u"Ask the ferryman") << "a line break becomes a space in English";
  EXPECT_EQ(std::u16string(window.GetText(1)), u"Walk on");
  EXPECT_EQ(window.GetTimeLimit(), 0);
  EXPECT_EQ(state_->interpreter_hold, 1);
  EXPECT_EQ(manager_->Story().jump_marker, 1);
  EXPECT_EQ(state_->name_plate[0], 998);
  EXPECT_EQ(state_->name_plate[1], 998);
  EXPECT_EQ(std::vector<int16_t>(state_->mode_record, state_->mode_record + 4), (std::vector<int16_t>{1, 2, 0, 0}));
  EXPECT_EQ(interpreter_->choice_block_start, 4);
  EXPECT_EQ(interpreter_->choice_block_end, 14);
  for (int i = 0; i < kWayIn; ++i) Frame();
  EXPECT_EQ(ui->IsBusy(), 1);

  Frame(kDown);
  EXPECT_EQ(Pc(), 14) << "nothing picked yet";
  Frame(kDown);
  Frame(kDecide);
  Frame();
  EXPECT_EQ(Pc(), 22) << "the first answer's branch, after its answer line";
  EXPECT_EQ(state_->interpreter_hold, 0);
  EXPECT_FALSE(window.IsOpen());
  // The branch runs into the next answer's marker: the window is offered again at once.
  manager_->Story().jump_marker = 0;
  EXPECT_EQ(Run(), 14);
  EXPECT_TRUE(window.IsOpen());
  EXPECT_EQ(state_->interpreter_hold, 1);
  EXPECT_EQ(manager_->Story().jump_marker, 1);
  // The second answer's branch runs into ChkEls: not an answer, so exploration starts again.
  for (int i = 0; i < kWayIn; ++i) Frame();
  Frame(kDown);
  Frame(kDecide);
  Frame();
  EXPECT_EQ(Pc(), 32);
  Run();
  EXPECT_TRUE(state_->GetFlag(5));
  EXPECT_EQ(manager_->Story().jump_marker, 0);
}

TEST_F(WrdChoiceTest, ATimedQuestionRunsOutIntoItsTimeOutBranch) {
  Load("MOD modChoice 2 0 2\nChk Choice0\nLOC 1\nJMP lab_After\nChk Choice1\nLOC 2\nJMP lab_After\n"
       "Chk ChkTimeOut\nLOC 3\nChk ChkEnd\nlabel lab_After\nLOG\n",
       "1\tYes\n2\tNo\n3\tToo late.\n");
  Run();
  const AdvChoiceWindow& window = manager_->GetAdvUi()->GetChoiceWindow();
  EXPECT_EQ(window.GetTimeLimit(), 120) << "two seconds";
  EXPECT_EQ(window.IsCancelPicksSecond(), 0);
  for (int i = 0; i < kWayIn + 119; ++i) Frame();
  EXPECT_TRUE(window.IsOpen());
  EXPECT_EQ(manager_->GetAdvUi()->GetTimerDisplay().frames_left, 1);
  Frame();
  EXPECT_EQ(window.GetCursor(), -1) << "timed out";
  Frame();
  EXPECT_FALSE(window.IsOpen());
  EXPECT_EQ(state_->interpreter_hold, 0);
  // ChkTimeOut's branch has no answer line to step over: it starts at its LOC.
  Run();
  EXPECT_EQ(std::u16string(manager_->GetAdvUi()->GetMessageText()), u"Too late.");
}

TEST_F(WrdChoiceTest, TheTrialAsksWithItsChoicePromptAndHoldsUntilThePick) {
  Begin(0, 2);
  Load("MOD modChoice 2 1 10\nChk Choice0\nLOC 1\nLOG\nChk Choice1\nLOC 2\nLOG\nChk ChkEnd\nLOG\n",
       "1\tGuilty\n2\tNot guilty\n");
  Run();
  const TrialChoicePrompt& prompt = manager_->GetTrialHud()->ChoicePrompt();
  ASSERT_TRUE(prompt.IsRunning());
  EXPECT_EQ(prompt.GetTimeLeft(), 600) << "ten seconds";
  EXPECT_FALSE(manager_->GetTrialHud()->GetChoiceWindow().IsOpen()) << "not the adventure screens' window";
  EXPECT_EQ(state_->interpreter_hold, 1);
  // The prompt's packages are not in this test's data: it waits, and so does the story.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(Pc(), 10);
  EXPECT_EQ(state_->interpreter_hold, 1);
  // The prompt's pick, as its jump makes it: the second answer's branch.
  manager_->JumpToChoiceLabel("Choice1");
  EXPECT_EQ(state_->interpreter_hold, 0);
  EXPECT_EQ(Pc(), 28);
}

TEST_F(WrdChoiceTest, ACrossOutWindowKeepsThePickedAnswersMarked) {
  Load("MOD modChoice 2 0 ChoiceCrossOut\nChk Choice0\nLOC 1\nChk Choice1\nLOC 2\nChk ChkEnd\n", "1\tYes\n2\tNo\n");
  Run();
  const AdvChoiceWindow& window = manager_->GetAdvUi()->GetChoiceWindow();
  EXPECT_EQ(window.IsCancelPicksSecond(), 1);
  EXPECT_EQ(window.GetTimeLimit(), 0) << "the word's own number, 0";
  for (int i = 0; i < kWayIn; ++i) Frame();
  Frame(kDecide);
  Frame();
  EXPECT_EQ(Run(), 10) << "Choice0 runs into Choice1: offered again";
  EXPECT_EQ(window.GetMark(2), 1) << "the first of two answers sits in row 2";
}

TEST_F(WrdChoiceTest, AQuestionBranchRunsAtOnceInTheSameRun) {
  Load("MOD modChoice 2 0 0\nChk ChkQuestion\nLOC 3\nBTN\nChk Choice1\nLOC 1\nChk Choice2\nLOC 2\nChk ChkEnd\n",
       "1\tYes\n2\tNo\n3\tWell?\n");
  EXPECT_EQ(Run(), 20) << Error();
  EXPECT_EQ(std::u16string(manager_->GetAdvUi()->GetMessageText()), u"Well?");
  EXPECT_EQ(state_->interpreter_hold, 0);
  EXPECT_EQ(state_->message_waiting, 1);
  EXPECT_EQ(std::u16string(manager_->GetAdvUi()->GetChoiceWindow().GetText(1)), u"Yes") << "the texts after the labels";
}

TEST_F(WrdChoiceTest, ABrokenModeCommandEndsTheStoryWithAnError) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"MOD modUnknown 0 0 0\n", "MOD: mode \"modUnknown\" is in no mode_label.dat"},
      {"MOD modChoice lots 0 0\n", "MOD: parameter \"lots\" is in no label table"},
      {"MOD modChoice 2 0 0\nChk Choice1\nLOG\n", "MOD: mode 1 has a choice block without \"ChkEnd\""},
      {"MOD modChoice 1 0 0\nChk Choice0\nChk ChkEnd\n", "MOD: mode 1: a choice of 1 answers; it takes 2 to 4"},
      {"MOD modChoice 5 0 0\nChk Choice0\nChk ChkEnd\n", "MOD: mode 1: a choice of 5 answers; it takes 2 to 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Load(c.script);
    Run();
    EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
    interpreter_->ClearError();
  }
}

TEST_F(WrdChoiceTest, ChkAtTheEndOfABranchActsByTheMode) {
  // The block's opening command at 0 (a label here, which ends the run when
  // run into), block end 4; the branch at 8 runs into the marker at 10.
  const char* script = "label lab_Open\nChk A\nLOG\nChk Choice2\nLOG\nChk ChkEnd\n";
  struct Case {
    const char* name;
    int32_t kind;
    int16_t mode;
    const char* marker;  // the name the branch runs into
    uint16_t pc;         // after the run from the branch
    int32_t hold;
    int32_t jump_marker;  // 7 unchanged
    bool player_control;
  };
  const Case cases[] = {
      {"window: an answer offers the block again", 1, 1, "Choice2", 4, 0, 1, false},
      {"window: ChkEnd holds on the block end", 1, 1, "ChkEnd", 4, 1, 1, false},
      {"mode 12: the opening command again", 1, 12, "A", 4, 0, 1, false},
      {"mode 32: back to the opening command, held", 1, 32, "A", 0, 1, 7, false},
      {"exploration again", 1, 2, "Choice2", 14, 1, 0, true},
      {"exploration in the program world", 4, 2, "A", 14, 1, 0, true},
      {"a plain scene does nothing more", 5, 2, "A", 4, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Begin(0, c.kind);
    std::string text = script;
    text.replace(text.find("Chk Choice2"), 11, std::string("Chk ") + c.marker);
    Load(text);
    interpreter_->choice_block_start = 0;
    interpreter_->choice_block_end = 4;
    state_->mode_record[0] = c.mode;
    state_->mode_start_position = 14;
    state_->mode_start_value = 0;
    manager_->Story().jump_marker = 7;
    Pc() = 8;
    Run();
    ASSERT_FALSE(interpreter_->HasError()) << Error();
    EXPECT_EQ(Pc(), c.pc);
    EXPECT_EQ(state_->interpreter_hold, c.hold);
    EXPECT_EQ(manager_->Story().jump_marker, c.jump_marker);
    EXPECT_EQ(state_->GetFlag(5), c.player_control);
    if (c.player_control) {
      EXPECT_EQ(state_->mode_record[0], 2);
      EXPECT_EQ(interpreter_->choice_block_end, 14);
      EXPECT_EQ(interpreter_->choice_block_start, 0);
    }
  }
  // The trial: the phase that its kind goes on with.
  for (const auto& [trial_mode, phase] : {std::pair{0, 24}, {1, 42}, {4, 51}, {7, 9}}) {
    SCOPED_TRACE(trial_mode);
    Begin(0, 2);
    Load(script);
    manager_->GetTrialController()->mode = trial_mode;
    manager_->GetTrialController()->phase = 9;
    state_->mode_record[0] = 2;
    Pc() = 8;
    Run();
    EXPECT_EQ(manager_->GetTrialController()->phase, phase);
    EXPECT_EQ(state_->interpreter_hold, 1);
  }
  // A character still fading out: Chk waits on its own opcode.
  Begin(0, 1);
  Load(script);
  manager_->GetRuntimeState()->chara_model[4][1] = 0;  // its active model
  manager_->GetRuntimeState()->chara_fading_out[4] = 1;
  Pc() = 8;
  EXPECT_EQ(Run(), 10);
}

TEST_F(WrdChoiceTest, ExplorationPicksACharacterOrFallsBackAndStartsAgain) {
  // MOD 0-9; Chk 15 at 10 (14: LOC 1); Chk ChkEls at 18 (22: LOC 2); Chk ChkEnd at 26.
  Load("MOD modTansaku 3 0 0\nChk 15\nLOC 1\nChk ChkEls\nLOC 2\nChk ChkEnd\n", "1\tVeska waves.\n2\tNothing there.\n");
  state_->name_plate[0] = state_->name_plate[1] = 15;
  EXPECT_EQ(Run(), 10) << Error();
  EXPECT_TRUE(state_->GetFlag(5));
  EXPECT_EQ(state_->mode_start_position, 10);
  EXPECT_EQ(state_->mode_start_value, 0);
  EXPECT_EQ(state_->player_placed, 1);
  EXPECT_EQ(state_->name_plate[0], 998) << "no one speaks while the player explores";
  EXPECT_EQ(state_->name_plate[1], 15) << "the plate stays until a pick";
  struct Pick {
    int32_t n;
    const char16_t* line;
  };
  for (const Pick& pick : {Pick{7, u"Nothing there."}, Pick{15, u"Veska waves."}}) {
    SCOPED_TRACE(pick.n);
    manager_->JumpToNumberLabel(pick.n);
    EXPECT_FALSE(state_->GetFlag(5));
    EXPECT_EQ(Run(), 10) << "the branch's closing marker starts exploration again";
    EXPECT_EQ(std::u16string(manager_->GetAdvUi()->GetMessageText()), pick.line);
    EXPECT_TRUE(state_->GetFlag(5));
    EXPECT_EQ(state_->interpreter_hold, 1);
    EXPECT_EQ(state_->mode_record[0], 2);
  }
}

TEST_F(WrdChoiceTest, PointingAtAnObjectPreloadsTheStageOfItsBranch) {
  Load("MOD modTansaku 0 0 0\nChk 15\nLOG\nChk 107\nLOG\nMAP DORM 0 mapModePreload\nChk 109\nChk 110\n"
       "MAP DORM 0 mapModeNormal\nChk ChkEls\nMAP HARBOUR 0 mapModePreload\nChk 108\nMAP HARBOUR 0 mapModePreload\n"
       "Chk ChkEnd\n");
  Run();
  struct Case {
    int32_t object;
    const char* stage;  // null: none
  };
  for (const Case& c : {Case{7, "DORM"}, Case{8, nullptr}, Case{9, nullptr}, Case{10, nullptr}, Case{50, nullptr}}) {
    SCOPED_TRACE(c.object);
    manager_->SetPreloadedMap("none");
    manager_->PreloadMap(c.object);
    EXPECT_STREQ(manager_->GetPreloadedMap(), c.stage != nullptr ? c.stage : "none");
    EXPECT_EQ(Pc(), 10);
  }
}

}  // namespace
