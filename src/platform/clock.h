#pragma once
// Clocks of the system: a monotonic counter, a millisecond tick and local time.
#include <cstdint>

namespace platform {

struct LocalTime {
  uint16_t year, month, day, hour, minute, second, milliseconds, day_of_week;  // month 1-12, Sunday 0
};

// The source the clock functions read. The system one is used unless a test
// installs its own (SetClockSource), for instance a counter it steps by hand.
class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual uint64_t Counter() = 0;           // monotonic ticks
  virtual uint64_t CounterFrequency() = 0;  // ticks per second
  virtual uint32_t TickCountMs() = 0;       // milliseconds since an arbitrary start, wrapping
  virtual LocalTime Now() = 0;
};

// Null restores the system clock.
void SetClockSource(ClockSource* source);

uint64_t Counter();
uint64_t CounterFrequency();
uint32_t TickCountMs();
LocalTime Now();

// The system's monotonic clock in microseconds, whichever source is set: for the
// deadlines of waits, which must pass even while a test holds the game's clock still.
uint64_t SystemMicroseconds();

// A clock whose values a test sets directly.
class ManualClock : public ClockSource {
 public:
  uint64_t counter = 0;
  uint64_t frequency = 10'000'000;
  uint32_t tick_ms = 0;
  LocalTime local{2026, 1, 1, 0, 0, 0, 0, 4};
  uint64_t Counter() override { return counter; }
  uint64_t CounterFrequency() override { return frequency; }
  uint32_t TickCountMs() override { return tick_ms; }
  LocalTime Now() override { return local; }
};

}  // namespace platform
