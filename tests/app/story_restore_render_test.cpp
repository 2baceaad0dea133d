// A game saved in the middle of the sample scene and continued: the whole
// game in this process, headless on lavapipe, over the sample game's data
// build. The prologue runs past its save point to the dormitory's second
// line; there the story's state is stored and the save image written to save
// slot 0 through the save slots' own writer; the run ends. The title is replaced by a "continue" that reads
// slot 0 back (with the load checks) and starts the story with "Continue".
// Once the scene restore has finished, the story must sit at the saved line
// and position, and the frame then must be the frame at the save: both are
// compared with one golden picture. On the way to the line each button wait
// is passed by presses rather than by auto mode's wait, which would keep the
// run going some 2,000 logic frames (half a minute in real time, every frame
// drawn on the software GPU) longer; the story runs the same commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "adventure/adv_ui_manager.h"
#include "app/game.h"
#include "postprocess/fade_screen_manager.h"
#include "save/save_data.h"
#include "save/save_progress.h"
#include "save/save_slot_header.h"
#include "save/save_slot_manager.h"
#include "script/wrd_script_manager.h"
#include "shell/logic_frame_pacer.h"
#include "shell/mode_dispatcher.h"
#include "support/golden_image.h"
#include "support/music_panel_area.h"
#include "support/logic_frame_hold.h"
#include "support/temp_folder.h"
#include "support/whole_game_run.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace story_restore_render_test {

namespace {

namespace fs = std::filesystem;

// The line the game is saved at: the dormitory's second, right after the
// scene's save point (MOD "modSavePoint"), past the kinema, the choices, the
// cut-in and the map change.
constexpr int16_t kSavedLine = 22;
// The save point the scene itself sets (a row of the sample's SaveScene
// table that is neither a chapter's end nor the exploration's own save point).
constexpr const char* kSavePoint = "PrologueQuay";
// Frames a picture is left to settle (window and name-plate animations,
// the loading screen's out-animation) before it is taken.
constexpr int kSettleFrames = 120;
// The button waits before the saved line (lines 1, 3, 7, 8, 19, 20, 12, 24
// and 21), passed by presses; the timed question between them is left to run
// out as auto mode leaves it, and the saved line's own wait takes none.
constexpr int kWaitsBeforeTheLine = 9;

enum Phase : int32_t {
  kToTheLine = 0,
  kShotAtSave = 1,   // the test thread takes the first picture
  kSaving = 2,       // the logic thread stores the state and writes slot 0
  kContinuing = 3,   // the title's stand-in reads slot 0 and continues
  kShotRestored = 4,  // the test thread takes the second picture
  kDone = 5,
  kFailed = 6,
  kShotFadingIn = 7,  // the test thread takes the continued game's first picture
};

std::atomic<int32_t> g_phase{kToTheLine};
std::atomic<bool> g_restore_seen{false};
// The continued game's first picture: the restore's fade in from black,
// halfway (before it nothing but the black cover shows).
std::atomic<bool> g_fade_in_shot{false};
std::atomic<int32_t> g_saved_pc{-1};
std::atomic<int32_t> g_restored_pc{-1};
std::atomic<int32_t> g_restored_line{-1};
// The story's state at the save and once the restore has finished.
WrdScriptState g_at_save;
WrdScriptState g_after_restore;
std::string g_failure;  // written on the logic thread before kFailed
std::atomic<int> g_settle{0};  // counted on the logic thread, reset by the test thread
std::unique_ptr<SaveSlotManager> g_slots;
// The logic thread is held at the logic frame that asked for a picture until
// the window thread has it: the screen (the name plate's and the window's
// animations, the stage) is then that frame's.
q7test::LogicFrameHold g_hold;

bool IsShot(int32_t phase) { return phase == kShotAtSave || phase == kShotRestored || phase == kShotFadingIn; }

// Test thread: moves the scenario on and lets the held logic thread go.
void SetPhase(int32_t phase) {
  g_phase = phase;
  g_hold.Release();
}

void FailRestore(const std::string& why) {
  g_failure = why;
  g_phase = kFailed;
  RequestQuit();
}

// The line is shown in full and the story waits on the button, with the
// window's packages, the speaker's name plate and the music panel in (each
// loads in its own time: on a busy machine after the line is complete).
bool AtSavedLine(WrdScriptManager* manager) {
  const WrdScriptState* state = manager->GetWorkingState();
  AdvUiManager* adv = manager->GetAdvUi();
  if (state == nullptr || adv == nullptr) return false;
  const AdvStatusDisplays* displays = adv->GetStatusDisplays();
  return state->message_line == kSavedLine && state->message_waiting != 0 && adv->GetMessageWindow().IsComplete() &&
         adv->GetMessageWindow().IsAllLoaded() && adv->GetMessageWindow().GetNamePlate().IsSettled() &&
         displays != nullptr && displays->IsAllLoaded();
}

// The story's frame wait: the game's own, then the scenario on the logic thread.
void RestoreStoryFrame() {
  WaitNextFrame();
  WrdScriptManager* manager = WrdScriptManager::GetInstance();
  WrdScriptState* state = manager != nullptr ? manager->GetWorkingState() : nullptr;
  if (state == nullptr) return;
  switch (g_phase.load()) {
    case kToTheLine:
      // The run was started in auto mode; at the line the player takes over.
      if (state->message_line == kSavedLine) {
        manager->SetAutoMode(0);
        if (AdvUiManager* adv = manager->GetAdvUi()) adv->SetAutoMode(0);
      }
      if (AtSavedLine(manager) && ++g_settle >= kSettleFrames) {
        const char* label = SaveProgress::GetSavePointLabel();
        if (label == nullptr || std::strcmp(label, kSavePoint) != 0) return FailRestore("the scene set no save point");
        g_saved_pc = state->pc[state->depth];
        g_at_save = *state;
        g_hold.Ask();
        g_phase = kShotAtSave;
      }
      break;
    case kSaving:
      if (g_slots == nullptr) {
        // As a save point in the scene does: its label, then the story's state into the image.
        SaveData::SetSavePoint(kSavePoint);
        if (!manager->StoreState(0)) return FailRestore("the story's state could not be stored");
        SaveData::CopyLiveToSaved();
        g_slots = std::make_unique<SaveSlotManager>();
        g_slots->StartWrite(0, &SaveData::GetInstance()->live, static_cast<int32_t>(sizeof(SaveImage)),
                            GetSlotHeaderOfLiveImage(), 0);
      }
      g_slots->Step();
      if (g_slots->IsBusy()) return;
      if (g_slots->GetResult() != SaveSlotManager::kSucceeded) {
        return FailRestore("slot 0 could not be written: result " + std::to_string(g_slots->GetResult()));
      }
      g_slots.reset();
      g_phase = kContinuing;
      manager->Story().end_requested = 1;  // the run ends; the title's stand-in continues
      break;
    case kContinuing:
      if (manager->Restore().restore_state != 0) g_restore_seen = true;
      if (const FadeScreenManager* fade = FadeScreenManager::GetInstance();
          g_restore_seen && !g_fade_in_shot && fade->IsFading() != 0 && fade->direction() == FadeScreenManager::kIn &&
          fade->level() <= 0.5f) {
        g_fade_in_shot = true;
        g_hold.Ask();
        g_phase = kShotFadingIn;
        break;
      }
      if (g_restore_seen && manager->Restore().restore_state == 0 && AtSavedLine(manager) &&
          FadeScreenManager::GetInstance()->IsFading() == 0 && ++g_settle >= kSettleFrames) {
        g_restored_pc = state->pc[state->depth];
        g_restored_line = state->message_line;
        g_after_restore = *state;
        g_hold.Ask();
        g_phase = kShotRestored;
      }
      break;
    case kShotAtSave:
    case kShotRestored:
    case kShotFadingIn:
      g_hold.Hold();
      break;
    default:
      break;
  }
}

// In place of the title: slot 0 read back with the load checks, then "Continue".
void ContinueFromSlot() {
  auto image = std::make_unique<SaveImage>();
  SaveSlotManager slots;
  slots.StartRead(0, image.get(), static_cast<int32_t>(sizeof(SaveImage)), 0);
  while (slots.IsBusy()) {
    slots.Step();
    WaitNextFrame();
    if (GetModeDispatcherService().Stopping()) return;
  }
  if (slots.GetResult() != SaveSlotManager::kSucceeded) {
    FailRestore("slot 0 could not be read: result " + std::to_string(slots.GetResult()) + " " + slots.GetRefusal());
    return;
  }
  std::memcpy(&SaveData::GetInstance()->live, image.get(), sizeof(SaveImage));
  SaveData::CopyLiveToSaved();
  g_settle = 0;
  SetStoryStartScript("Continue");
  SetGameMode(kGameModeStory);
}

TEST(StoryRestoreRender, AContinuedGameShowsTheFrameItWasSavedIn) {
  const q7test::TempFolder folder("q7_story_restore");
  const fs::path& root = folder.path();
  const fs::path test_folder = fs::current_path();  // where a mismatch leaves its pictures
  const q7test::ButtonWaitPresses presses(kWaitsBeforeTheLine);
  WrdScriptManager::SetFrameWait(&RestoreStoryFrame);
  Game* game = q7test::StartUpSampleGame(root, Q7_SAMPLE_DATA_DIR, "chap0/prologue_top", true);
  ASSERT_TRUE(game->started());
  q7test::ReplaceTitleRunner(&ContinueFromSlot);
  game->Start();

  std::vector<uint8_t> saved, restored, fading_in;
  int32_t width = 0, height = 0;
  q7test::RunSampleGameFrames(
      game, [] { return g_phase == kDone || g_phase == kFailed; }, [&] { return g_hold.IsShown(); },
      [&](std::vector<uint8_t> picture, int32_t w, int32_t h) {
        width = w;
        height = h;
        if (g_phase == kShotAtSave) {
          saved = std::move(picture);
          g_settle = 0;
          SetPhase(kSaving);
        } else if (g_phase == kShotFadingIn) {
          fading_in = std::move(picture);
          SetPhase(kContinuing);
        } else {
          restored = std::move(picture);
          SetPhase(kDone);
        }
      },
      1);
  if (IsShot(g_phase.load())) {
    g_failure = "the run ended before the asking frame was on the screen";
    g_phase = kFailed;
  }
  g_hold.Release();  // the logic thread goes on to its end
  const int32_t phase = g_phase.load();
  game->ShutDown();
  delete game;
  WrdScriptManager::SetFrameWait(nullptr);
  ASSERT_NE(phase, kFailed) << g_failure;
  ASSERT_EQ(phase, kDone) << "the scenario stopped in phase " << phase;
  EXPECT_TRUE(g_restore_seen.load());
  EXPECT_EQ(g_restored_line.load(), kSavedLine);
  EXPECT_EQ(g_restored_pc.load(), g_saved_pc.load());  // it resumes at the saved position
  // The same script state: call stack, works, flags (auto mode aside: the
  // continued game leaves it off), the line and its speaker, the slots.
  const WrdScriptState& a = g_at_save;
  const WrdScriptState& b = g_after_restore;
  EXPECT_EQ(b.depth, a.depth);
  EXPECT_EQ(0, std::memcmp(a.pc, b.pc, sizeof(a.pc)));
  EXPECT_EQ(0, std::memcmp(a.script_file, b.script_file, sizeof(a.script_file)));
  EXPECT_EQ(0, std::memcmp(a.work, b.work, sizeof(a.work)));
  for (int32_t n = 1; n < kWrdFlagCount; ++n) EXPECT_EQ(a.GetFlag(n), b.GetFlag(n)) << "flag " << n;
  EXPECT_EQ(0, std::memcmp(a.name_plate, b.name_plate, sizeof(a.name_plate)));
  EXPECT_EQ(b.message_waiting, a.message_waiting);
  EXPECT_EQ(b.scene_kind, a.scene_kind);
  EXPECT_EQ(0, std::memcmp(a.chara_id, b.chara_id, sizeof(a.chara_id)));
  // The save point's scene has a stage, a background and a character shown;
  // all three come back (the picture shows only what the renderer draws).
  EXPECT_NE(a.map_id, -1);
  EXPECT_EQ(b.map_id, a.map_id);
  EXPECT_NE(a.bg_flash_id[0], -1);
  EXPECT_EQ(0, std::memcmp(a.bg_flash_id, b.bg_flash_id, sizeof(a.bg_flash_id)));
  EXPECT_NE(std::find(std::begin(a.chara_visible), std::end(a.chara_visible), 1), std::end(a.chara_visible));
  EXPECT_EQ(0, std::memcmp(a.chara_visible, b.chara_visible, sizeof(a.chara_visible)));
  ASSERT_EQ(saved.size(), restored.size());
  ASSERT_FALSE(saved.empty());
  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  golden.ignored = {q7test::kMusicPanelBars};
  EXPECT_TRUE(q7test::MatchesGolden("story_restore_saved_line", static_cast<uint32_t>(width),
                                    static_cast<uint32_t>(height), saved.data(), golden));
  const int update = golden.update;
  golden.update = 0;  // the frame after the restore is held against the same golden
  EXPECT_TRUE(q7test::MatchesGolden("story_restore_saved_line", static_cast<uint32_t>(width),
                                    static_cast<uint32_t>(height), restored.data(), golden));
  // The continued game's first picture is the saved line's, coming in from
  // black: no other scene (the stage with an empty window) shows first.
  ASSERT_EQ(fading_in.size(), saved.size()) << "no fade in from black after the restore";
  golden.update = update;
  // The music panel and the page icon come in on their own time.
  constexpr q7test::GoldenRect kMusicPanel{35, 35, 840, 210};
  constexpr q7test::GoldenRect kPageIcon{1645, 945, 100, 100};
  golden.ignored = {kMusicPanel, kPageIcon};
  EXPECT_TRUE(q7test::MatchesGolden("story_restore_first_frame", static_cast<uint32_t>(width),
                                    static_cast<uint32_t>(height), fading_in.data(), golden));
}

}  // namespace

}  // namespace story_restore_render_test
