#include "app/screenshot_trigger.h"

#include <chrono>
#include <utility>

#include "shell/render_command_queue.h"

ScreenshotTrigger::ScreenshotTrigger(std::string text, std::unique_ptr<platform::InputDevice> inner,
                                     const FrameSource& logic_frames, uint64_t delay)
    : text_(std::move(text)), inner_(std::move(inner)), logic_frames_(logic_frames), delay_(delay) {}

void ScreenshotTrigger::Report(std::string_view event) {
  inner_->Report(event);
  if (seen_frame_.load() == kNotSeen && event.find(text_) != std::string_view::npos)
    seen_frame_.store(logic_frames_.CurrentLogicFrame());
}

bool ScreenshotTrigger::IsDue(uint64_t presented_marker) const {
  const uint64_t seen = seen_frame_.load();
  // Nothing was presented yet while the marker is all ones.
  return seen != kNotSeen && presented_marker != UINT64_MAX && presented_marker >= seen &&
         presented_marker - seen >= delay_;
}

bool ScreenshotTrigger::HoldsAfter(uint64_t ended_frame) const {
  const uint64_t seen = seen_frame_.load();
  return seen != kNotSeen && ended_frame >= seen && ended_frame - seen >= delay_;
}

void ScreenshotTrigger::AfterFrame(uint64_t ended_frame, const RenderCommandQueue& queue) {
  if (!HoldsAfter(ended_frame)) return;
  std::unique_lock<std::mutex> lock(hold_lock_);
  // A shutdown says nothing to this wait: it is looked at now and then.
  while (!released_ && !queue.IsShuttingDown()) let_go_.wait_for(lock, std::chrono::milliseconds(100));
}

void ScreenshotTrigger::Release() {
  {
    std::lock_guard<std::mutex> lock(hold_lock_);
    released_ = true;
  }
  let_go_.notify_all();
}
