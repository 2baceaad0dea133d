#pragma once
// A place to sleep until some condition holds: a waiter sleeps on it, and the
// thread that makes the condition true rings it. The job server keeps one per
// job group and one for "any job"; a KtThread one for its finish and its ready
// flag. Ringing costs one load while nobody sleeps, so the ringer pays nothing
// for it in the usual case.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class KtCompletion {
 public:
  KtCompletion() = default;
  KtCompletion(const KtCompletion&) = delete;
  KtCompletion& operator=(const KtCompletion&) = delete;

  // Returns once `done()` holds. A short bounded spin first (a job that is
  // about to end is cheaper to watch than to sleep for), then sleeps; `done`
  // is rechecked after every wake.
  template <typename Done>
  void WaitUntil(Done done) {
    for (int32_t i = 0; i < kSpinChecks; ++i) {
      if (done()) return;
      _Pause();
    }
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    // Pairs with the fence in Ring: either the ringer sees this sleeper, or
    // this check sees the ringer's result.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    {
      std::unique_lock<std::mutex> lock(lock_);
      while (!done()) wake_.wait(lock);
    }
    sleepers_.fetch_sub(1, std::memory_order_relaxed);
  }

  // Returns true once `done()` holds, false when it still does not after
  // `milliseconds` (0 or less: checked once). For waits that are expected to
  // be long (a thread's end at shut-down), so it sleeps at once, until a ring
  // or the deadline; `done` is rechecked after every wake.
  template <typename Done>
  bool WaitUntilFor(int32_t milliseconds, Done done) {
    if (done()) return true;
    if (milliseconds <= 0) return false;
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    // The same pairing with Ring as in WaitUntil.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    bool held;
    {
      std::unique_lock<std::mutex> lock(lock_);
      // The predicate form keeps one deadline across spurious wakes.
      held = wake_.wait_for(lock, std::chrono::milliseconds(milliseconds), done);
    }
    sleepers_.fetch_sub(1, std::memory_order_relaxed);
    return held;
  }

  // Called after the state that a waiter's `done` reads has been stored.
  void Ring() {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (sleepers_.load(std::memory_order_relaxed) == 0) return;
    // Taking the lock orders this ring after a sleeper's check, so a sleeper
    // that has checked is already waiting when the notify comes.
    { std::lock_guard<std::mutex> lock(lock_); }
    wake_.notify_all();
  }

  int32_t sleepers() const { return sleepers_.load(std::memory_order_acquire); }

 private:
  // About a microsecond of pause instructions.
  static constexpr int32_t kSpinChecks = 64;
  static void _Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

  std::atomic<int32_t> sleepers_{0};
  std::mutex lock_;
  std::condition_variable wake_;
};
