// The facade's later screens: the timed question reaches the cylinder, the
// choice prompt and the retry window start through their entry points and
// step in the facade's order (conversation window, choice prompt, status
// HUD, cylinder, debate HUD, retry window).
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The panic debate's statement screen: the three cut-in windows speak their
// voices through the story, and the windows wait while any voice plays.
TEST(TrialHudScreensTest, ThePanicCutInWindowsSpeakTheirVoicesThroughTheStory) {
  struct VoiceStory final : TrialHudFakeStory {
    int32_t PlayVoice(const char* cue, float volume) override {
      voices.push_back(std::string(cue) + " " + std::to_string(volume));
      return static_cast<int32_t>(voices.size());
    }
    std::vector<std::string> voices;
  };
  RecordingFlashSlots flash;
  VoiceStory story;
  TrialHud hud(flash, story);
  static const float kPositions[3][2] = {{0, 0}, {100, 0}, {200, 0}};
  static const char16_t* const kTexts[3] = {u"One", u"Two", u"Three"};
  static const char* const kIn[3] = {"fl_in_1", "fl_in_2", "fl_in_3"};
  static const char* const kOut[3] = {"fl_out_1", "fl_out_2", "fl_out_3"};
  static const char* const kVoices[3] = {"VOICE_A", "VOICE_B", "VOICE_C"};
  hud.ShowStatements(3, kPositions, kTexts, kIn, kOut, kVoices);
  story.voice_playing = true;
  for (int32_t i = 0; i < 10; ++i) hud.Update();
  EXPECT_EQ(story.voices, (std::vector<std::string>{"VOICE_A 1.000000", "VOICE_B 1.000000", "VOICE_C 1.000000"}));
  // Held while the voices play: the quiet second only counts after them.
  for (int32_t i = 0; i < 120; ++i) hud.Update();
  EXPECT_EQ(hud.PanicCutIns().GetState(), 2);
  story.voice_playing = false;
  for (int32_t i = 0; i < 70; ++i) hud.Update();
  EXPECT_EQ(hud.IsPanicCutInFinished(), 1);
}

}  // namespace
