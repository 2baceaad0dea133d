// Reads arbitrary bytes as a "--input" script: the reader either refuses it
// with "LINE: what is wrong" on one line, or gives presses whose frames and
// repeats are in range, and a device playing them (its keyed lines fed events
// made of their own texts) runs frames without fault. Seeds: scripts of the
// forms the README and the e2e tests use.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input_device.h"
#include "shell/input_script.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<platform::ScriptedPress> presses;
  std::string error;
  if (!ParseInputScript(text, &presses, &error)) {
    Check(!error.empty() && error.find('\n') == std::string::npos);
    // "LINE: ..." with a line number from 1.
    Check(error[0] >= '1' && error[0] <= '9' && error.find(": ") != std::string::npos);
    return 0;
  }
  int32_t group = -1;
  for (const platform::ScriptedPress& press : presses) {
    Check(press.frame >= 0 && press.frames >= 1);
    Check(press.every == 0 || (press.every > press.frames && !press.after.empty()));
    Check(press.after.empty() == (press.group < 0));
    Check(press.group < 0 || press.group == group || press.group == group + 1);
    if (press.group >= 0) group = press.group;
    Check(press.buttons != 0 || press.decide || press.cancel ||
          (press.keys[0] | press.keys[1] | press.keys[2] | press.keys[3]) != 0 || press.axis_mask != 0 ||
          press.mouse_buttons != 0 || press.mouse_x != 0 || press.mouse_y != 0 || press.wheel != 0);
    for (int32_t axis = 0; axis < platform::kPadRawAxisCount; ++axis)
      Check((press.axis_mask >> axis & 1u) == 0 || (press.axes[axis] >= (axis < 4 ? -1.0f : 0.0f) && press.axes[axis] <= 1.0f));
  }
  std::vector<std::string> events;
  for (const platform::ScriptedPress& press : presses) {
    if (!press.after.empty() && (events.empty() || events.back() != press.after)) events.push_back(press.after);
  }
  platform::ScriptedInputDevice device(presses);
  size_t next_event = 0;
  for (int64_t frame = 0; frame < 400; ++frame) {
    if (frame % 7 == 3 && next_event < events.size()) device.Report("story 0010 " + events[next_event++]);
    // The frame's keys and mouse at its input hand-over, before its pad poll;
    // the window thread reads nothing of a script.
    Check(device.InputFollowsLogicFrames());
    uint32_t keys[4];
    device.PollLogicFrameKeys(keys);
    platform::MouseReading mouse;
    Check(device.PollLogicFrameMouse(&mouse));
    platform::PadPoll poll;
    device.PollPad(&poll);
    Check(poll.frame == frame);
    device.PollKeys(keys);
    Check((keys[0] | keys[1] | keys[2] | keys[3]) == 0);
    Check(!device.PollMouse(&mouse));
  }
  return 0;
}
