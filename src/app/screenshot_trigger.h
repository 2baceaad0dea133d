#pragma once
// --screenshot-on TEXT: the input device the game reads, wrapped so that the
// events the game reports to it (the lines scripted input waits on) are
// watched for TEXT too. The first one containing it marks the logic frame it
// came in; the picture is taken once the screen shows a window frame that ran
// that logic frame's commands, or the frame `delay` logic frames later (a
// moment the game reports no event for, such as a line typed out after the
// command that shows it).
//
// A window frame reaches the screen one window frame after it was drawn (the
// video thread plays its commands back while the next one is drawn, whose end
// presents them), so the marker watched is the game server's presented one:
// the logic frame whose commands the picture on the screen holds.
//
// Installed as the pacer's frame gate, it holds the logic thread after the
// picture's logic frame until the picture is taken (Release): the logic
// thread runs at its own 60 Hz while the window thread may lag behind by many
// frames on a loaded machine, and without the hold the first picture at or
// past the frame would show a later moment of the scene.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/input_device.h"
#include "shell/logic_frame_pacer.h"

class ScreenshotTrigger final : public platform::InputDevice, public LogicFrameGate {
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

  // Window thread, after a frame: true once the picture on the screen holds
  // the commands of the event's logic frame plus the delay (`presented_marker`,
  // the logic frame marker of the presented frame; UINT64_MAX while none was).
  bool IsDue(uint64_t presented_marker) const;
  bool seen() const { return seen_frame_.load() != kNotSeen; }

  // Logic thread, after each frame: once the picture's frame has ended, sleeps
  // until Release (or until the queue shuts down).
  void AfterFrame(uint64_t ended_frame, const RenderCommandQueue& queue) override;
  bool HoldsAfter(uint64_t ended_frame) const override;
  // Lets a held logic thread go on, now and for the rest of the run.
  void Release();
  const std::string& text() const { return text_; }

  void PollPads(platform::PadPoll (&pads)[platform::kPadRecordCount]) override { inner_->PollPads(pads); }
  bool RescanPads() override { return inner_->RescanPads(); }
  int32_t GetPadKind(int32_t record) override { return inner_->GetPadKind(record); }
  void PollKeys(uint32_t (&keys)[4]) override { inner_->PollKeys(keys); }
  bool InputFollowsLogicFrames() const override { return inner_->InputFollowsLogicFrames(); }
  void PollLogicFrameKeys(uint32_t (&keys)[4]) override { inner_->PollLogicFrameKeys(keys); }
  bool PollLogicFrameMouse(platform::MouseReading* reading) override { return inner_->PollLogicFrameMouse(reading); }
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
  std::mutex hold_lock_;
  std::condition_variable let_go_;
  bool released_ = false;
};
