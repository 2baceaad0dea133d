#include "media/pad.h"

void KtPad::Update(uint32_t held) {
  const uint32_t before = held_;
  held_ = held;
  trigger_ = held & ~before;
  release_ = before & ~held;
  if (held != before) {
    held_frames_ = 0;
    repeat_ = trigger_;
    return;
  }
  repeat_ = 0;
  if (held == 0) return;
  ++held_frames_;
  const int32_t interval = repeat_interval_ > 0 ? repeat_interval_ : 1;
  if (held_frames_ >= repeat_delay_ && (held_frames_ - repeat_delay_) % interval == 0) repeat_ = held;
}
