#pragma once
// Holds the logic thread at the logic frame that asked for a picture until
// the window thread has taken it. Whatever moves with the logic frames (the
// stage's pieces, the windows' animations, the bars) is then that frame's,
// however far the window thread lags behind or runs ahead of the logic
// thread. The logic thread asks in one frame (Ask) and sleeps in the frames
// after it (Hold); the test thread takes the picture once the asking frame
// is on the screen (IsShown) and lets the logic thread go (Release), also
// when the run ends without the picture.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "support/shown_logic_frame.h"
#include "support/whole_game_run.h"

namespace q7test {

class LogicFrameHold {
 public:
  // Logic thread: the logic frame now running asks for the picture; its
  // commands and its end marker are posted before the next frame holds.
  void Ask() {
    std::lock_guard<std::mutex> lock(lock_);
    asked_ = CurrentLogicFrame();
    held_ = true;
  }

  // Logic thread, in each frame after the asking one: sleeps until the picture
  // is taken (or the run's limit passes).
  void Hold() {
    std::unique_lock<std::mutex> lock(lock_);
    let_go_.wait_for(lock, kWholeGameRunLimit, [this] { return !held_; });
  }

  // Test thread, after a window frame: a picture is asked for and the screen
  // shows the asking logic frame.
  bool IsShown() const { return held_ && IsLogicFrameOnScreen(asked_); }

  // Test thread: lets the held logic thread go on.
  void Release() {
    {
      std::lock_guard<std::mutex> lock(lock_);
      held_ = false;
    }
    let_go_.notify_all();
  }

  bool IsAsked() const { return held_; }

 private:
  std::mutex lock_;
  std::condition_variable let_go_;
  std::atomic<bool> held_{false};
  std::atomic<uint64_t> asked_{0};
};

// Runs `game` until the logic frame `hold` asked for is on the screen, takes
// that picture, lets the logic thread go and asks the game to quit: false
// when the game ended or the run's limit passed before.
inline bool TakeHeldPicture(Game* game, LogicFrameHold& hold, std::vector<uint8_t>* picture, int32_t* width,
                            int32_t* height) {
  bool taken = false;
  RunSampleGameFrames(
      game, [&] { return taken; }, [&] { return hold.IsShown(); },
      [&](std::vector<uint8_t> shown, int32_t w, int32_t h) {
        *picture = std::move(shown);
        *width = w;
        *height = h;
        taken = true;
        hold.Release();
        RequestQuit();
      },
      1);
  hold.Release();
  return taken;
}

}  // namespace q7test
