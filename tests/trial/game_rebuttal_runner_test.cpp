// The game's rebuttal runner over the real showdown: the records it builds
// from the controller's rebuttal area (a round per section), statements
// flying with the story's text and their section's round, and the
// controller's rebuttal road played through it to the labels the story
// branches on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_statement_sprites.h"
#include "rebuttal_fixture.h"
#include "statement_table_fill.h"
#include "support/debate_entry_packages.h"
#include "trial/debate_board_host.h"
#include "trial/game_rebuttal_runner.h"
#include "trial/trial_controller.h"
#include "writers/debate_file_writer.h"

namespace {

// Four statements of one second in two sections (0-1 and 2-3); statement 3
// shows text 2, whose weak point blade 2 answers. Each statement ending
// untouched pushes the gauge by `end_push`.
std::string RebuttalRunnerStatements(int32_t seconds, int32_t end_push) {
  std::string text = "kind rebuttal\nheader\n  time_limit " + std::to_string(seconds) + "\n";
  const int32_t texts[4] = {0, 1, 0, 2};
  for (int32_t i = 0; i < 4; ++i) {
    text += "statement\n  position 1\n  text_index " + std::to_string(texts[i]) + "\n  effect_slot -1\n" +
            "  answer_bullet " + (i == 3 ? "2" : "-1") + "\n  speaker 5\n  second_character 3\n" +
            "  duration 1.0\n  value_k 8\n  value_l " + std::to_string(end_push) + "\n";
  }
  text += "cutins\n";
  // Section 0 starts the gauge at 60 and wins at 80, its sword-lock five
  // presses in two seconds; section 1 leaves the defaults.
  text += "section\n  count 2\n  values 60 80 5 1\n  time 2.0\nsection\n  count 0\n";
  text += "section\n  count 2\nsection\n  count 0\n";
  return text;
}

class GameRebuttalRunnerTest : public q7test::RebuttalTest {
 protected:
  void Load(int32_t seconds, int32_t end_push) {
    std::string error;
    ASSERT_TRUE(DebateBuildFromText(RebuttalRunnerStatements(seconds, end_push), &packages.statements, &error))
        << error;
    runner = std::make_unique<GameRebuttalRunner>(
        trial, RebuttalShowdownParts{hud, cutins, host, statement_sprites, DefaultDebateBoardHost(), *sprites_, texts_});
    trial.SetDebateRunner(*runner);
    trial.SetDebatePackages(packages);
    int32_t loaded = 0;
    for (int32_t i = 0; i < 4 && loaded == 0; ++i) loaded = trial.LoadDebateData(2, 1, 0, 0, 1);
    ASSERT_EQ(loaded, 1);
    TrialStatementTable* table = trial.GetStatementTable(2, 0);
    ASSERT_NE(table, nullptr);
    q7test::FillStatementTable(table, {u"AB", u"CA", u"BAC"}, 2);
  }
  void StartAndReady() {
    trial.phase = 26;
    runner->Start(TrialDebateRunner::kRebuttal, 0);
    for (int32_t i = 0; i < 20 && !runner->IsReady(TrialDebateRunner::kRebuttal); ++i) runner->Update();
    ASSERT_TRUE(runner->IsReady(TrialDebateRunner::kRebuttal));
  }

  q7test::RebuttalHud hud;
  q7test::RebuttalCutins cutins;
  q7test::ScriptedRebuttalHost host;
  q7test::FakeStatementSprites statement_sprites;
  q7test::DebateEntryPackages packages;
  TrialController trial;
  std::unique_ptr<GameRebuttalRunner> runner;
};

TEST_F(GameRebuttalRunnerTest, TheShowdownStartsWithARoundPerSection) {
  Load(20, -5);
  StartAndReady();
  EXPECT_EQ(runner->Data().time_limit, 20 * 60);
  EXPECT_EQ(runner->Showdown().timeLimit, 20.0f * 60.0f);
  const RebuttalRoundData& first = runner->Round(0);
  EXPECT_EQ(first.first, 0);
  EXPECT_EQ(first.last_statement, 1);
  EXPECT_EQ(first.gauge_start, 60);
  EXPECT_EQ(first.gauge_threshold, 80);
  EXPECT_EQ(first.lock_presses, 5);
  EXPECT_EQ(first.lock_on_win, 1);
  EXPECT_EQ(first.lock_frames, 120);
  const RebuttalRoundData& second = runner->Round(1);
  EXPECT_EQ(second.first, 2);
  EXPECT_EQ(second.last_statement, 3);
  EXPECT_EQ(second.gauge_start, 50) << "a value 0 keeps the round's default";
  EXPECT_EQ(second.gauge_threshold, 70);
  EXPECT_TRUE(runner->IsRunning(TrialDebateRunner::kRebuttal)) << "the showdown takes statements";
}

TEST_F(GameRebuttalRunnerTest, AStatementFliesWithTheStorysTextAndItsSectionsRound) {
  Load(20, -5);
  StartAndReady();
  runner->Present(0, 3, 1);
  const RebuttalShowdown& showdown = runner->Showdown();
  EXPECT_EQ(showdown.state, RebuttalShowdown::kPlay);
  EXPECT_EQ(showdown.roundData, &runner->Round(1));
  EXPECT_EQ(showdown.currentNumber, 3);
  EXPECT_EQ(showdown.lastNumber, 3);
  ASSERT_NE(showdown.currentRecord, nullptr);
  EXPECT_EQ(showdown.currentRecord->expected[0], 2) << "the blade that refutes it";
  EXPECT_EQ(showdown.currentRecord->gauge_push, 8);
  const DebateStatement* statement = showdown.board != nullptr ? showdown.board->Get(0) : nullptr;
  ASSERT_NE(statement, nullptr);
  EXPECT_EQ(std::u16string(statement->text->text), u"BAC");
  EXPECT_EQ(statement->text->tags[0], 28) << "the weak point's colour is its tag";
}

TEST_F(GameRebuttalRunnerTest, TheControllersRoadEndsOnTheRoundsLabel) {
  // Nobody cuts: the statements end untouched, each pushing the gauge back.
  struct Case {
    int32_t seconds, end_push;
    const char* label;
  };
  const Case cases[] = {
      {20, -5, "40000"},     // 60 - 10 is short of 80 and of the sword-lock's 70: the round repeats
      {20, -40, "45000"},    // the gauge emptied in section 0
      {1, -5, "ChkTimeOut"}, // the second runs out before the round ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Load(c.seconds, c.end_push);
    trial.phase = 1;
    trial.debate_state = TrialController::kDebateReady;
    trial.request = 2;
    TrialController::WorkEnd end;
    bool ended = false;
    for (int32_t frame = 0; frame < 1200 && !ended; ++frame) {
      runner->Update();
      trial.Frame();
      ended = trial.TakeWorkEnd(&end);
    }
    ASSERT_TRUE(ended);
    EXPECT_STREQ(end.pick, c.label);
    EXPECT_TRUE(host.failures.empty());
    trial.phase = 1;
    runner->Update();
    EXPECT_EQ(runner->Showdown().active, 0) << "let go once the controller left the showdown";
  }
}

}  // namespace
