// The game's debate runner over the real nonstop debate: it builds the
// debate's records from the controller's area, flies each presented
// statement with the story's text, lets the debate go once the controller
// has left it, and serves only the nonstop runner, so the controller keeps
// its stand-in for the rest.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_statement_sprites.h"
#include "flash/game_screen_manager.h"
#include "statement_table_fill.h"
#include "trial/game_trial_debate_runner.h"
#include "trial/nonstop_debate_court.h"
#include "trial/trial_controller.h"
#include "trial/trial_hud_link.h"
#include "trial/trial_sound_calls.h"
#include "trial_test_pad.h"
#include "writers/debate_file_writer.h"
#include "support/debate_entry_packages.h"

namespace {

std::vector<uint8_t> RunnerTestBuild(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(DebateBuildFromText(text, &bytes, &error)) << error;
  return bytes;
}

// Three statements of one second; the second shows text 4 (the story has
// three texts), the third has the weak point bullet 2 answers.
std::string RunnerTestStatements() {
  const int32_t texts[3] = {0, 4, 2};
  std::string text = "kind nonstop\nheader\n  time_limit 20\n";
  for (int32_t i = 0; i < 3; ++i) {
    text += "statement\n  position 0\n  text_index " + std::to_string(texts[i]) + "\n  effect_slot -1\n" +
            "  answer_bullet " + (i == 2 ? "2" : "-1") + "\n  speaker 3\n  duration 1.0\n";
  }
  return text + "cutins\n";
}

// The courtroom cameras the debate starts, as "view speaker pattern".
class CameraCourt final : public NonstopDebateCourt {
 public:
  void StartCamera(int32_t view, int32_t chara, int32_t pattern, int32_t /*blend*/) override {
    started.push_back(std::to_string(view) + " " + std::to_string(chara) + " " + std::to_string(pattern));
  }
  std::vector<std::string> started;
};

class GameTrialDebateRunnerTest : public testing::Test {
 protected:
  void SetUp() override {
    packages.statements = RunnerTestBuild(RunnerTestStatements());
    std::string types = "kind type\n";
    for (int32_t i = 0; i < 32; ++i) types += "slot\n  names \"non\" \"non\" \"non\"\n";
    packages.types = RunnerTestBuild(types + "table\n");
    trial.SetDebateRunner(runner);
    trial.SetDebatePackages(packages);
    int32_t loaded = 0;
    for (int32_t i = 0; i < 4 && loaded == 0; ++i) loaded = trial.LoadDebateData(0, 1, 0, 0, 1);
    ASSERT_EQ(loaded, 1);
    TrialStatementTable* table = trial.GetStatementTable(0, 0);
    ASSERT_NE(table, nullptr);
    q7test::FillStatementTable(table, {u"One", u"Two", u"Three"}, 2);
  }
  // The debate started and through its intro (the cut-ins cannot load: done at once).
  void StartAndReady() {
    trial.phase = 21;
    runner.Start(TrialDebateRunner::kNonstop, 0);
    for (int32_t i = 0; i < 20 && !runner.IsReady(TrialDebateRunner::kNonstop); ++i) runner.Update();
    ASSERT_TRUE(runner.IsReady(TrialDebateRunner::kNonstop));
  }
  const DebateStatement* OnBoard(int32_t slot) {
    StatementBoard* board = runner.Nonstop().GetBoard();
    return board != nullptr ? board->Get(slot) : nullptr;
  }

  q7test::TrialTestPad pad;
  TrialHudLink hud;
  TrialSoundCalls sounds;
  q7test::FakeStatementSprites sprites;
  q7test::DebateEntryPackages packages;
  CameraCourt court;
  TrialController trial;
  GameTrialDebateRunner runner{trial, {pad.input(), hud, trial, sounds, court, sprites, DefaultDebateBoardHost()}};
};

TEST_F(GameTrialDebateRunnerTest, TheDebateStartsWithTheAreasTimeAndStatements) {
  StartAndReady();
  const NonstopDebate& debate = runner.Nonstop();
  EXPECT_EQ(debate.kind, NonstopDebate::kNonstop);
  EXPECT_EQ(debate.timeLimit, 20.0f * 60.0f);
  EXPECT_EQ(debate.statementCount[0], 3);
  EXPECT_TRUE(runner.IsRunning(TrialDebateRunner::kNonstop)) << "the debate takes statements";
  EXPECT_EQ(runner.Result(TrialDebateRunner::kNonstop), 0);
}

TEST_F(GameTrialDebateRunnerTest, APresentedStatementFliesWithTheStorysText) {
  StartAndReady();
  runner.Present(0, 2, 0);
  const DebateStatement* statement = OnBoard(0);
  ASSERT_NE(statement, nullptr);
  ASSERT_NE(statement->text, nullptr);
  EXPECT_EQ(std::u16string(statement->text->text), u"Three");
  EXPECT_EQ(statement->text->tags[0], 28) << "the weak point's colour is its tag";
  EXPECT_EQ(runner.Nonstop().currentStatement[0], 2);
  EXPECT_EQ(runner.Nonstop().state, NonstopDebate::kPlay);

  // Text 4 is past the story's three: the statement flies empty (logged).
  runner.Present(0, 1, 0);
  const DebateStatement* empty = OnBoard(1);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->text->length, 0);
}

TEST_F(GameTrialDebateRunnerTest, AOneViewDebatesLinesDrawOnTheScreensLayer) {
  // View 0 has a target of its own only while the debates split the screen:
  // a line on view 0's layer was never drawn, so no glyph had a place to be
  // hit. Nonstop and kokovekto lines go on the screen-wide layer instead.
  constexpr int32_t kScreenLayer = -1;  // drawn into the frame target whatever views exist
  for (const int32_t mode : {NonstopDebate::kNonstop, NonstopDebate::kKokovekto}) {
    trial.phase = mode == NonstopDebate::kKokovekto ? 33 : 21;
    runner.Start(TrialDebateRunner::kNonstop, mode);
    for (int32_t i = 0; i < 20 && !runner.IsReady(TrialDebateRunner::kNonstop); ++i) runner.Update();
    ASSERT_TRUE(runner.IsReady(TrialDebateRunner::kNonstop)) << "mode " << mode;
    runner.Present(0, 2, 0);
    const DebateStatement* statement = OnBoard(0);
    ASSERT_NE(statement, nullptr) << "mode " << mode;
    EXPECT_TRUE(GameScreenManager::LayerMatches(statement->camera, kScreenLayer))
        << "mode " << mode << " camera " << statement->camera;
    EXPECT_LT(statement->camera, 0) << "its hits count in every view";
    runner.End(TrialDebateRunner::kNonstop);
  }
}

TEST_F(GameTrialDebateRunnerTest, TheDebateIsLetGoOnceTheControllerLeftIt) {
  StartAndReady();
  trial.phase = 22;  // the story plays a branch: the debate stays
  runner.Update();
  EXPECT_EQ(runner.Nonstop().active, 1);
  trial.phase = 1;
  runner.Update();
  EXPECT_EQ(runner.Nonstop().active, 0);
  EXPECT_FALSE(runner.IsRunning(TrialDebateRunner::kNonstop));
  EXPECT_FALSE(runner.IsReady(TrialDebateRunner::kNonstop));
}

TEST_F(GameTrialDebateRunnerTest, DebatesItDoesNotRunTakeTheStandInsRoad) {
  // The rebuttal (2) and scrum (4) end at once as without a runner; the nonstop (1) takes the road.
  struct Case {
    int32_t request;
    bool ends_at_once;
  };
  for (const Case c : {Case{2, true}, Case{4, true}, Case{1, false}}) {
    TrialController other;
    other.SetDebateRunner(runner);
    other.phase = 1;
    other.debate_state = TrialController::kDebateReady;
    other.request = c.request;
    bool ended = false;
    for (int32_t i = 0; i < 4 && !ended; ++i) {
      other.Frame();
      ended = other.TakeWorkEnd(nullptr);
    }
    EXPECT_EQ(ended, c.ends_at_once) << "request " << c.request;
  }
}

}  // namespace

namespace {

// The panic debate's three lanes, two statements each; the story fills one
// statement set a lane, each with its own texts 0 and 1. A lane's first
// statement films its speaker (character 10 + lane) in the lane's view with
// its lane camera pattern; the second names none and keeps the shot.
TEST_F(GameTrialDebateRunnerTest, EachPanicLaneFliesTheTextsOfItsOwnSet) {
  const char16_t* const texts[TrialController::kPanicLanes][2] = {
      {u"Left A", u"Left B"}, {u"Top A", u"Top B"}, {u"Foot A", u"Foot B"}};
  for (int32_t lane = 0; lane < TrialController::kPanicLanes; ++lane) {
    TrialDebateArea& area = trial.PanicLane(lane);
    area.count = 2;
    area.time_limit = 20;
    for (int32_t i = 0; i < 2; ++i) {
      area.statements[i] = TrialStatementData{};
      area.statements[i].text_index = i;
      area.statements[i].answer_bullet = -1;
      area.statements[i].duration = 60.0f;
      area.statements[i].speaker = 10 + lane;
      area.statements[i].lane_camera = i == 0 ? 20 + lane : -1;
    }
    TrialStatementTable* table = trial.GetStatementTable(1, lane);
    ASSERT_NE(table, nullptr);
    q7test::FillStatementTable(table, {texts[lane][0], texts[lane][1]});
  }
  trial.phase = 40;
  runner.Start(TrialDebateRunner::kNonstop, NonstopDebate::kMassPanic);
  for (int32_t i = 0; i < 40 && !runner.IsReady(TrialDebateRunner::kNonstop); ++i) runner.Update();
  ASSERT_TRUE(runner.IsReady(TrialDebateRunner::kNonstop));
  court.started.clear();  // the intro's shots
  struct Case {
    int32_t lane, statement;
  } cases[] = {{2, 1}, {0, 0}, {1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "lane " << c.lane << " statement " << c.statement);
    runner.Present(c.lane, c.statement, 0);
    const DebateStatement* flying = nullptr;
    for (int32_t slot = 0; slot < StatementBoard::kSlots; ++slot) {
      const DebateStatement* s = OnBoard(slot);
      if (s != nullptr && s->text != nullptr && s->text->length > 0 &&
          std::u16string(s->text->text) == texts[c.lane][c.statement])
        flying = s;
    }
    EXPECT_NE(flying, nullptr) << "the lane's own text is not on the board";
  }
  EXPECT_EQ(court.started, (std::vector<std::string>{"0 10 20"})) << "only lane 0's first statement has a pattern";
  runner.Present(2, 0, 0);
  EXPECT_EQ(court.started.back(), "2 12 22");
}

}  // namespace
