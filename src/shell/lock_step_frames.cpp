#include "shell/lock_step_frames.h"

#include "kernel/timer.h"
#include "shell/render_command_queue.h"

const LoadActivity LockStepFrames::kNoLoads;

bool LockStepFrames::_HasWindowWork() const {
  const uint64_t counter = queue_.logic_frame_counter();
  const uint64_t executed = queue_.executed_frame_marker();
  // The counter is one past the last ended logic frame.
  return executed == kNone ? counter > 0 : counter > executed + 1;
}

void LockStepFrames::AfterFrame(uint64_t ended_frame, const RenderCommandQueue& queue) {
  {
    std::unique_lock<std::mutex> lock(lock_);
    engaged_ = true;
    // Notified under the lock: a window thread that found no work before the
    // counter moved is asleep by now and wakes.
    window_wake_.notify_all();
    logic_wake_.wait(lock, [&] {
      return released_ || queue.IsShuttingDown() || (window_done_ != kNone && window_done_ >= ended_frame);
    });
  }
  if (inner_ == nullptr) return;
  const bool holds = inner_->HoldsAfter(ended_frame);
  if (holds) {
    std::lock_guard<std::mutex> lock(lock_);
    held_ = true;
    window_wake_.notify_all();
  }
  inner_->AfterFrame(ended_frame, queue);
  if (holds) {
    std::lock_guard<std::mutex> lock(lock_);
    held_ = false;
  }
}

bool LockStepFrames::HoldsAfter(uint64_t ended_frame) const {
  return inner_ != nullptr && inner_->HoldsAfter(ended_frame);
}

void LockStepFrames::WaitForWindowWork() {
  std::unique_lock<std::mutex> lock(lock_);
  if (!engaged_) {
    const uint64_t period = static_cast<uint64_t>(kBootFrame.count());
    const uint64_t now = GetTimeMicroseconds();
    // A window that fell behind (or the first frame) starts the grid anew.
    if (next_boot_frame_ + period < now) next_boot_frame_ = now;
    if (next_boot_frame_ > now)
      window_wake_.wait_for(lock, std::chrono::microseconds(next_boot_frame_ - now),
                            [&] { return engaged_ || released_; });
    next_boot_frame_ += period;
    if (!engaged_) return;
  }
  if (!window_wake_.wait_for(lock, kWindowWatchdog, [&] { return released_ || held_ || _HasWindowWork(); }))
    ++watchdog_frames_;
  // While files load, a frame every 60th of a second at most: a load on a
  // busy machine then spans as many frames as it would paced.
  if (!released_ && loads_->LoadsInFlight())
    window_wake_.wait_for(lock, kBootFrame, [&] { return released_; });
}

void LockStepFrames::WindowFrameDone(uint64_t executed_marker) {
  {
    std::lock_guard<std::mutex> lock(lock_);
    window_done_ = executed_marker;
  }
  logic_wake_.notify_all();
}

void LockStepFrames::Release() {
  {
    std::lock_guard<std::mutex> lock(lock_);
    released_ = true;
  }
  logic_wake_.notify_all();
  window_wake_.notify_all();
}

uint64_t LockStepFrames::watchdog_frames() const {
  std::lock_guard<std::mutex> lock(lock_);
  return watchdog_frames_;
}
