// The stage collision drawn over the harbour (the game's --show-collision)
// in the whole game over the sample game's data, headless on lavapipe:
// chap1/harbour_sea shows the quay from its start point 2, high over its
// middle. Once the stage has loaded, the stage tree holds the quay's
// collision pieces (the paving and its slab, the walls, the crates, the lamp
// post), and the stage model's task draws the tree's line lists over the
// stage after its models: each cell that holds a piece as a grey box, each
// piece's strip triangles in the strip meshes' yellow. The frame is compared
// with a golden.
//
// What the golden shows (stage_collision_quay, 1920 x 1080): the quay from
// above as harbour_sea shows it, the wall along the water beyond the kerb
// and the two end walls; over them yellow outlines of every collision
// triangle (the paving's two, the slab's and walls' boxes, the crates' three
// turned boxes at the left, the lamp's pole and bulb box at the right) and
// the grey boxes of the cells holding them, drawn over everything (no depth
// test).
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
#include "support/golden_image.h"
#include "support/logic_frame_hold.h"
#include "support/shown_logic_frame.h"
#include "support/temp_folder.h"
#include "support/whole_game_run.h"
#include "world/stage/bg_model.h"
#include "world/stage/bg_stage_model.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace stage_collision_render_test {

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
std::atomic<size_t> g_line_vertices{0};

void CollisionStoryFrame() {
  WaitNextFrame();
  if (g_phase == kShot) return g_hold.Hold();
  if (g_phase != kToTheQuay) return;
  BgModel* stage = BgModel::Peek();
  const FadeScreenManager* fade = FadeScreenManager::GetInstance();
  if (stage == nullptr || std::string(stage->GetStageName()) != "HARBOUR" || stage->GetLoadState() != BgModel::kLoadLoaded ||
      !stage->IsVisible() || (fade != nullptr && fade->IsFading() != 0)) {
    return;
  }
  g_line_vertices = stage->GetStageModel().GetCollisionLineVertexCount();
  if (++g_frames < kSettleFrames) return;
  g_hold.Ask();
  g_phase = kShot;
}

TEST(StageCollisionRender, TheQuaysCollisionPiecesAreOutlinedOverTheStage) {
  const q7test::TempFolder folder("q7_stage_collision");
  const fs::path test_folder = fs::current_path();
  WrdScriptManager::SetFrameWait(&CollisionStoryFrame);
  // The sea is not what this holds to the golden: its ripples stay put.
  BgStageModelTask::SetSeaRipplesHeld(true);
  Game* game = q7test::StartUpSampleGame(folder.path(), Q7_SAMPLE_DATA_DIR, "chap1/harbour_sea", false, true);
  ASSERT_TRUE(game->started());
  game->Start();
  std::vector<uint8_t> picture;
  int32_t width = 0, height = 0;
  // The picture is taken once the logic frame that asked for it is on the screen.
  if (q7test::TakeHeldPicture(game, g_hold, &picture, &width, &height)) g_phase = kDone;
  game->ShutDown();
  delete game;
  BgStageModelTask::SetSeaRipplesHeld(false);
  WrdScriptManager::SetFrameWait(nullptr);
  ASSERT_EQ(g_phase.load(), kDone) << "the quay was never shown";
  // The quay's pieces: the paving and slab, three walls, three crates, the
  // lamp's two boxes, each box 36 edges, the paving 6, and their cells.
  EXPECT_GT(g_line_vertices.load(), size_t(9 * 36 * 2));
  ASSERT_EQ(width, 1920);
  ASSERT_EQ(height, 1080);
  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 4;
  // The lamp's sign swings and the reeds sway with the frames drawn.
  constexpr q7test::GoldenRect kLampSign{1480, 420, 220, 120};
  constexpr q7test::GoldenRect kReeds{1140, 570, 260, 180};
  // The speakers idle from the frame their packages loaded on.
  constexpr q7test::GoldenRect kSpeakers{740, 730, 440, 350};
  // The exploration's guide line comes in once its package has loaded, on
  // its own time.
  constexpr q7test::GoldenRect kGuide{0, 990, 1200, 90};
  golden.ignored = {kLampSign, kReeds, kSpeakers, kGuide};
  golden.allowed_pixels = 2000;
  EXPECT_TRUE(q7test::MatchesGolden("stage_collision_quay", static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                    picture.data(), golden));
}

}  // namespace

}  // namespace stage_collision_render_test
