#include "platform/clock.h"

#include <atomic>
#include <ctime>

namespace platform {
namespace {

// Nanoseconds of CLOCK_MONOTONIC: the counter runs at 1 GHz.
class SystemClock final : public ClockSource {
 public:
  uint64_t Counter() override {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1'000'000'000ull + uint64_t(ts.tv_nsec);
  }
  uint64_t CounterFrequency() override { return 1'000'000'000ull; }
  uint32_t TickCountMs() override {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1'000'000u);
  }
  LocalTime Now() override {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tm parts{};
    localtime_r(&ts.tv_sec, &parts);
    return LocalTime{uint16_t(parts.tm_year + 1900), uint16_t(parts.tm_mon + 1), uint16_t(parts.tm_mday),
                     uint16_t(parts.tm_hour),        uint16_t(parts.tm_min),     uint16_t(parts.tm_sec),
                     uint16_t(ts.tv_nsec / 1'000'000), uint16_t(parts.tm_wday)};
  }
};

// Never destroyed: a thread still running while the process exits (a job
// worker, a detached helper) may read the clock after static destructors ran.
union SystemClockStorage {
  constexpr SystemClockStorage() : clock() {}
  ~SystemClockStorage() {}
  SystemClock clock;
};
constinit SystemClockStorage g_system_clock_storage;
SystemClock& g_system_clock = g_system_clock_storage.clock;
constinit std::atomic<ClockSource*> g_source{&g_system_clock_storage.clock};

}  // namespace

void SetClockSource(ClockSource* source) { g_source.store(source ? source : &g_system_clock); }

uint64_t Counter() { return g_source.load()->Counter(); }
uint64_t CounterFrequency() { return g_source.load()->CounterFrequency(); }
uint32_t TickCountMs() { return g_source.load()->TickCountMs(); }
LocalTime Now() { return g_source.load()->Now(); }
uint64_t SystemMicroseconds() { return g_system_clock.Counter() / 1000u; }

}  // namespace platform
