// The adventure flash UI's cut-in slots and the readiness the story waits
// on, with the states the flash player reports.
#include <gtest/gtest.h>

#include <cstring>

#include "adventure/adv_flash_ui.h"

namespace {

TEST(AdvFlashUiCutInTest, CutInLabelsPlayOnTheShownCutInOnceItsFlashExists) {
  AdvFlashUi ui;
  EXPECT_EQ(ui.PlayCutIn(0, 3, "fl_in_r"), 1);  // a new number starts at once
  EXPECT_EQ(ui.GetCutIn(0)->number, 3);
  EXPECT_EQ(ui.GetCutIn(0)->entry, 1);
  ui.SetElementState(AdvFlashUi::kElementCutIn, 0, AdvFlashUi::kElementLoading);
  EXPECT_EQ(ui.IsIdle(), 0);
  EXPECT_EQ(ui.PlayCutIn(0, 3, "fl_out"), 0);   // not yet
  EXPECT_EQ(ui.PlayCutIn(0, 3, "fl_load"), 1);  // done at once
  ui.SetElementState(AdvFlashUi::kElementCutIn, 0, AdvFlashUi::kElementShown);
  EXPECT_EQ(ui.PlayCutIn(0, 3, "fl_wait"), 1);  // another label on the shown cut-in plays too
  EXPECT_EQ(ui.PlayCutIn(0, 3, "fl_out_up"), 1);
  EXPECT_STREQ(ui.GetCutIn(0)->label, "fl_out_up");
  EXPECT_EQ(ui.PlayCutIn(0, 3, "fl_destroy"), 1);
  EXPECT_EQ(ui.GetCutIn(0)->number, -1);
  EXPECT_EQ(ui.PlayCutIn(2, 3, "fl_in"), 1);  // no such slot: nothing
  EXPECT_EQ(ui.IsIdle(), 1);
}

TEST(AdvFlashUiCutInTest, ReadinessFollowsTheReportedStatesAndNamesAFailure) {
  AdvFlashUi ui;
  const int32_t quiet = ui.PlayEventFlash("flash/event/ev_quiet.ktc", "fl_in", 0, 0);
  const int32_t shown = ui.PlayEventFlash("flash/event/ev_shown.ktc", "fl_in", 1, 0);
  EXPECT_TRUE(ui.AreEventFlashesLoaded());
  EXPECT_TRUE(ui.AreEventFlashesReady());
  EXPECT_TRUE(ui.AreEventFlashesStopped());
  ui.SetElementState(AdvFlashUi::kElementEventFlash, quiet, AdvFlashUi::kElementPreparing);
  EXPECT_TRUE(ui.AreEventFlashesReady());  // value 0 needs no ready flash
  ui.SetElementState(AdvFlashUi::kElementEventFlash, shown, AdvFlashUi::kElementPreparing);
  EXPECT_TRUE(ui.AreEventFlashesLoaded());
  EXPECT_FALSE(ui.AreEventFlashesReady());
  EXPECT_FALSE(ui.AreEventFlashesStopped());
  ui.SetElementState(AdvFlashUi::kElementEventFlash, shown, AdvFlashUi::kElementPlaying);
  EXPECT_TRUE(ui.AreEventFlashesReady());
  EXPECT_FALSE(ui.AreEventFlashesStopped());
  EXPECT_EQ(ui.GetFailedElement(), nullptr);
  ui.SetElementState(AdvFlashUi::kElementEventFlash, shown, AdvFlashUi::kElementFailed);
  EXPECT_FALSE(ui.AreEventFlashesLoaded());
  ASSERT_NE(ui.GetFailedElement(), nullptr);
  EXPECT_STREQ(ui.GetFailedElement(), "event flash flash/event/ev_shown.ktc");
  ui.DestroyEventFlash(shown);
  EXPECT_EQ(ui.GetFailedElement(), nullptr);
  // A new flash in the freed slot starts shown, not with the old report.
  EXPECT_EQ(ui.PlayEventFlash("flash/event/ev_next.ktc", "fl_in", 1, 0), shown);
  EXPECT_TRUE(ui.AreEventFlashesLoaded());

  EXPECT_TRUE(ui.AreBackgroundsReady());
  ui.RestartBackground(1, "fl_in", 7, 0, 0);
  ui.SetElementState(AdvFlashUi::kElementBackground, 1, AdvFlashUi::kElementLoading);
  EXPECT_FALSE(ui.AreBackgroundsReady());
  EXPECT_EQ(ui.IsIdle(), 0);
  ui.SetElementState(AdvFlashUi::kElementBackground, 1, AdvFlashUi::kElementFailed);
  EXPECT_STREQ(ui.GetFailedElement(), "background 7");
}

}  // namespace
