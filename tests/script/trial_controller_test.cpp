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

TEST(TrialController, TakesARequestOnItsFrameAndReportsTheEndOfItsWorkOnce) {
  TrialController trial;
  TrialController::WorkEnd end;
  trial.request = 9;
  EXPECT_TRUE(trial.IsWorking());
  trial.Frame();
  EXPECT_EQ(trial.request, 0);
  EXPECT_EQ(trial.phase, 9);
  EXPECT_FALSE(trial.TakeWorkEnd(&end)) << "its work runs this frame";
  trial.request = 11;
  trial.Frame();
  EXPECT_EQ(trial.request, 11) << "the next request waits until the end is taken";
  ASSERT_TRUE(trial.TakeWorkEnd(&end));
  EXPECT_EQ(end.phase, 9);
  EXPECT_STREQ(end.pick, "");
  EXPECT_FALSE(trial.TakeWorkEnd(&end));
  trial.Frame();
  EXPECT_EQ(trial.phase, 11);
  trial.Frame();
  EXPECT_TRUE(trial.TakeWorkEnd(&end));
  EXPECT_FALSE(trial.IsWorking());

  // A debate asked for is ready on the next frame, so requests are taken.
  trial.debate_state = TrialController::kDebateAsked;
  EXPECT_EQ(trial.Request(1), 0);
  trial.Frame();
  EXPECT_EQ(trial.debate_state, TrialController::kDebateReady);
  EXPECT_EQ(trial.Request(1), 1);
}

TEST(TrialController, QuestionsEndWithAPickAndAQuestionAskedAgainEndsItsBlock) {
  struct Step {
    int32_t request;  // 0: the story is held at a branch's end; -1 at a command
    const char16_t* text;
    int32_t phase_before;  // a phase the story writes first (0: none)
    const char* pick;
  };
  const char16_t* kLantern = u"Who left the lantern lit?";
  const Step kSteps[] = {
      {8, kLantern, 0, "Choice1"},     // the first answer
      {8, kLantern, 0, "ChkEnd"},      // the same question again: its block ends
      {8, kLantern, 0, "Choice1"},     // a new block
      {0, nullptr, 0, "ChkEnd"},       // its branch ran into the next marker
      {19, nullptr, 0, "ChkTimeOut"},  // the timed question times out
      {19, nullptr, 1, "ChkTimeOut"},  // ...ended by the story (phase 1) before it is asked again
      {7, kLantern, 0, "Choice1"},     // spot selection
      {7, kLantern, 59, "Choice1"},    // after its end
      {8, u"Another", 0, "Choice1"},   // another question
      {-1, nullptr, 0, ""},            // held at a command: the story goes on where it is
  };
  TrialController trial;
  for (const Step& step : kSteps) {
    SCOPED_TRACE(&step - kSteps);
    if (step.phase_before != 0) trial.phase = step.phase_before;
    trial.question_text = step.text;
    if (step.request > 0) {
      trial.request = step.request;
    } else {
      trial.ResumeHeldStory(step.request == 0);
      EXPECT_TRUE(trial.IsWorking());
    }
    trial.Frame();
    trial.Frame();
    TrialController::WorkEnd end;
    ASSERT_TRUE(trial.TakeWorkEnd(&end));
    EXPECT_STREQ(end.pick, step.pick);
  }
}

}  // namespace
