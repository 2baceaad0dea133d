#include "platform/thread.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace platform {

struct Thread {
  pthread_t handle{};
  bool created = false;
  ThreadEntry entry = nullptr;
  void* argument = nullptr;
  char name[16] = {};
  ThreadPriority priority = ThreadPriority::kNormal;
  std::mutex gate_lock;
  std::condition_variable gate;
  bool resumed = false;
  pid_t tid = 0;
};

struct Event {
  std::mutex lock;
  std::condition_variable cv;
  bool manual_reset = false;
  bool set = false;
};

namespace {

// Nice values for the engine's levels; raising above 0 is refused without
// privileges and then quietly stays at normal.
int NiceFor(ThreadPriority p) {
  switch (p) {
    case ThreadPriority::kLowest: return 10;
    case ThreadPriority::kBelowNormal: return 5;
    case ThreadPriority::kNormal: return 0;
    case ThreadPriority::kAboveNormal: return -5;
    case ThreadPriority::kHighest: return -10;
    case ThreadPriority::kTimeCritical: return -15;
  }
  return 0;
}

void ApplyPriority(Thread* t) {
  if (t->tid != 0) setpriority(PRIO_PROCESS, id_t(t->tid), NiceFor(t->priority));
}

void* ThreadMain(void* raw) {
  auto* t = static_cast<Thread*>(raw);
  {
    std::unique_lock<std::mutex> lk(t->gate_lock);
    t->tid = pid_t(syscall(SYS_gettid));
    if (t->name[0]) pthread_setname_np(pthread_self(), t->name);
    t->gate.wait(lk, [t] { return t->resumed; });
    ApplyPriority(t);
  }
  t->entry(t->argument);
  return nullptr;
}

// Sleeps the whole span, a signal notwithstanding.
void SleepFor(timespec ts) {
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

}  // namespace

Thread* CreateSuspendedThread(uint32_t stack_size, ThreadEntry entry, void* argument, const char* name) {
  auto* t = new (std::nothrow) Thread;
  if (!t) return nullptr;
  t->entry = entry;
  t->argument = argument;
  if (name) {
    std::strncpy(t->name, name, sizeof(t->name) - 1);
  }
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  if (stack_size != 0) {
    size_t size = stack_size < PTHREAD_STACK_MIN ? size_t(PTHREAD_STACK_MIN) : size_t(stack_size);
    pthread_attr_setstacksize(&attr, size);
  }
  t->created = pthread_create(&t->handle, &attr, ThreadMain, t) == 0;
  pthread_attr_destroy(&attr);
  if (!t->created) {
    delete t;
    return nullptr;
  }
  return t;
}

void SetThreadPriority(Thread* thread, ThreadPriority priority) {
  if (!thread) return;
  std::lock_guard<std::mutex> lk(thread->gate_lock);
  thread->priority = priority;
  if (thread->resumed) ApplyPriority(thread);
}

ThreadPriority GetThreadPriority(const Thread* thread) {
  return thread ? thread->priority : ThreadPriority::kNormal;
}

void ResumeThread(Thread* thread) {
  if (!thread) return;
  {
    std::lock_guard<std::mutex> lk(thread->gate_lock);
    thread->resumed = true;
  }
  thread->gate.notify_all();
}

void JoinThread(Thread* thread) {
  if (!thread || !thread->created) return;
  if (!thread->resumed) ResumeThread(thread);  // a never-resumed entry must not run
  pthread_join(thread->handle, nullptr);
  thread->created = false;
}

void CloseThread(Thread* thread) {
  if (!thread) return;
  if (thread->created) {
    if (!thread->resumed) {
      // Never resumed: let it run to an empty end.
      thread->entry = [](void*) -> int32_t { return 0; };
      JoinThread(thread);
    } else {
      pthread_detach(thread->handle);
    }
  }
  delete thread;
}

// Asked many times a frame (the command queue's thread checks): a system call
// each time is costly on a virtual machine, so each thread asks the system
// once. A forked child keeps its parent thread's value (the shader translator's
// child never asks).
uint32_t CurrentThreadId() {
  thread_local const uint32_t id = uint32_t(syscall(SYS_gettid));
  return id;
}

void YieldThread() { sched_yield(); }

void SleepMilliseconds(uint32_t milliseconds) {
  SleepFor(timespec{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L});
}

void SleepMicroseconds(uint32_t microseconds) {
  SleepFor(timespec{time_t(microseconds / 1000000), long(microseconds % 1000000) * 1000L});
}

void SleepUntilSystemMicroseconds(uint64_t deadline) {
  // The default timer slack (50 us) would be added to every paced wake-up;
  // the pacing threads ask for wake-ups close to their deadline.
  thread_local const bool fine_slack = prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL) == 0;
  (void)fine_slack;
  const timespec at{time_t(deadline / 1'000'000u), long(deadline % 1'000'000u) * 1000L};
  // A signal ends the sleep early; the deadline stays the same.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#else
  std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
}

Event* CreateEvent(bool manual_reset, bool initially_set) {
  auto* e = new (std::nothrow) Event;
  if (!e) return nullptr;
  e->manual_reset = manual_reset;
  e->set = initially_set;
  return e;
}

void DestroyEvent(Event* event) { delete event; }

void SetEvent(Event* event) {
  if (!event) return;
  {
    std::lock_guard<std::mutex> lk(event->lock);
    // Already set: the set before this one has woken (or is waking) a waiter
    // that has not taken it yet; a second wake would only find the event
    // taken and sleep again.
    if (event->set) return;
    event->set = true;
  }
  if (event->manual_reset) event->cv.notify_all();
  else event->cv.notify_one();
}

void ResetEvent(Event* event) {
  if (!event) return;
  std::lock_guard<std::mutex> lk(event->lock);
  event->set = false;
}

WaitResult WaitEvent(Event* event, int64_t milliseconds) { return WaitEventOrFlag(event, milliseconds, nullptr); }

WaitResult WaitEventOrFlag(Event* event, int64_t milliseconds, const std::atomic<int32_t>* flag) {
  if (!event) return WaitResult::kFailed;
  auto flagged = [flag] { return flag != nullptr && flag->load(std::memory_order_acquire) != 0; };
  auto ready = [event, &flagged] { return event->set || flagged(); };
  std::unique_lock<std::mutex> lk(event->lock);
  if (milliseconds < 0) {
    event->cv.wait(lk, ready);
  } else if (!event->cv.wait_for(lk, std::chrono::milliseconds(milliseconds), ready)) {
    return WaitResult::kTimedOut;
  }
  // A flag's wake leaves the event's signal to the thread it was meant for.
  // The set's one wake may have come to this thread: it is handed on, since
  // a set finding the event already set wakes nobody.
  if (flagged()) {
    if (event->set && !event->manual_reset) event->cv.notify_one();
    return WaitResult::kSignalled;
  }
  if (!event->manual_reset) event->set = false;
  return WaitResult::kSignalled;
}

void WakeEventWaiters(Event* event) {
  if (!event) return;
  // Taking the lock orders the flag's store before a waiter's next check.
  { std::lock_guard<std::mutex> lk(event->lock); }
  event->cv.notify_all();
}

}  // namespace platform
