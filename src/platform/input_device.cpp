#include "platform/input_device.h"

#include <utility>

namespace platform {

namespace {

bool HasKeys(const ScriptedPress& press) { return (press.keys[0] | press.keys[1] | press.keys[2] | press.keys[3]) != 0; }
bool HasMotion(const ScriptedPress& press) {
  return press.mouse_x != 0 || press.mouse_y != 0 || press.wheel != 0 || press.point;
}

}  // namespace

ScriptedInputDevice::ScriptedInputDevice(std::vector<ScriptedPress> presses)
    : presses_(std::move(presses)),
      start_(new std::atomic<int64_t>[presses_.size()]),
      stop_(new std::atomic<int64_t>[presses_.size()]) {
  for (size_t i = 0; i < presses_.size(); ++i) {
    start_[i].store(presses_[i].after.empty() ? presses_[i].frame : kNever);
    stop_[i].store(kNever);
  }
}

int64_t ScriptedInputDevice::LatestBegin(size_t i, int64_t frame) const {
  const int64_t start = Start(i);
  if (start == kNever || frame < start) return -1;
  const ScriptedPress& press = presses_[i];
  const int64_t begin = press.every > 0 ? start + (frame - start) / press.every * press.every : start;
  return begin < stop_[i].load() ? begin : -1;
}

int64_t ScriptedInputDevice::Occurrence(size_t i, int64_t frame) const {
  const int64_t begin = LatestBegin(i, frame);
  return begin >= 0 && frame - begin < presses_[i].frames ? begin : -1;
}

void ScriptedInputDevice::Report(std::string_view event) {
  const int64_t next = next_frame_.load();
  // A repeated press stops at the first event once it has been made: the
  // commands that run on in the same burst as its own event (before any press
  // could land) are not the story moving on.
  for (size_t i = 0; i < presses_.size(); ++i) {
    if (presses_[i].every > 0 && start_[i].load() < next && stop_[i].load() == kNever) stop_[i].store(next);
  }
  // The next keyed line takes this event when it names it.
  bool armed = false;
  for (size_t i = 0; i < presses_.size(); ++i) {
    const ScriptedPress& press = presses_[i];
    if (press.group != next_group_ || event.find(press.after) == std::string_view::npos) continue;
    start_[i].store(next + press.frame);
    armed = true;
  }
  if (armed) ++next_group_;
}

void ScriptedInputDevice::PollPad(PadPoll* poll) {
  const int64_t frame = next_frame_.load();
  *poll = PadPoll{};
  poll->connected = 1;
  poll->frame = frame;
  began_.clear();
  for (size_t i = 0; i < presses_.size(); ++i) {
    const ScriptedPress& press = presses_[i];
    const int64_t begin = Occurrence(i, frame);
    if (begin < 0) continue;
    poll->buttons |= press.buttons;
    // A later line's axes win over an earlier one's.
    for (int32_t axis = 0; axis < kPadRawAxisCount; ++axis)
      if ((press.axis_mask >> axis & 1u) != 0) poll->axes[axis] = press.axes[axis];
    poll->decide = poll->decide || press.decide;
    poll->cancel = poll->cancel || press.cancel;
    if (frame == begin) {
      if (!began_.empty()) began_ += ", ";
      began_ += press.text;
    }
  }
  if (!began_.empty()) poll->began = began_.c_str();
  next_frame_.store(frame + 1);
}

void ScriptedInputDevice::PollPads(PadPoll (&pads)[kPadRecordCount]) {
  for (PadPoll& pad : pads) pad = PadPoll{};
  PollPad(&pads[0]);
}

void ScriptedInputDevice::PollKeys(uint32_t (&keys)[4]) {
  for (uint32_t& word : keys) word = 0;
}

void ScriptedInputDevice::PollLogicFrameKeys(uint32_t (&keys)[4]) {
  // The hand-over comes before the frame's pad poll: the frame is the poll's.
  const int64_t frame = next_frame_.load();
  for (uint32_t& word : keys) word = 0;
  for (size_t i = 0; i < presses_.size(); ++i) {
    const ScriptedPress& press = presses_[i];
    if (!HasKeys(press) || Occurrence(i, frame) < 0) continue;
    for (int32_t w = 0; w < 4; ++w) keys[w] |= press.keys[w];
  }
}

bool ScriptedInputDevice::PollMouse(MouseReading* reading) {
  // Not read here: the mouse goes to the logic frames.
  *reading = MouseReading{};
  return false;
}

bool ScriptedInputDevice::PollLogicFrameMouse(MouseReading* reading) {
  const int64_t frame = next_frame_.load();
  *reading = MouseReading{};
  for (size_t i = 0; i < presses_.size(); ++i) {
    const ScriptedPress& press = presses_[i];
    if ((press.mouse_buttons == 0 && !HasMotion(press)) || Occurrence(i, frame) < 0) continue;
    reading->buttons |= press.mouse_buttons;
    reading->motion_x += press.mouse_x;
    reading->motion_y += press.mouse_y;
    reading->wheel += press.wheel * 120;
    // A later line's pointing wins over an earlier one's.
    if (press.point) {
      reading->placed = true;
      reading->x = press.point_x;
      reading->y = press.point_y;
    }
  }
  // The cursor moves as the motion does, or goes where it is put (its motion
  // then the way there); the scripted cursor speaks render pixels.
  if (reading->placed) {
    reading->motion_x = reading->x - mouse_x_;
    reading->motion_y = reading->y - mouse_y_;
  } else {
    reading->x = mouse_x_ + reading->motion_x;
    reading->y = mouse_y_ + reading->motion_y;
  }
  mouse_x_ = reading->x;
  mouse_y_ = reading->y;
  return true;
}

void ScriptedInputDevice::SetCursorPosition(int32_t x, int32_t y) {
  mouse_x_ = x;
  mouse_y_ = y;
}

void NullInputDevice::PollPads(PadPoll (&pads)[kPadRecordCount]) {
  for (PadPoll& pad : pads) pad = PadPoll{};
}

void NullInputDevice::PollKeys(uint32_t (&keys)[4]) {
  for (uint32_t& word : keys) word = 0;
}

bool NullInputDevice::PollMouse(MouseReading* reading) {
  *reading = MouseReading{};
  std::vector<std::string> posted;
  {
    std::lock_guard<std::mutex> hold(lock_);
    posted.swap(posted_);
  }
  for (std::string& call : posted) calls.push_back(std::move(call));
  return true;
}

void NullInputDevice::_Post(std::string call) {
  std::lock_guard<std::mutex> hold(lock_);
  posted_.push_back(std::move(call));
}

void NullInputDevice::SetRelativeMouseMode(bool on) { _Post(std::string("RelativeMouseMode ") + (on ? "1" : "0")); }

void NullInputDevice::SetCursorVisible(bool visible) { _Post(std::string("CursorVisible ") + (visible ? "1" : "0")); }

void NullInputDevice::SetCursorPosition(int32_t x, int32_t y) {
  _Post("CursorPosition " + std::to_string(x) + " " + std::to_string(y));
}

}  // namespace platform
