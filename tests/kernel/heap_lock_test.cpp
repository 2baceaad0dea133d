// The heaps' lock under contention: more threads than the machine has cores
// take it in turns, so waiters spin out and sleep on the lock word and are
// woken one at a time by the unlocks. Every increment made under the lock
// must count, and every thread must get through.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "kernel/heap.h"

namespace {

TEST(HeapLock, ThreadsThatSleepOnItAllGetThroughAndExcludeEachOther) {
  KtHeapLock lock;
  int64_t counter = 0;  // written only under the lock
  constexpr int kThreads = 16;
  constexpr int kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        std::lock_guard<KtHeapLock> guard(lock);
        // A hold long enough that the others' short spin runs out.
        const int64_t seen = counter;
        for (int k = 0; k < 50; ++k) std::atomic_signal_fence(std::memory_order_seq_cst);
        counter = seen + 1;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, int64_t{kThreads} * kRounds);
  // Free again, with no sleeper left counted: an uncontended take succeeds at once.
  lock.lock();
  lock.unlock();
}

}  // namespace
