#include "postprocess/crash.h"

void Crash::Clear() {
  ++clears_;
  ready_ = 1;
}

void Crash::Start(int32_t pattern, float x, float y) {
  ++starts_;
  pattern_ = pattern;
  x_ = x;
  y_ = y;
  // A running shatter is not ready for another until it is cleared.
  ready_ = 0;
}
