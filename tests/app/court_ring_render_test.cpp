// The class trial's courtroom in the whole game over the sample game's data,
// headless on lavapipe: Trial/court_00 loads the courtroom's stage (the class
// standing at their stands round the ring, the judge behind his bench), asks
// for the ring (FLG flgRingModel, which waits until the ring's package
// model/trial/model_trial_US.ktc has loaded and the ring shows) and plays the
// court's opening camera on Veska's seat (a hold, then the sweep's three
// rows) through its first line; after the line (passed by a press: the
// command-line story's auto mode is turned off) it cuts to the ring's shot
// (ptnCourtRing). Both lines are narration in the trial's conversation
// window over the courtroom: no name plate, no face. The cameras aim at the characters standing at their stands
// (the stage's own), converting the camera table's rows from their units. The
// ring's model task hands the model to the stage model, which draws it with
// the stage: lit by the courtroom's lights and casting its shadow on the
// floor. Its turn is held at a fixed angle once it shows, so the pictures do
// not depend on how many frames the run took to get there.
//
// What the goldens show (1920 x 1080):
// - court_opening, the sweep come to rest on Veska's seat: from inside the
//   ring, Veska in her navy coat at her desk in the middle, the robed
//   classmates at the stands either side of her and Talvi (orange, fair hair)
//   at the hero's seat on the left, the round wall's panels and pale columns
//   behind them, the gilded ring at the desks' height across the foreground;
//   over the lower third the conversation window with the court's first line
//   ("The class trial is called to order.") and its next mark.
// - court_ring, the ring's shot: from high over the hero's side, Talvi's
//   fair head at the bottom, the whole ring of sixteen stands with the class
//   behind their desks, the gilded hoop with its four dark studs round the
//   rug and its shadow on the pale inlay, the judge in his red robe behind
//   his bench on the far side under the wall; the window with the shot's
//   line typed out ("The ring turns above the floor while the court sits.").
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "media/media_install.h"
#include "platform/input_device.h"
#include "save/save_options.h"
#include "script/wrd_script_manager.h"
#include "shell/input_script.h"
#include "support/golden_image.h"
#include "support/logic_frame_hold.h"
#include "support/shown_logic_frame.h"
#include "support/temp_folder.h"
#include "support/whole_game_run.h"
#include "trial/saiban_manager.h"
#include "trial/saiban_ring.h"
#include "trial_hud/trial_conversation_window.h"
#include "trial_hud/trial_hud.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace court_ring_render_test {

namespace {

namespace fs = std::filesystem;

// The opening's line and the ring shot's line after it.
constexpr int16_t kOpeningLine = 1;
constexpr int16_t kRingLine = 2;
// The angle the ring is held at for the pictures (the studs off the axes).
constexpr float kHeldAngle = 20.0f;
// Frames the opening is left to play: its lead-in, the sweep's three rows
// (15 + 90 + 60 + 120) and a little more.
constexpr int kOpeningFrames = 330;
// Frames the ring's shot is left to settle once its line waits (the cut's
// camera, the next mark).
constexpr int kSettleFrames = 60;
// What the logic thread reports once the opening's picture is taken: the
// scripted press that passes the first line waits for it.
constexpr const char* kOpeningTaken = "court ring test: the opening is taken";

enum Phase : int32_t { kToTheOpening = 0, kOpeningShot = 1, kToTheRing = 2, kRingShot = 3, kDone = 4 };

std::atomic<int32_t> g_phase{kToTheOpening};
int g_settle = 0;  // logic thread only
bool g_reported = false;
// The logic thread stays at the asking frame until the picture is taken, so
// what moves with the game's frames (the cameras, the idle) is that frame's.
q7test::LogicFrameHold g_hold;
std::atomic<bool> g_ring_shown{false};

// The window's line typed out and waiting for the player.
bool LineWaits(WrdScriptManager* manager) {
  TrialHud* hud = manager->GetTrialHud();
  return hud != nullptr && hud->Conversation().GetMessageState() == TrialConversationWindow::kComplete;
}

void CourtStoryFrame() {
  WaitNextFrame();
  if (g_phase == kOpeningShot || g_phase == kRingShot) return g_hold.Hold();
  WrdScriptManager* manager = WrdScriptManager::GetInstance();
  // The opening's line waits for the press while the sweep plays out (auto
  // mode, a command-line story's own, would pass it first).
  SaveOptions::SetAutoMode(0);
  if (manager != nullptr) manager->SetAutoMode(0);
  WrdScriptState* state = manager != nullptr ? manager->GetWorkingState() : nullptr;
  SaibanManager* court = SaibanManager::GetInstance();
  SaibanRing* ring = court != nullptr ? court->GetRing() : nullptr;
  if (state == nullptr || ring == nullptr || ring->IsShown() == 0) return;
  g_ring_shown = true;
  ring->SetTurnSpeed(0.0f);
  ring->SetAngle(kHeldAngle);
  if (g_phase == kToTheOpening) {
    if (state->message_line != kOpeningLine || ++g_settle < kOpeningFrames) return;
    g_hold.Ask();
    g_phase = kOpeningShot;
    return;
  }
  if (g_phase != kToTheRing) return;
  if (!g_reported) {
    g_reported = true;
    g_settle = 0;
    KtMediaReport(kOpeningTaken);
  }
  if (state->message_line != kRingLine || !LineWaits(manager)) {
    g_settle = 0;
    return;
  }
  if (++g_settle < kSettleFrames) return;
  g_hold.Ask();
  g_phase = kRingShot;
}

// The first line's button wait passed by a press once the opening is taken.
class PressAfterTheOpening {
 public:
  PressAfterTheOpening() {
    std::vector<platform::ScriptedPress> presses;
    std::string error;
    if (!ParseInputScript(std::string("after \"") + kOpeningTaken + "\" 1/10 decide:3\n", &presses, &error)) {
      ADD_FAILURE() << error;
    }
    device_ = std::make_unique<platform::ScriptedInputDevice>(std::move(presses));
    KtMediaSetInputDevice(device_.get());
  }
  ~PressAfterTheOpening() { KtMediaSetInputDevice(nullptr); }
  PressAfterTheOpening(const PressAfterTheOpening&) = delete;
  PressAfterTheOpening& operator=(const PressAfterTheOpening&) = delete;

 private:
  std::unique_ptr<platform::ScriptedInputDevice> device_;
};

struct Picture {
  std::vector<uint8_t> pixels;
  int32_t width = 0, height = 0;
};

TEST(CourtRingRender, TheClassAtTheirStandsRoundTheRingFromTheOpeningAndTheRingsShot) {
  const q7test::TempFolder folder("q7_court_ring");
  const fs::path test_folder = fs::current_path();
  const PressAfterTheOpening press;
  WrdScriptManager::SetFrameWait(&CourtStoryFrame);
  Game* game = q7test::StartUpSampleGame(folder.path(), Q7_SAMPLE_DATA_DIR, "Trial/court_00", true);
  ASSERT_TRUE(game->started());
  game->Start();
  Picture opening, ring;
  // Each picture is taken once the logic frame that asked for it is on the screen.
  q7test::RunSampleGameFrames(
      game, [] { return g_phase == kDone; },
      [] { return (g_phase == kOpeningShot || g_phase == kRingShot) && g_hold.IsShown(); },
      [&](std::vector<uint8_t> taken, int32_t w, int32_t h) {
        Picture& picture = g_phase == kOpeningShot ? opening : ring;
        picture.pixels = std::move(taken);
        picture.width = w;
        picture.height = h;
        if (g_phase == kOpeningShot) {
          g_phase = kToTheRing;
        } else {
          g_phase = kDone;
          RequestQuit();
        }
        g_hold.Release();
      },
      1);
  g_hold.Release();
  game->ShutDown();
  delete game;
  WrdScriptManager::SetFrameWait(nullptr);
  ASSERT_TRUE(g_ring_shown.load()) << "the ring never showed";
  ASSERT_FALSE(opening.pixels.empty()) << "the opening's shot was never taken";
  ASSERT_EQ(g_phase.load(), kDone) << "the ring's shot was never taken";
  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  // The trial's panel on the right comes in once its package has loaded, on
  // its own time.
  constexpr q7test::GoldenRect kPanel{1590, 550, 260, 260};
  golden.allowed_pixels = 200;
  // Talvi, Veska and Ordell idle from the frame their packages loaded on, and
  // their shadows with them (the classmates and the judge stand still).
  constexpr q7test::GoldenRect kTalviOpening{330, 400, 240, 300}, kVeskaOpening{740, 360, 240, 300};
  golden.ignored = {kPanel, kTalviOpening, kVeskaOpening};
  EXPECT_TRUE(q7test::MatchesGolden("court_opening", static_cast<uint32_t>(opening.width),
                                    static_cast<uint32_t>(opening.height), opening.pixels.data(), golden));
  constexpr q7test::GoldenRect kOrdellRing{1130, 190, 170, 230}, kVeskaRing{150, 850, 320, 230},
      kTalviRing{820, 1000, 300, 80};
  golden.ignored = {kPanel, kOrdellRing, kVeskaRing, kTalviRing};
  EXPECT_TRUE(q7test::MatchesGolden("court_ring", static_cast<uint32_t>(ring.width), static_cast<uint32_t>(ring.height),
                                    ring.pixels.data(), golden));
}

}  // namespace

}  // namespace court_ring_render_test
