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

}  // namespace q7test
