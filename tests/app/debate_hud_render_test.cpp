// Chapter 1's nonstop debate in the whole game, headless on lavapipe over the
// sample game's data: the conversation's two lines pass in auto mode, and
// once the debate runs, every package of the debate HUD and of the status
// HUD (the timer, hearts and stars) has loaded and the second statement has
// flown for a while, the logic holds still and the frame (timer, hearts and
// stars, the cylinder, the statement's text, the aiming cursor) is compared
// with a golden. While a status HUD package loads the logic waits for it, so
// the debate's clock and the statement stand where a quick load leaves them
// however slowly the machine loads.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <vector>

#include "flash/game_flash_manager.h"
#include "script/wrd_script_manager.h"
#include "shell/logic_frame_pacer.h"
#include "shell/mode_dispatcher.h"
#include "support/golden_image.h"
#include "support/temp_folder.h"
#include "support/whole_game_run.h"
#include "trial/trial_controller.h"
#include "trial_hud/trial_hud.h"
#include "world/stage/bg_stage_model.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace debate_hud_render_test {

namespace {

namespace fs = std::filesystem;

// The controller's state while the nonstop runner runs.
constexpr int32_t kNonstopRunning = 21;
// The statement on screen and how long it has flown (logic frames).
constexpr int32_t kStatement = 1;
constexpr int32_t kFlownFrames = 50;

enum Phase : int32_t { kToTheDebate = 0, kShot = 1, kDone = 2 };
std::atomic<int32_t> g_phase{kToTheDebate};
int32_t g_flown = 0;  // logic thread only

bool DebateHudLoaded(TrialHud& hud) {
  DebateHud& debate = hud.Debate();
  for (int32_t e = 0; e < DebateHud::kElementCount; ++e) {
    const int32_t state = debate.GetState(e);
    if (state >= 1 && state <= 4) return false;
  }
  if (debate.GetState(DebateHud::kCursor) < DebateHud::kIdle) return false;
  // The timer is in the picture too: shown, not only asked for.
  const TrialStatusHud& status = hud.Status();
  return status.GetTimerShown() != 0 && status.GetState(TrialStatusHud::kTimer) >= 4;
}

// A status HUD package whose load was issued and has not settled.
bool StatusLoading(TrialHud& hud) {
  const TrialStatusHud& status = hud.Status();
  const FlashSlots& flash = GameFlashManager::GetSlots();
  for (int32_t e = 0; e < TrialStatusHud::kElementCount; ++e) {
    const int32_t slot = status.GetSlot(e);
    if (status.GetState(e) == 2 && slot >= 0 && !flash.IsLoaded(slot) && !flash.IsFailed(slot)) return true;
  }
  return false;
}

void DebateStoryFrame() {
  WaitNextFrame();
  WrdScriptManager* manager = WrdScriptManager::GetInstance();
  if (manager == nullptr || g_phase != kToTheDebate) return;
  TrialController* trial = manager->GetTrialController();
  TrialHud* hud = manager->GetTrialHud();
  if (trial == nullptr || hud == nullptr) return;
  // Nobody presses a button: the conversation's lines pass in auto mode.
  manager->SetAutoMode(1);
  // The timer's package is asked for as the debate starts; the frames its
  // load takes are the machine's, not the debate's.
  while (StatusLoading(*hud) && !GetModeDispatcherService().Stopping()) WaitNextFrame();
  const bool flying = trial->phase == kNonstopRunning && trial->NonstopArea().cursor == kStatement;
  if (!flying) {
    g_flown = 0;
    return;
  }
  // The debate's own time from here on: the same picture on every run.
  if (!DebateHudLoaded(*hud) || ++g_flown < kFlownFrames) return;
  g_phase = kShot;
  // The logic holds still until the picture is taken.
  while (g_phase == kShot && !GetModeDispatcherService().Stopping()) WaitNextFrame();
}

TEST(DebateHudRender, ANonstopDebatesStatementUnderTheHud) {
  const q7test::TempFolder folder("q7_debate_hud");
  const fs::path test_folder = fs::current_path();  // where a mismatch leaves its pictures
  WrdScriptManager::SetFrameWait(&DebateStoryFrame);
  // The classmates' idle would start from the frame each one's package
  // loaded on: the courtroom is held still.
  BgStageModel::SetMotionHeld(true);
  Game* game = q7test::StartUpSampleGame(folder.path(), Q7_SAMPLE_DATA_DIR, "chap1/trial_debate");
  ASSERT_TRUE(game->started());
  game->Start();
  std::vector<uint8_t> picture;
  int32_t width = 0, height = 0;
  q7test::RunSampleGameFrames(
      game, [] { return g_phase == kDone; }, [] { return g_phase == kShot; },
      [&](std::vector<uint8_t> shot, int32_t w, int32_t h) {
        picture = std::move(shot);
        width = w;
        height = h;
        g_phase = kDone;
        RequestQuit();
      });
  game->ShutDown();
  delete game;
  WrdScriptManager::SetFrameWait(nullptr);
  BgStageModel::SetMotionHeld(false);
  ASSERT_EQ(g_phase.load(), kDone) << "the debate's statement " << kStatement << " never flew under a loaded HUD";
  ASSERT_FALSE(picture.empty());
  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  // The trial's panel on the right comes in once its package has loaded, on
  // its own time.
  golden.ignored = {q7test::GoldenRect{1590, 550, 260, 260}};
  golden.allowed_pixels = 200;
  EXPECT_TRUE(q7test::MatchesGolden("debate_hud_nonstop", static_cast<uint32_t>(width),
                                    static_cast<uint32_t>(height), picture.data(), golden));
}

}  // namespace

}  // namespace debate_hud_render_test
