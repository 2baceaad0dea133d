// The name plate's settled state while a name picture loads late: a speaker
// taken by SetSpeaker is not yet on the plate, whose previous picture stays
// up until the new one has loaded and been applied. A run on a loaded machine
// showed the previous speaker's name under a new line because its wait took
// "the ids agree" for "the picture is shown".
#include <gtest/gtest.h>

#include "adventure/adv_name_plate.h"
#include "files/package_manager.h"
#include "flash/game_flash_manager.h"
#include "kernel/window_command_poster.h"
#include "support/holding_poster.h"

namespace {

constexpr const char* kPictures = "flash/adv/ktcpack/chara_name_US.ktc";

AdvNamePlate::Scene PlateScene() {
  AdvNamePlate::Scene scene;
  scene.language = "US";
  return scene;
}

TEST(AdvNamePlateTest, ASpeakerWhosePictureStillLoadsIsNotSettled) {
  q7test::HoldingPoster poster;  // no window thread: the flash manager builds nothing
  KtSetWindowCommandPoster(&poster);
  GameFlashManager::Create();
  {
    AdvNamePlate plate;
    const AdvNamePlate::Scene scene = PlateScene();
    EXPECT_TRUE(plate.IsSettled()) << "nobody yet: nothing to show";
    ASSERT_EQ(plate.SetSpeaker(15, 15, 0, scene), 0) << "accepted at once";
    // The language's picture package never arrives here (no file server): the load is as late as it gets.
    for (int32_t frame = 0; frame < 60; ++frame) {
      plate.Step(scene);
      EXPECT_EQ(plate.SetSpeaker(15, 15, 0, scene), 1) << "busy while the picture loads";
    }
    EXPECT_TRUE(PackageManager::GetInstance()->IsRequested(kPictures));
    // What the old wait looked at agrees already ...
    EXPECT_FALSE(plate.IsSwapPending());
    EXPECT_EQ(plate.GetBufferId(plate.GetCurrent()), plate.GetPlateChara());
    // ... but the picture is not on the plate.
    EXPECT_NE(plate.GetBufferState(plate.GetCurrent()), 4);
    EXPECT_FALSE(plate.IsSettled());
    plate.Release();
    EXPECT_FALSE(PackageManager::GetInstance()->IsRequested(kPictures));
  }
  GameFlashManager::Destroy();
  KtSetWindowCommandPoster(nullptr);
}

// Without the flash manager (tools, state-only tests) the pictures count as
// loaded: every accepted speaker is settled at once, changes and returns alike.
TEST(AdvNamePlateTest, WithoutPicturesEverySpeakerSettlesAtOnce) {
  AdvNamePlate plate;
  const AdvNamePlate::Scene scene = PlateScene();
  for (int32_t id : {15, 0, 15, AdvNamePlate::kNobody, -1}) {
    SCOPED_TRACE(id);
    ASSERT_EQ(plate.SetSpeaker(id, id, 0, scene), 0);
    EXPECT_TRUE(plate.IsSettled());
  }
}

}  // namespace
