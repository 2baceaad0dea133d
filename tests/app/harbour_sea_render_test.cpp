// The harbour's sea in the whole game over the sample game's data, headless
// on lavapipe: chap1/harbour_sea shows the harbour from its start point 2,
// high over the quay, looking across the kerb at the water. The stage's
// setting table carries a water record, so the stage model's task draws the
// sea in the sea pass of the view: the refraction of the seabed drawn so far,
// the quay drawn again through the camera mirrored about the water, and the
// surface with the resident normal map "sea.srd" scrolled twice, tested
// against the view's depth (the paving stays over it). The frame is compared
// with a golden.
//
// What the golden shows (harbour_sea, 1920 x 1080): from above the quay, the
// striped awning on the left, the two speakers on the paving in the middle,
// the lamp post on the right; beyond the kerb up to the horizon the teal sea,
// rippled, a band of white glints on its right half where the sun catches it,
// and the black sky above.
// Over it the lamp's lens flare: a white star of glare on the bulb, pale
// hexagons and a ring along the line from the bulb through the screen's middle.
#include <gtest/gtest.h>

#include <atomic>
#include <utility>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "postprocess/fade_screen_manager.h"
#include "script/wrd_script_manager.h"
#include "shell/logic_frame_pacer.h"
#include "support/golden_image.h"
#include "support/logic_frame_hold.h"
#include "support/shown_logic_frame.h"
#include "support/temp_folder.h"
#include "support/whole_game_run.h"
#include "world/stage/bg_model.h"
#include "world/stage/bg_stage_model.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace harbour_sea_render_test {

namespace {

namespace fs = std::filesystem;

// Logic frames the view is left to settle once the stage shows (the fade-in,
// the characters' first steps).
constexpr int kSettleFrames = 120;

enum Phase : int32_t { kToTheQuay = 0, kShot = 1, kDone = 2 };

std::atomic<int32_t> g_phase{kToTheQuay};
std::atomic<int> g_frames{0};
// The logic thread stays at the asking frame until the picture is taken, so
// what moves with the game's frames (the ripples, the idle) is that frame's.
q7test::LogicFrameHold g_hold;
std::atomic<bool> g_has_water{false};

void SeaStoryFrame() {
  WaitNextFrame();
  if (g_phase == kShot) return g_hold.Hold();
  if (g_phase != kToTheQuay) return;
  BgModel* stage = BgModel::Peek();
  const FadeScreenManager* fade = FadeScreenManager::GetInstance();
  if (stage == nullptr || std::string(stage->GetStageName()) != "HARBOUR" || stage->GetLoadState() != BgModel::kLoadLoaded ||
      !stage->IsVisible() || (fade != nullptr && fade->IsFading() != 0)) {
    return;
  }
  MapSeaParams sea;
  g_has_water = stage->GetStageModel().GetSea(&sea);
  if (++g_frames < kSettleFrames) return;
  g_hold.Ask();
  g_phase = kShot;
}

TEST(HarbourSeaRender, TheQuaysSeaReflectsAndRipplesBeyondTheKerb) {
  const q7test::TempFolder folder("q7_harbour_sea");
  const fs::path test_folder = fs::current_path();
  WrdScriptManager::SetFrameWait(&SeaStoryFrame);
  // The ripples' phase follows the frames drawn, which a loaded machine
  // spaces apart otherwise than an idle one: they stand still for the golden.
  BgStageModelTask::SetSeaRipplesHeld(true);
  Game* game = q7test::StartUpSampleGame(folder.path(), Q7_SAMPLE_DATA_DIR, "chap1/harbour_sea");
  ASSERT_TRUE(game->started());
  game->Start();
  std::vector<uint8_t> picture;
  int32_t width = 0, height = 0;
  // The picture is taken once the logic frame that asked for it is on the screen.
  if (q7test::TakeHeldPicture(game, g_hold, &picture, &width, &height)) g_phase = kDone;
  game->ShutDown();
  delete game;
  WrdScriptManager::SetFrameWait(nullptr);
  BgStageModelTask::SetSeaRipplesHeld(false);
  ASSERT_EQ(g_phase.load(), kDone) << "the quay was never shown";
  EXPECT_TRUE(g_has_water.load()) << "the harbour's setting table gave the stage no sea";
  ASSERT_EQ(width, 1920);
  ASSERT_EQ(height, 1080);
  // The water beyond the kerb is the sea's teal, not the black of an empty
  // world: more green and blue than red, and lit.
  const uint8_t* water = &picture[(size_t(400) * size_t(width) + 300) * 4];
  EXPECT_GT(int(water[1]), int(water[0]) + 20);
  EXPECT_GT(int(water[2]), int(water[0]) + 20);
  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 4;
  // The lamp's sign swings and the reeds sway with the frames drawn.
  constexpr q7test::GoldenRect kLampSign{1480, 420, 220, 120};
  // And its shadow on the quay's back wall swings with it.
  constexpr q7test::GoldenRect kSignShadow{1390, 550, 160, 80};
  constexpr q7test::GoldenRect kReeds{1140, 570, 260, 180};
  // The speakers idle from the frame their packages loaded on.
  constexpr q7test::GoldenRect kSpeakers{740, 730, 440, 350};
  // The exploration's guide line comes in once its package has loaded, on
  // its own time.
  constexpr q7test::GoldenRect kGuide{0, 990, 1200, 90};
  golden.ignored = {kLampSign, kSignShadow, kReeds, kSpeakers, kGuide};
  golden.allowed_pixels = 2000;
  EXPECT_TRUE(q7test::MatchesGolden("harbour_sea", static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                    picture.data(), golden));
}

}  // namespace

}  // namespace harbour_sea_render_test
