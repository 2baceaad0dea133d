#include "media/pad.h"

#include <cmath>

#include "platform/input_device.h"

namespace {

// Direction bits of the processed sticks: (axis, negative side, positive side).
struct StickBits {
  int32_t axis;
  uint32_t negative;
  uint32_t positive;
};
constexpr StickBits kStickBits[] = {
    {kKtPadAxisLeftX, 0x4000, 0x8000},
    {kKtPadAxisLeftY, 0x1000, 0x2000},
    {kKtPadAxisRightX, 0x40000, 0x80000},
    {kKtPadAxisRightY, 0x10000, 0x20000},
};

float TriggerValue(float v, float dead_zone) {
  if (dead_zone >= 1.0f) return 0.0f;
  if (v > dead_zone) return (v - dead_zone) / (1.0f - dead_zone);
  if (v < -dead_zone) return (v + dead_zone) / (1.0f - dead_zone);
  return 0.0f;
}

}  // namespace

uint32_t KtPad::ReadRaw(int32_t connected, const platform::PadPoll& reading, float (&axes)[kKtPadAxisCount]) {
  if (!connected) return 0;
  for (int32_t i = 0; i < platform::kPadRawAxisCount; ++i) axes[i] = reading.axes[i];
  return reading.buttons;
}

void KtPad::_ProcessSticks() {
  for (int32_t stick = 0; stick < 2; ++stick) {
    float& x = axes_[stick * 2];
    float& y = axes_[stick * 2 + 1];
    float& magnitude = axes_[kKtPadAxisLeftMagnitude + stick];
    const float length = std::sqrt(x * x + y * y);
    if (!(length > 0.0f)) {
      x = y = magnitude = 0.0f;
      continue;
    }
    const float m = std::fmin(length, 1.0f);
    const float dz = stick_dead_zone_;
    const float scaled = dz >= 1.0f ? 0.0f : (m > dz ? (m - dz) / (1.0f - dz) : 0.0f);
    magnitude = scaled;
    x = x * scaled / length;
    y = y * scaled / length;
  }
}

void KtPad::_UpdateRepeat() {
  repeat_ = 0;
  if (held_ == repeat_reference_ && held_ != 0) {
    if (--repeat_counter_ <= 0) {
      repeat_ = held_;
      repeat_counter_ = repeat_interval_;
    }
  } else {
    repeat_reference_ = held_;
    repeat_counter_ = repeat_delay_;
  }
  if (trigger_ != 0) repeat_ = trigger_;
}

int32_t KtPad::Update(int32_t connected, const platform::PadPoll& reading) {
  previous_ = held_;
  for (float& value : axes_) value = 0.0f;
  uint32_t mask = ReadRaw(connected, reading, axes_);
  _ProcessSticks();
  axes_[kKtPadAxisLeftTrigger] = TriggerValue(axes_[kKtPadAxisLeftTrigger], trigger_dead_zone_);
  axes_[kKtPadAxisRightTrigger] = TriggerValue(axes_[kKtPadAxisRightTrigger], trigger_dead_zone_);
  for (const StickBits& bits : kStickBits) {
    if (axes_[bits.axis] < -stick_threshold_) mask |= bits.negative;
    if (axes_[bits.axis] > stick_threshold_) mask |= bits.positive;
  }
  if (axes_[kKtPadAxisLeftTrigger] > trigger_threshold_) mask |= 0x400;
  if (axes_[kKtPadAxisRightTrigger] > trigger_threshold_) mask |= 0x800;
  held_ = mask;
  trigger_ = held_ & ~previous_;
  release_ = previous_ & ~held_;
  _UpdateRepeat();
  for (int32_t button = 0; button < kKtPadButtonCount; ++button)
    held_frames_[button] = (held_ >> button & 1u) != 0 ? held_frames_[button] + 1 : 0;
  connected_ = connected;
  return connected;
}
