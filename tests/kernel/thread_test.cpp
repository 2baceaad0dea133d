#include "kernel/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/thread.h"

namespace {

// Clears the hook slots after every test, whatever it set.
class ThreadTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (int32_t slot = 0; slot < 6; ++slot) KtSetThreadHook(slot, nullptr, nullptr);
  }
};

// Waits for a body to return without waking it (WaitFinished would).
void YieldUntilFinished(KtThread& thread) {
  while (!thread.finished()) platform::YieldThread();
}

class RunThread : public KtThread {
 public:
  using KtThread::KtThread;
  ~RunThread() override { Stop(); }
  int32_t Run() override {
    ran_run = true;
    return 11;
  }
  std::atomic<bool> ran_run{false};
};

TEST_F(ThreadTest, CallbackRunsInsteadOfRun) {
  std::atomic<bool> ran_callback{false};
  RunThread thread(
      "callback",
      [](KtThread*, void* data) -> int32_t {
        static_cast<std::atomic<bool>*>(data)->store(true);
        return 22;
      },
      &ran_callback, kKtThreadHookMain, nullptr);
  EXPECT_FALSE(thread.started());
  thread.Start(0, kKtThreadPriorityNormal);
  EXPECT_TRUE(thread.started());
  YieldUntilFinished(thread);
  EXPECT_TRUE(ran_callback);
  EXPECT_FALSE(thread.ran_run);
  EXPECT_EQ(thread.result(), 22);
}

TEST_F(ThreadTest, WithoutCallbackTheClassRunRuns) {
  RunThread thread("run", kKtThreadHookMain, nullptr);
  thread.Start(0, kKtThreadPriorityNormal);
  YieldUntilFinished(thread);
  EXPECT_TRUE(thread.ran_run);
  EXPECT_EQ(thread.result(), 11);
}

TEST_F(ThreadTest, BodyRunsOnItsOwnThreadWithItsPriorityAlreadySet) {
  struct Seen {
    platform::ThreadPriority priority;
    uint32_t id;
  };
  struct Case {
    int32_t type;
    platform::ThreadPriority priority;
  };
  const Case cases[] = {
      {0, platform::ThreadPriority::kLowest},      {1, platform::ThreadPriority::kBelowNormal},
      {2, platform::ThreadPriority::kNormal},      {3, platform::ThreadPriority::kAboveNormal},
      {4, platform::ThreadPriority::kHighest},     {5, platform::ThreadPriority::kTimeCritical},
      {7, platform::ThreadPriority::kLowest},      {-1, platform::ThreadPriority::kLowest},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.type);
    Seen seen{platform::ThreadPriority::kNormal, 0};
    KtThread thread(
        "priority",
        [](KtThread* self, void* data) -> int32_t {
          // The thread was made suspended and given its level before it ran.
          *static_cast<Seen*>(data) = Seen{platform::GetThreadPriority(self->handle()), KtGetCurrentThreadId()};
          return 0;
        },
        &seen, kKtThreadHookMain, nullptr);
    thread.Start(0, test.type);
    YieldUntilFinished(thread);
    EXPECT_EQ(seen.priority, test.priority);
    EXPECT_EQ(platform::GetThreadPriority(thread.handle()), test.priority);
    EXPECT_EQ(thread.thread_id(), seen.id);
    EXPECT_NE(thread.thread_id(), KtGetCurrentThreadId());
  }
}

TEST_F(ThreadTest, SecondStartDoesNothing) {
  std::atomic<int> runs{0};
  KtThread thread(
      "twice",
      [](KtThread*, void* data) -> int32_t {
        ++*static_cast<std::atomic<int>*>(data);
        return 0;
      },
      &runs, kKtThreadHookMain, nullptr);
  thread.Start(0, kKtThreadPriorityNormal);
  platform::Thread* handle = thread.handle();
  thread.Start(0, kKtThreadPriorityHighest);
  YieldUntilFinished(thread);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(thread.handle(), handle);
  EXPECT_EQ(platform::GetThreadPriority(handle), platform::ThreadPriority::kNormal);
}

struct HookLog {
  std::mutex lock;
  std::vector<std::string> entries;
  void Add(std::string entry) {
    std::lock_guard<std::mutex> guard(lock);
    entries.push_back(std::move(entry));
  }
};

void LogHook(int32_t hook_type, int32_t phase, void* data) {
  auto* slot = static_cast<std::pair<HookLog*, const char*>*>(data);
  slot->first->Add(std::string(slot->second) + " type=" + std::to_string(hook_type) +
                   " phase=" + std::to_string(phase));
}

int32_t LogBody(KtThread* thread, void* data) {
  static_cast<HookLog*>(data)->Add("body");
  return thread->hook_type();
}

TEST_F(ThreadTest, HooksRunAroundTheBodyInSlotOrder) {
  HookLog log;
  std::pair<HookLog*, const char*> slot1{&log, "slot1"};
  std::pair<HookLog*, const char*> slot3{&log, "slot3"};
  // Set out of order: the slot number decides the calling order.
  KtSetThreadHook(3, &LogHook, &slot3);
  KtSetThreadHook(1, &LogHook, &slot1);
  {
    KtThread thread("hooks", &LogBody, &log, kKtThreadHookDraw, nullptr);
    thread.Start(0, kKtThreadPriorityNormal);
    YieldUntilFinished(thread);
  }
  const std::vector<std::string> expected = {
      "slot1 type=4 phase=0", "slot3 type=4 phase=0", "body", "slot1 type=4 phase=1", "slot3 type=4 phase=1",
  };
  EXPECT_EQ(log.entries, expected);
}

TEST_F(ThreadTest, HookInTheLastSlotAloneIsCalled) {
  HookLog log;
  std::pair<HookLog*, const char*> slot5{&log, "slot5"};
  KtSetThreadHook(5, &LogHook, &slot5);
  KtSetThreadHook(6, &LogHook, &slot5);   // out of range: ignored
  KtSetThreadHook(-1, &LogHook, &slot5);  // out of range: ignored
  {
    KtThread thread("hook5", &LogBody, &log, kKtThreadHookVideo, nullptr);
    thread.Start(0, kKtThreadPriorityNormal);
    YieldUntilFinished(thread);
  }
  const std::vector<std::string> expected = {"slot5 type=2 phase=0", "body", "slot5 type=2 phase=1"};
  EXPECT_EQ(log.entries, expected);

  // Called directly, as the window thread does for itself.
  log.entries.clear();
  KtCallThreadHooks(kKtThreadHookWindow, 0);
  EXPECT_EQ(log.entries, std::vector<std::string>{"slot5 type=1 phase=0"});
}

TEST_F(ThreadTest, WakeAndReadyHandshake) {
  KtThread thread(
      "handshake",
      [](KtThread* self, void*) -> int32_t {
        if (!self->WaitWake(0)) return -1;
        self->SetReady();
        if (!self->WaitWake(0)) return -2;
        return 1;
      },
      nullptr, kKtThreadHookMain, nullptr);
  EXPECT_TRUE(thread.IsReady());  // ready starts set
  thread.ClearReady();
  EXPECT_FALSE(thread.IsReady());
  thread.Start(0, kKtThreadPriorityNormal);
  EXPECT_FALSE(thread.IsReady());  // the body waits for the first wake
  thread.Wake();
  thread.WaitReady();
  EXPECT_TRUE(thread.IsReady());
  thread.Wake();
  YieldUntilFinished(thread);
  EXPECT_EQ(thread.result(), 1);
}

TEST_F(ThreadTest, WaitWakeTimesOutAsSuccess) {
  struct Outcome {
    bool woke = false;
    double milliseconds = 0;
  } outcome;
  KtThread thread(
      "timeout",
      [](KtThread* self, void* data) -> int32_t {
        auto start = std::chrono::steady_clock::now();
        bool woke = self->WaitWake(10);
        auto* out = static_cast<Outcome*>(data);
        out->woke = woke;
        out->milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return 0;
      },
      &outcome, kKtThreadHookMain, nullptr);
  thread.Start(0, kKtThreadPriorityNormal);
  YieldUntilFinished(thread);
  EXPECT_TRUE(outcome.woke);
  EXPECT_GE(outcome.milliseconds, 5.0);
  EXPECT_LT(outcome.milliseconds, 5000.0);
}

TEST_F(ThreadTest, WaitEventReportsFailureWithoutAnEvent) {
  KtEventHandle none = nullptr;
  EXPECT_FALSE(KtWaitEvent(nullptr, 1));
  EXPECT_FALSE(KtWaitEvent(&none, 1));
  KtThread never_started("idle", kKtThreadHookMain, nullptr);
  EXPECT_FALSE(never_started.WaitWake(1));  // the own event comes with Start

  KtEventHandle event = platform::CreateEvent(false, false);
  platform::SetEvent(event);
  EXPECT_TRUE(KtWaitEvent(&event, 0));
  EXPECT_TRUE(KtWaitEvent(&event, 1));  // timed out: still true
  platform::DestroyEvent(event);
}

TEST_F(ThreadTest, StopWakesAWaitingBodyAndWaitsForIt) {
  KtThread thread(
      "stop",
      [](KtThread* self, void*) -> int32_t {
        int32_t wakes = 0;
        while (!self->stop_requested()) {
          self->WaitWake(0);
          ++wakes;
        }
        return wakes;
      },
      nullptr, kKtThreadHookMain, nullptr);
  thread.Start(0, kKtThreadPriorityNormal);
  thread.Stop();
  EXPECT_TRUE(thread.stop_requested());
  EXPECT_TRUE(thread.finished());
}

TEST_F(ThreadTest, WaitFinishedWakesUntilTheBodyReturns) {
  KtThread thread(
      "wait",
      [](KtThread* self, void*) -> int32_t {
        for (int i = 0; i < 3; ++i) self->WaitWake(0);
        return 3;
      },
      nullptr, kKtThreadHookMain, nullptr);
  thread.Start(0, kKtThreadPriorityNormal);
  thread.WaitFinished();
  EXPECT_TRUE(thread.finished());
  EXPECT_EQ(thread.result(), 3);
}

TEST_F(ThreadTest, DestructorStopsAndJoinsARunningThread) {
  std::atomic<bool> returned{false};
  {
    KtThread thread(
        "joined",
        [](KtThread* self, void* data) -> int32_t {
          while (!self->stop_requested()) self->WaitWake(0);
          static_cast<std::atomic<bool>*>(data)->store(true);
          return 0;
        },
        &returned, kKtThreadHookMain, nullptr);
    thread.Start(0, kKtThreadPriorityNormal);
  }
  EXPECT_TRUE(returned);
}

TEST_F(ThreadTest, NeverStartedThreadIsDestroyedAtOnce) {
  auto* thread = new KtThread("idle", kKtThreadHookMain, nullptr);
  ASSERT_NE(thread, nullptr);
  thread->RequestStop();
  thread->WaitFinished();  // nothing to wait for
  thread->Stop();
  EXPECT_FALSE(thread->finished());
  delete thread;
}

// Polls the stop flag; the shared event is left to its owner.
int32_t PollUntilStopped(KtThread* self, void*) {
  while (!self->stop_requested()) platform::YieldThread();
  return 0;
}

TEST_F(ThreadTest, SharedEventIsNeitherSignalledNorClosedByTheThreads) {
  KtEventHandle shared = platform::CreateEvent(false, false);
  {
    KtThread stopped("shared1", &PollUntilStopped, nullptr, kKtThreadHookJob, &shared);
    KtThread destroyed("shared2", &PollUntilStopped, nullptr, kKtThreadHookJob, &shared);
    stopped.Start(0, kKtThreadPriorityNormal);
    destroyed.Start(0, kKtThreadPriorityNormal);
    stopped.Stop();
    EXPECT_TRUE(stopped.finished());
  }
  // Still the same event, still not signalled.
  EXPECT_EQ(platform::WaitEvent(shared, 0), platform::WaitResult::kTimedOut);
  platform::SetEvent(shared);
  EXPECT_EQ(platform::WaitEvent(shared, 0), platform::WaitResult::kSignalled);
  platform::DestroyEvent(shared);
}

TEST_F(ThreadTest, SharedEventWakesOneThreadPerSignal) {
  KtEventHandle shared = platform::CreateEvent(false, false);
  std::atomic<int> woken{0};
  auto body = [](KtThread* self, void* data) -> int32_t {
    self->WaitWake(0);
    ++*static_cast<std::atomic<int>*>(data);
    return 0;
  };
  KtThread first("worker1", body, &woken, kKtThreadHookJob, &shared);
  KtThread second("worker2", body, &woken, kKtThreadHookJob, &shared);
  first.Start(0, kKtThreadPriorityNormal);
  second.Start(0, kKtThreadPriorityNormal);
  first.Wake();
  while (woken < 1) platform::YieldThread();
  second.Wake();
  while (woken < 2) platform::YieldThread();
  YieldUntilFinished(first);
  YieldUntilFinished(second);
  EXPECT_EQ(woken, 2);
  platform::DestroyEvent(shared);
}

// WaitFinished reaches the one thread it is called on, however many sleep on
// the shared event: the others are not woken and the event is not signalled.
TEST_F(ThreadTest, WaitFinishedWakesItsThreadAloneOnASharedEvent) {
  KtEventHandle shared = platform::CreateEvent(false, false);
  std::atomic<int> woken{0};
  auto body = [](KtThread* self, void* data) -> int32_t {
    while (!self->stop_requested()) {
      self->WaitWake(0);
      ++*static_cast<std::atomic<int>*>(data);
    }
    return 0;
  };
  std::atomic<int> target_woken{0};
  KtThread target("target", body, &target_woken, kKtThreadHookJob, &shared);
  KtThread other1("other1", body, &woken, kKtThreadHookJob, &shared);
  KtThread other2("other2", body, &woken, kKtThreadHookJob, &shared);
  target.Start(0, kKtThreadPriorityNormal);
  other1.Start(0, kKtThreadPriorityNormal);
  other2.Start(0, kKtThreadPriorityNormal);
  target.RequestStop();
  target.WaitFinished();
  EXPECT_TRUE(target.finished());
  EXPECT_EQ(woken, 0);
  EXPECT_EQ(platform::WaitEvent(shared, 0), platform::WaitResult::kTimedOut);
  other1.RequestStop();
  other2.RequestStop();
  other1.WaitFinished();
  other2.WaitFinished();
  EXPECT_TRUE(other1.finished() && other2.finished());
  platform::DestroyEvent(shared);
}

// A gate the test opens: a manual-reset event, so every waiter passes once open.
struct Gate {
  Gate() : event(platform::CreateEvent(true, false)) {}
  ~Gate() { platform::DestroyEvent(event); }
  void Open() { platform::SetEvent(event); }
  void Pass() { platform::WaitEvent(event, -1); }
  platform::Event* event;
};

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The thread exists and runs, but its body has not begun (held in its start
// hook): a wait for its end must not take "no body running" for "ended".
TEST_F(ThreadTest, WaitFinishedForWaitsForABodyThatHasNotStartedYet) {
  Gate gate;
  std::atomic<bool> body_ran{false};
  KtSetThreadHook(
      0,
      [](int32_t, int32_t phase, void* data) {
        if (phase == 0) static_cast<Gate*>(data)->Pass();
      },
      &gate);
  KtThread thread(
      "held",
      [](KtThread*, void* data) -> int32_t {
        static_cast<std::atomic<bool>*>(data)->store(true);
        return 5;
      },
      &body_ran, kKtThreadHookMain, nullptr);
  thread.Start(0, kKtThreadPriorityNormal);
  EXPECT_FALSE(thread.WaitFinishedFor(0));
  EXPECT_FALSE(thread.WaitFinishedFor(50));
  EXPECT_FALSE(body_ran);
  EXPECT_FALSE(thread.finished());
  gate.Open();
  EXPECT_TRUE(thread.WaitFinishedFor(120000));
  EXPECT_TRUE(body_ran);
  EXPECT_EQ(thread.result(), 5);
  EXPECT_TRUE(thread.WaitFinishedFor(0));  // stays ended
}

TEST_F(ThreadTest, WaitFinishedForTimesOutWhileTheBodyRunsThenSeesItsEnd) {
  Gate gate;
  KtThread thread(
      "busy",
      [](KtThread*, void* data) -> int32_t {
        static_cast<Gate*>(data)->Pass();
        return 9;
      },
      &gate, kKtThreadHookMain, nullptr);
  thread.Start(0, kKtThreadPriorityNormal);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(thread.WaitFinishedFor(100));
  EXPECT_GE(MillisecondsSince(start), 95.0);  // slept out its limit
  EXPECT_FALSE(thread.finished());
  // The end wakes a waiter that still has most of its limit left.
  std::thread opener([&gate] {
    platform::SleepMilliseconds(20);
    gate.Open();
  });
  const auto second = std::chrono::steady_clock::now();
  EXPECT_TRUE(thread.WaitFinishedFor(120000));
  EXPECT_LT(MillisecondsSince(second), 60000.0);
  opener.join();
  EXPECT_TRUE(thread.finished());
  EXPECT_EQ(thread.result(), 9);
}

TEST_F(ThreadTest, WaitFinishedForANeverStartedThreadReturnsAtOnce) {
  KtThread idle("idle", kKtThreadHookMain, nullptr);
  EXPECT_TRUE(idle.WaitFinishedFor(0));
  EXPECT_TRUE(idle.WaitFinishedFor(60000));
}

// The timed wait sleeps: through a whole time-out its condition is looked at
// only a few times (once before sleeping, once at the deadline, and after any
// spurious wake), and a ring ends the sleep early.
TEST_F(ThreadTest, CompletionTimedWaitSleepsRatherThanPolls) {
  KtCompletion completion;
  int32_t checks = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(completion.WaitUntilFor(200, [&checks] {
    ++checks;
    return false;
  }));
  EXPECT_GE(MillisecondsSince(start), 195.0);
  EXPECT_LE(checks, 6);
  EXPECT_EQ(completion.sleepers(), 0);

  checks = 0;
  EXPECT_FALSE(completion.WaitUntilFor(0, [&checks] {
    ++checks;
    return false;
  }));
  EXPECT_EQ(checks, 1);

  std::atomic<bool> done{false};
  std::atomic<int32_t> ringer_checks{0};
  std::thread ringer([&] {
    // Rings once the waiter sleeps, so the ring is what wakes it.
    while (completion.sleepers() == 0) platform::YieldThread();
    done.store(true);
    completion.Ring();
  });
  const auto ringed = std::chrono::steady_clock::now();
  EXPECT_TRUE(completion.WaitUntilFor(120000, [&] {
    ++ringer_checks;
    return done.load();
  }));
  EXPECT_LT(MillisecondsSince(ringed), 60000.0);
  EXPECT_LE(ringer_checks.load(), 6);
  ringer.join();
}

TEST_F(ThreadTest, PrimaryThreadIsTheOneThatRecordedItself) {
  RecordPrimaryThreadId();
  EXPECT_TRUE(IsPrimaryThread());
  EXPECT_EQ(KtGetCurrentThreadId(), platform::CurrentThreadId());
  struct Seen {
    bool primary = true;
    uint32_t id = 0;
  } seen;
  KtThread thread(
      "secondary",
      [](KtThread*, void* data) -> int32_t {
        *static_cast<Seen*>(data) = Seen{IsPrimaryThread(), KtGetCurrentThreadId()};
        return 0;
      },
      &seen, kKtThreadHookMain, nullptr);
  thread.Start(0, kKtThreadPriorityNormal);
  YieldUntilFinished(thread);
  EXPECT_FALSE(seen.primary);
  EXPECT_EQ(seen.id, thread.thread_id());
}

TEST_F(ThreadTest, GlobalLockIsReentrantAndExclusive) {
  KtGlobalLockInit();
  KtGlobalLock();
  KtGlobalLock();  // re-entered by its owner
  KtGlobalUnlock();
  KtGlobalUnlock();

  constexpr int kRounds = 20000;
  int counter = 0;  // guarded by the global lock only
  auto body = [](KtThread*, void* data) -> int32_t {
    for (int i = 0; i < kRounds; ++i) {
      KtGlobalLock();
      ++*static_cast<int*>(data);
      KtGlobalUnlock();
    }
    return 0;
  };
  {
    KtThread a("lock1", body, &counter, kKtThreadHookMain, nullptr);
    KtThread b("lock2", body, &counter, kKtThreadHookMain, nullptr);
    a.Start(0, kKtThreadPriorityNormal);
    b.Start(0, kKtThreadPriorityNormal);
    YieldUntilFinished(a);
    YieldUntilFinished(b);
  }
  EXPECT_EQ(counter, 2 * kRounds);
  KtGlobalLockDelete();
}

}  // namespace
