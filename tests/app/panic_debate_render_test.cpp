// Chapter 1's panic debate in the whole game, headless on lavapipe over the
// sample game's data: Veska's line passes in auto mode, and once the three
// lanes speak in their own views (the cylinder's loading effect has ended
// the one full-screen view), the dividers stand where the split views put
// them, every debate HUD package has loaded and the debate has run three of
// its thirty seconds, the logic holds still and the frame is compared with a
// golden: the two dividers meeting at the screen's foot (one view on the
// left, two on the right), the timer, hearts and stars, the cylinder and the
// aiming cursor, and each lane's first line in its own view: the cameras
// draw the views' pictures into their screen quads between the dividers
// (lane 0 on the left, lane 1 top right, lane 2 bottom right, mostly under
// the cylinder), each filming its lane's speaker at the stand in the
// courtroom with the speaker's shot its first statement names.
//
// The moment is the debate's own: while a HUD package loads, the logic thread
// stops between two logic frames (no story step, no animation step) until the
// window thread has built it, so a load takes the same logic frames however
// busy the machine is, and the picture is taken at the debate's 27 s mark.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <vector>

#include "flash/game_flash_manager.h"
#include "script/wrd_script_manager.h"
#include "shell/logic_frame_pacer.h"
#include "shell/mode_dispatcher.h"
#include "support/golden_image.h"
#include "support/temp_folder.h"
#include "support/whole_game_run.h"
#include "trial/trial_controller.h"
#include "trial/trial_split_view.h"
#include "trial_hud/trial_hud.h"
#include "world/stage/bg_stage_model.h"
#include "trial_hud/trial_status_hud.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace panic_debate_render_test {

namespace {

namespace fs = std::filesystem;

// The controller's state while the panic runner runs.
constexpr int32_t kPanicRunning = 40;
// The debate HUD's divider and its copy.
constexpr int32_t kSecondDivider = 57;
// The debate's time left when the picture is taken (logic frames: 27 of its
// 30 seconds): the debate's own clock, the same picture on every run.
constexpr float kShotTimeLeft = 27.0f * 60.0f;

enum Phase : int32_t { kToTheDebate = 0, kShot = 1, kDone = 2 };
std::atomic<int32_t> g_phase{kToTheDebate};
// The debate's time left when the picture was taken.
std::atomic<float> g_shot_time{0.0f};

// The window frames the test thread has run: the logic thread sleeps on them
// while it holds the game still.
std::mutex g_frames_lock;
std::condition_variable g_frame_ran;
int64_t g_window_frames = 0;

void CountWindowFrame() {
  {
    const std::lock_guard<std::mutex> hold(g_frames_lock);
    ++g_window_frames;
  }
  g_frame_ran.notify_all();
}

// Logic thread, between two logic frames: no logic frame runs (neither the
// story nor the animations step) until `ready` holds, checked after each
// window frame, or the game stops.
template <typename Ready>
void HoldLogicUntil(Ready ready) {
  std::unique_lock<std::mutex> lock(g_frames_lock);
  while (!ready() && !GetModeDispatcherService().Stopping()) {
    const int64_t seen = g_window_frames;
    // A limit, so that a game stopping with no window frame left is seen.
    g_frame_ran.wait_for(lock, std::chrono::milliseconds(100), [&] { return g_window_frames != seen; });
  }
}

// A HUD package whose load was issued and has not been built yet.
bool HudPackageLoading(TrialHud& hud) {
  const FlashSlots& flash = GameFlashManager::GetSlots();
  const auto loading = [&](int32_t slot) { return slot >= 0 && !flash.IsLoaded(slot) && !flash.IsFailed(slot); };
  const TrialStatusHud& status = hud.Status();
  for (int32_t e = 0; e < TrialStatusHud::kElementCount; ++e) {
    if (status.GetState(e) == 2 && loading(status.GetSlot(e))) return true;
  }
  DebateHud& debate = hud.Debate();
  for (int32_t e = 0; e < DebateHud::kElementCount; ++e) {
    const int32_t state = debate.GetState(e);
    if (state >= 1 && state <= 4 && loading(debate.GetSlot(e))) return true;
  }
  return false;
}

bool PanicHudLoaded(TrialHud& hud) {
  DebateHud& debate = hud.Debate();
  for (int32_t e = 0; e < DebateHud::kElementCount; ++e) {
    const int32_t state = debate.GetState(e);
    if (state >= 1 && state <= 4) return false;
  }
  return debate.GetState(DebateHud::kPanicLine) == DebateHud::kLineShown &&
         debate.GetState(kSecondDivider) == DebateHud::kLineShown;
}

// The status HUD's timer is shown and its label has played to its stop (it
// comes in once the debate's intro has ended, apart from the lanes).
bool TimerSettled(TrialHud& hud) {
  const TrialStatusHud& status = hud.Status();
  if (status.GetTimerShown() == 0 || status.GetState(TrialStatusHud::kTimer) != 4) return false;
  const int32_t slot = status.GetSlot(TrialStatusHud::kTimer);
  return slot >= 0 && GameFlashManager::GetSlots().IsPlayEnd(slot);
}

// Every lane speaks its first statement in its own view, the views settled.
bool LanesInTheirViews(TrialController& trial) {
  if (trial.phase != kPanicRunning) return false;
  TrialSplitView& views = trial.GetSplitView();
  if (views.offscreen_views != 0 || views.GetTween() != 0) return false;
  for (int32_t lane = 0; lane < TrialController::kPanicLanes; ++lane) {
    if (trial.PanicLane(lane).cursor != 0) return false;
  }
  return true;
}

void PanicStoryFrame() {
  WaitNextFrame();
  WrdScriptManager* manager = WrdScriptManager::GetInstance();
  if (manager == nullptr || g_phase != kToTheDebate) return;
  TrialController* trial = manager->GetTrialController();
  TrialHud* hud = manager->GetTrialHud();
  if (trial == nullptr || hud == nullptr) return;
  // Nobody presses a button: Veska's line passes in auto mode.
  manager->SetAutoMode(1);
  HoldLogicUntil([&] { return !HudPackageLoading(*hud); });
  if (!LanesInTheirViews(*trial) || hud->Status().GetTimerValue() > kShotTimeLeft) return;
  // Everything has come in well before: a later picture shows another time and fails.
  if (!PanicHudLoaded(*hud) || !TimerSettled(*hud)) return;
  g_shot_time = hud->Status().GetTimerValue();
  g_phase = kShot;
  // The logic holds still until the picture is taken: the screen keeps this logic frame.
  HoldLogicUntil([] { return g_phase != kShot; });
}

TEST(PanicDebateRender, TheDividersPartTheScreenIntoThreeViews) {
  const q7test::TempFolder folder("q7_panic_debate");
  const fs::path test_folder = fs::current_path();  // where a mismatch leaves its pictures
  WrdScriptManager::SetFrameWait(&PanicStoryFrame);
  // The classmates' idle would start from the frame each one's package
  // loaded on: the courtroom is held still.
  BgStageModel::SetMotionHeld(true);
  Game* game = q7test::StartUpSampleGame(folder.path(), Q7_SAMPLE_DATA_DIR, "chap1/trial_panic");
  ASSERT_TRUE(game->started());
  game->Start();
  std::vector<uint8_t> picture;
  int32_t width = 0, height = 0;
  q7test::RunSampleGameFrames(
      game, [] { return g_phase == kDone; },
      [] {
        CountWindowFrame();
        return g_phase == kShot;
      },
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
  ASSERT_EQ(g_phase.load(), kDone) << "the panic debate's lanes never spoke in three views under a loaded HUD";
  ASSERT_FALSE(picture.empty());
  ASSERT_GE(g_shot_time.load(), kShotTimeLeft - 0.5f)
      << "the HUD came in only with " << g_shot_time.load() / 60.0f << " s left (the golden is at 27 s)";
  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  // The speaker in view 0 stands in the courtroom idling from the frame his
  // package loaded on; the trial's panel on the right comes in on its own time.
  golden.ignored = {q7test::GoldenRect{340, 360, 320, 460}, q7test::GoldenRect{1590, 550, 260, 260}};
  // And its shadow's edge on the floor with him.
  golden.allowed_pixels = 200;
  EXPECT_TRUE(q7test::MatchesGolden("panic_debate_dividers", static_cast<uint32_t>(width),
                                    static_cast<uint32_t>(height), picture.data(), golden));
}

}  // namespace

}  // namespace panic_debate_render_test
