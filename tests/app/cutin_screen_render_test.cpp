// The cut-in screen open over the quay: the whole game in this process,
// headless on lavapipe, over the sample game's data build. The prologue runs
// to the kinema conversation's first line (Veska speaking on the left panel
// of three, Talvi in the middle, the lantern on the right, each in her
// panel's camera, the teal background with the dot filter; the spark of
// Veska's character effect beside her face, pinned to her panel and placed
// from where the panel stands); once the screen stands
// open and the line is shown in full, the frame is compared with a golden
// picture, and the views' shape slots the frame hand-over posts are the
// panels' flash slots.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "adventure/adv_ui_manager.h"
#include "script/wrd_script_manager.h"
#include "shell/game_server.h"
#include "shell/logic_frame_pacer.h"
#include "support/golden_image.h"
#include "world/stage/bg_stage_light_pass.h"
#include "world/stage/bg_stage_model.h"
#include "support/music_panel_area.h"
#include "support/shown_logic_frame.h"
#include "support/temp_folder.h"
#include "support/whole_game_run.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace cutin_screen_render_test {

namespace {

namespace fs = std::filesystem;

// The kinema conversation's first line (Veska's).
constexpr int16_t kCutInLine = 19;
// The button waits before it (lines 1, 3, 7 and 8), passed by presses.
constexpr int kWaitsBeforeTheLine = 4;
// Frames the open screen is left to settle (the panels' and the window's
// animations, the views' captures) before the picture.
constexpr int kSettleFrames = 90;

enum Phase : int32_t { kToTheLine = 0, kShot = 1, kDone = 2 };

std::atomic<int32_t> g_phase{kToTheLine};
std::atomic<int> g_settle{0};
// The logic frame that asked for the picture.
std::atomic<uint64_t> g_asked{0};
// The panels' slots as the logic thread saw them when it asked for the picture.
std::atomic<int32_t> g_panel_slots[3] = {-1, -1, -1};

void CutinStoryFrame() {
  WaitNextFrame();
  WrdScriptManager* manager = WrdScriptManager::GetInstance();
  WrdScriptState* state = manager != nullptr ? manager->GetWorkingState() : nullptr;
  AdvUiManager* adv = manager != nullptr ? manager->GetAdvUi() : nullptr;
  if (state == nullptr || adv == nullptr || g_phase != kToTheLine || state->message_line != kCutInLine) return;
  // The player takes over at the line, so that it stays.
  manager->SetAutoMode(0);
  adv->SetAutoMode(0);
  // The name plate's picture loads on its own time (the previous speaker's
  // stays up meanwhile): the frames count once it shows this line's speaker.
  if (adv->IsCutInOpen() == 0 || !adv->GetMessageWindow().IsComplete() || !adv->GetNamePlate().IsSettled()) {
    g_settle = 0;
    return;
  }
  if (++g_settle < kSettleFrames) return;
  for (int32_t view = 0; view < 3; ++view) g_panel_slots[view] = adv->GetMessageWindowSlot(view);
  g_asked = q7test::CurrentLogicFrame();
  g_phase = kShot;
}

TEST(CutInScreenRender, ThreePanelsOpenOverTheQuaysViews) {
  const q7test::TempFolder folder("q7_cutin_screen");
  const fs::path& root = folder.path();
  const fs::path test_folder = fs::current_path();  // where a mismatch leaves its pictures
  const q7test::ButtonWaitPresses presses(kWaitsBeforeTheLine);
  WrdScriptManager::SetFrameWait(&CutinStoryFrame);
  Game* game = q7test::StartUpSampleGame(root, Q7_SAMPLE_DATA_DIR, "chap0/prologue_top", true);
  // The screen over the quay, not the quay's light (e2e.q7_stage_quay_lit's): drawn
  // unlit (after the start-up, which sets the pass from the options).
  BgStageLightPass::SetEnabled(false);
  // Nor the sea's ripples, the characters' idle or the reeds, which would
  // move with the frames from the stage's and the packages' loads.
  BgStageModelTask::SetSeaRipplesHeld(true);
  BgStageModel::SetMotionHeld(true);
  ASSERT_TRUE(game->started());
  game->Start();

  std::vector<uint8_t> picture;
  int32_t width = 0, height = 0;
  int32_t posted[3] = {-2, -2, -2};
  const auto start = std::chrono::steady_clock::now();
  while (!game->IsFinished() && g_phase != kDone && std::chrono::steady_clock::now() - start < q7test::kWholeGameRunLimit) {
    game->Frame();
    if (g_phase != kShot || !q7test::IsLogicFrameOnScreen(g_asked)) continue;  // the logic frame that asked is on the screen
    picture = q7test::TakeDisplayPicture(&width, &height);
    // A window frame with no logic frame behind it (a loaded machine) keeps
    // its views unshaped until the next logic frame's record: read the slots
    // from the first frame that got one.
    for (int32_t frame = 0; frame < 120 && !game->IsFinished(); ++frame) {
      if (const GameServer* server = GameServer::GetInstance())
        for (int32_t view = 0; view < 3; ++view) posted[view] = server->views().GetViewShapeSlot(view);
      if (posted[0] >= 0 || posted[1] >= 0 || posted[2] >= 0) break;
      game->Frame();
    }
    g_phase = kDone;
    RequestQuit();
  }
  game->ShutDown();
  delete game;
  BgStageLightPass::SetEnabled(true);
  BgStageModelTask::SetSeaRipplesHeld(false);
  BgStageModel::SetMotionHeld(false);
  WrdScriptManager::SetFrameWait(nullptr);
  ASSERT_EQ(g_phase.load(), kDone) << "the cut-in's line was never shown open";
  // The panels shape the three views: their slots went over with the frames.
  for (int32_t view = 0; view < 3; ++view) {
    EXPECT_GE(g_panel_slots[view].load(), 0) << view;
    EXPECT_EQ(posted[view], g_panel_slots[view].load()) << view;
  }
  ASSERT_FALSE(picture.empty());
  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  // The quay's lamp sign turns with the frames (its stage track): where it
  // sweeps behind the lantern's panel is left out.
  constexpr q7test::GoldenRect kLampSign{1570, 455, 270, 160};
  golden.ignored = {q7test::kMusicPanelBars, kLampSign};
  EXPECT_TRUE(q7test::MatchesGolden("cutin_screen_open", static_cast<uint32_t>(width),
                                    static_cast<uint32_t>(height), picture.data(), golden));
}

}  // namespace

}  // namespace cutin_screen_render_test
