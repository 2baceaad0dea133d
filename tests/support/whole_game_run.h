#pragma once
// The whole game in a test process, headless on lavapipe, over the sample
// game's data build: the picture tests of tests/app start it on a story
// script in a user folder of their own and take the displayed frame.
// Links q7_app.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "graphics/graphic_server.h"
#include "media/media_install.h"
#include "platform/input_device.h"
#include "platform/message_box.h"
#include "shell/input_script.h"
#include "shell/mode_dispatcher.h"
#include "support/fake_mode_dispatcher_service.h"

namespace q7test {

// The frame as the screen shows it (the back buffer's alpha is not part of it).
inline std::vector<uint8_t> TakeDisplayPicture(int32_t* width, int32_t* height) {
  std::vector<uint8_t> rgba;
  KtGraphicServer* graphics = KtGraphicServer::GetInstance();
  EXPECT_NE(graphics, nullptr);
  if (graphics != nullptr) {
    EXPECT_TRUE(graphics->ReadBackDisplay(&rgba, width, height));
  }
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return rgba;
}

// A game made and started up (not yet started: the caller may put its stand-ins
// in first) on `data_dir` (".../data/WIN"), its story beginning at `script`
// (null: the game's own start), with the user's and runtime folders under
// `root`, which becomes the working folder; the caller checks `started()`,
// then shuts the game down and deletes it. Its shut-down takes apart what it
// made: a test binary also runs whole in one process, each test's game after
// the one before. With `shown` the window counts as shown, so the game takes
// the input device's presses (a hidden window's game takes none). With
// `show_collision` the stage collision is drawn over the 3D stages.
inline Game* StartUpSampleGame(const std::filesystem::path& root, const char* data_dir, const char* script,
                               bool shown = false, bool show_collision = false) {
  namespace fs = std::filesystem;
  fs::create_directories(root / "run");
  setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "user").c_str(), 1);
  fs::current_path(root);
  static std::string host;
  host = fs::path(data_dir).parent_path().parent_path().string();  // <host>/data/WIN

  platform::SetHeadless(true);
  GameOptions options;
  options.gpu = platform::GpuBackendKind::kVulkan;
  options.sync_mode = 0;
  options.language = "english";
  if (script != nullptr) options.start_script = script;
  options.tear_down = true;
  options.show_collision = show_collision;
  auto* game = new Game(options);
  static char program[] = "q7_app_tests_render";
  static char dir_option[] = "-dir";
  static char* argv[] = {program, dir_option, nullptr, nullptr};
  argv[2] = host.data();  // each start's own: the text moves when a later test sets it again
  game->StartUp(KtGameStartUpRecord{3, argv, nullptr, nullptr, shown ? 1 : 0});
  return game;
}

// Presses that pass the story's next `waits` button waits (BTN), each pressed
// every 10 logic frames until the story goes on, as a player reading fast
// does: a run reaches its moment without auto mode's wait of each line (its
// typed length plus two seconds, every frame drawn on the software GPU). The
// process's input device while the returned object lives (a later test of the
// process reads none again); the game must be started `shown` to take them.
class ButtonWaitPresses {
 public:
  explicit ButtonWaitPresses(int waits) {
    std::string script;
    for (int i = 0; i < waits; ++i) script += "after \"BTN\" 1/10 decide:3\n";
    std::vector<platform::ScriptedPress> presses;
    std::string error;
    if (!ParseInputScript(script, &presses, &error)) ADD_FAILURE() << error;
    // Kept to the process's end: a game whose test stopped early may still poll it.
    static std::vector<std::unique_ptr<platform::ScriptedInputDevice>> devices;
    devices.push_back(std::make_unique<platform::ScriptedInputDevice>(std::move(presses)));
    KtMediaSetInputDevice(devices.back().get());
  }
  ~ButtonWaitPresses() { KtMediaSetInputDevice(nullptr); }
  ButtonWaitPresses(const ButtonWaitPresses&) = delete;
  ButtonWaitPresses& operator=(const ButtonWaitPresses&) = delete;
};

// The game's modes, but the title's runner is `title`; the service outlives
// the logic thread.
inline void ReplaceTitleRunner(void (*title)()) {
  static FakeModeDispatcherService modes;
  modes.wrapped = &GetModeDispatcherService();
  modes.runners[kGameModeTitle] = title;
  SetModeDispatcherService(&modes);
}

// How long a whole-game render test may run before it gives up: four
// minutes, five times that in a sanitizer build (which runs several times
// slower, the more so on a busy machine).
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
inline constexpr std::chrono::minutes kWholeGameRunLimit{20};
#else
inline constexpr std::chrono::minutes kWholeGameRunLimit{4};
#endif

// Runs the game's window frames until the game finishes, `done` holds or
// kWholeGameRunLimit passes. Whenever `asked` is true, the frame is taken four window
// frames later (the logic frame that asked is on the screen) and handed to
// `taken`, which moves the scenario on. An `asked` that itself waits for the
// asking logic frame on the screen (ShownLogicFrame) takes it at once (`after` 1).
inline void RunSampleGameFrames(Game* game, const std::function<bool()>& done, const std::function<bool()>& asked,
                                const std::function<void(std::vector<uint8_t>, int32_t, int32_t)>& taken,
                                int after = 4) {
  int wait = 0;
  const auto start = std::chrono::steady_clock::now();
  while (!game->IsFinished() && !done() && std::chrono::steady_clock::now() - start < kWholeGameRunLimit) {
    game->Frame();
    if (!asked()) {
      wait = 0;
      continue;
    }
    if (++wait < after) continue;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> picture = TakeDisplayPicture(&width, &height);
    taken(std::move(picture), width, height);
    wait = 0;
  }
}

}  // namespace q7test
