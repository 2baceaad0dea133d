// The prologue's pictures after its cut-in screen: the whole game in this
// process, headless on lavapipe, over the sample game's data build. The
// prologue runs from its start, each button wait passed by a press, and the
// run's frames are held to golden pictures at three moments:
// - the quay once the cut-in screen has closed, while the timed question is
//   asked: both characters stand where they stood before it (the cut-in's
//   hero is the newcomer, not one of them);
// - the gull's cut-in picture resting on the cut-in layer;
// - the dormitory in sepia while the story's effect holds: the window's 2D
//   background and the room tinted alike (the effect on view 0's post
//   chain), the message window and the music panel as they are;
// - the cross-fade in the dormitory halfway: the still taken before it
//   (the notice board's line) mixed with the live picture (the next line).
// Each picture is taken from the logic frame that asked for it, the logic
// thread held there until the screen shows it. What loads on the way does not
// race the story: the logic thread waits while Veska's name picture loads
// (her line begins with Talvi's name still up, and on a busy machine the
// picture could still be loading when the quay's is taken), and the gull's
// second and a half on the screen counts from when its band is in (the
// story's wait runs from the cut-in's request, and on a busy machine its
// packages can take longer than that: the band would go out unseen).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "adventure/adv_flash_ui.h"
#include "adventure/adv_name_plate.h"
#include "adventure/adv_ui_manager.h"
#include "files/package_manager.h"
#include "postprocess/fade_screen_manager.h"
#include "script/wrd_command_support.h"
#include "script/wrd_script_manager.h"
#include "script_vm/wrd_runtime_state.h"
#include "support/golden_image.h"
#include "support/logic_frame_hold.h"
#include "support/music_panel_area.h"
#include "support/temp_folder.h"
#include "support/whole_game_run.h"
#include "world/stage/bg_stage_light_pass.h"
#include "world/stage/bg_stage_model.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace prologue_pictures_render_test {

namespace {

namespace fs = std::filesystem;

// The timed question's line, after the kinema conversation has closed.
constexpr int16_t kQuestionLine = 9;
// Button waits on the way (lines 1, 3, 7, 8, 19, 20, the timeout's 12, the
// bullet's 24, the dormitory's 21 and 22), passed by presses.
constexpr int kWaits = 10;
// Frames the quay is left once the question is open (the window's animation).
constexpr int kQuaySettleFrames = 30;
// Frames the gull's band is left once shown (its slide in takes three).
constexpr int kGullSettleFrames = 10;

enum Phase : int32_t {
  kToTheQuay = 0,
  kQuay,
  kToTheGull,
  kGull,
  kToTheSepia,
  kSepia,
  kToTheCrossFade,
  kCrossFade,
  kDone
};

// The sepia's effect slot (view 0's post chain) and effect id, and the hold
// frames left when its picture is taken (its rise of 10 frames is over).
constexpr int32_t kSepiaSlot = 3;
constexpr int32_t kSepiaEffect = 1;
constexpr int32_t kSepiaHoldLeft = 20;

std::atomic<int32_t> g_phase{kToTheQuay};
int g_settle = 0;  // logic thread
int32_t g_captures_seen = 0;  // logic thread: the fade's still requests seen
q7test::LogicFrameHold g_hold;

bool IsPictureAsked(int32_t phase) {
  return phase == kQuay || phase == kGull || phase == kSepia || phase == kCrossFade;
}

// Logic thread: while the name plate's front picture loads (on the window
// thread and the jobs), the logic frames wait for it, as on a machine that
// loads it at once. A picture that cannot load ends the wait too.
void WaitForTheNamePicture(const AdvNamePlate& plate) {
  const int32_t front = plate.GetCurrent();
  if (plate.GetBufferState(front) != 2) return;
  const char* package = plate.GetBufferPackage(front);
  PackageManager* packages = PackageManager::GetInstance();
  if (packages == nullptr || package[0] == '\0') return;
  const auto until = std::chrono::steady_clock::now() + q7test::kWholeGameRunLimit;
  while (!packages->IsLoaded(package) && !packages->IsFailed(package) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void PrologueFrame() {
  WaitNextFrame();
  const int32_t phase = g_phase.load();
  if (IsPictureAsked(phase)) {
    g_hold.Hold();
    return;
  }
  WrdScriptManager* manager = WrdScriptManager::GetInstance();
  WrdScriptState* state = manager != nullptr ? manager->GetWorkingState() : nullptr;
  AdvUiManager* adv = manager != nullptr ? manager->GetAdvUi() : nullptr;
  if (state == nullptr || adv == nullptr) return;
  switch (phase) {
    case kToTheQuay:
      WaitForTheNamePicture(adv->GetNamePlate());
      if (state->message_line != kQuestionLine || adv->IsCutInClosed() == 0 || !adv->GetChoiceWindow().IsOpen()) {
        g_settle = 0;
        return;
      }
      if (++g_settle < kQuaySettleFrames) return;
      g_hold.Ask();
      g_phase = kQuay;
      return;
    case kToTheGull: {
      const AdvFlashUi* flash = manager->GetFlashUi();
      if (flash == nullptr || flash->GetElementState(AdvFlashUi::kElementCutIn, 0) != AdvFlashUi::kElementShown) {
        // The band asked for and not in yet: the story's wait stands still.
        const int16_t wait = state->GetWork(wrd_command::kWorkWait);
        if (state->cutin_id[0] != -1 && wait > 0) state->SetWork(wrd_command::kWorkWait, static_cast<int16_t>(wait + 1));
        g_settle = 0;
        return;
      }
      if (++g_settle < kGullSettleFrames) return;
      g_hold.Ask();
      g_phase = kGull;
      return;
    }
    case kToTheSepia: {
      const WrdRuntimeState* runtime = manager->GetRuntimeState();
      if (runtime == nullptr || state->screen_effect_id[kSepiaSlot] != kSepiaEffect) return;
      const WrdScreenEffectCounters& sepia = runtime->screen_effect[kSepiaSlot];
      if (sepia.in_frames != 0 || sepia.hold_frames > kSepiaHoldLeft) return;
      g_hold.Ask();
      g_phase = kSepia;
      return;
    }
    case kToTheCrossFade: {
      const FadeScreenManager* fade = FadeScreenManager::GetInstance();
      if (fade->capture_requests() != g_captures_seen) {
        // The still is asked for: the logic thread waits here until it is
        // taken, so that it holds the frame that asked for it (a window
        // thread behind the logic frames would take a later one).
        g_captures_seen = fade->capture_requests();
        const auto until = std::chrono::steady_clock::now() + q7test::kWholeGameRunLimit;
        while (!fade->IsCaptured() && std::chrono::steady_clock::now() < until)
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      if (fade->kind() != FadeScreenManager::kCrossFade || fade->IsFading() == 0 || fade->level() > 0.5f) return;
      g_hold.Ask();
      g_phase = kCrossFade;
      return;
    }
    default:
      return;
  }
}

// What moves with the frames drawn rather than the story's, or with the
// stage's load: the music panel's bars, the quay's lamp sign (its stage
// track), and the choice window's rows (their own animation).
constexpr q7test::GoldenRect kLampSign{1390, 270, 125, 70};
constexpr q7test::GoldenRect kChoiceRows{415, 465, 1050, 200};

struct Shot {
  Phase phase;
  const char* golden;
  std::vector<q7test::GoldenRect> ignored;
  std::vector<uint8_t> picture;
  int32_t width = 0, height = 0;
};

TEST(ProloguePicturesRender, TheQuayAfterTheCutInTheGullAndTheCrossFade) {
  const q7test::TempFolder folder("q7_prologue_pictures");
  const fs::path test_folder = fs::current_path();  // where a mismatch leaves its pictures
  const q7test::ButtonWaitPresses presses(kWaits);
  WrdScriptManager::SetFrameWait(&PrologueFrame);
  Game* game = q7test::StartUpSampleGame(folder.path(), Q7_SAMPLE_DATA_DIR, "chap0/prologue_top", true);
  // The pictures over the quay, not the quay's light; the sea, the
  // characters' idle and the plants held still.
  BgStageLightPass::SetEnabled(false);
  BgStageModelTask::SetSeaRipplesHeld(true);
  BgStageModel::SetMotionHeld(true);
  ASSERT_TRUE(game->started());
  game->Start();

  Shot shots[] = {{kQuay, "prologue_quay_after_cutin", {q7test::kMusicPanelBars, kLampSign, kChoiceRows}, {}},
                  {kGull, "prologue_gull_cutin", {q7test::kMusicPanelBars, kLampSign}, {}},
                  {kSepia, "prologue_dorm_sepia", {q7test::kMusicPanelBars}, {}},
                  {kCrossFade, "prologue_cross_fade", {q7test::kMusicPanelBars}, {}}};
  const auto start = std::chrono::steady_clock::now();
  while (!game->IsFinished() && g_phase != kDone && std::chrono::steady_clock::now() - start < q7test::kWholeGameRunLimit) {
    game->Frame();
    const int32_t phase = g_phase.load();
    if (!IsPictureAsked(phase) || !g_hold.IsShown()) continue;
    for (Shot& shot : shots) {
      if (shot.phase == phase) shot.picture = q7test::TakeDisplayPicture(&shot.width, &shot.height);
    }
    g_phase = phase == kCrossFade ? kDone : phase + 1;
    g_hold.Release();
    if (g_phase == kDone) RequestQuit();
  }
  g_hold.Release();
  game->ShutDown();
  delete game;
  BgStageLightPass::SetEnabled(true);
  BgStageModelTask::SetSeaRipplesHeld(false);
  BgStageModel::SetMotionHeld(false);
  WrdScriptManager::SetFrameWait(nullptr);
  ASSERT_EQ(g_phase.load(), kDone) << "the prologue stopped before its picture " << g_phase.load();

  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  // A few edge pixels of the characters' cloth, which steps with the frames drawn.
  golden.allowed_pixels = 40;
  // The sepia reaches the window's 2D background (a night-blue pane turns
  // warm) and leaves the message window (drawn above the views) blue.
  const Shot& sepia = shots[2];
  ASSERT_EQ(sepia.width, 1920);
  ASSERT_EQ(sepia.height, 1080);
  const auto pixel = [&](int32_t x, int32_t y) { return sepia.picture.data() + (size_t(y) * 1920 + size_t(x)) * 4; };
  const uint8_t* pane = pixel(660, 264);
  EXPECT_GT(pane[0], pane[2]) << "the window's pane is not sepia: " << int(pane[0]) << " " << int(pane[2]);
  const uint8_t* window = pixel(923, 923);
  EXPECT_GT(window[2], window[0]) << "the message window is tinted";
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.golden);
    ASSERT_FALSE(shot.picture.empty());
    golden.ignored = shot.ignored;
    // The cross-fade's still is taken while the sepia falls (a tenth of it a
    // frame): a still taken a window frame either side tints the window's
    // picture a step apart, up to 4 in a channel.
    const uint8_t tolerance = shot.phase == kCrossFade ? 5 : 3;
    golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = tolerance;
    EXPECT_TRUE(q7test::MatchesGolden(shot.golden, static_cast<uint32_t>(shot.width),
                                      static_cast<uint32_t>(shot.height), shot.picture.data(), golden));
  }
}

}  // namespace

}  // namespace prologue_pictures_render_test
