#pragma once
// Where the input layer reads the pads, the keyboard and the mouse. The pads
// are polled once per logic frame (the pad server's update on the logic
// thread), the keyboard and the mouse once per window frame (their servers on
// the window thread); a device whose keys and mouse follow the logic frames
// (a script played in game time) gives them to the logic thread's input
// hand-over instead, once per logic frame. Pad buttons come in the engine's bit layout (D-pad
// 1/2/4/8, top face button 0x10, right 0x20, bottom 0x40, left 0x80, L1 0x100,
// R1 0x200, L2 0x400, R2 0x800, left stick up / down / left / right 0x1000 to
// 0x8000, right stick 0x10000 to 0x80000, L3 0x100000, R3 0x200000, START
// 0x400000, BACK 0x800000, touch pad 0x1000000); sticks and triggers also come
// as axes. Keys are the game's key numbers 1-109 (the key words of
// "config.txt" in their order); mouse buttons 0x1 left, 0x2 right, 0x4 middle,
// 0x8 and 0x10 the fourth and fifth.
//
// Backends: ScriptedInputDevice, which plays a list of timed presses (the
// headless runs' and the tests' input); NullInputDevice, which reads nothing
// and records the cursor calls; and the SDL game controllers, keyboard and
// mouse (CreateSdlInputDevice).
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr int32_t kPadRecordCount = 4;
// Pad axes as a device reads them: left stick x, y, right stick x, y (-1 to 1,
// x growing to the right and y downwards), left and right trigger (0 to 1).
constexpr int32_t kPadRawAxisCount = 6;

// Pad kinds: no device, an XInput-type pad, another game controller, a
// DualShock 4 (vendor 054C, product 05C4 or 09CC).
enum : int32_t { kPadKindNone = 0, kPadKindXInput = 1, kPadKindOther = 2, kPadKindDualShock4 = 3 };

// One logic frame's reading of one pad device record.
struct PadPoll {
  int32_t connected = 0;
  uint32_t buttons = 0;
  float axes[kPadRawAxisCount] = {};
  // The buttons that mean decide and cancel on the pad that reads this poll
  // (they depend on the game's confirm / cancel swap, so the reader adds them).
  bool decide = false;
  bool cancel = false;
  int64_t frame = 0;  // the logic frame, counted by the device's polls from 0
  // The presses that began at this poll, as their script gives them (null: none);
  // valid until the next poll.
  const char* began = nullptr;
};

// One window frame's mouse.
struct MouseReading {
  uint32_t buttons = 0;
  // Wheel motion since the last poll, 120 a notch (positive: away from the player).
  int32_t wheel = 0;
  // The cursor in the window's client area, in pixels of a client area of
  // client_width x client_height (0 x 0: the client size is not known, the
  // position is in render pixels already).
  int32_t x = 0, y = 0;
  int32_t client_width = 0, client_height = 0;
  // Raw motion since the last poll (what relative mode reports), client pixels.
  int32_t motion_x = 0, motion_y = 0;
  // The cursor was put at (x, y) this poll (a script's pointing): the mouse
  // takes that place even while relative mode reads only the motion.
  bool placed = false;
};

class InputDevice {
 public:
  virtual ~InputDevice() = default;
  // Logic thread, once per logic frame: the pad device records' latest
  // readings, by record (0 to kPadRecordCount - 1).
  virtual void PollPads(PadPoll (&pads)[kPadRecordCount]) = 0;
  // Logic thread, when a device came or went: looks for new pads and gives
  // each the first free record (records are never given back; one whose pad
  // left takes the same model again). False when the search failed: the
  // caller asks again on its next frame.
  virtual bool RescanPads() { return true; }
  // The kind of a device record (kPadKind*), as the last rescan found it.
  virtual int32_t GetPadKind(int32_t /*record*/) { return kPadKindNone; }
  // Window thread, once per window frame: the keys held, bit n % 32 of word n / 32.
  virtual void PollKeys(uint32_t (&keys)[4]) = 0;
  // True for a device whose keys and mouse belong to logic frames rather than
  // to the moment a window frame reads them (scripted input): the logic thread
  // reads them at its input hand-over (PollLogicFrameKeys, PollLogicFrameMouse),
  // so a slow or fast window thread cannot move a press to another logic
  // frame, and the window thread's servers do not read them.
  virtual bool InputFollowsLogicFrames() const { return false; }
  // Logic thread, once per logic frame at its input hand-over, before that
  // frame's pad poll: the keys held in the logic frame the pad poll begins,
  // and the mouse in it (false: not read, as PollMouse).
  virtual void PollLogicFrameKeys(uint32_t (&keys)[4]) {
    for (uint32_t& word : keys) word = 0;
  }
  virtual bool PollLogicFrameMouse(MouseReading* reading) {
    *reading = MouseReading{};
    return true;
  }
  // Window thread, once per window frame: the mouse; false when it could not
  // be read (the caller keeps what it had). Cursor calls posted since the last
  // poll are carried out first.
  virtual bool PollMouse(MouseReading* reading) {
    *reading = MouseReading{};
    return true;
  }
  // Logic thread: cursor calls, posted to the window thread. Relative mode
  // hides the cursor and holds it in the window while the mouse's motion
  // still arrives; a position is in client pixels.
  virtual void SetRelativeMouseMode(bool /*on*/) {}
  virtual void SetCursorVisible(bool /*visible*/) {}
  virtual void SetCursorPosition(int32_t /*x*/, int32_t /*y*/) {}
  // Logic thread: one line of what the game does (a mode beginning, a story
  // command run), for a device that keys its presses on the game's state.
  virtual void Report(std::string_view /*event*/) {}
  // True for a device that wants those lines (the game reports them only then).
  virtual bool TakesReports() const { return false; }
};

// Reads nothing: no pad, no key, the mouse at rest. The cursor calls are
// recorded as the window thread carries them out (at the next mouse poll):
// "RelativeMouseMode 0|1", "CursorVisible 0|1", "CursorPosition X Y".
class NullInputDevice : public InputDevice {
 public:
  void PollPads(PadPoll (&pads)[kPadRecordCount]) override;
  void PollKeys(uint32_t (&keys)[4]) override;
  bool PollMouse(MouseReading* reading) override;
  void SetRelativeMouseMode(bool on) override;
  void SetCursorVisible(bool visible) override;
  void SetCursorPosition(int32_t x, int32_t y) override;
  // Window thread's side (tests read it between polls).
  std::vector<std::string> calls;

 private:
  void _Post(std::string call);
  std::mutex lock_;
  std::vector<std::string> posted_;
};

// The SDL game controllers, keyboard and mouse. Pads are game controllers
// (one mapping for every model; SDL lists each pad once); the window thread's
// event pump keeps each pad's, key's and mouse button's latest state, which
// the polls read under a lock. A button or key pressed and let go between two
// polls reads as held in the first poll after the press, one let go and
// pressed again as let go, then held; so no press is lost, however short.
// Alt+Enter's Enter is the window's full-screen toggle, no key of the game. Null and the reason when SDL's game-controller
// support cannot start.
std::unique_ptr<InputDevice> CreateSdlInputDevice(std::string* error);
// The kind of a pad by its USB ids and whether SDL counts it an XInput-type pad.
int32_t PadKindOf(uint16_t vendor, uint16_t product, bool xinput_type);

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
  // Pad axes the press sets (bit i: axis i of PadPoll::axes) and their values.
  uint32_t axis_mask = 0;
  float axes[kPadRawAxisCount] = {};
  // Mouse buttons held; motion (pixels) and wheel (notches) made on each of its frames.
  uint32_t mouse_buttons = 0;
  int32_t mouse_x = 0, mouse_y = 0;
  int32_t wheel = 0;
  // The cursor put at (point_x, point_y), render pixels, on each of its frames.
  bool point = false;
  int32_t point_x = 0, point_y = 0;
  std::string text;  // what the script said, for the log
  bool operator==(const ScriptedPress& other) const {
    return frame == other.frame && frames == other.frames && after == other.after && group == other.group &&
           every == other.every && buttons == other.buttons && decide == other.decide &&
           cancel == other.cancel && keys[0] == other.keys[0] && keys[1] == other.keys[1] &&
           keys[2] == other.keys[2] && keys[3] == other.keys[3] && axis_mask == other.axis_mask &&
           std::equal(axes, axes + kPadRawAxisCount, other.axes) && mouse_buttons == other.mouse_buttons &&
           mouse_x == other.mouse_x && mouse_y == other.mouse_y && wheel == other.wheel && point == other.point &&
           point_x == other.point_x && point_y == other.point_y;
  }
};

// Plays presses by logic frame: the n-th pad poll (from 0) is logic frame n;
// the presses go to pad record 0, which always reads as connected. Keys and
// the mouse follow the logic frames as the pad does: the hand-over before pad
// poll n reads the keys and mouse of logic frame n, whatever the window
// thread does. A key or mouse button is held while the logic frame lies in
// its press; mouse motion and wheel are made on each frame of their press,
// and a pointing puts the cursor at its place on each. The cursor starts at
// (0, 0) and follows the game's own moves of it (SetCursorPosition), so that
// motion and pointing mean the same place to the script and to the game.
// A press keyed on an event begins the
// given frames after the pad poll that follows the event's report, so the
// same script plays the same way however long the game's loads take.
class ScriptedInputDevice : public InputDevice {
 public:
  explicit ScriptedInputDevice(std::vector<ScriptedPress> presses);
  // The pad of the next logic frame (record 0's poll).
  void PollPad(PadPoll* poll);
  void PollPads(PadPoll (&pads)[kPadRecordCount]) override;
  // The window thread's servers read nothing: keys and mouse go to the logic frames.
  void PollKeys(uint32_t (&keys)[4]) override;
  bool PollMouse(MouseReading* reading) override;
  bool InputFollowsLogicFrames() const override { return true; }
  void PollLogicFrameKeys(uint32_t (&keys)[4]) override;
  bool PollLogicFrameMouse(MouseReading* reading) override;
  void SetCursorPosition(int32_t x, int32_t y) override;
  void Report(std::string_view event) override;
  bool TakesReports() const override { return true; }
  // The logic frame of the next pad poll.
  int64_t next_frame() const { return next_frame_.load(); }

 private:
  static constexpr int64_t kNever = INT64_MAX;
  // The press's own first frame, kNever while it waits for its event.
  int64_t Start(size_t i) const { return start_[i].load(); }
  // The first frame of the press's occurrence that holds `frame`; -1 when none does.
  // The first frame of press i's latest occurrence at `frame` (a repeated
  // press comes again every `every` frames until its stop); -1 for none.
  int64_t LatestBegin(size_t i, int64_t frame) const;
  int64_t Occurrence(size_t i, int64_t frame) const;

  // Both threads read the presses, which never change after construction;
  // the frame counter and the keyed presses' frames are what they share,
  // hence atomic.
  std::vector<ScriptedPress> presses_;
  std::unique_ptr<std::atomic<int64_t>[]> start_;  // by press
  std::unique_ptr<std::atomic<int64_t>[]> stop_;   // by press: no occurrence begins from here on
  int32_t next_group_ = 0;                         // logic thread only (Report)
  // The cursor the motion moves; logic thread only (PollLogicFrameMouse, and
  // SetCursorPosition, which the input actions call on that thread).
  int32_t mouse_x_ = 0, mouse_y_ = 0;
  std::string began_;               // logic thread only (PollPad)
  std::atomic<int64_t> next_frame_{0};
};

}  // namespace platform
