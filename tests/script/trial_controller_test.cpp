#include "trial/trial_controller.h"

#include <gtest/gtest.h>

#include "trial_hud/trial_hud.h"

namespace {

TEST(TrialController, StartsIdleWithModeMinusOne) {
  TrialController trial;
  EXPECT_EQ(trial.mode, -1);
  EXPECT_EQ(trial.phase, 0);
  EXPECT_EQ(trial.IsIdle(), 1);
}

TEST(TrialController, Request) {
  struct Case {
    int32_t debate_state;
    int32_t n;
    int32_t result, phase, debate_after;
  };
  const Case kCases[] = {
      {0, 6, 1, 6, 0},   // taken at once
      {0, 3, 0, 3, 0},   // phase 3, not taken
      {0, 4, 0, 2, 1},   // phase 2, debate state 1
      {4, 4, 0, 2, 1},   // the same: the debate state is no longer 4
      {0, 9, 0, 50, 1},  // the debate is asked for
      {2, 9, 0, 50, 2},
      {4, 9, 1, 9, 4},   // taken while the debate state is 4
      {4, 3, 1, 3, 4},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(&c - kCases);
    TrialController trial;
    trial.phase = 50;
    trial.debate_state = c.debate_state;
    EXPECT_EQ(trial.Request(c.n), c.result);
    EXPECT_EQ(trial.phase, c.phase);
    EXPECT_EQ(trial.debate_state, c.debate_after);
  }
}

TEST(TrialController, FigureMoveCountsOnlyInTheFigurePhases) {
  TrialController trial;
  trial.RequestCharaMove(1.0f, 2.0f, 3.0f, 2);
  EXPECT_EQ(trial.IsIdle(), 0);
  trial.Frame();
  EXPECT_EQ(trial.GetFigureMoveFrames(), 2);
  trial.phase = 108;
  trial.Frame();
  trial.Frame();
  EXPECT_EQ(trial.IsIdle(), 1);
}

TEST(TrialController, TalkStateAndFontSlots) {
  TrialController trial;
  trial.talk_state = 1;
  trial.Frame();
  EXPECT_EQ(trial.talk_state, 2);
  trial.font_list[1] = 7;
  trial.font_list[2] = 9;
  EXPECT_EQ(trial.GetFontSlot(1), 1);
  EXPECT_EQ(trial.GetFontSlot(7), 2);
  EXPECT_EQ(trial.GetFontSlot(9), 3);
  EXPECT_EQ(trial.GetFontSlot(8), -1);
}

TEST(DebatePrepScreen, TakesOverThenFinishes) {
  DebatePrepScreen screen(4);
  EXPECT_EQ(screen.IsReady(), 0);
  screen.Update();
  EXPECT_EQ(screen.IsReady(), 1);
  EXPECT_EQ(screen.IsFinished(), 0);
  screen.Update();
  EXPECT_EQ(screen.IsFinished(), 1);
}

}  // namespace
