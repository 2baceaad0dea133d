// The trial conversation window over recorded flash calls: its players by
// layout and protagonist set, a line revealed at the player's text speed,
// held advance, the auto mode's wait, and the plates' face icons.
#include <gtest/gtest.h>

#include <string>

#include "kernel/string_hash.h"
#include "support/recording_flash_slots.h"
#include "trial_hud/trial_conversation_window.h"
#include "trial_hud_fake_story.h"

namespace {

class TrialConversationWindowTest : public ::testing::Test {
 protected:
  void Ready(TrialConversationWindow& window) {
    for (int32_t i = 0; i < 12 && window.IsSettled() == 0; ++i) window.Update();
    ASSERT_EQ(window.IsSettled(), 1);
  }
  // Opens the plate and starts a line waiting for the player.
  void Open(TrialConversationWindow& window, const char16_t* line) {
    Ready(window);
    ASSERT_EQ(window.SetSpeaker(3), 0);
    for (int32_t i = 0; i < 4; ++i) window.Update();
    ASSERT_EQ(window.SetPlacement(0, 1, 1, 1, 1), 1);
    ASSERT_EQ(window.PlayWindowLabel(TrialConversationWindow::kPlate, "fl_in"), 1);
    window.SetText(line, 0.2f);
    window.SetWaitRequested(1);
  }
  std::string Shown(const TrialConversationWindow& window) {
    return flash_.LastCall("SetDictionaryText " + std::to_string(window.GetSlot(TrialConversationWindow::kPlate)) +
                           " #" + Hex(KtStringHash("kaiwa_message")) + " ");
  }
  static std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof(text), "%08x", v);
    return text;
  }
  RecordingFlashSlots flash_;
  TrialHudFakeStory story_;
};

TEST_F(TrialConversationWindowTest, ThePlayersFollowTheLayout) {
  const struct {
    int32_t layout;
    const char* loads[3];
    const char* not_loaded;
  } cases[] = {
      {0, {"flash/trial/t_kaiwa_fl_US.ktc", "flash/trial/t_kaiwa_pl.ktc", "flash/trial/t_next_US.ktc"},
       "flash/trial/t_kaiwa_event.ktc"},
      {1, {"flash/trial/t_kaiwa_event.ktc", "flash/trial/t_next_event_US.ktc", "flash/trial/t_kaiwa_chara_US.ktc"},
       "flash/trial/t_kaiwa_pl.ktc"},
  };
  for (const auto& c : cases) {
    flash_.ClearCalls();
    story_.layout = c.layout;
    TrialConversationWindow window(flash_, story_);
    Ready(window);
    for (const char* path : c.loads) EXPECT_TRUE(flash_.HasCall(std::string("Load ") + path + " 6 -1")) << path;
    EXPECT_EQ(flash_.CountCalls(std::string("Load ") + c.not_loaded), 0) << c.not_loaded;
  }
}

TEST_F(TrialConversationWindowTest, TextSpeedTenInEnglishRevealsEightAFrame) {
  story_.text_speed = 10;
  TrialConversationWindow window(flash_, story_);
  const std::u16string line(40, u'x');
  Open(window, line.c_str());
  EXPECT_EQ(window.GetReveal().GetCharCount(), 8) << "the line's first step";
  window.Update();
  EXPECT_EQ(window.GetReveal().GetCharCount(), 16);
  EXPECT_EQ(Shown(window), "\"<CLT=cltNORMAL>" + std::string(16, 'x') + "\"");
  for (int32_t i = 0; i < 4; ++i) window.Update();
  EXPECT_EQ(window.GetMessageState(), TrialConversationWindow::kComplete);
  EXPECT_TRUE(story_.Noted("line complete"));
}

TEST_F(TrialConversationWindowTest, HoldingAdvanceShowsTheLineAndAdvances) {
  story_.text_speed = 1;
  story_.language = "JP";
  TrialConversationWindow window(flash_, story_);
  const std::u16string line(30, u'x');
  Open(window, line.c_str());
  story_.input.decide_held = true;
  int32_t frames = 0;
  while (window.GetMessageState() == TrialConversationWindow::kRevealing && frames < 30) {
    window.Update();
    ++frames;
  }
  EXPECT_EQ(frames, 12) << "held for more than 11 frames";
  EXPECT_EQ(window.GetReveal().GetCharCount(), 30);
  for (int32_t i = 0; i < 13 && window.GetMessageState() == TrialConversationWindow::kComplete; ++i) window.Update();
  EXPECT_EQ(window.GetMessageState(), TrialConversationWindow::kAdvancing);
  EXPECT_TRUE(story_.Noted("status 4"));
  EXPECT_FALSE(story_.Noted("se Q7_SE_003")) << "held, not pressed";
}

// The story goes on to its next line as soon as its wait ends, which can be
// before the next mark has played out: that line is kept, not cleared with
// the one that went.
TEST_F(TrialConversationWindowTest, ALineGivenWhileTheLastOneAdvancesStays) {
  TrialConversationWindow window(flash_, story_);
  Open(window, u"The bell rings.");
  story_.input.decide = true;
  for (int32_t i = 0; i < 30 && window.GetMessageState() != TrialConversationWindow::kAdvancing; ++i) window.Update();
  ASSERT_EQ(window.GetMessageState(), TrialConversationWindow::kAdvancing);
  story_.input.decide = false;
  window.SetText(u"The tide turns.", 0.2f);
  window.SetWaitRequested(1);
  for (int32_t i = 0; i < 4 && window.GetMessageState() == TrialConversationWindow::kAdvancing; ++i) window.Update();
  ASSERT_EQ(window.GetMessageState(), TrialConversationWindow::kRevealing);
  ASSERT_TRUE(window.GetReveal().HasLine());
  for (int32_t i = 0; i < 60 && window.GetMessageState() == TrialConversationWindow::kRevealing; ++i) window.Update();
  EXPECT_EQ(window.GetMessageState(), TrialConversationWindow::kComplete);
  EXPECT_EQ(std::u16string(window.GetReveal().GetText() + TrialTextReveal::kTagLength), u"The tide turns.");
}

TEST_F(TrialConversationWindowTest, TheAutoModeWaitsByTheLinesLengthWhileNoVoicePlays) {
  const struct {
    const char* language;
    bool voice;
    int32_t delay;
  } cases[] = {{"JP", false, 240}, {"US", false, 180}, {"JP", true, 60}};
  for (const auto& c : cases) {
    TrialHudFakeStory story;
    story.language = c.language;
    story.text_speed = 10;
    TrialConversationWindow window(flash_, story);
    for (int32_t i = 0; i < 12 && window.IsSettled() == 0; ++i) window.Update();
    window.SetPlacement(0, 1, 1, 1, 1);
    window.PlayWindowLabel(1, "fl_in");
    const std::u16string line(30, u'x');
    window.SetText(line.c_str(), 0.2f);
    window.SetWaitRequested(1);
    story.input.auto_toggle = true;
    window.Update();
    story.input.auto_toggle = false;
    while (window.GetMessageState() == TrialConversationWindow::kRevealing) window.Update();
    EXPECT_EQ(window.GetAutoDelay(), c.language[0] == 'J' ? 240 : 180) << c.language;
    story.voice_playing = c.voice;
    for (int32_t i = 0; i < 300; ++i) window.Update();  // a voice lowers the wait to 60 at most
    EXPECT_EQ(window.GetAutoDelay(), c.delay) << c.language << " " << c.voice;
  }
}

TEST_F(TrialConversationWindowTest, SpeakersFortyAndFortyOneShareFaceIcons) {
  const struct {
    int32_t speaker;
    bool plain_zero;
    int32_t icon;
  } cases[] = {{40, false, 1}, {41, false, 5}, {0, false, 300}, {0, true, 0}, {7, false, 7}};
  for (const auto& c : cases)
    EXPECT_EQ(TrialConversationWindow::IconNumber(c.speaker, c.plain_zero), c.icon) << c.speaker;
  TrialConversationWindow window(flash_, story_);
  Ready(window);
  EXPECT_EQ(window.SetSpeaker(41), 0);
  window.Update();
  EXPECT_EQ(std::string(window.GetPlatePackage(0)), "mem:t_kaiwa_chara_ico_005.ktc");
  EXPECT_EQ(std::string(window.GetPlatePackage(2)), "mem:t_kaiwa_chara_name_041.ktc");
}

// The frame comes in, its first speaker is nobody, then the line's speaker
// takes the plates (the story's order: WIN, the message-window flag, the
// line). A plate that comes in without the message-window flag (129) forgets
// the frame's pictures: the plate is then not shown, however its packages
// stand.
TEST_F(TrialConversationWindowTest, ThePlateIsShownOnceTheFrameHoldsTheSpeakersPictures) {
  for (const bool keep : {true, false}) {
    RecordingFlashSlots flash;
    TrialHudFakeStory story;
    if (keep) story.script_flags.insert(129);
    story.held_packages.insert("mem:t_kaiwa_chara_name_015.ktc");
    TrialConversationWindow window(flash, story);
    for (int32_t i = 0; i < 12 && window.IsSettled() == 0; ++i) window.Update();
    ASSERT_EQ(window.SetPlacement(0, 1, 1, 1, 1), 1);
    ASSERT_EQ(window.PlayWindowLabel(TrialConversationWindow::kPlate, "fl_in"), 1);
    ASSERT_EQ(window.SetSpeaker(TrialConversationWindow::kNobody), 0);
    int32_t frames = 0;
    while (window.SetSpeaker(15) != 0 && frames++ < 10) window.Update();
    for (int32_t i = 0; i < 4; ++i) window.Update();
    EXPECT_FALSE(window.IsPlateShown()) << "the name plate still loads";
    story.held_packages.clear();
    for (int32_t i = 0; i < 4; ++i) window.Update();
    ASSERT_TRUE(window.IsPlateShown());
    const std::string name = "SetChildPackageTexture " + std::to_string(window.GetSlot(TrialConversationWindow::kFrame)) +
                             " p_t_kaiwa_chara_name_000_jp ";
    EXPECT_EQ(flash.LastCall(name), std::string(window.GetPlatePackage(window.GetPlateBuffer() + 2)) + " 0");
    ASSERT_EQ(window.SetPlacement(0, 1, 1, 1, 1), 1);
    window.Update();
    EXPECT_EQ(window.IsPlateShown(), keep) << (keep ? "flag 129 keeps the pictures" : "the pictures are forgotten");
  }
}

TEST_F(TrialConversationWindowTest, AWindowWithoutItsPackagesTakesCommandsWithoutHoldingTheStory) {
  flash_.refuse_loads = true;
  TrialConversationWindow window(flash_, story_);
  Ready(window);
  EXPECT_EQ(window.SetSpeaker(3), 0);
  EXPECT_EQ(window.SetPlacement(0, 1, 1, 1, 1), 1);
  EXPECT_EQ(window.PlayWindowLabel(1, "fl_in"), 1);
}

}  // namespace
