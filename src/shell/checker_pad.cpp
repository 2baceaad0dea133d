#include "shell/checker_pad.h"

#include "media/pad.h"

void CheckerPad::Update(uint32_t held) {
  trigger_ = held & ~held_;
  held_ = held;
  repeat_ = 0;
  for (int32_t bit = 0; bit < 32; ++bit) {
    const uint32_t mask = 1u << bit;
    if ((held & mask) == 0) {
      frames_[bit] = 0;
      continue;
    }
    const int32_t frames = frames_[bit]++;
    // The press itself, then every interval from the delay on.
    if (frames == 0 || (frames >= kRepeatDelay && (frames - kRepeatDelay) % kRepeatInterval == 0)) repeat_ |= mask;
  }
}

void CheckerPad::Update(const KtPad* pad) { Update(pad != nullptr ? pad->held() : 0u); }
