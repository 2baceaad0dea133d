// The debates' bullet cylinder over the sample game's data, headless on
// lavapipe: five bullets loaded (the fly-in skipped), the cylinder open on
// the first with the nonstop debate's colours, and the gun with five of its
// nine stock icons, the bottom one chambered. Compared with a golden once
// the cylinder has settled.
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
#include "trial_hud/bullet_cylinder_hud.h"
#include "trial_hud/debate_hud.h"
#include "trial_hud/trial_status_hud.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace bullet_cylinder_render_test {

namespace {

namespace fs = std::filesystem;

enum Phase : int32_t { kRunning = 0, kShot = 1, kDone = 2, kFailed = 3 };
std::atomic<int32_t> g_cylinder_phase{kRunning};

// A nonstop debate with five bullets; cancel held skips the fly-in. The
// wheel's plates are not drawn here (no bullet draw).
class CylinderRenderStory : public TrialHudStory {
 public:
  int32_t DebateKind() const override { return 0; }
  int32_t DebateBulletCount() const override { return 5; }
  int32_t DebateBullet(int32_t i) const override { return i; }
  bool IsPackageLoaded(const char*) const override { return true; }
  TrialHudInput ReadInput() const override {
    TrialHudInput input;
    input.cancel_held = true;
    return input;
  }
};

void CylinderRun() {
  CylinderRenderStory story;
  FlashSlots& slots = GameFlashManager::GetSlots();
  TrialStatusHud status(slots, story);
  DebateHud debate(slots, story);
  TruthBulletDraw draw;
  BulletCylinderHud cylinder(slots, story, draw, status, debate);
  cylinder.SetMode(0);
  cylinder.Command(0);
  int32_t settled = -1;
  for (int32_t frame = 0; frame < 900 && settled < 60; ++frame) {
    WaitNextFrame();
    if (GetModeDispatcherService().Stopping()) return;
    cylinder.Update();
    if (cylinder.GetPhase() == 7) cylinder.Command(1);
    if (cylinder.GetPhase() == 9) cylinder.Command(2);
    if (cylinder.GetPhase() == 15) ++settled;
  }
  g_cylinder_phase = settled >= 60 ? kShot : kFailed;
  while (g_cylinder_phase == kShot && !GetModeDispatcherService().Stopping()) WaitNextFrame();
  RequestQuit();
}

TEST(BulletCylinderRender, TheOpenCylinderAndTheGunsStockIcons) {
  const q7test::TempFolder folder("q7_bullet_cylinder");
  const fs::path test_folder = fs::current_path();
  Game* game = q7test::StartUpSampleGame(folder.path(), Q7_SAMPLE_DATA_DIR, nullptr);
  ASSERT_TRUE(game->started());
  q7test::ReplaceTitleRunner(&CylinderRun);
  game->Start();
  std::vector<uint8_t> picture;
  int32_t width = 0, height = 0;
  q7test::RunSampleGameFrames(
      game, [] { return g_cylinder_phase == kDone || g_cylinder_phase == kFailed; },
      [] { return g_cylinder_phase == kShot; },
      [&](std::vector<uint8_t> shot, int32_t w, int32_t h) {
        picture = std::move(shot);
        width = w;
        height = h;
        g_cylinder_phase = kDone;
      });
  const int32_t phase = g_cylinder_phase.load();
  game->ShutDown();
  delete game;
  ASSERT_EQ(phase, kDone) << "the cylinder never opened (phase " << phase << ")";
  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  EXPECT_TRUE(q7test::MatchesGolden("bullet_cylinder", static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                    picture.data(), golden));
}

}  // namespace

}  // namespace bullet_cylinder_render_test
