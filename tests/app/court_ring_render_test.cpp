// The courtroom's ring in the whole game over the sample game's data,
// headless on lavapipe: Trial/court_00 loads the courtroom's stage, asks for
// the ring (FLG flgRingModel, which waits until the ring's package
// model/trial/model_trial_US.ktc has loaded and the ring shows) and, after
// its first line, cuts to the ring's shot (ptnCourtRing). The ring's model
// task hands the model to the stage model, which draws it with the stage:
// lit by the courtroom's lights and casting its shadow on the floor. Its turn
// is held at a fixed angle once the shot's line is up, so the picture does
// not depend on how many frames the run took to get there.
//
// What the golden shows (court_ring, 1920 x 1080): the courtroom seen from
// above the open side of its ring of stands, the far wall with its columns,
// round window and judge's bench; on the rug in the middle the robed
// opponent; round him at desk height a gilded hoop of short segments with
// four dark studs a quarter turn apart, its shadow a grey ring on the pale
// inlay of the floor; over the lower third the conversation window with the
// shot's line, narration ("The ring turns above the floor while the court
// sits.", the name tab empty, no icon).
#include <gtest/gtest.h>

#include <atomic>
#include <utility>
#include <filesystem>
#include <string>
#include <vector>

#include "script/wrd_script_manager.h"
#include "shell/logic_frame_pacer.h"
#include "support/golden_image.h"
#include "support/logic_frame_hold.h"
#include "support/shown_logic_frame.h"
#include "support/temp_folder.h"
#include "support/whole_game_run.h"
#include "trial/saiban_manager.h"
#include "trial/saiban_ring.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace court_ring_render_test {

namespace {

namespace fs = std::filesystem;

// The ring shot's line, after the first line's button wait (passed by a press).
constexpr int16_t kRingLine = 2;
// The angle the ring is held at for the picture (the studs off the axes).
constexpr float kHeldAngle = 20.0f;
// Frames the shot is left to settle (the camera's move, the line's window).
constexpr int kSettleFrames = 120;

enum Phase : int32_t { kToTheShot = 0, kShot = 1, kDone = 2 };

std::atomic<int32_t> g_phase{kToTheShot};
std::atomic<int> g_settle{0};
// The logic thread stays at the asking frame until the picture is taken, so
// what moves with the game's frames (the ripples, the idle) is that frame's.
q7test::LogicFrameHold g_hold;
std::atomic<bool> g_ring_shown{false};

void RingStoryFrame() {
  WaitNextFrame();
  if (g_phase == kShot) return g_hold.Hold();
  WrdScriptManager* manager = WrdScriptManager::GetInstance();
  WrdScriptState* state = manager != nullptr ? manager->GetWorkingState() : nullptr;
  SaibanManager* court = SaibanManager::GetInstance();
  SaibanRing* ring = court != nullptr ? court->GetRing() : nullptr;
  if (state == nullptr || ring == nullptr || g_phase != kToTheShot || state->message_line != kRingLine) return;
  if (ring->IsShown() == 0) return;
  g_ring_shown = true;
  ring->SetTurnSpeed(0.0f);
  ring->SetAngle(kHeldAngle);
  if (++g_settle < kSettleFrames) return;
  g_hold.Ask();
  g_phase = kShot;
}

TEST(CourtRingRender, TheRingTurnsRoundTheCourtroomsMiddle) {
  const q7test::TempFolder folder("q7_court_ring");
  const fs::path test_folder = fs::current_path();
  const q7test::ButtonWaitPresses presses(1);
  WrdScriptManager::SetFrameWait(&RingStoryFrame);
  Game* game = q7test::StartUpSampleGame(folder.path(), Q7_SAMPLE_DATA_DIR, "Trial/court_00", true);
  ASSERT_TRUE(game->started());
  game->Start();
  std::vector<uint8_t> picture;
  int32_t width = 0, height = 0;
  // The picture is taken once the logic frame that asked for it is on the screen.
  q7test::RunSampleGameFrames(
      game, [] { return g_phase == kDone; }, [] { return g_phase == kShot && g_hold.IsShown(); },
      [&](std::vector<uint8_t> taken, int32_t w, int32_t h) {
        picture = std::move(taken);
        width = w;
        height = h;
        g_phase = kDone;
        g_hold.Release();
        RequestQuit();
      },
      1);
  g_hold.Release();
  game->ShutDown();
  delete game;
  WrdScriptManager::SetFrameWait(nullptr);
  ASSERT_TRUE(g_ring_shown.load()) << "the ring never showed in the ring's shot";
  ASSERT_EQ(g_phase.load(), kDone) << "the ring's shot was never taken";
  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  // The opponent idles from the frame his package loaded on, and his shadow
  // with him.
  constexpr q7test::GoldenRect kOpponent{890, 380, 200, 380};
  // The trial's panel on the right comes in once its package has loaded, on
  // its own time.
  constexpr q7test::GoldenRect kPanel{1590, 550, 260, 260};
  golden.ignored = {kOpponent, kPanel};
  golden.allowed_pixels = 200;
  EXPECT_TRUE(q7test::MatchesGolden("court_ring", static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                    picture.data(), golden));
}

}  // namespace

}  // namespace court_ring_render_test
