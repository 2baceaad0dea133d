// The backlog over the sample prologue: the whole game in this process,
// headless on lavapipe, over the sample game's data build. At the kinema
// talk's second line (six lines read, two of them voiced, by two speakers)
// the player takes over from auto mode and, once the line waits in full,
// opens the backlog as BACK does (once the cut-in's panels have ended their
// turns); the frame is compared with a golden
// picture once the screen takes input with its rows set: the last four lines
// with faces, name pictures, texts and voice marks, the cursor on the newest,
// and the scroll bar at the end of its track; the panel, the cursor's name
// base and the scroll bar in the blue of the costume the sample starts in.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <vector>

#include "adventure/adv_backlog.h"
#include "adventure/adv_cutin_screen.h"
#include "adventure/adv_ui_manager.h"
#include "script/wrd_scene_objects.h"
#include "script/wrd_script_manager.h"
#include "shell/logic_frame_pacer.h"
#include "support/golden_image.h"
#include "world/stage/bg_stage_light_pass.h"
#include "world/stage/bg_stage_model.h"
#include "support/music_panel_area.h"
#include "support/logic_frame_hold.h"
#include "support/temp_folder.h"
#include "support/whole_game_run.h"

namespace {

namespace fs = std::filesystem;

// The line the backlog is opened over (LOC 20 of the prologue).
constexpr int16_t kOpenLine = 20;
// The button waits before it (lines 1, 3, 7, 8 and 19), passed by presses.
constexpr int kWaitsBeforeTheLine = 5;

enum BacklogPhase : int32_t {
  kToLine = 0,
  kOpened = 1,
  kShot = 2,
  kBacklogDone = 3,
  kBacklogFailed = 4,
  kNeverShown = 5,  // the run ended before the asking frame was on the screen
};

std::atomic<int32_t> g_backlog_phase{kToLine};
std::atomic<int32_t> g_backlog_count{-1};
std::atomic<int32_t> g_backlog_cursor{-2};
// The logic thread is held at the asking logic frame until the window thread
// has its picture: what the screen shows behind the backlog (the quay's
// views, whose pieces move with the logic frames) is then that frame's.
q7test::LogicFrameHold g_backlog_hold;

void BacklogFrame() {
  WaitNextFrame();
  WrdScriptManager* manager = WrdScriptManager::GetInstance();
  WrdScriptState* state = manager != nullptr ? manager->GetWorkingState() : nullptr;
  AdvUiManager* adv = manager != nullptr ? manager->GetAdvUi() : nullptr;
  if (state == nullptr || adv == nullptr) return;
  AdvBacklog* backlog = manager->Scene().GetBacklog();
  if (backlog == nullptr) return;
  switch (g_backlog_phase.load()) {
    case kToLine:
      if (state->message_line != kOpenLine) return;
      manager->SetAutoMode(0);
      adv->SetAutoMode(0);
      if (state->message_waiting == 0 || !adv->GetMessageWindow().IsComplete()) return;
      // Talvi's panel turns once from the command before his name (a second);
      // the name plate's picture may take longer than that to load on a busy
      // machine, or less: the backlog opens over the panels at rest.
      for (int32_t panel = 0; panel < AdvCutInScreen::kPanels; ++panel) {
        const AdvCutInScreen::Panel& p = adv->GetCutInScreen().GetPanel(panel);
        if (p.rotation_a.frames > 0 || p.rotation_b.frames > 0) return;
      }
      if (!backlog->IsClosed() || !backlog->HasEntries()) {
        g_backlog_phase = kBacklogFailed;
        return;
      }
      backlog->Open(false);  // as BACK does; the story steps it from here
      g_backlog_phase = kOpened;
      return;
    case kOpened: {
      // The screen takes input once its slide-in has ended and the cursor's
      // label has been played; its rows are set by then.
      const AdvBacklogScreen* screen = backlog->GetScreen();
      if (backlog->GetState() != AdvBacklog::kRunning || screen == nullptr || screen->GetStep() != 5) return;
      g_backlog_count = screen->GetCount();
      g_backlog_cursor = screen->GetCursor();
      g_backlog_hold.Ask();
      g_backlog_phase = kShot;
      return;
    }
    case kShot:
      g_backlog_hold.Hold();
      return;
    default:
      return;
  }
}

TEST(BacklogRender, TheLinesReadSoFarWithFacesNamesAndVoiceMarks) {
  const q7test::TempFolder folder("q7_backlog_render");
  const fs::path test_folder = fs::current_path();  // where a mismatch leaves its pictures
  const q7test::ButtonWaitPresses presses(kWaitsBeforeTheLine);
  WrdScriptManager::SetFrameWait(&BacklogFrame);
  Game* game = q7test::StartUpSampleGame(folder.path(), Q7_SAMPLE_DATA_DIR, "chap0/prologue_top", true);
  // The screen over the quay, not the quay's light (e2e.q7_stage_quay_lit's): drawn
  // unlit (after the start-up, which sets the pass from the options).
  BgStageLightPass::SetEnabled(false);
  // Nor the sea's ripples, which would move with the frames from the stage's load.
  BgStageModelTask::SetSeaRipplesHeld(true);
  // The cut-in's panels behind it: the characters' idle and the plants held too.
  BgStageModel::SetMotionHeld(true);
  ASSERT_TRUE(game->started());
  game->Start();

  std::vector<uint8_t> picture;
  int32_t width = 0, height = 0;
  q7test::RunSampleGameFrames(
      game, [] { return g_backlog_phase == kBacklogDone || g_backlog_phase == kBacklogFailed; },
      [&] { return g_backlog_hold.IsShown(); },
      [&](std::vector<uint8_t> taken, int32_t w, int32_t h) {
        picture = std::move(taken);
        width = w;
        height = h;
        g_backlog_phase = kBacklogDone;
      },
      1);
  if (g_backlog_phase == kShot) g_backlog_phase = kNeverShown;
  g_backlog_hold.Release();  // the logic thread goes on to its end
  const int32_t phase = g_backlog_phase.load();
  game->ShutDown();
  delete game;
  BgStageLightPass::SetEnabled(true);
  BgStageModelTask::SetSeaRipplesHeld(false);
  BgStageModel::SetMotionHeld(false);
  WrdScriptManager::SetFrameWait(nullptr);
  ASSERT_NE(phase, kBacklogFailed) << "the backlog could not be opened at line " << kOpenLine;
  ASSERT_EQ(phase, kBacklogDone) << "the backlog never came to its input on the screen, phase " << phase;
  // The lines read so far, the newest under the cursor on the last row.
  const int32_t count = g_backlog_count.load();
  ASSERT_GT(count, 4) << "the scroll bar shows past four lines";
  EXPECT_EQ(g_backlog_cursor.load(), count > 3 ? 3 : count - 1);
  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  // Behind the list, the cut-in's background (view 0, live): the reeds at
  // its right edge and bottom sway with the frames drawn, and the lamp sign
  // behind the lantern's panel turns with the stage's track.
  constexpr q7test::GoldenRect kReedsRight{1740, 500, 180, 320};
  constexpr q7test::GoldenRect kReedsBottom{300, 1040, 580, 40};
  constexpr q7test::GoldenRect kLampSign{1570, 455, 270, 160};
  // The lamp's flare in the lantern's panel: its glare's strength follows
  // how the window frames fell among the logic frames while it faded in.
  constexpr q7test::GoldenRect kLanternGlare{1750, 270, 90, 190};
  golden.ignored = {q7test::kMusicPanelBars, kReedsRight, kReedsBottom, kLampSign, kLanternGlare};
  EXPECT_TRUE(q7test::MatchesGolden("backlog_prologue", static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                    picture.data(), golden));
}

}  // namespace
