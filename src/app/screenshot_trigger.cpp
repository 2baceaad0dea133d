#include "app/screenshot_trigger.h"

#include <utility>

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
