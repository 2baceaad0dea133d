// The trial HUD's frame: the story's choice is the choice prompt, which holds
// the story while it runs; decide, or auto mode by itself, ends the message
// window's button wait once (with a line in the window, once the window has
// let it go); the conversation window's label and speaker are
// taken once the window can take them.
#include "trial_hud/trial_hud.h"

#include <gtest/gtest.h>

#include <string>

#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "support/recording_flash_slots.h"
#include "trial_hud_fake_story.h"

namespace {

constexpr uint32_t kDecide = 0x20;

class TrialHudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input_ = PadInputManager::Create();
    input_->SetPad(&pad_);
  }
  void TearDown() override { PadInputManager::Destroy(); }
  void Frame(uint32_t pressed = 0) {
    pad_.SetButtons(pressed, pressed);
    hud_.Update();
    pad_.SetButtons(0, 0);
  }

  PadInputManager* input_ = nullptr;
  KtPad pad_{0};
  TrialHud hud_;
};

// Over flash slots whose players load: the window's label answers "not yet"
// until its players are ready, and a speaker it cannot take while its
// plates change is handed on by the facade, the line going on meanwhile.
TEST_F(TrialHudTest, TheConversationWindowTakesItsLabelAndItsSpeakerOnceItCan) {
  RecordingFlashSlots flash;
  TrialHudFakeStory story;
  TrialHud hud(flash, story);
  TrialConversationWindow& window = hud.Conversation();
  EXPECT_EQ(hud.PlayConversationLabel("fl_in"), 0) << "the players still load";
  for (int32_t i = 0; i < 12 && window.IsSettled() == 0; ++i) hud.Update();
  ASSERT_EQ(window.IsSettled(), 1);
  ASSERT_EQ(hud.PlayConversationLabel("fl_in"), 1);
  EXPECT_STREQ(hud.GetConversationLabel(), "fl_in");

  EXPECT_EQ(hud.SetNamePlate(TrialHud::kNobody, TrialHud::kNobody), 0);
  EXPECT_EQ(hud.SetNamePlate(15, 15), 0) << "the line does not wait for the plates";
  EXPECT_EQ(window.GetSpeaker(window.GetPlateBuffer()), TrialHud::kNobody) << "nobody's plates still change";
  for (int32_t i = 0; i < 8 && window.GetSpeaker(window.GetPlateBuffer()) != 15; ++i) hud.Update();
  EXPECT_EQ(window.GetSpeaker(window.GetPlateBuffer()), 15);
  EXPECT_EQ(std::string(window.GetPlatePackage(window.GetPlateBuffer() + 2)), "mem:t_kaiwa_chara_name_015.ktc");
}

// The speakers' name pictures come out of a pack: a plate asked for while the
// pack still loads waits for it rather than losing the name for that line.
TEST_F(TrialHudTest, APlateAskedWhileTheNamePackLoadsWaitsForIt) {
  RecordingFlashSlots flash;
  TrialHudFakeStory story;
  story.held_packages.insert("flash/trial/ktcpack/t_chara_name_US.ktc");
  TrialHud hud(flash, story);
  TrialConversationWindow& window = hud.Conversation();
  for (int32_t i = 0; i < 12 && !window.IsPlayerReady(0); ++i) hud.Update();
  hud.SetNamePlate(15, 15);
  for (int32_t i = 0; i < 12; ++i) hud.Update();
  EXPECT_EQ(window.IsSettled(), 0) << "the name pack still loads";
  EXPECT_STREQ(window.GetPlatePackage(2), "");
  EXPECT_STREQ(window.GetPlatePackage(3), "");
  story.held_packages.clear();
  for (int32_t i = 0; i < 12 && window.GetPlatePackage(window.GetPlateBuffer() + 2)[0] == '\0'; ++i) hud.Update();
  EXPECT_EQ(window.GetSpeaker(window.GetPlateBuffer()), 15);
  EXPECT_EQ(std::string(window.GetPlatePackage(window.GetPlateBuffer() + 2)), "mem:t_kaiwa_chara_name_015.ktc");
}

TEST_F(TrialHudTest, TheButtonWaitEndsOnceOnDecideOrInAutoMode) {
  Frame(kDecide);
  EXPECT_FALSE(hud_.TakeMessageDone()) << "no wait, nothing to end";

  hud_.SetWaitRequested(1);
  Frame();
  EXPECT_FALSE(hud_.TakeMessageDone());
  Frame(kDecide);
  EXPECT_EQ(hud_.GetMessageView().await_button, 0);
  EXPECT_TRUE(hud_.TakeMessageDone());
  EXPECT_FALSE(hud_.TakeMessageDone());

  hud_.SetAutoMode(1);
  hud_.SetWaitRequested(1);
  Frame();
  EXPECT_TRUE(hud_.TakeMessageDone());
}

// With a line in the open window, decide is the window's: pressed while the
// line types it shows the whole line, pressed while it waits it lets the
// line go and ends the story's wait; the story's next line then types out
// in full (a wait the story ended by itself left the window waiting, and the
// next line stood still at its first letter).
TEST_F(TrialHudTest, DecideGoesToTheWindowsLineWhichEndsTheWaitOnceItHasGoneOn) {
  RecordingFlashSlots flash;
  TrialHudFakeStory story;
  TrialHud hud(flash, story);
  TrialConversationWindow& window = hud.Conversation();
  auto frame = [&](bool decide) {
    story.input.decide = decide;
    pad_.SetButtons(decide ? kDecide : 0, decide ? kDecide : 0);
    hud.Update();
    pad_.SetButtons(0, 0);
    story.input.decide = false;
  };
  for (int32_t i = 0; i < 12 && window.IsSettled() == 0; ++i) hud.Update();
  ASSERT_EQ(hud.PlaceConversationWindow(0, 1, 1, 1, 1), 1);
  ASSERT_EQ(hud.PlayConversationLabel("fl_in"), 1);
  hud.SetNamePlate(TrialHud::kNobody, TrialHud::kNobody);
  hud.SetConversationText(u"The class trial is called to order.", 0.2f);
  hud.SetWaitRequested(1);
  frame(true);
  EXPECT_FALSE(hud.TakeMessageDone()) << "the line was still typing";
  EXPECT_TRUE(window.GetReveal().IsDone());
  EXPECT_EQ(window.GetMessageState(), TrialConversationWindow::kComplete);
  frame(false);
  EXPECT_FALSE(hud.TakeMessageDone());
  frame(true);
  EXPECT_EQ(window.GetMessageState(), TrialConversationWindow::kAdvancing);
  EXPECT_TRUE(hud.TakeMessageDone());
  EXPECT_FALSE(hud.TakeMessageDone()) << "once";

  hud.SetConversationText(u"The ring turns.", 0.2f);
  hud.SetWaitRequested(1);
  for (int32_t i = 0; i < 90 && window.GetMessageState() != TrialConversationWindow::kComplete; ++i) frame(false);
  ASSERT_EQ(window.GetMessageState(), TrialConversationWindow::kComplete);
  EXPECT_EQ(std::u16string(window.GetReveal().GetText() + TrialTextReveal::kTagLength), u"The ring turns.");
  EXPECT_FALSE(hud.TakeMessageDone()) << "the second line waits for the player";
}

TEST_F(TrialHudTest, TheChoiceIsTheChoicePromptWhichHoldsTheStoryWhileItRuns) {
  const char16_t* texts[4] = {u"The bell", u"The tide", nullptr, nullptr};
  EXPECT_EQ(hud_.ShowChoices(5, 0, 0, texts), 0) << "five answers";
  EXPECT_EQ(hud_.ShowChoices(2, 2, 0, texts), 0) << "a cursor past the answers";
  EXPECT_FALSE(hud_.IsChoosing());
  ASSERT_EQ(hud_.ShowChoices(2, 1, 600, texts), 1);
  EXPECT_TRUE(hud_.IsChoosing());
  EXPECT_EQ(hud_.ChoicePrompt().GetTimeLeft(), 600);
  Frame();
  EXPECT_TRUE(hud_.IsChoosing()) << "its packages still loading";
  EXPECT_FALSE(hud_.GetChoiceWindow().IsOpen());
}

TEST_F(TrialHudTest, TheFourTextsAndTheEffectEndAtTheNextFrame) {
  EXPECT_FALSE(hud_.TakeScreenEnd());
  const char16_t* texts[4] = {u"Oar", nullptr, nullptr, nullptr};
  for (int32_t screen = 0; screen < 2; ++screen) {
    SCOPED_TRACE(screen);
    if (screen == 0) {
      hud_.ShowFourTexts(texts);
    } else {
      hud_.StartEffect();
    }
    EXPECT_FALSE(hud_.TakeScreenEnd());
    Frame();
    EXPECT_TRUE(hud_.TakeScreenEnd());
    EXPECT_FALSE(hud_.TakeScreenEnd()) << "reported once";
    Frame();
    EXPECT_FALSE(hud_.TakeScreenEnd());
  }
  EXPECT_EQ(hud_.GetEffectsStarted(), 1);
  EXPECT_EQ(hud_.GetFourText(0), texts[0]);
}

}  // namespace
