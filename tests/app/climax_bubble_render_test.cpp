// The closing-argument comic with a slot's speech bubble up: the whole game in
// this process, headless on lavapipe, over the sample game's data build.
// Chapter 1's closing argument ("Trial/closing_00") runs under scripted
// input that moves the cursor into the first page's right-hand slot; with
// the comic's clock held, the frame a while after the slot took the focus
// (the bubble has faded in at its anchor) is compared with a golden picture:
// the bubble stands left of its anchor above the page, clear of the time and
// page panels at the top right, its words inside it, and the page panel shows
// "01/02" alone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/game.h"
#include "media/media_install.h"
#include "platform/input_device.h"
#include "script/wrd_script_manager.h"
#include "shell/input_script.h"
#include "shell/logic_frame_pacer.h"
#include "support/golden_image.h"
#include "support/shown_logic_frame.h"
#include "support/temp_folder.h"
#include "support/whole_game_run.h"
#include "trial/climax_comic_game.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace climax_bubble_render_test {

namespace {

namespace fs = std::filesystem;

// The cursor from the page's middle up and right into slot 1 (as in the
// end-to-end run's input), nothing placed.
constexpr std::string_view kPresses = "after \"climax comic: playing, piece 0 on the shelf\" 10/90 lstick:1,-1:31\n";
// Logic frames after the focus: the stick's last frames, the bubble's fade.
constexpr int kSettleFrames = 40;

enum Phase : int32_t { kToTheSlot = 0, kShot = 1, kDone = 2 };
std::atomic<int32_t> g_phase{kToTheSlot};
std::atomic<bool> g_focused{false};
std::atomic<int> g_settle{0};
std::atomic<uint64_t> g_asked{0};

class WatchedInput final : public platform::ScriptedInputDevice {
 public:
  using platform::ScriptedInputDevice::ScriptedInputDevice;
  void Report(std::string_view event) override {
    platform::ScriptedInputDevice::Report(event);
    if (event.find("climax comic: slot 1 focused") != std::string_view::npos) g_focused = true;
  }
};

void BubbleStoryFrame() {
  WaitNextFrame();
  if (g_phase != kToTheSlot || !g_focused || ++g_settle < kSettleFrames) return;
  g_asked = q7test::CurrentLogicFrame();
  g_phase = kShot;
}

TEST(ClimaxBubbleRender, TheRightHandSlotsBubbleStandsClearOfTheTimeAndPagePanels) {
  const q7test::TempFolder folder("q7_climax_bubble");
  const fs::path test_folder = fs::current_path();  // where a mismatch leaves its pictures
  std::vector<platform::ScriptedPress> presses;
  std::string error;
  ASSERT_TRUE(ParseInputScript(kPresses, &presses, &error)) << error;
  // Kept to the process's end: the game's input device while it runs.
  static WatchedInput* input = nullptr;
  input = new WatchedInput(std::move(presses));
  KtMediaSetInputDevice(input);
  // As q7 does for "--input": the random generator from a fixed seed (the shelf's order).
  const fs::path& root = folder.path();
  fs::create_directories(root / "run");
  setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "user").c_str(), 1);
  fs::current_path(root);
  static std::string host;
  host = fs::path(Q7_SAMPLE_DATA_DIR).parent_path().parent_path().string();  // <host>/data/WIN
  platform::SetHeadless(true);
  GameOptions options;
  options.gpu = platform::GpuBackendKind::kVulkan;
  options.sync_mode = 0;
  options.language = "english";
  options.start_script = "Trial/closing_00";
  options.fixed_random_seed = true;
  options.tear_down = true;  // the binary's next test starts a game of its own
  auto* game = new Game(options);
  static char program[] = "q7_app_tests_render";
  static char dir_option[] = "-dir";
  static char* argv[] = {program, dir_option, nullptr, nullptr};
  argv[2] = host.data();  // each start's own: the text moves when it is set again
  // Shown (1): the game takes no input while its window is not active.
  game->StartUp(KtGameStartUpRecord{3, argv, nullptr, nullptr, 1});
  ASSERT_TRUE(game->started());
  ClimaxComicGame::HoldTime(true);
  WrdScriptManager::SetFrameWait(&BubbleStoryFrame);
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
  KtMediaSetInputDevice(nullptr);
  WrdScriptManager::SetFrameWait(nullptr);
  ClimaxComicGame::HoldTime(false);
  ASSERT_EQ(g_phase.load(), kDone) << (g_focused ? "the picture was never taken" : "slot 1 never took the focus");
  ASSERT_FALSE(picture.empty());
  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  EXPECT_TRUE(q7test::MatchesGolden("climax_comic_bubble", static_cast<uint32_t>(width),
                                    static_cast<uint32_t>(height), picture.data(), golden));
}

}  // namespace

}  // namespace climax_bubble_render_test
