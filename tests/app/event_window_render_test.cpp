// The event (narrow) message window with a speaker's line: the whole game in
// this process, headless on lavapipe, over the sample game's data build. The
// prologue's message scene (window style 1) shows Talvi's line about the
// kettle; once it waits with its name plate settled and every package of the
// window loaded, the frame is compared with a golden picture: the plate on
// the window's top edge above the line (not over its first letters), the
// page icon inside the frame.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "adventure/adv_message_scene_window.h"
#include "adventure/adv_ui_manager.h"
#include "script/wrd_script_manager.h"
#include "shell/logic_frame_pacer.h"
#include "support/golden_image.h"
#include "support/shown_logic_frame.h"
#include "support/temp_folder.h"
#include "support/whole_game_run.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace event_window_render_test {

namespace {

namespace fs = std::filesystem;

constexpr const char16_t kKettleLine[] = u"The kettle falls silent.";
// Frames the window is left to settle (its fade, the plate's slide, the
// page icon) before the picture.
constexpr int kSettleFrames = 60;

enum Phase : int32_t { kToTheLine = 0, kShot = 1, kDone = 2 };

std::atomic<int32_t> g_phase{kToTheLine};
std::atomic<int> g_settle{0};
std::atomic<uint64_t> g_asked{0};

bool StartsWith(const char16_t* text, const char16_t* prefix) {
  if (text == nullptr) return false;
  for (; *prefix != u'\0'; ++text, ++prefix) {
    if (*text != *prefix) return false;
  }
  return true;
}

void EventWindowFrame() {
  WaitNextFrame();
  if (g_phase != kToTheLine) return;
  WrdScriptManager* manager = WrdScriptManager::GetInstance();
  AdvUiManager* adv = manager != nullptr ? manager->GetAdvUi() : nullptr;
  AdvMessageSceneUi* scene = adv != nullptr ? adv->GetMessageSceneUi() : nullptr;
  if (scene == nullptr) return;
  const AdvMessageSceneWindow& window = scene->window();
  const bool at_line = window.IsWaiting() && StartsWith(window.GetText(), kKettleLine) &&
                       window.GetNamePlate().IsSettled() && window.IsAllLoaded() && window.GetLayout().plate_shown;
  if (!at_line) {
    g_settle = 0;
    return;
  }
  if (++g_settle < kSettleFrames) return;
  g_asked = q7test::CurrentLogicFrame();
  g_phase = kShot;
}

TEST(EventWindowRender, TheNarrowWindowsPlateStandsAboveTheLineAndItsIconInside) {
  const q7test::TempFolder folder("q7_event_window");
  const fs::path test_folder = fs::current_path();  // where a mismatch leaves its pictures
  const q7test::ButtonWaitPresses presses(1);  // the line before, rather than auto mode's wait
  WrdScriptManager::SetFrameWait(&EventWindowFrame);
  Game* game = q7test::StartUpSampleGame(folder.path(), Q7_SAMPLE_DATA_DIR, "chap0/prologue_sub", true);
  ASSERT_TRUE(game->started());
  game->Start();

  std::vector<uint8_t> picture;
  int32_t width = 0, height = 0;
  const auto start = std::chrono::steady_clock::now();
  while (!game->IsFinished() && g_phase != kDone &&
         std::chrono::steady_clock::now() - start < q7test::kWholeGameRunLimit) {
    game->Frame();
    if (g_phase != kShot) continue;
    q7test::ShownLogicFrame shown;
    while (!game->IsFinished() && !shown.Shown(g_asked)) game->Frame();
    picture = q7test::TakeDisplayPicture(&width, &height);
    g_phase = kDone;
    RequestQuit();
  }
  game->ShutDown();
  delete game;
  WrdScriptManager::SetFrameWait(nullptr);
  ASSERT_EQ(g_phase.load(), kDone) << "the message scene never showed the kettle line with its plate";
  ASSERT_FALSE(picture.empty());
  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  EXPECT_TRUE(q7test::MatchesGolden("event_window_line", static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                    picture.data(), golden));
}

}  // namespace

}  // namespace event_window_render_test
