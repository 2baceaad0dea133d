// The harbour lamp's lens flare in the whole game over the sample game's
// data, headless on lavapipe: chap1/harbour_lamp shows the quay from its start
// point 1, on the paving in front of Talvi, the lamp post to the right. The
// stage's setting table has a "レンズフレア" row at the lamp's bulb, so the
// world's flare 0 loads "screen_effect/lensflare00.ktc", fades in once the
// view shows it, and lays its glare over the bulb and its parts along the
// line from the bulb through the middle of the screen. Once the flare has
// faded in the frame is compared with a golden.
//
// What the golden shows (quay_lamp_flare, 1920 x 1080): Talvi (orange and
// red) in the middle facing the camera, Veska's arm at the left edge, the
// quay's back wall and kerb behind her, the lamp post on the right with a
// white star of glare on its bulb at the top, two pale hexagons and a ring
// along the line from the bulb through the screen's middle down to the left,
// the exploration's frame, arrows and guide line.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "postprocess/fade_screen_manager.h"
#include "script/wrd_script_manager.h"
#include "shell/logic_frame_pacer.h"
#include "support/golden_image.h"
#include "support/logic_frame_hold.h"
#include "support/temp_folder.h"
#include "support/whole_game_run.h"
#include "world/stage/bg_model.h"
#include "world/stage/bg_stage_model.h"
#include "world/stage/lens_flare_manager.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace quay_flare_render_test {

namespace {

namespace fs = std::filesystem;

// Logic frames the view is left to settle once the flare shows fully (the
// characters' first steps, the guide line).
constexpr int kSettleFrames = 60;

enum Phase : int32_t { kToTheFlare = 0, kShot = 1, kDone = 2 };

std::atomic<int32_t> g_phase{kToTheFlare};
std::atomic<int> g_frames{0};
q7test::LogicFrameHold g_hold;
// What the flare was when the picture was asked for (logic thread).
std::atomic<int32_t> g_flares{0};
std::atomic<int32_t> g_number{-1};

void FlareStoryFrame() {
  WaitNextFrame();
  if (g_phase == kShot) return g_hold.Hold();
  if (g_phase != kToTheFlare) return;
  BgModel* stage = BgModel::Peek();
  const FadeScreenManager* fade = FadeScreenManager::GetInstance();
  LensFlareManager* flares = LensFlareManager::Peek();
  if (stage == nullptr || std::string(stage->GetStageName()) != "HARBOUR" ||
      stage->GetLoadState() != BgModel::kLoadLoaded || !stage->IsVisible() ||
      (fade != nullptr && fade->IsFading() != 0) || flares == nullptr) {
    return;
  }
  const LensFlare* flare = flares->GetFlare(0);
  if (flare == nullptr || flare->GetState() != LensFlare::kShown || flare->GetAlpha() < 1.0f) return;
  if (++g_frames < kSettleFrames) return;
  g_flares = flares->GetCount();
  g_number = flare->GetNumber();
  g_hold.Ask();
  g_phase = kShot;
}

TEST(QuayFlareRender, TheLampsFlareShinesOnItsBulbWithItsPartsAlongTheLineThroughTheMiddle) {
  const q7test::TempFolder folder("q7_quay_flare");
  const fs::path test_folder = fs::current_path();
  WrdScriptManager::SetFrameWait(&FlareStoryFrame);
  // The speakers' idle and the lamp's sign stand still for the golden.
  BgStageModel::SetMotionHeld(true);
  Game* game = q7test::StartUpSampleGame(folder.path(), Q7_SAMPLE_DATA_DIR, "chap1/harbour_lamp");
  ASSERT_TRUE(game->started());
  game->Start();
  std::vector<uint8_t> picture;
  int32_t width = 0, height = 0;
  if (q7test::TakeHeldPicture(game, g_hold, &picture, &width, &height)) g_phase = kDone;
  game->ShutDown();
  delete game;
  WrdScriptManager::SetFrameWait(nullptr);
  BgStageModel::SetMotionHeld(false);
  ASSERT_EQ(g_phase.load(), kDone) << "the lamp's flare never faded in over the quay";
  EXPECT_EQ(g_flares.load(), 1) << "the harbour's table has one lens flare";
  EXPECT_EQ(g_number.load(), 0);
  ASSERT_EQ(width, 1920);
  ASSERT_EQ(height, 1080);

  // The glare on the bulb: white at its middle, where the bulb alone is a
  // yellow with little blue in it.
  int32_t whitest = 0;
  for (int32_t y = 150; y < 270; ++y) {
    for (int32_t x = 1320; x < 1450; ++x) {
      const uint8_t* p = &picture[(size_t(y) * size_t(width) + size_t(x)) * 4];
      whitest = std::max(whitest, int32_t(std::min({p[0], p[1], p[2]})));
    }
  }
  EXPECT_GT(whitest, 230) << "no white glare on the lamp's bulb";

  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 4;
  // The exploration's guide line comes in once its package has loaded, on
  // its own time; the speakers' light (their probes) and the lamp's sign and
  // its shadow follow the frames drawn on a loaded machine.
  constexpr q7test::GoldenRect kGuide{0, 990, 1200, 90};
  constexpr q7test::GoldenRect kTalvi{790, 430, 340, 650};
  constexpr q7test::GoldenRect kVeska{0, 580, 60, 500};
  constexpr q7test::GoldenRect kLampSign{1400, 240, 180, 130};
  constexpr q7test::GoldenRect kSignShadow{1200, 460, 160, 130};
  golden.ignored = {kGuide, kTalvi, kVeska, kLampSign, kSignShadow};
  golden.allowed_pixels = 2000;
  EXPECT_TRUE(q7test::MatchesGolden("quay_lamp_flare", static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                    picture.data(), golden));
}

}  // namespace

}  // namespace quay_flare_render_test
