#pragma once
// Where the input layer reads the pad and the keyboard. The pad is polled
// once per logic frame (the pad server's update on the logic thread), the
// keyboard once per window frame (the keyboard server on the window thread).
// Pad buttons come in the engine's bit layout (D-pad 1/2/4/8, Y 0x10, B 0x20,
// A 0x40, X 0x80, LB 0x100, RB 0x200, left stick up 0x1000 / down 0x2000,
// right stick left 0x40000 / right 0x80000, START 0x400000, BACK 0x800000,
// touch pad 0x1000000); keys as the game's key numbers 1-109 (the key words
// of "config.txt" in their order).
//
// Backends: ScriptedInputDevice, which plays a list of timed presses (the
// headless runs' and the tests' input). A device backend for real pads comes
// with the SDL game-controller support.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One logic frame's pad.
struct PadPoll {
  uint32_t buttons = 0;
  // The buttons that mean decide and cancel on the pad that reads this poll
  // (they depend on the game's confirm / cancel swap, so the reader adds them).
  bool decide = false;
  bool cancel = false;
  int64_t frame = 0;  // the logic frame, counted by the device's polls from 0
  // The presses that began at this poll, as their script gives them (null: none);
  // valid until the next poll.
  const char* began = nullptr;
};

class InputDevice {
 public:
  virtual ~InputDevice() = default;
  // Logic thread, once per logic frame: the pad's state for the next frame.
  virtual void PollPad(PadPoll* poll) = 0;
  // Window thread, once per window frame: the keys held, bit n % 32 of word n / 32.
  virtual void PollKeys(uint32_t (&keys)[4]) = 0;
  // Logic thread: one line of what the game does (a mode beginning, a story
  // command run), for a device that keys its presses on the game's state.
  virtual void Report(std::string_view /*event*/) {}
};

// A press of buttons and keys from logic frame `frame` on, for `frames` frames.
struct ScriptedPress {
  // The first logic frame; with an event text, the frames after that event.
  int64_t frame = 0;
  int64_t frames = 1;
  // Keyed on the game's state: the press waits for a reported event that
  // contains this text (empty: none, `frame` counts from the first frame).
  // The keyed lines take their events in order, one event each, each after
  // the event of the line before; `group` numbers the line (its presses
  // share the event).
  std::string after;
  int32_t group = -1;
  // Above 0: the press comes again every `every` frames until an event is
  // reported after it was first made (pad buttons only).
  int64_t every = 0;
  uint32_t buttons = 0;
  bool decide = false;
  bool cancel = false;
  uint32_t keys[4] = {};
  std::string text;  // what the script said, for the log
  bool operator==(const ScriptedPress& other) const {
    return frame == other.frame && frames == other.frames && after == other.after && group == other.group &&
           every == other.every && buttons == other.buttons && decide == other.decide &&
           cancel == other.cancel && keys[0] == other.keys[0] && keys[1] == other.keys[1] &&
           keys[2] == other.keys[2] && keys[3] == other.keys[3];
  }
};

// Plays presses by logic frame: the n-th pad poll (from 0) is logic frame n.
// A key is held while the logic frame lies in its press; a key press that no
// keyboard poll saw yet stays down until one has (a window frame may come
// late under load), so none is lost. A press keyed on an event begins the
// given frames after the pad poll that follows the event's report, so the
// same script plays the same way however long the game's loads take.
class ScriptedInputDevice : public InputDevice {
 public:
  explicit ScriptedInputDevice(std::vector<ScriptedPress> presses);
  void PollPad(PadPoll* poll) override;
  void PollKeys(uint32_t (&keys)[4]) override;
  void Report(std::string_view event) override;
  // The logic frame of the next pad poll.
  int64_t next_frame() const { return next_frame_.load(); }

 private:
  static constexpr int64_t kNever = INT64_MAX;
  // The press's own first frame, kNever while it waits for its event.
  int64_t Start(size_t i) const { return start_[i].load(); }
  // The first frame of the press's occurrence that holds `frame`; -1 when none does.
  int64_t Occurrence(size_t i, int64_t frame) const;

  // Both threads read the presses, which never change after construction;
  // the frame counter and the keyed presses' frames are what they share,
  // hence atomic.
  std::vector<ScriptedPress> presses_;
  std::unique_ptr<std::atomic<int64_t>[]> start_;  // by press
  std::unique_ptr<std::atomic<int64_t>[]> stop_;   // by press: no occurrence begins from here on
  int32_t next_group_ = 0;                         // logic thread only (Report)
  std::vector<uint8_t> keys_seen_;  // by press; window thread only (PollKeys)
  std::string began_;               // logic thread only (PollPad)
  std::atomic<int64_t> next_frame_{0};
};

}  // namespace platform
