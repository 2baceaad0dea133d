#include "trial/trial_controller.h"

#include <gtest/gtest.h>

#include "trial/trial_debate_runner.h"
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

// The two marks the waiting states read.
class MarkStory final : public TrialPhaseStory {
 public:
  bool IsScriptWaiting() override { return wait_mark; }
  bool IsSceneEndWaiting() override { return scene_end_mark; }
  bool wait_mark = false, scene_end_mark = false;
};

// Requests 17-19 (the briefing, its end, the timed question) wait in states
// 94-96 until the scene-end mark and the wait mark are both 0, and report
// no branch: the screen that held the story (the briefing, the question's
// pick) has let it go. A request written meanwhile ends the wait too.
TEST(TrialController, TheWaitsForTheStoryEndWhenBothMarksAreClear) {
  struct Case {
    int32_t request;
    bool wait_mark, scene_end_mark;
  };
  const Case kCases[] = {{17, false, true}, {18, true, true}, {19, true, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.request);
    TrialController trial;
    MarkStory story;
    trial.SetPhaseStory(story);
    story.wait_mark = c.wait_mark;
    story.scene_end_mark = c.scene_end_mark;
    trial.request = c.request;
    TrialController::WorkEnd end;
    for (int32_t frame = 0; frame < 200; ++frame) {
      trial.Frame();
      ASSERT_FALSE(trial.TakeWorkEnd(&end)) << frame;
    }
    EXPECT_EQ(trial.phase, TrialController::kPhaseScriptWait + c.request - 17);
    EXPECT_TRUE(trial.IsWorking()) << "the story is not let go by the trial";
    // One mark cleared is not enough while the other stays.
    if (c.wait_mark && c.scene_end_mark) {
      story.wait_mark = false;
      trial.Frame();
      EXPECT_EQ(trial.phase, TrialController::kPhaseScriptWait + 1);
    }
    story.wait_mark = story.scene_end_mark = false;
    trial.Frame();
    EXPECT_EQ(trial.phase, 1);
    EXPECT_FALSE(trial.IsWorking());
    EXPECT_FALSE(trial.TakeWorkEnd(&end));
  }
  // The timed question offered again (its branch ran back to the opening
  // command) while the first one's wait still reads the new hold.
  TrialController trial;
  MarkStory story;
  trial.SetPhaseStory(story);
  story.wait_mark = true;
  trial.request = TrialController::kRequestTimedQuestion;
  trial.Frame();
  EXPECT_EQ(trial.phase, 96);
  trial.request = TrialController::kRequestTimedQuestion;
  trial.Frame();
  EXPECT_EQ(trial.phase, 96);
  EXPECT_EQ(trial.request, 0) << "taken again";
}

// Person selection without the trial manager's selection handed in: the
// phase waits (the story's mode refuses to ask for it), no branch is made up.
TEST(TrialController, APersonSelectionWithoutTheSelectionWaits) {
  TrialController trial;
  trial.request = TrialController::kRequestPerson;
  TrialController::WorkEnd end;
  for (int32_t frame = 0; frame < 100; ++frame) {
    trial.Frame();
    ASSERT_FALSE(trial.TakeWorkEnd(&end));
  }
  EXPECT_EQ(trial.phase, 60);
  EXPECT_TRUE(trial.IsWorking());
  EXPECT_FALSE(trial.HasPersonSelect());
}

}  // namespace
