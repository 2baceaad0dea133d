// The adventure flash UI with flash players behind its event flashes: the
// story's handles play on recorded slots and the states the story waits on
// are the players' own.
#include <gtest/gtest.h>

#include "adventure/adv_flash_ui.h"
#include "adventure/adv_program_layers.h"
#include "support/recording_flash_slots.h"

namespace {

TEST(AdvFlashUiLayersTest, EventFlashesPlayOnTheirPlayersAndReportTheirStates) {
  RecordingFlashSlots flash;
  AdvProgramStory story;
  AdvFlashUi ui(flash, story);
  flash.pending = {0};
  const int32_t handle = ui.PlayEventFlash("flash/event/ev_gull_US.ktc", "fl_in", 400, 0);
  ASSERT_EQ(handle, 0);
  ui.SetFlashMode(handle, "flmodePos", 0.0f, -120.0f, 0.0f);
  ui.Update();
  EXPECT_FALSE(ui.AreEventFlashesLoaded());  // still loading
  flash.pending.clear();
  flash.playing = {0};
  ui.Update();  // loaded
  ui.Update();  // shown, its label playing
  EXPECT_TRUE(flash.HasCall("GotoLabelName 0 fl_in 1"));
  EXPECT_TRUE(flash.HasCall("SetPosition 0 0 -120"));
  EXPECT_TRUE(ui.AreEventFlashesReady());
  EXPECT_FALSE(ui.AreEventFlashesStopped());
  EXPECT_FALSE(ui.IsEventFlashPlayEnd(handle));
  flash.playing.clear();
  ui.Update();
  EXPECT_TRUE(ui.AreEventFlashesStopped());
  ui.PlayEventFlashLabel(handle, "fl_out");
  EXPECT_TRUE(flash.HasCall("GotoLabelName 0 fl_out 1"));
  ui.DestroyEventFlash(handle);
  EXPECT_TRUE(flash.HasCall("Release 0"));
}

TEST(AdvFlashUiLayersTest, AFlashPlayedOutLeavesItsSlotToTheNextFlash) {
  RecordingFlashSlots flash;
  AdvProgramStory story;
  AdvFlashUi ui(flash, story);
  const int32_t gull = ui.PlayEventFlash("flash/event/ev_gull_US.ktc", "fl_in", 400, 0);
  ui.Update();
  ui.Update();
  ui.PlayEventFlashLabel(gull, "fl_out");
  ui.Update();  // played out: released
  EXPECT_TRUE(flash.HasCall("Release 0"));
  flash.next_slot = 0;  // the manager gives the freed slot again
  const int32_t next = ui.PlayEventFlash("flash/event/ev_next.ktc", "fl_in", 400, 0);
  ui.Update();
  flash.ClearCalls();
  ui.DestroyEventFlash(gull);  // the story lets go of the first
  EXPECT_EQ(flash.CountCalls("Release"), 0);
  ui.DestroyEventFlash(next);
  EXPECT_TRUE(flash.HasCall("Release 0"));
}

TEST(AdvFlashUiLayersTest, AnEventFlashThatCannotLoadIsNamedSoTheStoryEnds) {
  RecordingFlashSlots flash;
  AdvProgramStory story;
  AdvFlashUi ui(flash, story);
  flash.failed = {0};
  ui.PlayEventFlash("flash/event/ev_none.ktc", "fl_in", 400, 0);
  ui.Update();
  ASSERT_NE(ui.GetFailedElement(), nullptr);
  EXPECT_STREQ(ui.GetFailedElement(), "event flash flash/event/ev_none.ktc");
}

}  // namespace
