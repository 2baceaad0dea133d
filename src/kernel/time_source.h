#pragma once
// Where game behaviour reads the time (play time, pointer timing, the pacer's
// frame clock): the engine's microsecond clock by default, or a clock that
// moves one logic frame at a time, for runs that must decide the same way at
// the same frame whatever the machine's speed. Handed to whoever reads it.
#include <atomic>
#include <cstdint>

class KtTimeSource {
 public:
  virtual ~KtTimeSource() = default;
  virtual uint64_t NowMicroseconds() const = 0;
};

// GetTimeMicroseconds.
KtTimeSource& KtSystemTimeSource();

// Stands still between logic frames; Step moves it exactly one logic frame
// (16666.666 us, the pacer's grid). The reading after n steps is the start
// plus n periods rounded down, so the fraction carries and no error builds up.
class KtFrameStepClock final : public KtTimeSource {
 public:
  // The grid of the 60 Hz pacing: the float 16666.666f (16666.666015625 exactly).
  static constexpr double kPeriodMicroseconds = static_cast<double>(16666.666f);

  explicit KtFrameStepClock(uint64_t start_microseconds = 0) : start_(start_microseconds) {}

  uint64_t NowMicroseconds() const override;
  // One logic frame on; from one thread, read from any.
  void Step() { steps_.fetch_add(1, std::memory_order_acq_rel); }
  uint64_t steps() const { return steps_.load(std::memory_order_acquire); }

 private:
  uint64_t start_;
  std::atomic<uint64_t> steps_{0};
};
