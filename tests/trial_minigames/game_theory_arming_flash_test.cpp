// The battle's flash player in the game over a recording FlashSlots: an
// instance of a library is drawn in 3D, and what is asked of it before its
// player exists (made on the window thread) reaches it once it is loaded;
// an instance never placed stays hidden.
#include "trial_minigames/game_theory_arming_flash.h"

#include <gtest/gtest.h>

#include "support/recording_flash_slots.h"

namespace {

TEST(GameTheoryArmingFlash, AnInstanceGetsItsLayerSwitchesAndPlacementOnceLoaded) {
  RecordingFlashSlots slots;
  GameTheoryArmingFlash flash(slots);
  const int32_t library = flash.Load("flash/trial/t_riron_photo.ktc", -1, 50);
  ASSERT_GE(library, 0);
  ASSERT_TRUE(flash.IsLoaded(library));
  slots.pending.insert(library + 1);  // the instance's player is not made yet
  const int32_t instance = flash.CreateInstance(library, 20, 50);
  ASSERT_EQ(instance, library + 1);
  const float at[3] = {-250, 270, 100}, turn[3] = {0, 0, 0}, size[3] = {12, 12, 1};
  flash.Place3d(instance, at, turn, size);
  EXPECT_EQ(slots.CountCalls("SetDraw3D"), 0);
  EXPECT_EQ(slots.CountCalls("Set3DPosition"), 0);

  slots.pending.erase(instance);
  flash.Play(instance, "fl_in");
  EXPECT_TRUE(slots.HasCall("SetLayer " + std::to_string(instance) + " 20"));
  EXPECT_TRUE(slots.HasCall("SetDraw3D " + std::to_string(instance) + " 1"));
  EXPECT_TRUE(slots.HasCall("Set3DPosition " + std::to_string(instance) + " -250 270 100 1"));
  EXPECT_TRUE(slots.HasCall("SetVisible " + std::to_string(instance) + " 1"));
  // Given once: later calls go straight through.
  flash.Play(instance, "fl_in_1");
  EXPECT_EQ(slots.CountCalls("SetDraw3D"), 1);
}

TEST(GameTheoryArmingFlash, AnInstanceNeverPlacedStaysHiddenUntilItsFirstPlacement) {
  RecordingFlashSlots slots;
  GameTheoryArmingFlash flash(slots);
  const int32_t library = flash.Load("flash/trial/t_riron_zel-k_ef.ktc", -1, 102);
  ASSERT_TRUE(flash.IsLoaded(library));
  const int32_t instance = flash.CreateInstance(library, 0, 102);
  ASSERT_GE(instance, 0);
  const std::string shown = "SetVisible " + std::to_string(instance) + " 1";
  flash.SetVisible(instance, true);
  flash.Play(instance, "fl_in");
  EXPECT_FALSE(slots.HasCall(shown));
  const float at[3] = {0, 150, 10}, turn[3] = {90, 0, 0}, size[3] = {1, 1, 1};
  flash.Place3d(instance, at, turn, size);
  EXPECT_TRUE(slots.HasCall(shown));
  // No instance of a library that failed.
  slots.failed.insert(library);
  EXPECT_EQ(flash.CreateInstance(library, 0, 102), -1);
}

}  // namespace
