// The input hand-over between the window thread, which reads the devices into
// the mouse and keyboard servers every window frame, and the logic thread,
// which asks the input actions: the two run at once here, as in the game.
// Every logic frame reads one window frame's whole state, and each press
// counts once. (Run under the thread sanitizer, this is the race check.)
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/game_input_server_mouse.h"
#include "kernel/game_server.h"
#include "media/keyboard_server.h"
#include "media/media_install.h"
#include "media/mouse_server.h"
#include "media/pad_input_manager.h"
#include "platform/input_device.h"
#include "shell/input_script.h"

namespace {

constexpr int32_t kWindowFrames = 3000;

// Window frame n: the left button and the Return key held in odd frames, the
// cursor at n % 1024 (render pixels: no client size is given).
class AlternatingInputDevice final : public platform::NullInputDevice {
 public:
  void PollKeys(uint32_t (&keys)[4]) override {
    for (uint32_t& word : keys) word = 0;
    if (frame % 2 == 1) keys[kGameKeyReturn / 32] |= 1u << (kGameKeyReturn % 32);
  }
  bool PollMouse(platform::MouseReading* reading) override {
    *reading = platform::MouseReading{};
    reading->buttons = frame % 2 == 1 ? kGameMouseLeft : 0u;
    reading->x = frame % 1024;
    return true;
  }
  int32_t frame = 0;  // the window thread's own
};

TEST(InputHandOverTest, LogicFramesReadWholeWindowFramesWhileTheWindowThreadUpdates) {
  AlternatingInputDevice device;
  KtMediaSetInputDevice(&device);
  KtMouseServer mouse_server;
  KtKeyboardServer keyboard_server;
  KtGameServer window;
  PadInputManager input;
  input.keyboard().Attach();
  GameInputServerMouse mouse(window);
  input.SetMouse(&mouse);
  ASSERT_EQ(mouse.Exists(), 1);

  std::atomic<bool> done{false};
  std::thread window_thread([&] {
    for (int32_t frame = 1; frame <= kWindowFrames; ++frame) {
      device.frame = frame;
      mouse_server.Update();
      keyboard_server.Update();
      input.MarkWindowFrameBegun();
    }
    done.store(true);
  });

  int32_t torn = 0, mouse_clicks = 0, key_presses = 0, logic_frames = 0;
  while (!done.load()) {
    input.TakeWindowFrameFlag();
    ++logic_frames;
    // One window frame's state: the button is held exactly when the cursor is at an odd x.
    const bool held = (input.mouse().GetHeld() & kGameMouseLeft) != 0;
    if (held != (input.mouse().GetX() % 2 == 1)) ++torn;
    mouse_clicks += input.IsMousePressed(kGameMouseLeft);
    key_presses += input.IsKeyActionTrigger(13);  // Return
  }
  window_thread.join();
  input.TakeWindowFrameFlag();
  mouse_clicks += input.IsMousePressed(kGameMouseLeft);
  key_presses += input.IsKeyActionTrigger(13);
  KtMediaSetInputDevice(nullptr);

  EXPECT_EQ(torn, 0) << "of " << logic_frames << " logic frames";
  // Presses between two logic frames join into one; none counts twice.
  EXPECT_GE(mouse_clicks, 1);
  EXPECT_LE(mouse_clicks, kWindowFrames / 2);
  EXPECT_GE(key_presses, 1);
  EXPECT_LE(key_presses, kWindowFrames / 2);
  // The last window frame (even: nothing held) is what the logic thread reads now.
  EXPECT_EQ(input.mouse().GetHeld(), 0u);
  EXPECT_EQ(input.mouse().GetX(), kWindowFrames % 1024);
  EXPECT_EQ(input.IsKeyActionHeld(13), 0);
}

// Scripted keys go to the logic frames, not to the window frames that happen
// to run: with the window thread drawing flat out or crawling beside the
// logic thread, every scripted press is seen by its own logic frame, once.
TEST(InputHandOverTest, ScriptedKeysMeetTheirLogicFramesWhileTheWindowThreadRuns) {
  constexpr int32_t kLogicFrames = 2000;
  std::string script;
  std::vector<int32_t> want;
  for (int32_t frame = 5; frame < kLogicFrames; frame += 7) {
    script += std::to_string(frame) + " return\n";
    want.push_back(frame);
  }
  for (const int32_t window_sleep_us : {0, 2000}) {
    SCOPED_TRACE(window_sleep_us);
    std::vector<platform::ScriptedPress> presses;
    std::string error;
    ASSERT_TRUE(ParseInputScript(script, &presses, &error)) << error;
    platform::ScriptedInputDevice device(std::move(presses));
    KtMediaSetInputDevice(&device);
    KtKeyboardServer keyboard_server;
    PadInputManager input;
    input.keyboard().Attach();

    std::atomic<bool> done{false};
    std::thread window_thread([&] {
      while (!done.load()) {
        keyboard_server.Update();
        input.MarkWindowFrameBegun();
        if (window_sleep_us > 0) std::this_thread::sleep_for(std::chrono::microseconds(window_sleep_us));
      }
    });
    std::vector<int32_t> seen;
    int32_t held_frames = 0;
    for (int32_t frame = 0; frame < kLogicFrames; ++frame) {
      input.TakeWindowFrameFlag();
      platform::PadPoll pads[platform::kPadRecordCount];
      device.PollPads(pads);
      if (input.IsKeyActionTrigger(13)) seen.push_back(frame);
      held_frames += input.IsKeyActionHeld(13);
    }
    done.store(true);
    window_thread.join();
    KtMediaSetInputDevice(nullptr);
    EXPECT_EQ(seen, want);
    EXPECT_EQ(held_frames, static_cast<int32_t>(want.size()));
  }
}

}  // namespace
