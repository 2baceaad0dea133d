// The retry window: a held direction stops at the end and a new press
// wraps, the third choice asks the dialog (declined: the window comes in
// again without reloading), and only the first two count a retry; the
// confirmation answered on the menu window's yes/no question as the game asks it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/menu_window.h"
#include "support/recording_flash_slots.h"
#include "trial_hud/retry_window.h"
#include "trial_hud_fake_story.h"

namespace {

class RetryWindowTest : public ::testing::Test {
 protected:
  void Open() {
    window_.Start(u"Try again", u"Try from the start", u"Give up", u"The debate was lost.");
    for (int32_t i = 0; i < 6 && window_.GetState() != RetryWindow::kChoosing; ++i) window_.Update();
    ASSERT_EQ(window_.GetState(), RetryWindow::kChoosing);
  }
  // One frame: a direction held (with its first frame a press) or decide.
  void Frame(bool up, bool down, bool pressed, bool decide = false) {
    story_.input = {};
    story_.input.up = up;
    story_.input.down = down;
    story_.input.up_pressed = up && pressed;
    story_.input.down_pressed = down && pressed;
    story_.input.decide = decide;
    window_.Update();
    story_.input = {};
  }
  // Decides on the cursor and steps until the window is idle again.
  void Choose() {
    Frame(false, false, false, true);
    for (int32_t i = 0; i < 6 && window_.GetState() != RetryWindow::kIdle; ++i) window_.Update();
  }
  std::string Window() const { return std::to_string(window_.GetSlot(RetryWindow::kWindow)); }

  RecordingFlashSlots flash_;
  TrialHudFakeStory story_;
  RetryWindow window_{flash_, story_};
};

TEST_F(RetryWindowTest, AHeldDirectionStopsAtTheEndAndANewPressWraps) {
  Open();
  Frame(false, true, true);
  EXPECT_EQ(window_.GetCursor(), 1);
  Frame(false, true, false);
  EXPECT_EQ(window_.GetCursor(), 2);
  Frame(false, true, false);
  EXPECT_EQ(window_.GetCursor(), 2) << "held: stays on the third";
  Frame(false, true, true);
  EXPECT_EQ(window_.GetCursor(), 0) << "a new press wraps";
  Frame(true, false, true);
  EXPECT_EQ(window_.GetCursor(), 2);
  Frame(true, false, false);
  EXPECT_EQ(window_.GetCursor(), 1);
  EXPECT_EQ(flash_.LabelsOn(window_.GetSlot(RetryWindow::kWindow)).back(), "fl_wait_3_2");
  EXPECT_EQ(flash_.CountCalls("GotoLabelName " + Window() + " fl_wait_3_"), 5);
}

TEST_F(RetryWindowTest, EachChoiceJumpsToItsLabelAndTheFirstTwoCountARetry) {
  const struct {
    int32_t downs;
    const char* jump;
    int32_t retries;
  } cases[] = {{0, "jump Choice0", 1}, {1, "jump Choice1", 1}, {2, "jump Choice2", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.jump);
    story_ = TrialHudFakeStory{};
    Open();
    for (int32_t i = 0; i < c.downs; ++i) Frame(false, true, true);
    Choose();
    if (c.downs == 2) {
      ASSERT_EQ(window_.GetState(), RetryWindow::kDialog);
      story_.dialog_open = false;  // yes
      for (int32_t i = 0; i < 4; ++i) window_.Update();
    }
    EXPECT_EQ(window_.GetState(), RetryWindow::kIdle);
    EXPECT_TRUE(story_.Noted(c.jump));
    EXPECT_EQ(story_.retries, c.retries);
    EXPECT_EQ(story_.notes.back(), "script goes on");
    EXPECT_EQ(window_.GetSlot(RetryWindow::kWindow), -1);
  }
}

TEST_F(RetryWindowTest, DecliningTheThirdChoiceShowsTheWindowAgainWithoutReloading) {
  Open();
  Frame(true, false, true);
  ASSERT_EQ(window_.GetCursor(), 2);
  Choose();
  ASSERT_EQ(window_.GetState(), RetryWindow::kDialog);
  EXPECT_TRUE(story_.Noted("dialog"));
  const std::string last = flash_.LastCall("SetDictionaryText " + Window());
  EXPECT_EQ(last.substr(last.size() - 2), "\"\"") << "the message is cleared under the dialog";
  window_.Update();
  EXPECT_EQ(window_.GetState(), RetryWindow::kDialog) << "the dialog is still open";
  story_.dialog_open = false;
  story_.dialog_answer = 0;
  window_.Update();
  window_.Update();
  EXPECT_EQ(window_.GetState(), RetryWindow::kComingIn);
  EXPECT_EQ(window_.GetCursor(), 0);
  EXPECT_EQ(flash_.LabelsOn(window_.GetSlot(RetryWindow::kWindow)).back(), "fl_in_3_1");
  EXPECT_EQ(flash_.CountCalls("Load "), 2) << "still loaded";
  EXPECT_EQ(story_.retries, 0);
  EXPECT_FALSE(story_.Noted("jump Choice2"));
}

TEST_F(RetryWindowTest, EveryCursorMoveChoiceAndConfirmationIsReportedOnce) {
  Open();
  Frame(false, true, true);
  Frame(false, false, false);  // no move: no line
  Frame(false, true, false);
  Choose();
  ASSERT_EQ(window_.GetState(), RetryWindow::kDialog);
  window_.Update();  // still open: no line
  story_.dialog_open = false;
  story_.dialog_answer = 0;
  window_.Update();
  for (int32_t i = 0; i < 3 && window_.GetState() != RetryWindow::kChoosing; ++i) window_.Update();
  Frame(true, false, true);
  Choose();
  story_.dialog_open = false;
  story_.dialog_answer = 1;
  for (int32_t i = 0; i < 6 && window_.GetState() != RetryWindow::kIdle; ++i) window_.Update();
  EXPECT_EQ(story_.reports,
            (std::vector<std::string>{"retry window: choosing, cursor 0", "retry window: cursor 1",
                                      "retry window: cursor 2", "retry window: chose 2",
                                      "retry window: asks to confirm giving up", "retry window: giving up declined",
                                      "retry window: choosing, cursor 0", "retry window: cursor 2",
                                      "retry window: chose 2", "retry window: asks to confirm giving up",
                                      "retry window: giving up confirmed"}));
  EXPECT_TRUE(story_.Noted("jump Choice2"));
}

TEST_F(RetryWindowTest, TheWindowTakesItsTextsOnceLoadedAndWaitsForALoadThatNeverEnds) {
  flash_.pending.insert(1);  // the surprise mark
  window_.Start(u"A", u"B", u"C", u"Lost.");
  for (int32_t i = 0; i < 10; ++i) window_.Update();
  EXPECT_EQ(window_.GetState(), RetryWindow::kLoading);
  EXPECT_EQ(flash_.CountCalls("SetDictionaryText " + Window()), 7);
  EXPECT_TRUE(flash_.HasCall("SetLayer " + Window() + " -1"));
  EXPECT_TRUE(flash_.HasCall("SetPriority " + Window() + " 1500"));
  flash_.pending.clear();
  for (int32_t i = 0; i < 3; ++i) window_.Update();
  EXPECT_EQ(window_.GetState(), RetryWindow::kChoosing);
  EXPECT_TRUE(flash_.HasCall("SetPriority 1 1510"));
}

// The game's story asks the menu window (WrdTrialHudStory does the same).
class MenuWindowStory final : public TrialHudFakeStory {
 public:
  void OpenDialog(const char16_t* text) override {
    if (MenuWindow* menu = MenuWindow::GetInstance()) menu->OpenMessage(1, 1, text, -1, 1);
  }
  bool IsDialogOpen() const override { return MenuWindow::GetInstance()->IsOpen(); }
  int32_t DialogAnswer() const override { return MenuWindow::GetInstance()->GetResult(); }
};

TEST(RetryWindowConfirmationTest, GivingUpTakesEffectOnlyOnAYesToTheQuestion) {
  const struct {
    const char* answer;  // the question's input, a frame each: r move, D decide, C cancel
    bool gave_up;
  } cases[] = {{"D", false}, {"C", false}, {"rD", true}, {"..rlrD", true}, {"r.C", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    ASSERT_NE(MenuWindow::Create(), nullptr);
    MenuWindow::GetInstance()->ResetToIdle();
    RecordingFlashSlots flash;
    MenuWindowStory story;
    RetryWindow window(flash, story);
    window.Start(u"Try again", u"Try from the start", u"Give up", u"The debate was lost.");
    for (int32_t i = 0; i < 6 && window.GetState() != RetryWindow::kChoosing; ++i) window.Update();
    story.input.up = story.input.up_pressed = true;  // to the third choice
    window.Update();
    story.input = {};
    story.input.decide = true;
    window.Update();
    story.input = {};
    for (int32_t i = 0; i < 4 && window.GetState() != RetryWindow::kDialog; ++i) window.Update();
    ASSERT_EQ(window.GetState(), RetryWindow::kDialog);
    ASSERT_TRUE(MenuWindow::GetInstance()->IsOpen());
    for (const char* f = c.answer; *f != 0; ++f) {
      MenuWindowInput in;
      in.right = *f == 'r';
      in.left = *f == 'l';
      in.decide = *f == 'D';
      in.cancel = *f == 'C';
      MenuWindow::GetInstance()->Update(in);
      window.Update();
    }
    for (int32_t i = 0; i < 4; ++i) window.Update();
    EXPECT_EQ(story.Noted("jump Choice2"), c.gave_up);
    EXPECT_EQ(story.retries, 0);
    EXPECT_EQ(window.GetState(), c.gave_up ? RetryWindow::kIdle : RetryWindow::kChoosing);
    if (!c.gave_up) {
      EXPECT_EQ(window.GetCursor(), 0) << "back on the first choice";
    }
    MenuWindow::Destroy();
  }
}

}  // namespace
