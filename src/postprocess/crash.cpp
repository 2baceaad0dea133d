#include "postprocess/crash.h"

#include <new>

namespace {
Crash* g_crash = nullptr;
}

Crash* Crash::GetInstance() {
  if (g_crash == nullptr) g_crash = new (std::nothrow) Crash();
  return g_crash;
}

void Crash::Destroy() {
  delete g_crash;
  g_crash = nullptr;
}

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
