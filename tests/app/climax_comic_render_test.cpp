// The closing-argument comic in the middle of a solve: the whole game in
// this process, headless on lavapipe, over the sample game's data build.
// Chapter 1's closing argument ("Trial/closing_00") runs under scripted
// input that fills slots 1 and 0 of the first page (the same presses as the
// closing argument's end-to-end run); with the comic's clock held, the
// settled frame (the first page's two slots filled, the third slot still
// open on the second page, the shelf with both pieces ticked, the hearts
// and the whole time limit) is compared with a golden picture.
#include <gtest/gtest.h>

#include <atomic>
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
#include "support/temp_folder.h"
#include "support/whole_game_run.h"
#include "trial/climax_comic_game.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace climax_comic_render_test {

namespace {

namespace fs = std::filesystem;

// The first page's two slots, as in the end-to-end run's input: the shelf's
// order is fixed by the scripted run's seed (pieces 0, 3, 1, 2).
constexpr std::string_view kPresses =
    "after \"climax comic: playing, piece 0 on the shelf\" 10/90 lstick:1,-1:31\n"
    "after \"climax comic: slot 1 focused\" 10/30 y\n"
    "after \"climax comic: slot 1 filled\" 60/30 left\n"
    "after \"climax comic: piece 2 on the shelf\" 10/90 lstick:-1,0:31\n"
    "after \"climax comic: slot 0 focused\" 10/30 y\n";
// Logic frames the comic is left to settle after the second piece went in
// (the piece's flight, the slot's and the shelf's animations).
constexpr int kSettleFrames = 120;

enum Phase : int32_t { kSolving = 0, kShot = 1, kDone = 2 };
std::atomic<int32_t> g_phase{kSolving};
std::atomic<bool> g_second_filled{false};
std::atomic<int> g_settle{0};

// The scripted presses, and the comic's report of the second filled slot.
class WatchedInput final : public platform::ScriptedInputDevice {
 public:
  using platform::ScriptedInputDevice::ScriptedInputDevice;
  void Report(std::string_view event) override {
    platform::ScriptedInputDevice::Report(event);
    if (event.find("climax comic: slot 0 filled") != std::string_view::npos) g_second_filled = true;
  }
};

void ClimaxStoryFrame() {
  WaitNextFrame();
  if (g_phase == kSolving && g_second_filled && ++g_settle >= kSettleFrames) g_phase = kShot;
}

TEST(ClimaxComicRender, TheComicInTheMiddleOfASolve) {
  const q7test::TempFolder folder("q7_climax_comic");
  const fs::path& root = folder.path();
  const fs::path test_folder = fs::current_path();  // where a mismatch leaves its pictures
  std::vector<platform::ScriptedPress> presses;
  std::string error;
  ASSERT_TRUE(ParseInputScript(kPresses, &presses, &error)) << error;

  // As q7 does for "--input": the device for the whole process, the random generator from a fixed seed.
  fs::create_directories(root / "run");
  setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "user").c_str(), 1);
  fs::current_path(root);
  static std::string host;
  host = fs::path(Q7_SAMPLE_DATA_DIR).parent_path().parent_path().string();  // <host>/data/WIN
  platform::SetHeadless(true);
  KtMediaSetInputDevice(new WatchedInput(std::move(presses)));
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
  WrdScriptManager::SetFrameWait(&ClimaxStoryFrame);
  game->Start();

  std::vector<uint8_t> picture;
  int32_t width = 0, height = 0;
  q7test::RunSampleGameFrames(
      game, [] { return g_phase == kDone; }, [] { return g_phase == kShot; },
      [&](std::vector<uint8_t> taken, int32_t w, int32_t h) {
        picture = std::move(taken);
        width = w;
        height = h;
        g_phase = kDone;
        RequestQuit();
      });
  game->ShutDown();
  delete game;
  WrdScriptManager::SetFrameWait(nullptr);
  ClimaxComicGame::HoldTime(false);
  ASSERT_EQ(g_phase.load(), kDone) << (g_second_filled ? "the picture was never taken"
                                                       : "the comic never had its second slot filled");
  ASSERT_FALSE(picture.empty());
  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  EXPECT_TRUE(q7test::MatchesGolden("climax_comic_mid_solve", static_cast<uint32_t>(width),
                                    static_cast<uint32_t>(height), picture.data(), golden));
}

}  // namespace

}  // namespace climax_comic_render_test
