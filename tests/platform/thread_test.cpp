#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

struct Shared {
  std::atomic<int> runs{0};
  std::atomic<uint32_t> tid{0};
};

int32_t CountRun(void* arg) {
  auto* s = static_cast<Shared*>(arg);
  s->tid = platform::CurrentThreadId();
  s->runs++;
  return 0;
}

}  // namespace

TEST(PlatformThread, SuspendedUntilResumed) {
  Shared s;
  platform::Thread* t = platform::CreateSuspendedThread(0, CountRun, &s, "q7_test_thread");
  ASSERT_NE(t, nullptr);
  platform::SleepMilliseconds(20);
  EXPECT_EQ(s.runs.load(), 0);
  platform::SetThreadPriority(t, platform::ThreadPriority::kLowest);
  EXPECT_EQ(platform::GetThreadPriority(t), platform::ThreadPriority::kLowest);
  platform::ResumeThread(t);
  platform::JoinThread(t);
  platform::CloseThread(t);
  EXPECT_EQ(s.runs.load(), 1);
  EXPECT_NE(s.tid.load(), platform::CurrentThreadId());
}

TEST(PlatformThread, NeverResumedThreadClosesWithoutRunning) {
  Shared s;
  platform::Thread* t = platform::CreateSuspendedThread(0x10000, CountRun, &s, nullptr);
  ASSERT_NE(t, nullptr);
  platform::CloseThread(t);
  EXPECT_EQ(s.runs.load(), 0);
}

TEST(PlatformEvent, AutoResetWakesOnceAndTimesOut) {
  platform::Event* e = platform::CreateEvent(false, false);
  platform::SetEvent(e);
  EXPECT_EQ(platform::WaitEvent(e, 0), platform::WaitResult::kSignalled);
  // Auto-reset: the first wait consumed the signal.
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(platform::WaitEvent(e, 10), platform::WaitResult::kTimedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5));
  platform::DestroyEvent(e);
}

TEST(PlatformEvent, ManualResetStaysSetUntilReset) {
  platform::Event* e = platform::CreateEvent(true, true);
  EXPECT_EQ(platform::WaitEvent(e, 0), platform::WaitResult::kSignalled);
  EXPECT_EQ(platform::WaitEvent(e, 0), platform::WaitResult::kSignalled);
  platform::ResetEvent(e);
  EXPECT_EQ(platform::WaitEvent(e, 0), platform::WaitResult::kTimedOut);
  platform::DestroyEvent(e);
  EXPECT_EQ(platform::WaitEvent(nullptr, 0), platform::WaitResult::kFailed);
}

TEST(PlatformEvent, WakesAWaitingThread) {
  struct Ctx {
    platform::Event* event;
    std::atomic<bool> woke{false};
  } ctx{platform::CreateEvent(false, false)};
  platform::Thread* t = platform::CreateSuspendedThread(
      0,
      [](void* arg) -> int32_t {
        auto* c = static_cast<Ctx*>(arg);
        c->woke = platform::WaitEvent(c->event, -1) == platform::WaitResult::kSignalled;
        return 0;
      },
      &ctx, "q7_test_waiter");
  platform::ResumeThread(t);
  platform::SetEvent(ctx.event);
  platform::JoinThread(t);
  platform::CloseThread(t);
  EXPECT_TRUE(ctx.woke.load());
  platform::DestroyEvent(ctx.event);
}

// A set wakes one waiter; when that one was woken by its own flag, it hands
// the set on to a thread waiting for the event itself (a further set that
// finds the event still set wakes nobody, so the hand-on is the only wake).
TEST(PlatformEvent, AWaiterWokenByItsFlagHandsTheSetOn) {
  for (int round = 0; round < 20; ++round) {
    platform::Event* e = platform::CreateEvent(false, false);
    std::atomic<int32_t> flag{0};
    std::atomic<int> flagged_result{-1};
    std::atomic<int> plain_result{-1};
    std::thread flagged([&] { flagged_result = int(platform::WaitEventOrFlag(e, 5000, &flag)); });
    platform::SleepMilliseconds(2);
    std::thread plain([&] { plain_result = int(platform::WaitEvent(e, 5000)); });
    platform::SleepMilliseconds(2);
    // The flag is raised without WakeEventWaiters: only the set's wake goes out.
    flag = 1;
    platform::SetEvent(e);
    plain.join();
    EXPECT_EQ(plain_result.load(), int(platform::WaitResult::kSignalled)) << "round " << round;
    platform::WakeEventWaiters(e);
    flagged.join();
    EXPECT_EQ(flagged_result.load(), int(platform::WaitResult::kSignalled));
    // The set was taken once: nothing is left for a third wait.
    EXPECT_EQ(platform::WaitEvent(e, 0), platform::WaitResult::kTimedOut);
    platform::DestroyEvent(e);
  }
}
