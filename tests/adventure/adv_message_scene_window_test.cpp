// The message scene's window against a recording story and sound, without a
// flash manager (state only): the page icon's prompt of window style 2, the
// saved auto mode, what holds a waiting line, the hold through the end of
// typing, the plain name plate, and the facade of kind 3 reaching it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adventure/adv_message_scene_window.h"
#include "adventure/adv_ui_manager.h"
#include "shell/language_selection.h"

namespace {

class SceneWindowStory : public AdvMessageStory {
 public:
  void SetAutoMode(int32_t on) override { auto_mode = on; }
  int32_t GetAutoModeOption() const override { return option; }
  void SetAutoModeOption(int32_t on) override { option = on; }
  bool IsSkipping() const override { return skipping; }
  void SetMessageWaiting(int32_t on) override { waiting = on; }
  bool IsMessageWaiting() const override { return waiting != 0; }
  bool IsWindowHidden() const override { return hidden != 0; }
  void SetWindowHidden(int32_t on) override { hidden = on; }
  bool IsMenuOpen() const override { return menu; }
  bool IsRestoringScene() const override { return restoring; }
  bool IsReactionVoiceBusy() const override { return reaction; }
  int32_t GetWindowStyle() const override { return style; }
  int32_t GetTextLanguage() const override { return kTextLanguageJp; }
  void SetMessageShown(int32_t on) override { shown = on; }

  int32_t auto_mode = 0, option = 0, waiting = 0, hidden = 0, shown = 0, style = 1;
  bool skipping = false, menu = false, restoring = false, reaction = false;
};

class SceneWindowSound : public AdvMessageSound {
 public:
  void PlaySe(const char* cue, float) override { se.push_back(cue); }
  std::vector<std::string> se;
};

class AdvMessageSceneWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { window_.SetServices(&story_, &sound_); }
  void Frame(const AdvInput& input = {}) { window_.Update(input, story_.auto_mode != 0); }
  // A complete line waiting for the button.
  void WaitingLine() {
    window_.SetMessageText(u"Mist over the quay.", AdvMessageSceneWindow::kWholeLineSpeed);
    window_.SetWaitButton(1);
    story_.waiting = 1;
    Frame();
    ASSERT_EQ(window_.GetWindowState(), AdvMessageSceneWindow::kWaiting);
  }
  const char* Label(int32_t part) const { return window_.GetFlash(part).GetLabel(); }

  SceneWindowStory story_;
  SceneWindowSound sound_;
  AdvMessageSceneWindow window_;
};

AdvInput Pressed() {
  AdvInput input;
  input.decide = true;
  return input;
}

TEST_F(AdvMessageSceneWindowTest, AButtonWaitOfStyleTwoIsThePageIconAloneAndEndsWhenItsOkHasPlayed) {
  story_.style = 2;
  window_.SetWaitButton(1);
  story_.waiting = 1;
  Frame();
  EXPECT_EQ(window_.GetPrompt(), AdvMessageSceneWindow::kPromptShown);
  EXPECT_STREQ(Label(AdvMessageSceneWindow::kPageIcon), "fl_in");
  EXPECT_STREQ(Label(AdvMessageSceneWindow::kEvent), "") << "no window comes with the prompt";
  EXPECT_EQ(window_.GetWindowState(), AdvMessageSceneWindow::kClosed);
  Frame();
  Frame();
  EXPECT_EQ(story_.waiting, 1) << "only a press ends it";
  Frame(Pressed());
  EXPECT_STREQ(Label(AdvMessageSceneWindow::kPageIcon), "fl_ok");
  EXPECT_EQ(story_.waiting, 1) << "the story goes on once fl_ok has played";
  Frame();
  EXPECT_EQ(story_.waiting, 0);
  EXPECT_EQ(window_.IsAwaitingButton(), 0);
  EXPECT_EQ(window_.GetPrompt(), AdvMessageSceneWindow::kPromptNone);
  EXPECT_TRUE(window_.TakeMessageDone());

  // Any other style shows no prompt: the wait belongs to a line.
  story_.style = 1;
  window_.SetWaitButton(1);
  Frame(Pressed());
  EXPECT_EQ(window_.GetPrompt(), AdvMessageSceneWindow::kPromptNone);
}

TEST_F(AdvMessageSceneWindowTest, AutoToggleIsSavedAndTheNextSceneStartsInIt) {
  EXPECT_EQ(story_.auto_mode, 0) << "the saved option was off";
  WaitingLine();
  AdvInput toggle;
  toggle.auto_trigger = true;
  Frame(toggle);
  EXPECT_EQ(story_.auto_mode, 1);
  EXPECT_EQ(story_.option, 1) << "the toggle is the player's option now";

  story_.auto_mode = 0;
  AdvMessageSceneWindow next;
  next.SetServices(&story_, &sound_);
  EXPECT_EQ(story_.auto_mode, 1) << "a new message scene starts in the saved mode";

  // Auto mode on: the line advances by itself, no "fl_ok", no sound.
  Frame();
  for (int32_t n = 0; n < 400 && window_.GetWindowState() == AdvMessageSceneWindow::kWaiting; ++n) Frame();
  EXPECT_NE(window_.GetWindowState(), AdvMessageSceneWindow::kWaiting);
  EXPECT_STRNE(Label(AdvMessageSceneWindow::kPageIcon), "fl_ok");
  EXPECT_TRUE(sound_.se.empty());
}

TEST_F(AdvMessageSceneWindowTest, OnlyAMenuHoldsAWaitingLine) {
  struct Case {
    const char* name;
    bool menu, restoring, reaction;
    bool advances;
  };
  const Case cases[] = {
      {"nothing over it", false, false, false, true},
      {"a menu open", true, false, false, false},
      {"a scene being rebuilt", false, true, false, true},
      {"a reaction voice", false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WaitingLine();
    story_.menu = c.menu;
    story_.restoring = c.restoring;
    story_.reaction = c.reaction;
    sound_.se.clear();
    Frame(Pressed());
    EXPECT_EQ(window_.GetWindowState() == AdvMessageSceneWindow::kAdvancing, c.advances);
    EXPECT_EQ(sound_.se.size(), c.advances ? 1u : 0u);
    story_.menu = story_.restoring = story_.reaction = false;
    Frame(Pressed());
    Frame();  // the icon's "fl_ok" has played: the line is cleared
    EXPECT_EQ(story_.waiting, 0);
    EXPECT_TRUE(window_.TakeMessageDone());
  }
}

TEST_F(AdvMessageSceneWindowTest, HoldingDecideThroughTheEndOfTypingAdvancesAtOnce) {
  window_.SetMessageText(u"A long line that types slowly enough to be held through.", 0.1f);
  window_.SetWaitButton(1);
  story_.waiting = 1;
  AdvInput held;
  held.decide_held = true;
  int32_t frames = 0;
  while (window_.GetWindowState() != AdvMessageSceneWindow::kAdvancing && frames < 40) {
    Frame(held);
    ++frames;
  }
  // 12 frames to show the rest, the next one waits, the one after advances:
  // the held count runs on through the wait.
  EXPECT_EQ(frames, AdvMessageSceneWindow::kHoldFrames + 1);
  EXPECT_TRUE(sound_.se.empty()) << "only a fresh press sounds";
  EXPECT_STREQ(Label(AdvMessageSceneWindow::kPageIcon), "fl_ok");
}

TEST_F(AdvMessageSceneWindowTest, TheNamePlateOnlySwapsPicturesAndKeepsNineHundredNinetyNine) {
  ASSERT_EQ(window_.SetSpeaker(15, 15), 0);
  WaitingLine();
  ASSERT_EQ(window_.SetSpeaker(999, 7), 0);
  EXPECT_EQ(window_.GetNamePlate().GetSpeaker(), 7) << "999 is no special plate here";
  EXPECT_STREQ(Label(AdvMessageSceneWindow::kEvent), "fl_wait");
  EXPECT_TRUE(window_.GetNamePlate().IsSwapPending());
  Frame();
  EXPECT_FALSE(window_.GetNamePlate().IsSwapPending());

  // The window closes on "fl_out" and takes the pictures with it.
  story_.waiting = 0;
  ASSERT_EQ(window_.PlayLabel(AdvMessageSceneWindow::kEvent, "fl_out"), 1);
  EXPECT_EQ(story_.waiting, 1) << "the story waits for the window to close";
  Frame();
  EXPECT_EQ(window_.GetWindowState(), AdvMessageSceneWindow::kClosed);
  EXPECT_EQ(story_.waiting, 0);
  EXPECT_EQ(window_.GetNamePlate().GetBufferId(0), -1);
  EXPECT_EQ(window_.GetNamePlate().GetBufferId(1), -1);
}

// The message scene's event window: the plate above the line and the icon
// inside the frame; no plate for narration.
TEST_F(AdvMessageSceneWindowTest, ThePlateAndIconStandOnTheEventWindowAndNarrationHasNoPlate) {
  ASSERT_EQ(window_.SetSpeaker(AdvNamePlate::kNobody, AdvNamePlate::kNobody), 0);
  WaitingLine();
  const AdvMessageLayout expected = AdvMessageLayout::For(1, false, true, true);
  EXPECT_EQ(window_.GetLayout().plate_x, expected.plate_x);
  EXPECT_EQ(window_.GetLayout().plate_y, expected.plate_y);
  EXPECT_EQ(window_.GetLayout().icon_x, expected.icon_x);
  EXPECT_EQ(window_.GetLayout().icon_y, expected.icon_y);
  EXPECT_FALSE(window_.GetLayout().plate_shown) << "narration";
  Frame(Pressed());
  Frame();
  ASSERT_EQ(window_.SetSpeaker(15, 15), 0);
  window_.SetMessageText(u"Someone left in a hurry.", AdvMessageSceneWindow::kWholeLineSpeed);
  Frame();
  EXPECT_TRUE(window_.GetLayout().plate_shown) << "a speaker's line";
}

TEST(AdvMessageSceneUiKind, OnlyKindThreeHasTheSceneWindowAndTheFacadeReachesIt) {
  for (int32_t kind = 0; kind < AdvUiManager::kKindCount; ++kind) {
    AdvUiManager ui(kind);
    EXPECT_EQ(ui.GetMessageSceneUi() != nullptr, kind == AdvUiManager::kKindSubManager) << kind;
  }
  SceneWindowStory story;
  AdvUiManager ui(AdvUiManager::kKindSubManager);
  ui.SetMessageServices(&story, nullptr);
  ui.SetMessageText(u"Only words here.", AdvMessageSceneWindow::kWholeLineSpeed);
  ui.SetAwaitButton(1);
  story.waiting = 1;
  EXPECT_EQ(ui.GetMessageSceneUi()->window().GetWindowState(), AdvMessageSceneWindow::kTyping);
  EXPECT_TRUE(ui.IsMessageWindowOpen());
  EXPECT_EQ(std::u16string(ui.GetMessageText()), u"Only words here.");
  EXPECT_EQ(ui.GetMessageWindow().IsOpen(), false) << "the adventure window stays unused";
  EXPECT_EQ(ui.IsMessageComplete(), 1);
  EXPECT_EQ(ui.IsWaitingAdvance(), 0);
}

}  // namespace
