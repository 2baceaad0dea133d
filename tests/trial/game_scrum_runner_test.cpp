// The game's scrum runner over the real scrum debate: the data it starts
// with from the controller's scrum area, statements flying on their side
// with the story's text, and the controller's scrum road played through it
// to the exchange's label by the pairs the player matched.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scrum_debate_fixture.h"
#include "statement_table_fill.h"
#include "support/debate_entry_packages.h"
#include "trial/debate_board_host.h"
#include "trial/game_scrum_runner.h"
#include "trial/trial_controller.h"
#include "writers/debate_file_writer.h"

namespace {

// Two pairs of one second each; statement 2j + 1 answers pair j; statement 2 shows text 5.
// The exchange shows the claims (the player picks the answers).
std::string ScrumRunnerStatements(int32_t seconds) {
  std::string text = "kind scrum\nheader\n  time_limit " + std::to_string(seconds) + "\n";
  const int32_t texts[4] = {0, 1, 5, 3};
  for (int32_t i = 0; i < 4; ++i) {
    text += "statement\n  text_index " + std::to_string(texts[i]) + "\n  pair_slot " + std::to_string(i / 2) +
            "\n  seconds 1.0\n  speaker " + std::to_string(i % 2 == 0 ? 5 : 3) + "\n";
  }
  for (int32_t i = 0; i < 5; ++i) text += "push\n";
  for (int32_t i = 0; i < 10; ++i) text += "step\n";
  return text + "cutins\n";
}

class GameScrumRunnerTest : public q7test::ScrumDebateTest {
 protected:
  void SetUp() override {
    ScrumDebateTest::SetUp();
    runner = std::make_unique<GameScrumRunner>(
        trial, *input, ScrumDebateLinks{hud, cutin, sound, court, sprites, DefaultDebateBoardHost()});
    trial.SetDebateRunner(*runner);
    trial.SetDebatePackages(packages);
    LoadData(30);
  }
  // The story's load command, which clears the area before each debate.
  void LoadData(int32_t seconds) {
    std::string error;
    ASSERT_TRUE(DebateBuildFromText(ScrumRunnerStatements(seconds), &packages.statements, &error)) << error;
    int32_t loaded = 0;
    for (int32_t i = 0; i < 4 && loaded == 0; ++i) loaded = trial.LoadDebateData(4, 1, 0, 0, 1);
    ASSERT_EQ(loaded, 1);
    TrialStatementTable* table = trial.GetStatementTable(4, 0);
    ASSERT_NE(table, nullptr);
    q7test::FillStatementTable(table, {u"AB", u"BC", u"CA", u"ABC"});
  }
  // The controller's frames with the runner stepped before each, until the
  // story gets a branch or the road reaches `phase`.
  bool RunUntil(TrialController::WorkEnd* end, int32_t phase = -1) {
    for (int32_t frame = 0; frame < 3000; ++frame) {
      runner->Update();
      trial.Frame();
      if (trial.TakeWorkEnd(end)) return true;
      if (trial.phase == phase) return false;
    }
    ADD_FAILURE() << "no branch and no phase " << phase;
    return false;
  }

  q7test::DebateEntryPackages packages;
  TrialController trial;
  std::unique_ptr<GameScrumRunner> runner;
};

TEST_F(GameScrumRunnerTest, TheScrumStartsWithTheAreasTimeAndFliesItsStatements) {
  trial.phase = 46;
  runner->Start(TrialDebateRunner::kScrum, 0);
  EXPECT_EQ(runner->Data().timeLimit, 30 * 60);
  for (int32_t i = 0; i < 2000 && !runner->IsReady(TrialDebateRunner::kScrum); ++i) runner->Update();
  ASSERT_TRUE(runner->IsReady(TrialDebateRunner::kScrum));
  runner->Run(0);
  runner->Present(1, 2, 0);
  const ScrumDebate& scrum = runner->Scrum();
  EXPECT_EQ(scrum.statementNumber, 2);
  EXPECT_EQ(scrum.length, 60.0f);
  ASSERT_NE(scrum.statement.text, nullptr);
  EXPECT_EQ(scrum.statement.text->length, 0) << "text 5 is past the story's four: shown empty";
  runner->Present(0, 3, 0);
  EXPECT_EQ(scrum.statementNumber, 2) << "a statement is taken only once the last one is done";
}

TEST_F(GameScrumRunnerTest, AnExchangeEndsOnThePairsThePlayerMatched) {
  struct Case {
    int32_t seconds;
    int32_t answers[2];
    const char* label;  // empty: the climax starts
  };
  const Case cases[] = {{30, {-1, -1}, "50000"},
                        {30, {1, 2}, "50002"},
                        {30, {0, 3}, "50001"},
                        {30, {1, 3}, ""},
                        {1, {1, 3}, "ChkTimeOut"}};  // the second runs out before the exchange ends
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LoadData(c.seconds);
    trial.phase = 1;
    trial.debate_state = TrialController::kDebateReady;
    trial.request = 4;
    // The picks come while the exchange runs.
    TrialController::WorkEnd end;
    ASSERT_FALSE(RunUntil(&end, 48));
    runner->SetPairAnswer(0, c.answers[0]);
    runner->SetPairAnswer(1, c.answers[1]);
    if (c.label[0] != '\0') {
      ASSERT_TRUE(RunUntil(&end));
      EXPECT_STREQ(end.pick, c.label);
      if (c.seconds > 1) {
        EXPECT_EQ(runner->GetPairAnswer(0), -1) << "the pairs are reset for the next exchange";
      }
    } else {
      EXPECT_FALSE(RunUntil(&end, 53));
      EXPECT_EQ(runner->Scrum().state, ScrumDebate::kClimax);
    }
    trial.phase = 1;
    runner->Update();
    EXPECT_EQ(runner->Scrum().state, ScrumDebate::kIdle) << "let go once the controller left the scrum";
  }
}

}  // namespace
