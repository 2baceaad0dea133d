#pragma once
// The engine clocks: a monotonic microsecond clock over the performance
// counter, the millisecond tick, the local-time record and the frame rate.
#include <cstdint>

struct KtLocalTime {
  uint16_t year;
  uint16_t month;  // 1-12
  uint16_t day;    // 1-31
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint16_t milliseconds;
  uint16_t day_of_week;  // 0 = Sunday
};

// Takes the counter frequency of the current clock source. Called once at
// start-up; the clock also initialises itself on first use.
void InitTimer();
// Counter ticks divided by ticks per microsecond, truncated.
uint64_t GetTimeMicroseconds();
uint32_t GetTickCountMs();
void GetLocalTimeRecord(KtLocalTime* out);

// The waits of the frame pacing: sleep on an absolute deadline until shortly
// before the frame is due, then take short steps (PaceSpinStep between
// readings) for the wake-up slack that is left.
// How long before a deadline a sleep has to end to wake in time: the lateness
// of recent wake-ups with a margin for their spread (half that lateness, at
// most 30 us), between 20 us and 400 us. A machine whose
// wake-ups come later than that gains nothing from a longer spin (the spinning
// thread is as likely to be put aside as the sleeping one is to wake late),
// and two pacing threads spinning milliseconds a frame would hold most of a core.
uint64_t GetWakeSlackMicroseconds();
// The bound of GetWakeSlackMicroseconds.
inline constexpr uint64_t kMaxWakeSlackMicroseconds = 400;
// Sleeps about `microseconds` on the system's clock (the engine's may be a
// test's, standing still) and learns the wake-up slack from how late it woke.
void SleepForMicroseconds(uint64_t microseconds);
// Takes in one wake-up that came `late` microseconds after its deadline (what
// SleepForMicroseconds does after each sleep).
void NoteWakeLateness(uint64_t late);
// Whether recent wake-ups came later than the slack can cover: the machine is
// busy, and a waiting thread should let others run rather than spin.
bool IsWakeLatenessBeyondSlack();
// How long before a paced wait's deadline its sleep ends, the rest being
// spun: the wake-up slack while it covers the wake-ups; 0 on a busy machine
// (IsWakeLatenessBeyondSlack), where the thread sleeps up to the deadline
// itself. A spin there would still end late and only keep a core from the
// threads waiting for one.
uint64_t GetPaceSpinMicroseconds();
// One step of a wait's final spin: no system call, the core is not given away.
void PauseProcessor();
// One step of a paced wait's final stretch: the processor pause (no system
// call; the reading after it is on time). The stretch is only as long as
// GetPaceSpinMicroseconds, nothing on a busy machine.
void PaceSpinStep();

// One step of a paced wait that is `remaining` microseconds from its deadline:
// sleeps (`sleep(microseconds)`) until `margin` before it, or, inside the
// margin, pauses once (`pause()`); the caller reads its clock again after
// each step. A remaining time of 0 (a clock standing still) only pauses.
// A sleep of less than a quarter of the margin is not taken either: the
// margin is a wake-up's lateness and a half, so such a sleep would wake after
// the deadline and cost a second wake-up. It comes up when a punctual wake-up
// has just lowered the margin below what the first sleep left.
template <class Sleep, class Pause>
void PaceWaitStep(double remaining, double margin, Sleep&& sleep, Pause&& pause) {
  const uint64_t microseconds = remaining > margin ? static_cast<uint64_t>(remaining - margin) : 0;
  if (microseconds > 0 && static_cast<double>(microseconds) * 4.0 >= margin)
    sleep(microseconds);
  else
    pause();
}

// How evenly a run of frames was presented: the periods between consecutive
// presents against the length they were paced to. Lateness is how far a
// period ran past that length (the present wait counts from the previous
// present, so a late present lengthens its period and not the next).
struct KtPresentPacing {
  int32_t periods = 0;       // the periods summed up
  double mean_period = 0;    // microseconds
  double period_ratio = 0;   // the mean period over the paced length
  double late_p99 = 0;       // microseconds, the 99th percentile of the lateness
  double late_max = 0;       // microseconds
};
// Sums up the last `window` periods between `times[0 .. count)` (present
// times in microseconds, oldest first) that end before the last `skip`
// presents, each paced to `length` microseconds; no periods when fewer than
// two presents are left.
KtPresentPacing SummarizePresentPeriods(const uint64_t* times, int32_t count, int32_t window, int32_t skip,
                                        double length);

int32_t GetFrameRate();
float GetFrameRateF();
// Stores the rate and its float; returns the rate.
int32_t SetFrameRate(int32_t rate);
