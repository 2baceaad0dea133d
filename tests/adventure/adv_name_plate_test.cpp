// The name plate's settled state while a name picture loads late: a speaker
// taken by SetSpeaker is not yet on the plate, whose previous picture stays
// up until the new one has loaded and been applied. A run on a loaded machine
// showed the previous speaker's name under a new line because its wait took
// "the ids agree" for "the picture is shown". A picture package that never
// comes holds the line 30 seconds of game time, no longer; a speaker whose
// picture is missing takes the plate with none, the previous name going.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "adventure/adv_flash_screen.h"
#include "adventure/adv_message_story.h"
#include "adventure/adv_name_plate.h"
#include "files/package_manager.h"
#include "flash/game_flash_manager.h"
#include "kernel/log.h"
#include "kernel/timer.h"
#include "kernel/window_command_poster.h"
#include "support/holding_poster.h"
#include "support/package_fixture.h"
#include "support/resident_fixture.h"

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
    // Thirty seconds of game frames in all, and the plate gives the package up
    // with one warning: the speaker takes it with no picture.
    const KtLogLevel level = KtLogGetLevel();
    KtLogSetLevel(KtLogLevel::kWarning);
    testing::internal::CaptureStderr();
    const int32_t limit = AdvNamePlate::kLoadSeconds * GetFrameRate();
    int32_t frame = 60;
    while (frame < limit + 10 && !plate.IsSettled()) {
      plate.Step(scene);
      ++frame;
    }
    const std::string said = testing::internal::GetCapturedStderr();
    KtLogSetLevel(level);
    EXPECT_EQ(frame, limit + 1) << "given up at the 30th second, the speaker shown the frame after";
    EXPECT_TRUE(plate.IsSettled());
    EXPECT_EQ(plate.SetSpeaker(15, 15, 0, scene), 0);
    EXPECT_NE(said.find(kPictures), std::string::npos) << said;
    EXPECT_NE(said.find("has not loaded in 30 seconds"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    plate.Release();
    EXPECT_FALSE(PackageManager::GetInstance()->IsRequested(kPictures));
  }
  GameFlashManager::Destroy();
  KtSetWindowCommandPoster(nullptr);
}

class FailingStory : public AdvMessageStory {
 public:
  void FailStory(const char* text) override { failures += text; }
  std::string failures;
};

// A name picture the language's package lacks: the plate swaps to none, as to
// any name (the previous name does not stay up), with one warning, and the
// story goes on.
TEST(AdvNamePlateTest, ASpeakerWithoutAPictureTakesThePlateWithNone) {
  q7test::ResidentData resident("q7_adv_name_plate");
  q7test::Bytes veska;
  std::string error;
  ASSERT_TRUE(KtcWrite(q7test::KtcDir("", {q7test::KtcFile("name.txt", q7test::Bytes(5, 'v'))}), KtcWriterOptions{},
                       &veska, nullptr, &error))
      << error;
  resident.WritePackage(kPictures, {q7test::KtcFile("chara_name_015.ktc", veska)});
  ASSERT_TRUE(resident.Load({}));
  q7test::HoldingPoster poster;
  KtSetWindowCommandPoster(&poster);
  GameFlashManager::Create();
  {
    AdvFlashScreen window("flash/adv/adv_mess.ktc"), plate_screen("flash/adv/adv_name.ktc");
    FailingStory story;
    AdvNamePlate plate;
    AdvNamePlate::Scene scene = PlateScene();
    scene.window = &window;
    scene.plate = &plate_screen;
    scene.story = &story;
    scene.window_shown = true;
    scene.hero = 0;
    // Frames until the plate has its speaker's picture (or none) and the swap has ended.
    auto settle = [&] {
      return resident.Frames([&] { return plate.IsSettled(); },
                             [&] {
                               plate.Step(scene);
                               plate.FinishSwap(scene);
                             });
    };
    ASSERT_EQ(plate.SetSpeaker(15, 15, 0, scene), 0);
    ASSERT_TRUE(settle());
    ASSERT_EQ(plate.GetLoadCount(), 1);
    plate.MarkShown();  // the window came up with her name
    const KtLogLevel level = KtLogGetLevel();
    KtLogSetLevel(KtLogLevel::kWarning);
    testing::internal::CaptureStderr();
    ASSERT_EQ(plate.SetSpeaker(7, 7, 0, scene), 0);
    const bool settled = settle();
    const std::string said = testing::internal::GetCapturedStderr();
    KtLogSetLevel(level);
    ASSERT_TRUE(settled);
    // The change played as to any other name, and Veska's picture went.
    EXPECT_STREQ(window.GetLabel(), "fl_nomal_wait");
    EXPECT_STREQ(plate_screen.GetLabel(), "fl_change");
    EXPECT_EQ(plate.GetBufferId(plate.GetCurrent()), 7);
    EXPECT_EQ(plate.GetBufferId(plate.GetCurrent() ^ 1), -1);
    EXPECT_NE(said.find("chara_name_007.ktc"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(story.failures, "") << "the story goes on";
    // Back to Veska: her picture again.
    ASSERT_EQ(plate.SetSpeaker(15, 15, 0, scene), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(plate.GetLoadCount(), 2);
    plate.Release();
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
