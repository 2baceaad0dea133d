// The facade's later screens: the timed question reaches the cylinder, the
// choice prompt and the retry window start through their entry points and
// step in the facade's order (conversation window, choice prompt, status
// HUD, cylinder, debate HUD, retry window).
#include <gtest/gtest.h>

#include <string>

#include "support/recording_flash_slots.h"
#include "trial_hud/trial_hud.h"
#include "trial_hud_fake_story.h"

namespace {

int32_t LineOf(const std::vector<std::string>& calls, const std::string& line) {
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i] == line) return static_cast<int32_t>(i);
  return -1;
}

TEST(TrialHudScreensTest, TheLaterScreensStartThroughTheFacadeAndStepInItsOrder) {
  RecordingFlashSlots flash;
  TrialHudFakeStory story;
  TrialHud hud(flash, story);
  const char16_t* answers[4] = {u"A", u"B", u"C", nullptr};
  EXPECT_EQ(hud.StartChoicePrompt(5, 0, 0, answers), 0);
  EXPECT_EQ(hud.StartChoicePrompt(3, 0, 600, answers), 1);
  hud.StartRetryWindow(u"Again", u"From the start", u"Give up", u"Lost.");
  hud.StartTimedQuestion(300, u"Which?");
  EXPECT_EQ(hud.GetTimedQuestion().time, 300);
  EXPECT_EQ(hud.Cylinder().GetPhase(), 1);
  EXPECT_EQ(hud.Cylinder().GetTimeLimit(), 300);
  hud.Update();
  hud.Update();
  const std::vector<std::string> calls = flash.Calls();
  const int32_t choice = LineOf(calls, "Load flash/trial/t_choice.ktc 6 -1");
  const int32_t status = LineOf(calls, "Load flash/trial/t_status_base_US.ktc 6 -1");
  const int32_t cylinder = LineOf(calls, "Load flash/trial/t_mondai.ktc 6 -1");
  const int32_t retry = LineOf(calls, "Load flash/trial/retry_window.ktc 6 -1");
  ASSERT_GE(choice, 0);
  EXPECT_LT(choice, status);
  EXPECT_LT(status, cylinder);
  EXPECT_LT(cylinder, retry);
  EXPECT_EQ(hud.ChoicePrompt().GetState(TrialChoicePrompt::kAnswers), TrialChoicePrompt::kLoaded);
  EXPECT_EQ(hud.Retry().GetState(), RetryWindow::kLoading);
  hud.ClearChoiceChecks();
  EXPECT_FALSE(story.checks[0]);
}

}  // namespace
