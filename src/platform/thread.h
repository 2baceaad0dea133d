#pragma once
// Threads and wait events of the operating system.
#include <atomic>
#include <cstdint>

namespace platform {

// Scheduling levels, in the engine's order from lowest to time-critical.
enum class ThreadPriority : int32_t {
  kLowest = 0,
  kBelowNormal = 1,
  kNormal = 2,
  kAboveNormal = 3,
  kHighest = 4,
  kTimeCritical = 5,
};

struct Thread;  // opaque
using ThreadEntry = int32_t (*)(void* argument);

// Creates a thread that does not run `entry` until ResumeThread. `stack_size`
// 0 takes the system default; `name` (may be null) labels it for debuggers.
Thread* CreateSuspendedThread(uint32_t stack_size, ThreadEntry entry, void* argument, const char* name);
// Records the level and applies it to the thread as far as the system allows
// (raising a priority needs privileges that a game does not have; it then stays).
void SetThreadPriority(Thread* thread, ThreadPriority priority);
ThreadPriority GetThreadPriority(const Thread* thread);
void ResumeThread(Thread* thread);
// Waits until the thread's entry has returned.
void JoinThread(Thread* thread);
// Frees the handle; the thread must have been joined or never resumed.
void CloseThread(Thread* thread);

uint32_t CurrentThreadId();
void YieldThread();
void SleepMilliseconds(uint32_t milliseconds);
// For the short waits of the sound threads, where a millisecond is most of a buffer.
void SleepMicroseconds(uint32_t microseconds);
// Sleeps until the system's monotonic clock (SystemMicroseconds in platform/clock.h)
// reads `deadline`; an absolute deadline, so an interrupted or late sleep does not
// drift. A deadline already past returns at once.
void SleepUntilSystemMicroseconds(uint64_t deadline);
// One step of a short busy wait: tells the processor the thread is spinning
// (a pause instruction), without a system call or giving the core away.
void SpinPause();

struct Event;  // opaque
Event* CreateEvent(bool manual_reset, bool initially_set);
void DestroyEvent(Event* event);
void SetEvent(Event* event);
void ResetEvent(Event* event);
enum class WaitResult { kSignalled, kTimedOut, kFailed };
// Waits for the event; `milliseconds` < 0 waits without limit.
WaitResult WaitEvent(Event* event, int64_t milliseconds);
// As WaitEvent, but also returns (signalled, the event left as it is) once
// `*flag` is non-zero: one of several threads sharing an event can be woken
// on its own. The flag is not cleared; the setter calls WakeEventWaiters.
WaitResult WaitEventOrFlag(Event* event, int64_t milliseconds, const std::atomic<int32_t>* flag);
// Makes every waiter re-check its flag, without setting the event.
void WakeEventWaiters(Event* event);

}  // namespace platform
