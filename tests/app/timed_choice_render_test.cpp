// The prologue's timed question: the whole game in this process, headless on
// lavapipe, over the sample game's data build. The prologue ("chap0/prologue_top")
// runs in auto mode up to Veska's question on the quay, which the choice window
// asks against a limit of three seconds; a while after the window has slid
// in and the time started to run, the frame is compared with a golden
// picture: the two answers over the quay, and in the message window the
// question that says how long the player has (the window's own time runs
// unseen: the choice window draws no clock, only its time-out).
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <utility>
#include <vector>

#include "adventure/adv_choice_window.h"
#include "adventure/adv_ui_manager.h"
#include "script/wrd_script_manager.h"
#include "shell/logic_frame_pacer.h"
#include "support/golden_image.h"
#include "support/logic_frame_hold.h"
#include "support/shown_logic_frame.h"
#include "support/temp_folder.h"
#include "support/whole_game_run.h"
#include "world/stage/bg_stage_model.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace timed_choice_render_test {

namespace {

namespace fs = std::filesystem;

// Frames of the running time before the picture (of the question's 180).
constexpr int kRunFrames = 45;

enum Phase : int32_t { kToTheQuestion = 0, kShot = 1, kDone = 2 };
std::atomic<int32_t> g_phase{kToTheQuestion};
// The logic thread stays at the asking frame until the picture is taken, so
// what moves with the game's frames (the windows, the idle) is that frame's.
q7test::LogicFrameHold g_hold;

void TimedChoiceFrame() {
  WaitNextFrame();
  if (g_phase == kShot) return g_hold.Hold();
  if (g_phase != kToTheQuestion) return;
  WrdScriptManager* manager = WrdScriptManager::GetInstance();
  AdvUiManager* adv = manager != nullptr ? manager->GetAdvUi() : nullptr;
  if (adv == nullptr) return;
  const AdvChoiceWindow& choice = adv->GetChoiceWindow();
  if (choice.GetState() != AdvChoiceWindow::kStateChoosing || choice.GetTimeLimit() <= 0 ||
      choice.GetTimeLeft() > choice.GetTimeLimit() - kRunFrames)
    return;
  g_hold.Ask();
  g_phase = kShot;
}

TEST(TimedChoiceRender, TheProloguesTimedQuestionSaysItsTime) {
  const q7test::TempFolder folder("q7_timed_choice");
  const fs::path test_folder = fs::current_path();  // where a mismatch leaves its pictures
  WrdScriptManager::SetFrameWait(&TimedChoiceFrame);
  BgStageModelTask::SetSeaRipplesHeld(true);
  // Not shown: the game takes no presses, auto mode carries the lines.
  Game* game = q7test::StartUpSampleGame(folder.path(), Q7_SAMPLE_DATA_DIR, "chap0/prologue_top");
  ASSERT_TRUE(game->started());
  game->Start();

  std::vector<uint8_t> picture;
  int32_t width = 0, height = 0;
  if (q7test::TakeHeldPicture(game, g_hold, &picture, &width, &height)) g_phase = kDone;
  game->ShutDown();
  delete game;
  WrdScriptManager::SetFrameWait(nullptr);
  BgStageModelTask::SetSeaRipplesHeld(false);
  ASSERT_EQ(g_phase.load(), kDone) << "the prologue never asked its timed question";
  ASSERT_FALSE(picture.empty());
  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  // What moves with the window frames drawn, which a busy machine changes:
  // the lamp's sign swings, the reeds sway, the sea's glints before the
  // quay's near edge and the music display's level bars.
  constexpr q7test::GoldenRect kLampSign{1380, 260, 140, 90};
  constexpr q7test::GoldenRect kReeds{1100, 420, 200, 130};
  constexpr q7test::GoldenRect kNearWater{0, 925, 1920, 155};
  constexpr q7test::GoldenRect kLevelBars{100, 130, 200, 80};
  golden.ignored = {kLampSign, kReeds, kNearWater, kLevelBars};
  // The characters idle from the frame their packages loaded on, which a busy
  // machine moves by a few frames.
  golden.allowed_pixels = 30000;
  EXPECT_TRUE(q7test::MatchesGolden("prologue_timed_question", static_cast<uint32_t>(width),
                                    static_cast<uint32_t>(height), picture.data(), golden));
}

}  // namespace

}  // namespace timed_choice_render_test
