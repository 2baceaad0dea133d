// The trial status display over the sample game's data, headless on
// lavapipe: the gauges at three hearts of five and five full stars, the
// timer at 1:02.03 and the speaker plate of speaker 3 on the third of five
// statements. Compared with a golden once the display has settled.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game.h"
#include "flash/game_flash_manager.h"
#include "shell/logic_frame_pacer.h"
#include "shell/mode_dispatcher.h"
#include "support/golden_image.h"
#include "support/temp_folder.h"
#include "support/whole_game_run.h"
#include "trial_hud/trial_status_hud.h"

namespace {

namespace fs = std::filesystem;

enum Phase : int32_t { kRunning = 0, kShot = 1, kDone = 2, kFailed = 3 };
std::atomic<int32_t> g_status_phase{kRunning};

// A nonstop debate's gauges: 300 of 500 voice units, the stars full.
class StatusRenderStory : public TrialHudStory {
 public:
  int32_t Voice() const override { return 6000; }
  int32_t DebateKind() const override { return 0; }
};

void StatusRun() {
  StatusRenderStory story;
  TrialStatusHud hud(GameFlashManager::GetSlots(), story);
  bool shown = false;
  for (int32_t frame = 0; frame < 600; ++frame) {
    WaitNextFrame();
    if (GetModeDispatcherService().Stopping()) return;
    hud.Update();
    if (!shown && hud.GetState(TrialStatusHud::kBase) >= 3 && hud.GetState(TrialStatusHud::kSpeaker) >= 3 &&
        hud.GetState(TrialStatusHud::kHeart5) >= 3 && hud.GetState(TrialStatusHud::kStar5) >= 3) {
      hud.PlayElement(TrialStatusHud::kBase, "fl_in", 1);
      hud.PlayElement(TrialStatusHud::kSpeaker, "fl_in", 1);
      hud.SetStatementCount(5);
      hud.SetSpeaker(2, 3, 0);
      hud.ShowTimer(3723.0f);
      shown = true;
      frame = 540;  // a minute is plenty to settle from here
    }
  }
  g_status_phase = shown && hud.GetTimerShown() != 0 ? kShot : kFailed;
  while (g_status_phase == kShot && !GetModeDispatcherService().Stopping()) WaitNextFrame();
  RequestQuit();
}

TEST(TrialStatusHudRender, GaugesTimerAndSpeakerPlate) {
  const q7test::TempFolder folder("q7_trial_status_hud");
  const fs::path test_folder = fs::current_path();
  Game* game = q7test::StartUpSampleGame(folder.path(), Q7_SAMPLE_DATA_DIR, nullptr);
  ASSERT_TRUE(game->started());
  q7test::ReplaceTitleRunner(&StatusRun);
  game->Start();
  std::vector<uint8_t> picture;
  int32_t width = 0, height = 0;
  q7test::RunSampleGameFrames(
      game, [] { return g_status_phase == kDone || g_status_phase == kFailed; },
      [] { return g_status_phase == kShot; },
      [&](std::vector<uint8_t> shot, int32_t w, int32_t h) {
        picture = std::move(shot);
        width = w;
        height = h;
        g_status_phase = kDone;
      });
  const int32_t phase = g_status_phase.load();
  game->ShutDown();
  ASSERT_EQ(phase, kDone) << "the display never settled (phase " << phase << ")";
  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  EXPECT_TRUE(q7test::MatchesGolden("trial_status_hud", static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                    picture.data(), golden));
}

}  // namespace
