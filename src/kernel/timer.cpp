#include "kernel/timer.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <vector>

#include "platform/clock.h"
#include "platform/thread.h"

namespace {

// Ticks per microsecond; 0 until known.
std::atomic<double> g_ticks_per_us{0.0};
std::atomic<int32_t> g_frame_rate{60};
std::atomic<float> g_frame_rate_f{60.0f};

// Lateness of recent wake-ups (microseconds): rises by a quarter of the way to
// a later wake-up, creeps back down by a sixteenth of the difference per
// wake-up. It settles between the usual lateness and the rare late ones
// rather than at the latest: a lone late wake-up on a busy machine (a few milliseconds) no
// longer makes both pacing threads spin their whole margin for the next
// fifty frames, while the steady lateness of a quiet machine is followed as before.
// The lateness is followed up to 2 ms, beyond the slack's bound, so that a
// busy machine is told from a quiet one (IsWakeLatenessBeyondSlack).
constexpr uint64_t kMinWakeSlack = 20;
constexpr uint64_t kMaxWakeSlack = kMaxWakeSlackMicroseconds;
constexpr uint64_t kMaxWakeLateness = 2000;
// The most the slack adds to the followed lateness for the wake-ups' spread.
constexpr uint64_t kMaxWakeSpread = 30;
std::atomic<uint64_t> g_wake_lateness{100};

double TicksPerMicrosecond() {
  double ticks = g_ticks_per_us.load(std::memory_order_relaxed);
  if (ticks <= 0.0) {
    InitTimer();
    ticks = g_ticks_per_us.load(std::memory_order_relaxed);
  }
  return ticks;
}

}  // namespace

void InitTimer() { g_ticks_per_us.store(double(platform::CounterFrequency()) * 1e-6, std::memory_order_relaxed); }

uint64_t GetTimeMicroseconds() {
  const double ticks = TicksPerMicrosecond();
  // A source that reports no frequency has no time to give.
  if (ticks <= 0.0) return 0;
  const double us = double(platform::Counter()) / ticks;
  // Slow counters could push the quotient past what the result holds.
  if (us >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
  return uint64_t(us);
}

uint64_t GetWakeSlackMicroseconds() {
  const uint64_t lateness = g_wake_lateness.load(std::memory_order_relaxed);
  // Half the followed lateness again covers the spread of a quiet machine's
  // wake-ups; beyond 30 us the extra no longer catches late ones (those come
  // milliseconds late) and is only spun: with wake-ups ~110 us late at the
  // median, a slack of half again spun ~100 us a wait, this ~65 us, for the
  // same periods within a microsecond.
  const uint64_t spread = lateness / 2 < kMaxWakeSpread ? lateness / 2 : kMaxWakeSpread;
  const uint64_t slack = lateness + spread + 10;
  return slack < kMinWakeSlack ? kMinWakeSlack : slack > kMaxWakeSlack ? kMaxWakeSlack : slack;
}

void SleepForMicroseconds(uint64_t microseconds) {
  if (microseconds == 0) return;
  const uint64_t deadline = platform::SystemMicroseconds() + microseconds;
  platform::SleepUntilSystemMicroseconds(deadline);
  const uint64_t woke = platform::SystemMicroseconds();
  NoteWakeLateness(woke > deadline ? woke - deadline : 0);
}

void NoteWakeLateness(uint64_t late) {
  const uint64_t known = g_wake_lateness.load(std::memory_order_relaxed);
  const uint64_t capped = late < kMaxWakeLateness ? late : kMaxWakeLateness;
  const uint64_t next = capped >= known ? known + (capped - known + 3) / 4 : known - (known - capped) / 16;
  g_wake_lateness.store(next, std::memory_order_relaxed);
}

bool IsWakeLatenessBeyondSlack() {
  // A busy machine is one whose followed lateness and half again pass the
  // slack's bound (over 260 us), whatever share of that the slack spins.
  const uint64_t lateness = g_wake_lateness.load(std::memory_order_relaxed);
  return lateness + lateness / 2 + 10 > kMaxWakeSlack;
}

void PauseProcessor() { platform::SpinPause(); }

uint64_t GetPaceSpinMicroseconds() { return IsWakeLatenessBeyondSlack() ? 0 : GetWakeSlackMicroseconds(); }

void PaceSpinStep() { platform::SpinPause(); }

uint32_t GetTickCountMs() { return platform::TickCountMs(); }

void GetLocalTimeRecord(KtLocalTime* out) {
  const platform::LocalTime now = platform::Now();
  out->year = now.year;
  out->month = now.month;
  out->day = now.day;
  out->hour = now.hour;
  out->minute = now.minute;
  out->second = now.second;
  out->milliseconds = now.milliseconds;
  out->day_of_week = now.day_of_week;
}

int32_t GetFrameRate() { return g_frame_rate.load(std::memory_order_relaxed); }

float GetFrameRateF() { return g_frame_rate_f.load(std::memory_order_relaxed); }

int32_t SetFrameRate(int32_t rate) {
  g_frame_rate.store(rate, std::memory_order_relaxed);
  g_frame_rate_f.store(float(rate), std::memory_order_relaxed);
  return rate;
}

KtPresentPacing SummarizePresentPeriods(const uint64_t* times, int32_t count, int32_t window, int32_t skip,
                                        double length) {
  KtPresentPacing pacing;
  if (times == nullptr || count <= 0 || window <= 0 || skip < 0 || length <= 0) return pacing;
  const int32_t end = count - std::min(skip, count);  // one past the last present taken
  const int32_t first = std::max(0, end - 1 - window);
  if (end - first < 2) return pacing;
  std::vector<double> late;
  late.reserve(size_t(end - first - 1));
  for (int32_t i = first + 1; i < end; ++i) {
    const double period = times[i] > times[i - 1] ? double(times[i] - times[i - 1]) : 0.0;
    late.push_back(period > length ? period - length : 0.0);
  }
  std::sort(late.begin(), late.end());
  pacing.periods = int32_t(late.size());
  const uint64_t span = times[end - 1] > times[first] ? times[end - 1] - times[first] : 0;
  pacing.mean_period = double(span) / double(pacing.periods);
  pacing.period_ratio = pacing.mean_period / length;
  pacing.late_p99 = late[size_t(double(late.size() - 1) * 0.99)];
  pacing.late_max = late.back();
  return pacing;
}
