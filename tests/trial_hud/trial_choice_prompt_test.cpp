// The trial's choice prompt: the cursor wraps, the time limit and the voice
// gauge end it, a confirmed answer jumps to "Choice%d" and stays checked,
// and the answers wait for the script's go-ahead.
#include <gtest/gtest.h>

#include <string>

#include "support/recording_flash_slots.h"
#include "trial_hud/trial_choice_prompt.h"
#include "trial_hud_fake_story.h"

namespace {

class TrialChoicePromptTest : public ::testing::Test {
 protected:
  // Starts the prompt and steps it until the answers take input.
  void Open(int32_t count, int32_t cursor, int32_t limit) {
    ASSERT_TRUE(prompt_.Start(count, cursor, limit, texts_));
    for (int32_t i = 0; i < 8 && prompt_.GetState(TrialChoicePrompt::kAnswers) != TrialChoicePrompt::kInput; ++i)
      prompt_.Update();
    ASSERT_EQ(prompt_.GetState(TrialChoicePrompt::kAnswers), TrialChoicePrompt::kInput);
  }
  // One frame with a press (or none).
  void Press(bool up, bool down, bool y) {
    story_.input = {};
    story_.input.up_pressed = up;
    story_.input.down_pressed = down;
    story_.input.y = y;
    prompt_.Update();
    story_.input = {};
  }
  void Step(int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) prompt_.Update();
  }
  std::string Slot(int32_t e) const { return std::to_string(prompt_.GetSlot(e)); }

  const char16_t* texts_[4] = {u"The lantern", u"The ledger", u"The bell", u"The key"};
  RecordingFlashSlots flash_;
  TrialHudFakeStory story_;
  TrialChoicePrompt prompt_{flash_, story_};
};

TEST_F(TrialChoicePromptTest, TheCursorWrapsAtBothEndsAndHighlightsItsAnswer) {
  const struct {
    int32_t count, from;
    bool up;
    int32_t to;
    const char* label;
  } cases[] = {
      {2, 0, true, 1, "fl_sele_2_2"},  {3, 0, true, 2, "fl_sele_3_3"},  {4, 0, true, 3, "fl_sele_4_4"},
      {2, 1, false, 0, "fl_sele_2_1"}, {3, 2, false, 0, "fl_sele_3_1"}, {4, 3, false, 0, "fl_sele_4_1"},
      {4, 1, false, 2, "fl_sele_4_3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " answers from " << c.from << (c.up ? " up" : " down"));
    TrialHudFakeStory story;
    RecordingFlashSlots flash;
    TrialChoicePrompt prompt(flash, story);
    ASSERT_TRUE(prompt.Start(c.count, c.from, 0, texts_));
    for (int32_t i = 0; i < 4; ++i) prompt.Update();
    ASSERT_EQ(prompt.GetCursor(), c.from);
    story.input.up_pressed = c.up;
    story.input.down_pressed = !c.up;
    prompt.Update();
    EXPECT_EQ(prompt.GetCursor(), c.to);
    EXPECT_EQ(flash.LabelsOn(prompt.GetSlot(TrialChoicePrompt::kAnswers)).back(), c.label);
    EXPECT_TRUE(story.Noted("se Q7_SE_005"));
  }
}

TEST_F(TrialChoicePromptTest, ATimeLimitEndsInTheTimeOutAndTheGaugeRunsOnlyAfterItsIntro) {
  Open(3, 0, 600);
  const int32_t gauge = prompt_.GetSlot(TrialChoicePrompt::kTimeGauge);
  EXPECT_EQ(flash_.LabelsOn(gauge).back(), "fl_start");
  Step(99);
  EXPECT_EQ(prompt_.GetTimeLeft(), 501);
  EXPECT_EQ(flash_.CountCalls("GotoFrame " + std::to_string(gauge)), 0) << "the intro has not reached frame 51";
  flash_.current_frames[gauge] = 51;
  Step(1);
  EXPECT_EQ(flash_.LastCall("GotoFrame " + std::to_string(gauge)), " " + std::to_string(100 * 1799 / 600 + 51) + " 1");
  Step(499);
  EXPECT_EQ(prompt_.GetState(TrialChoicePrompt::kAnswers), TrialChoicePrompt::kInput);
  Step(1);
  EXPECT_EQ(prompt_.GetState(TrialChoicePrompt::kAnswers), TrialChoicePrompt::kLeaving);
  EXPECT_EQ(prompt_.GetCursor(), -1);
  EXPECT_EQ(flash_.LabelsOn(gauge).back(), "fl_stop");
  Step(1);
  EXPECT_TRUE(story_.Noted("jump ChkTimeOut"));
  EXPECT_TRUE(story_.Noted("end choice"));
  EXPECT_FALSE(prompt_.IsRunning());
  EXPECT_EQ(flash_.CountCalls("Release "), 4);
}

TEST_F(TrialChoicePromptTest, AnEmptyVoiceGaugeEndsInHeartZeroEvenWithAnAnswerHighlighted) {
  for (const int32_t limit : {0, 600}) {
    SCOPED_TRACE(limit);
    TrialHudFakeStory story;
    RecordingFlashSlots flash;
    TrialChoicePrompt prompt(flash, story);
    ASSERT_TRUE(prompt.Start(3, 1, limit, texts_));
    for (int32_t i = 0; i < 5; ++i) prompt.Update();
    ASSERT_EQ(prompt.GetCursor(), 1);
    story.voice = 0;
    prompt.Update();
    EXPECT_EQ(prompt.GetState(TrialChoicePrompt::kAnswers), TrialChoicePrompt::kLeaving);
    EXPECT_EQ(flash.CountCalls("GotoFrame"), 0) << "the gauge never left its intro";
    prompt.Update();
    EXPECT_TRUE(story.Noted("jump ChkHeartZero"));
    EXPECT_FALSE(story.Noted("jump ChkTimeOut"));
  }
}

TEST_F(TrialChoicePromptTest, AConfirmedAnswerJumpsToItsLabelAndIsCheckedNextTime) {
  Open(3, 0, 0);
  Press(false, true, false);
  Press(false, false, true);
  EXPECT_TRUE(story_.checks[1]);
  EXPECT_EQ(flash_.LabelsOn(prompt_.GetSlot(TrialChoicePrompt::kAnswers)).back(), "fl_ok_3_2");
  EXPECT_TRUE(story_.Noted("se Q7_SE_001"));
  Step(1);
  EXPECT_TRUE(story_.Noted("jump Choice1"));
  EXPECT_EQ(story_.notes.back(), "chosen") << "the permissions come back last";

  flash_.ClearCalls();
  Open(3, 0, 0);
  const std::string answers = Slot(TrialChoicePrompt::kAnswers);
  EXPECT_TRUE(flash_.HasCall("SetChildVisible " + answers + " p_t_choice_check_001 1"));
  EXPECT_TRUE(flash_.HasCall("SetChildVisible " + answers + " p_t_choice_check_000 0"));
  prompt_.ClearChecks();
  EXPECT_FALSE(story_.checks[1]);
  EXPECT_EQ(flash_.LastCall("SetChildVisible " + answers + " p_t_choice_check_001"), " 0");
}

TEST_F(TrialChoicePromptTest, TheAnswersWaitForTheScriptAndThePausedWorld) {
  story_.choices_open = false;
  ASSERT_TRUE(prompt_.Start(2, 1, 0, texts_));
  Step(10);
  EXPECT_EQ(prompt_.GetState(TrialChoicePrompt::kAnswers), TrialChoicePrompt::kComingIn);
  EXPECT_EQ(prompt_.GetCursor(), 1);
  story_.choices_open = true;
  Step(1);
  EXPECT_EQ(prompt_.GetState(TrialChoicePrompt::kAnswers), TrialChoicePrompt::kInput);
  story_.world_paused = true;
  Press(false, false, true);
  EXPECT_EQ(prompt_.GetState(TrialChoicePrompt::kAnswers), TrialChoicePrompt::kInput);
  story_.world_paused = false;
  Press(false, false, true);
  EXPECT_EQ(prompt_.GetState(TrialChoicePrompt::kAnswers), TrialChoicePrompt::kLeaving);
}

TEST_F(TrialChoicePromptTest, TheComingInPlaysEachElementsLabelAndTheTexts) {
  story_.language = "JP";
  story_.bullet_names[4] = u"Decide";
  Open(4, 2, 0);
  EXPECT_EQ(flash_.LabelsOn(prompt_.GetSlot(TrialChoicePrompt::kAnswers)),
            (std::vector<std::string>{"fl_in_4", "fl_sele_4_3"}));
  EXPECT_EQ(flash_.LabelsOn(prompt_.GetSlot(TrialChoicePrompt::kFrame)).back(), "fl_in");
  EXPECT_EQ(flash_.LabelsOn(prompt_.GetSlot(TrialChoicePrompt::kTimeGauge)).back(), "fl_in");
  EXPECT_TRUE(flash_.HasCall("Load flash/trial/t_choice_frame_JP.ktc 6 -1"));
  EXPECT_TRUE(flash_.HasCall("SetPosition " + Slot(TrialChoicePrompt::kGuide) + " 1300 -240"));
  EXPECT_EQ(flash_.CountCalls("SetDictionaryText " + Slot(TrialChoicePrompt::kGuide)), 1);
  EXPECT_NE(flash_.LastCall("SetDictionaryText " + Slot(TrialChoicePrompt::kAnswers)).find("\"The key\""),
            std::string::npos);
}

TEST(TrialChoicePromptStartTest, CountsAndCursorsOutsideTheAnswersAreRefused) {
  const char16_t* texts[4] = {};
  const struct {
    int32_t count, cursor;
    bool ok;
  } cases[] = {{1, 0, false}, {5, 0, false}, {3, 3, false}, {3, -1, false}, {2, 1, true}, {4, 0, true}};
  for (const auto& c : cases) {
    TrialHudFakeStory story;
    RecordingFlashSlots flash;
    TrialChoicePrompt prompt(flash, story);
    EXPECT_EQ(prompt.Start(c.count, c.cursor, 0, texts), c.ok) << c.count << " " << c.cursor;
    EXPECT_EQ(prompt.IsRunning(), c.ok);
  }
}

TEST(TrialChoicePromptDigitsTest, TheCountdownShowsSecondsAndMinutesFromTheRight) {
  const struct {
    int32_t frames;
    int32_t digits[7];
  } cases[] = {
      {0, {0, 0, 0, 0, 0, 0, 0}},
      {59, {8, 9, 9, 0, 0, 0, 0}},
      {3723, {6, 3, 0, 2, 0, 0, 0}},  // 62 s 3 frames: the seconds wrap at 60
      {-5, {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    int32_t out[7];
    TrialChoicePrompt::CountdownDigits(c.frames, out);
    EXPECT_EQ(std::vector<int32_t>(out, out + 7), std::vector<int32_t>(c.digits, c.digits + 7)) << c.frames;
  }
}

}  // namespace
