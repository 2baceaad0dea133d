// The awning's shade on the quay in the whole game over the sample game's
// data, headless on lavapipe: chap1/touch_harbour shows the harbour from its
// start point; once the stage is up, Veska is moved under the striped awning
// at the crates' end (the stage model takes the place over on the window
// thread) while Talvi stays out on the open quay. Her light probe then
// follows the probe set to where she stands: the probes under the awning are
// the dim ones, so she is lit darker than he is. The frame is compared with a
// golden, and her lit body is darker than his in it.
//
// What the golden shows (quay_awning, 1920 x 1080): the quay from its start,
// the crates on the left and the lamp post on the right, the pale paving,
// the water beyond the kerb, the quay's stone front at its near edge and the
// sea before it; at the left a red and white striped awning on four thin
// posts, under it Veska, dim; in the middle Talvi in full light.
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
namespace quay_awning_render_test {

namespace {

namespace fs = std::filesystem;

constexpr int32_t kVeska = 15;
// Under the awning's back right corner (models/awning.desc), clear of the crates
// in front of it, turned as her place turns her.
constexpr float kUnderTheAwning[3] = {-4.4f, 0.0f, 2.6f};
constexpr float kVeskaYaw = -20.0f;
// Logic frames her probe is given to come to the shade's light.
constexpr int kSettleFrames = 180;

enum Phase : int32_t { kToTheQuay = 0, kShot = 1, kDone = 2 };

std::atomic<int32_t> g_phase{kToTheQuay};
std::atomic<int> g_frames{0};
// The logic thread stays at the asking frame until the picture is taken, so
// what moves with the game's frames (the ripples, the idle) is that frame's.
q7test::LogicFrameHold g_hold;

void AwningStoryFrame() {
  WaitNextFrame();
  if (g_phase == kShot) return g_hold.Hold();
  if (g_phase != kToTheQuay) return;
  BgModel* stage = BgModel::Peek();
  const FadeScreenManager* fade = FadeScreenManager::GetInstance();
  if (stage == nullptr || std::string(stage->GetStageName()) != "HARBOUR" || stage->GetLoadState() != BgModel::kLoadLoaded ||
      !stage->IsVisible() || (fade != nullptr && fade->IsFading() != 0)) {
    return;
  }
  // Both speakers stand on the stage (their packages load after the stage's).
  if (g_frames == 0 && stage->GetStageModel().GetCharacterCount() < 2) return;
  if (g_frames++ == 0) stage->GetStageModel().PlaceCharacter(kVeska, kUnderTheAwning, kVeskaYaw);
  if (g_frames < kSettleFrames) return;
  g_hold.Ask();
  g_phase = kShot;
}

// The mean brightness (r + g + b) of the pixels of a rectangle that show
// something (the black sky behind a body is left out).
double MeanOfShownPixels(const std::vector<uint8_t>& rgba, int32_t width, const q7test::GoldenRect& r) {
  double sum = 0.0;
  int64_t count = 0;
  for (uint32_t y = r.y; y < r.y + r.height; ++y) {
    for (uint32_t x = r.x; x < r.x + r.width; ++x) {
      const uint8_t* p = &rgba[(size_t(y) * size_t(width) + x) * 4];
      const int brightness = p[0] + p[1] + p[2];
      if (brightness <= 15) continue;
      sum += brightness;
      ++count;
    }
  }
  return count > 0 ? sum / double(count) : 0.0;
}

TEST(QuayAwningRender, ACharacterUnderTheAwningIsLitDarkerThanOneInTheOpen) {
  const q7test::TempFolder folder("q7_quay_awning");
  const fs::path test_folder = fs::current_path();
  WrdScriptManager::SetFrameWait(&AwningStoryFrame);
  // The sea's ripples are held: the picture is taken a number of frames after
  // the speakers came in, which a busy machine moves away from the stage's load.
  BgStageModelTask::SetSeaRipplesHeld(true);
  Game* game = q7test::StartUpSampleGame(folder.path(), Q7_SAMPLE_DATA_DIR, "chap1/touch_harbour");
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
  ASSERT_EQ(width, 1920);
  ASSERT_EQ(height, 1080);
  // Their upper bodies against the sky: hers in the awning's shade, his in the open.
  constexpr q7test::GoldenRect kVeska{450, 400, 75, 130};
  constexpr q7test::GoldenRect kTalvi{1030, 420, 80, 140};
  const double veska = MeanOfShownPixels(picture, width, kVeska);
  const double talvi = MeanOfShownPixels(picture, width, kTalvi);
  EXPECT_GT(veska, 0.0) << "Veska is not under the awning";
  EXPECT_LT(veska * 2.0, talvi) << "under the awning " << veska << ", in the open " << talvi;
  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  // The lamp's sign swings and the reeds sway with the frames drawn.
  constexpr q7test::GoldenRect kLampSign{1380, 260, 140, 90};
  constexpr q7test::GoldenRect kReeds{1100, 420, 200, 130};
  // The sea before the quay's near edge, close under the camera: its glints
  // move far with a frame more or less of scroll.
  constexpr q7test::GoldenRect kNearWater{0, 925, 1920, 155};
  golden.ignored = {kLampSign, kReeds, kNearWater};
  // The characters idle from the frame their packages loaded on, which a
  // busy machine moves by a few frames: their bodies may differ a little
  // everywhere (the shade itself is the brightness check above).
  golden.allowed_pixels = 30000;
  EXPECT_TRUE(q7test::MatchesGolden("quay_awning", static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                    picture.data(), golden));
}

}  // namespace

}  // namespace quay_awning_render_test
