#include "postprocess/crash.h"

void Crash::Clear() {
  ++clears_;
  frames_left_ = 0;
  ready_ = 1;
}

void Crash::Start(int32_t pattern, float x, float y) {
  ++starts_;
  pattern_ = pattern;
  x_ = x;
  y_ = y;
  // A running shatter is not ready for another until it has run or is cleared.
  ready_ = 0;
  frames_left_ = kShatterFrames;
}

void Crash::Update() {
  if (frames_left_ <= 0) return;
  if (--frames_left_ == 0) ready_ = 1;
}
