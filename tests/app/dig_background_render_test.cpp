// The dig kit's background in the whole game over the sample game's data,
// headless on lavapipe: the game's host loads "minigame/imagination/
// bg_dig000.KTC" through the package manager, the holder's task hangs under
// the task root and draws in view 0 behind the 2D layer; once the holder
// shows it, the displayed frame is compared with a golden. Before that, a
// background package the sample lacks leaves the holder idle and failed
// rather than loading for ever.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game.h"
#include "shell/game_server.h"
#include "shell/logic_frame_pacer.h"
#include "shell/mode_dispatcher.h"
#include "support/golden_image.h"
#include "support/shown_logic_frame.h"
#include "support/temp_folder.h"
#include "support/whole_game_run.h"
#include "trial_minigames/dig_game_bg.h"
#include "trial_minigames/game_dig_kit_host.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace dig_background_render_test {

namespace {

namespace fs = std::filesystem;

// Generous caps: the package loads in a few frames, but a loaded machine is slow.
constexpr int32_t kFrameCap = 3600;

enum Phase : int32_t { kRunning = 0, kShot = 1, kDone = 2, kFailed = 3 };
std::atomic<int32_t> g_phase{kRunning};
std::atomic<uint64_t> g_asked{0};
std::string g_failure;

bool Stopping() { return GetModeDispatcherService().Stopping(); }

// Steps the holder until it is idle; false when the cap or the game's end comes first.
bool StepUntilIdle(DigGameBg& bg) {
  for (int32_t frame = 0; frame < kFrameCap; ++frame) {
    WaitNextFrame();
    if (Stopping()) return false;
    bg.Step();
    if (bg.IsIdle()) return true;
  }
  return false;
}

void FailDig(const char* why) {
  g_failure = why;
  g_phase = kFailed;
}

void DigRun() {
  GameDigKitHost host(GetTaskRoot());
  // The view the background draws in, as a minigame sets it up.
  if (GameServer* server = GameServer::GetInstance()) server->captures().CreateViewTarget(0);
  {
    DigGameBg missing(host);
    missing.Setup("imagination", "bg_not_in_the_sample");
    if (!StepUntilIdle(missing)) return FailDig("a missing background kept the holder loading"), RequestQuit();
    if (!missing.HasFailed()) return FailDig("a missing background did not fail"), RequestQuit();
    if (missing.GetTask() != nullptr) return FailDig("a missing background made a task"), RequestQuit();
  }
  DigGameBg bg(host);
  bg.Setup("imagination", "bg_dig000");
  if (!StepUntilIdle(bg)) return FailDig("the background never loaded"), RequestQuit();
  if (bg.HasFailed() || bg.GetTask() == nullptr) return FailDig("the sample's background failed to load"), RequestQuit();
  bg.Show();
  for (int32_t frame = 0; frame < kFrameCap && bg.GetState() != DigGameBg::kShown; ++frame) {
    WaitNextFrame();
    if (Stopping()) return;
    bg.Step();
  }
  if (bg.GetState() != DigGameBg::kShown) return FailDig("the background was never shown"), RequestQuit();
  // The logic frame after the first show record: the task is enabled from it on.
  WaitNextFrame();
  bg.Step();
  g_asked = q7test::CurrentLogicFrame();
  g_phase = kShot;
  while (g_phase == kShot && !Stopping()) {
    WaitNextFrame();
    bg.Step();
  }
  bg.Finish();
  if (!StepUntilIdle(bg) || bg.GetTask() != nullptr) FailDig("the background did not finish");
  RequestQuit();
}

TEST(DigBackgroundRender, TheSampleBackgroundBehindTheGrid) {
  const q7test::TempFolder folder("q7_dig_background");
  const fs::path test_folder = fs::current_path();
  Game* game = q7test::StartUpSampleGame(folder.path(), Q7_SAMPLE_DATA_DIR, nullptr);
  ASSERT_TRUE(game->started());
  q7test::ReplaceTitleRunner(&DigRun);
  game->Start();
  std::vector<uint8_t> picture;
  int32_t width = 0, height = 0;
  q7test::RunSampleGameFrames(
      game, [] { return g_phase == kDone || g_phase == kFailed; },
      [&] { return g_phase == kShot && q7test::IsLogicFrameOnScreen(g_asked); },
      [&](std::vector<uint8_t> shot, int32_t w, int32_t h) {
        picture = std::move(shot);
        width = w;
        height = h;
        g_phase = kDone;
      });
  // The runner finishes the holder after the shot; let it end the game.
  while (!game->IsFinished() && g_phase == kDone) game->Frame();
  const int32_t phase = g_phase.load();
  game->ShutDown();
  delete game;
  ASSERT_NE(phase, kFailed) << g_failure;
  ASSERT_EQ(phase, kDone) << "the scenario stopped in phase " << phase;
  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  EXPECT_TRUE(q7test::MatchesGolden("dig_background", static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                    picture.data(), golden));
}

}  // namespace

}  // namespace dig_background_render_test
