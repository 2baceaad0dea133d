#include "platform/input_device.h"

#include <utility>

namespace platform {

namespace {

bool HasKeys(const ScriptedPress& press) { return (press.keys[0] | press.keys[1] | press.keys[2] | press.keys[3]) != 0; }

}  // namespace

ScriptedInputDevice::ScriptedInputDevice(std::vector<ScriptedPress> presses)
    : presses_(std::move(presses)), keys_seen_(presses_.size(), 0) {}

void ScriptedInputDevice::PollPad(PadPoll* poll) {
  const int64_t frame = next_frame_.load();
  *poll = PadPoll{};
  poll->frame = frame;
  began_.clear();
  for (const ScriptedPress& press : presses_) {
    if (frame >= press.frame && frame - press.frame < press.frames) {
      poll->buttons |= press.buttons;
      poll->decide = poll->decide || press.decide;
      poll->cancel = poll->cancel || press.cancel;
    }
    if (frame == press.frame) {
      if (!began_.empty()) began_ += ", ";
      began_ += press.text;
    }
  }
  if (!began_.empty()) poll->began = began_.c_str();
  next_frame_.store(frame + 1);
}

void ScriptedInputDevice::PollKeys(uint32_t (&keys)[4]) {
  // The logic frame running now is the one the last pad poll began.
  const int64_t frame = next_frame_.load() - 1;
  for (uint32_t& word : keys) word = 0;
  for (size_t i = 0; i < presses_.size(); ++i) {
    const ScriptedPress& press = presses_[i];
    if (!HasKeys(press) || frame < press.frame) continue;
    if (frame - press.frame >= press.frames && keys_seen_[i] != 0) continue;
    keys_seen_[i] = 1;
    for (int32_t w = 0; w < 4; ++w) keys[w] |= press.keys[w];
  }
}

}  // namespace platform
