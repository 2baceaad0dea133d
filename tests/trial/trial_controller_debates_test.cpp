// The trial controller's debate phases against a scripted runner: each
// request's road to the branch the story jumps to, the waits the story
// leaves with "ChkEnd", and the cleared-phase counter.
#include <gtest/gtest.h>

#include "trial_debate_fakes.h"

namespace {

TEST(TrialControllerDebatesTest, ARequestTakesTheRoadToItsFirstState) {
  struct Case {
    int32_t request, first_state, kind, fades;
  };
  const Case cases[] = {{1, 19, 0, 1}, {2, 25, 2, 1}, {5, 37, 1, 1}, {6, 32, 3, 0}, {4, 45, 4, 0}, {3, 43, 4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    DebateRig rig;
    rig.trial.debate_state = 0;  // the fonts not asked for: the debates wait at their first state
    rig.trial.request = c.request;
    for (int32_t i = 0; i < 6 && rig.trial.phase != c.first_state; ++i) rig.trial.Frame();
    EXPECT_EQ(rig.trial.phase, c.first_state);
    EXPECT_EQ(rig.trial.mode, c.kind);
    EXPECT_EQ(rig.trial.request, 0);
    EXPECT_EQ(rig.story.fades, c.fades);
  }
}

TEST(TrialControllerDebatesTest, TheFadeHoldsTheRoad) {
  DebateRig rig;
  rig.story.fade_idle = false;
  rig.trial.request = 1;
  for (int32_t i = 0; i < 5; ++i) rig.trial.Frame();
  EXPECT_EQ(rig.trial.phase, 17);
  rig.story.fade_idle = true;
  rig.trial.Frame();
  rig.trial.Frame();
  EXPECT_EQ(rig.trial.phase, 19);
}

TEST(TrialControllerDebatesTest, NonstopResultsGiveTheirBranches) {
  struct Case {
    int32_t result;
    TrialRunnerRecord record;
    const char* branch;
    int32_t state_after, cleared;
  };
  const Case cases[] = {
      {1, {}, "40000", 22, 0},    {2, {0, 0, 2}, "10002", 1, 1}, {2, {0, 1, 3}, "20003", 1, 1},
      {3, {0, 0, 7}, "7", 22, 0}, {4, {}, "ChkTimeOut", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.branch);
    DebateRig rig;
    rig.StartDebate(1, 21);
    ASSERT_EQ(rig.trial.phase, 21);
    EXPECT_EQ(rig.runner.started, (std::vector<int32_t>{0}));
    rig.runner.result = c.result;
    rig.runner.record = c.record;
    EXPECT_EQ(rig.RunToBranch(1), c.branch);
    EXPECT_EQ(rig.trial.phase, c.state_after);
    EXPECT_EQ(rig.trial.GetClearedPhases(), c.cleared);
    if (c.state_after == 1) {
      EXPECT_EQ(rig.trial.debate_state, 5) << "the fonts go with the debate";
    }
  }
}

TEST(TrialControllerDebatesTest, TheVoiceRunningOutIsReportedTwentyFramesLater) {
  DebateRig rig;
  rig.StartDebate(1, 21);
  rig.runner.result = 5;
  rig.trial.Frame();
  int32_t frames = 0;
  std::string branch;
  while (branch.empty() && frames < 40) {
    ++frames;
    branch = rig.RunToBranch(1);
  }
  EXPECT_EQ(branch, "ChkHeartZero");
  EXPECT_EQ(frames, 20);
  EXPECT_TRUE(rig.runner.ended);
}

TEST(TrialControllerDebatesTest, ChkEndResumesTheNonstopOrEndsItWithoutVoice) {
  DebateRig rig;
  rig.StartDebate(1, 21);
  rig.runner.result = 3;
  ASSERT_EQ(rig.RunToBranch(1), "0");
  ASSERT_EQ(rig.trial.phase, 22);
  rig.runner.result = 0;
  rig.trial.phase = 24;  // what the story's "ChkEnd" writes for a nonstop debate
  rig.trial.Frame();
  EXPECT_EQ(rig.trial.phase, 21);
  EXPECT_EQ(rig.trial.NonstopArea().restarts, 1);

  rig.runner.result = 3;
  ASSERT_EQ(rig.RunToBranch(1), "0");
  rig.story.voice = 0;
  rig.trial.phase = 24;
  EXPECT_EQ(rig.RunToBranch(1), "ChkHeartZero");
  EXPECT_EQ(rig.trial.phase, 1);
}

TEST(TrialControllerDebatesTest, KokovektoIgnoresTheVoiceAndCountsNoClearedPhase) {
  struct Case {
    int32_t result;
    TrialRunnerRecord record;
    const char* branch;
  };
  const Case cases[] = {
      {5, {}, ""}, {2, {2, 0, 5}, "205"}, {3, {1, 0, 9}, "109"}, {1, {}, "40000"}, {4, {}, "ChkTimeOut"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    DebateRig rig;
    rig.StartDebate(6, 34);
    EXPECT_EQ(rig.runner.started, (std::vector<int32_t>{2}));
    rig.runner.result = c.result;
    rig.runner.record = c.record;
    EXPECT_EQ(rig.RunToBranch(30), c.branch);
    EXPECT_EQ(rig.trial.GetClearedPhases(), 0);
  }
}

TEST(TrialControllerDebatesTest, RebuttalResultsGiveTheirBranches) {
  DebateRig rig;
  rig.StartDebate(2, 27);
  EXPECT_EQ(rig.story.split, 1) << "two views while it runs";
  rig.runner.result = 1;
  EXPECT_EQ(rig.RunToBranch(1), "40000");
  EXPECT_EQ(rig.trial.phase, 28);

  // A miss in the first section waits at once; in a later one after the runner's advance.
  rig.trial.phase = 27;
  rig.runner.result = 3;
  EXPECT_EQ(rig.RunToBranch(1), "45000");
  rig.trial.RebuttalArea().section = 1;
  rig.trial.RebuttalArea().section_count = 2;
  rig.trial.phase = 27;
  rig.runner.advance_done = false;
  EXPECT_EQ(rig.RunToBranch(3), "");
  EXPECT_EQ(rig.trial.phase, 30);
  EXPECT_EQ(rig.runner.advances.back(), 2);
  rig.runner.advance_done = true;
  EXPECT_EQ(rig.RunToBranch(1), "45001");

  rig.trial.phase = 27;
  rig.runner.result = 4;
  rig.runner.record = {0, 0, 4};
  EXPECT_EQ(rig.RunToBranch(1), "10004");
  EXPECT_EQ(rig.trial.GetClearedPhases(), 1);
  EXPECT_EQ(rig.story.split, 0) << "the views end with it";
}

TEST(TrialControllerDebatesTest, PanicBreakLabelsCloseOnlyAfterFortyFrames) {
  DebateRig rig;
  rig.story.split = 3;
  TrialDebateArea& lane = rig.trial.PanicLane(1);
  lane.count = 1;
  lane.statements[0].type = 3;  // a break statement, spoken at once
  lane.statements[0].duration = 1000.0f;
  rig.StartDebate(5, 40);
  ASSERT_EQ(rig.trial.phase, 40);
  rig.trial.Frame();
  ASSERT_EQ(rig.trial.GetPanicBreakLane(), 1);
  EXPECT_EQ(rig.story.sounds, (std::vector<std::string>{"Q7_SE_343"}));
  rig.runner.break_signal = true;
  int32_t frames = 0;
  while (rig.trial.GetPanicBreakLane() == 1 && frames < 100) {
    rig.trial.Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 40);
  EXPECT_EQ(rig.story.sounds.back(), "Q7_SE_344");
  EXPECT_EQ(rig.hud.word_offs.back(), "1 2 fl_out_break");
}

TEST(TrialControllerDebatesTest, APanicLanesCameraPatternIsKeptForItsMiss) {
  // Lane 2's first statement names pattern 11, its second none: the story
  // keeps 11, and a miss on lane 2 films that lane's speaker with it in view 0.
  DebateRig rig;
  rig.story.split = 3;
  TrialDebateArea& lane = rig.trial.PanicLane(2);
  lane.count = 2;
  const int32_t patterns[2] = {11, -1};
  for (int32_t i = 0; i < 2; ++i) {
    lane.statements[i] = TrialStatementData{};
    lane.statements[i].speaker = 8;
    lane.statements[i].lane_camera = patterns[i];
    lane.statements[i].duration = 0.0f;  // both at once
  }
  rig.StartDebate(5, 40);
  ASSERT_EQ(rig.trial.phase, 40);
  rig.trial.Frame();
  ASSERT_EQ(lane.cursor, 2);
  EXPECT_EQ(rig.story.lane_patterns[2], 11);
  EXPECT_EQ(rig.story.lane_patterns[0], -1) << "a lane without a pattern keeps none";
  rig.story.cameras.clear();
  rig.runner.result = 3;
  rig.runner.record = {2, 0, 4};
  EXPECT_EQ(rig.RunToBranch(1), "2004");
  EXPECT_EQ(rig.story.cameras, (std::vector<std::string>{"0 8 11"}));
}

TEST(TrialControllerDebatesTest, PanicResultsGiveTheirBranches) {
  struct Case {
    int32_t result;
    TrialRunnerRecord record;
    const char* branch;
    int32_t state_after, cleared;
  };
  const Case cases[] = {{2, {2, 0, 3}, "12003", 1, 1},
                        {3, {1, 0, 4}, "1004", 41, 0},
                        {1, {}, "40000", 41, 0},
                        {4, {}, "ChkTimeOut", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.branch);
    DebateRig rig;
    rig.story.split = 3;
    rig.StartDebate(5, 40);
    EXPECT_EQ(rig.runner.started, (std::vector<int32_t>{1}));
    rig.runner.result = c.result;
    rig.runner.record = c.record;
    EXPECT_EQ(rig.RunToBranch(1), c.branch);
    EXPECT_EQ(rig.trial.phase, c.state_after);
    EXPECT_EQ(rig.trial.GetClearedPhases(), c.cleared);
  }
}

TEST(TrialControllerDebatesTest, ScrumExchangesCountTheMatchedPairs) {
  struct Case {
    std::vector<int32_t> answers;
    const char* branch;
    bool climax;
  };
  const Case cases[] = {{{0, 2, 4}, "50000", false}, {{1, 2, 5}, "50002", false}, {{1, 3, 5}, "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.branch);
    DebateRig rig;
    rig.trial.ScrumArea().count = 6;
    rig.StartDebate(4, 48);
    ASSERT_EQ(rig.trial.phase, 48);
    rig.runner.answers = c.answers;
    rig.runner.result = 1;
    rig.trial.ScrumArea().cursor = 6;  // every statement shown
    EXPECT_EQ(rig.RunToBranch(1), c.branch);
    EXPECT_EQ(rig.runner.climax_started, c.climax);
    EXPECT_EQ(rig.story.bgm, c.climax ? "Q7_BGM_035 35 1.000000 30" : "");
    EXPECT_EQ(rig.runner.pairs_reset, !c.climax);
    if (!c.climax) continue;
    rig.runner.climax_result = 2;
    EXPECT_EQ(rig.RunToBranch(1), "10000");
    EXPECT_EQ(rig.trial.GetClearedPhases(), 1);
  }
}

TEST(TrialControllerDebatesTest, ARequestDuringADebateWaitsForItsEnd) {
  DebateRig rig;
  rig.StartDebate(1, 21);
  rig.trial.request = 6;
  rig.trial.Frame();
  EXPECT_EQ(rig.trial.phase, 21) << "acted on only when the machine passes state 2 again";
  rig.runner.result = 4;
  EXPECT_EQ(rig.RunToBranch(1), "ChkTimeOut");
  rig.trial.debate_state = 4;
  rig.runner.result = 0;
  for (int32_t i = 0; i < 6 && rig.trial.phase != 34; ++i) rig.trial.Frame();
  EXPECT_EQ(rig.trial.phase, 34);
}

TEST(TrialControllerDebatesTest, RebuttalWithTheVoiceGoneEndsOnHeartZero) {
  DebateRig rig;
  rig.StartDebate(2, 27);
  rig.runner.result = 7;
  EXPECT_EQ(rig.RunToBranch(1), "ChkHeartZero");
  EXPECT_TRUE(rig.runner.ended);
  EXPECT_EQ(rig.trial.phase, 1);
  EXPECT_EQ(rig.story.split, 0) << "the views end with it";
}

}  // namespace
