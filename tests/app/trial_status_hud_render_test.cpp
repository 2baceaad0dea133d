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
#include "flash/flash_slots.h"
#include "flash/game_flash_manager.h"
#include "shell/logic_frame_pacer.h"
#include "shell/mode_dispatcher.h"
#include "support/golden_image.h"
#include "support/shown_logic_frame.h"
#include "support/temp_folder.h"
#include "support/whole_game_run.h"
#include "trial_hud/trial_status_hud.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace trial_status_hud_render_test {

namespace {

namespace fs = std::filesystem;

enum Phase : int32_t { kRunning = 0, kShot = 1, kDone = 2, kFailed = 3 };
std::atomic<int32_t> g_status_phase{kRunning};
// The logic frame that asked for the picture.
std::atomic<uint64_t> g_status_asked{0};

// Logic frames the display may take to load and settle: its packages load
// in wall-clock time, which a sanitizer build on a loaded machine stretches
// far beyond the second they take in a release build.
constexpr int32_t kStatusFrameCap = 60 * 120;
// Logic frames the display is left once everything it shows has stopped
// (the timer's digits and the speaker's picture are set in the frame after).
constexpr int32_t kStatusSettleFrames = 30;

// A nonstop debate's gauges: 300 of 500 voice units, the stars full.
class StatusRenderStory : public TrialHudStory {
 public:
  int32_t Voice() const override { return 6000; }
  int32_t DebateKind() const override { return 0; }
};

// The elements the picture shows.
constexpr int32_t kShownElements[] = {TrialStatusHud::kBase, TrialStatusHud::kHeart5, TrialStatusHud::kStar5,
                                      TrialStatusHud::kTimer, TrialStatusHud::kSpeaker};

// Every shown element is in its shown state and its label has played to its stop.
bool StatusSettled(const TrialStatusHud& hud, const FlashSlots& flash) {
  if (hud.GetTimerShown() == 0 || hud.GetSpeakerId() != 3) return false;
  for (int32_t e : kShownElements) {
    if (hud.GetState(e) != 4 || hud.GetSlot(e) < 0 || !flash.IsPlayEnd(hud.GetSlot(e))) return false;
  }
  return true;
}

void StatusRun() {
  StatusRenderStory story;
  FlashSlots& flash = GameFlashManager::GetSlots();
  TrialStatusHud hud(flash, story);
  bool shown = false;
  int32_t settled = 0;
  for (int32_t frame = 0; frame < kStatusFrameCap && settled < kStatusSettleFrames; ++frame) {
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
    }
    settled = shown && StatusSettled(hud, flash) ? settled + 1 : 0;
  }
  g_status_asked = q7test::CurrentLogicFrame();
  g_status_phase = settled >= kStatusSettleFrames ? kShot : kFailed;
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
      [] { return g_status_phase == kShot && q7test::HasRunLogicFrame(g_status_asked); },
      [&](std::vector<uint8_t> shot, int32_t w, int32_t h) {
        picture = std::move(shot);
        width = w;
        height = h;
        g_status_phase = kDone;
      });
  const int32_t phase = g_status_phase.load();
  game->ShutDown();
  delete game;
  ASSERT_EQ(phase, kDone) << "the display never settled (phase " << phase << ")";
  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  EXPECT_TRUE(q7test::MatchesGolden("trial_status_hud", static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                    picture.data(), golden));
}

}  // namespace

}  // namespace trial_status_hud_render_test
