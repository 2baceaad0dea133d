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

namespace {

// The story's auto mode reaches the conversation window: a line in the open
// window goes on by itself after its voice and the window's pause (not at
// once), the window shows the auto mark, and its auto toggle (RB) writes the
// story's auto mode back.
TEST(TrialHudScreensTest, AutoModeCarriesTheConversationWindowsLineAfterItsVoice) {
  struct AutoStory final : TrialHudFakeStory {
    void SetAutoMode(bool on) override { auto_modes.push_back(on); }
    std::vector<bool> auto_modes;
  };
  RecordingFlashSlots flash;
  AutoStory story;
  TrialHud hud(flash, story);
  int32_t placed = 0;
  for (int32_t frame = 0; frame < 60 && placed == 0; ++frame) {
    hud.Update();
    placed = hud.PlaceConversationWindow(0, 0, 1, 1, 0);
  }
  ASSERT_EQ(placed, 1);
  // Frames until the button wait ends, at most `limit` (-1: it did not).
  const auto frames_to_done = [&](int32_t limit) {
    for (int32_t frame = 1; frame <= limit; ++frame) {
      hud.Update();
      if (hud.TakeMessageDone()) return frame;
    }
    return -1;
  };
  hud.SetConversationText(u"The tide came in at dawn.", 1.0f);
  hud.SetWaitRequested(1);
  EXPECT_EQ(frames_to_done(600), -1) << "without auto mode the line waits for decide";
  hud.SetAutoMode(1);
  EXPECT_TRUE(hud.Conversation().IsAuto());
  story.voice_playing = true;
  EXPECT_EQ(frames_to_done(300), -1) << "held while its voice plays";
  story.voice_playing = false;
  const int32_t frames = frames_to_done(600);
  EXPECT_GE(frames, 60) << "the window's pause, not at once";
  EXPECT_GT(frames, 0);
  // The window's own toggle is the story's (on the next line, once the window has gone on).
  for (int32_t frame = 0; frame < 5; ++frame) hud.Update();
  hud.SetConversationText(u"Again.", 1.0f);
  hud.SetWaitRequested(1);
  for (int32_t frame = 0; frame < 200 && hud.Conversation().GetMessageState() != TrialConversationWindow::kComplete;
       ++frame)
    hud.Update();
  ASSERT_EQ(hud.Conversation().GetMessageState(), TrialConversationWindow::kComplete);
  story.input.auto_toggle = true;
  hud.Update();
  story.input.auto_toggle = false;
  EXPECT_EQ(story.auto_modes, std::vector<bool>{false});
}

}  // namespace
