#pragma once
// --screenshot-on TEXT: the input device the game reads, wrapped so that the
// events the game reports to it (the lines scripted input waits on) are
// watched for TEXT too. The first one containing it marks the logic frame it
// came in; the picture is taken once the screen shows a window frame that ran
// that logic frame's commands, or the frame `delay` logic frames later (a
// moment the game reports no event for, such as a line typed out after the
// command that shows it).
//
// A window frame reaches the screen one frame after it was drawn: the video
// thread plays its commands back while the window thread draws the next one,
// whose end presents them. So each drawn frame hands its logic frame marker
// over, and the picture waits for the frame carrying the marker to be shown.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/input_device.h"

class ScreenshotTrigger final : public platform::InputDevice {
 public:
  // `logic_frames` reads the logic frame a report comes in (the render
  // command queue's counter in the program).
  class FrameSource {
   public:
    virtual ~FrameSource() = default;
    virtual uint64_t CurrentLogicFrame() const = 0;
  };

  ScreenshotTrigger(std::string text, std::unique_ptr<platform::InputDevice> inner, const FrameSource& logic_frames,
                    uint64_t delay = 0);

  // Window frames between a frame's drawing and the screen showing it.
  static constexpr int32_t kFramesToScreen = 1;

  // True once a frame that ran the commands of the event's logic frame plus
  // the delay (`executed_marker`, the queue's last executed frame marker as
  // that frame ran; UINT64_MAX while none ran) is the one on the screen.
  bool IsDue(uint64_t executed_marker) const;
  // Window thread, after each frame it drew, with that frame's marker: true
  // once the picture on the screen is due (the marker of the frame drawn
  // kFramesToScreen frames before).
  bool FrameDrawn(uint64_t executed_marker);
  bool seen() const { return seen_frame_.load() != kNotSeen; }
  const std::string& text() const { return text_; }

  void PollPads(platform::PadPoll (&pads)[platform::kPadRecordCount]) override { inner_->PollPads(pads); }
  bool RescanPads() override { return inner_->RescanPads(); }
  int32_t GetPadKind(int32_t record) override { return inner_->GetPadKind(record); }
  void PollKeys(uint32_t (&keys)[4]) override { inner_->PollKeys(keys); }
  bool PollMouse(platform::MouseReading* reading) override { return inner_->PollMouse(reading); }
  void SetRelativeMouseMode(bool on) override { inner_->SetRelativeMouseMode(on); }
  void SetCursorVisible(bool visible) override { inner_->SetCursorVisible(visible); }
  void SetCursorPosition(int32_t x, int32_t y) override { inner_->SetCursorPosition(x, y); }
  void Report(std::string_view event) override;
  bool TakesReports() const override { return true; }

 private:
  static constexpr uint64_t kNotSeen = UINT64_MAX;
  std::string text_;
  std::unique_ptr<platform::InputDevice> inner_;
  const FrameSource& logic_frames_;
  uint64_t delay_ = 0;
  std::atomic<uint64_t> seen_frame_{kNotSeen};
  // The markers of the frames drawn but not yet on the screen, oldest first
  // (window thread only).
  uint64_t drawn_markers_[kFramesToScreen];
};
