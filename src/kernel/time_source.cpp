#include "kernel/time_source.h"

#include <cmath>

#include "kernel/timer.h"

namespace {

class SystemTimeSource final : public KtTimeSource {
 public:
  uint64_t NowMicroseconds() const override { return GetTimeMicroseconds(); }
};

}  // namespace

KtTimeSource& KtSystemTimeSource() {
  static SystemTimeSource source;
  return source;
}

uint64_t KtFrameStepClock::NowMicroseconds() const {
  // Exact in double for any count a run reaches (n times a 24-bit mantissa).
  return start_ + static_cast<uint64_t>(std::floor(static_cast<double>(steps()) * kPeriodMicroseconds));
}
