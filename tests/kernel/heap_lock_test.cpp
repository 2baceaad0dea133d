// The heaps' lock under contention: more threads than the machine has cores
// take it in turns, so waiters spin out and sleep on the lock word and are
// woken by the unlocks. Every increment made under the lock must count, every block must
// go to one thread at a time, and every thread must get through.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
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

// Holds long enough for a waiter's spin to run out, so that waiters sleep, are
// woken, spin again and sleep again while the others keep taking the lock. A
// wake given while its sleeper was back in its spin must still reach the next
// sleeper: no sleep may run out its time and find the lock free.
TEST(HeapLock, AWakeThatFindsNoSleeperStillReachesTheNextOne) {
  for (const int threads_count : {2}) {
    KtHeapLock lock;
    int64_t counter = 0;
    constexpr int kRounds = 3000;
    auto busy = [](std::chrono::microseconds how_long) {
      const auto until = std::chrono::steady_clock::now() + how_long;
      while (std::chrono::steady_clock::now() < until) std::atomic_signal_fence(std::memory_order_seq_cst);
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < threads_count; ++t)
      threads.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i) {
          {
            std::lock_guard<KtHeapLock> guard(lock);
            ++counter;
            busy(std::chrono::microseconds(20));
          }
          busy(std::chrono::microseconds(2));
        }
      });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(counter, int64_t{threads_count} * kRounds) << threads_count << " threads";
    EXPECT_EQ(lock.StalledWaits(), 0) << threads_count << " threads";
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// A locked heap under many threads: requests that find it taken are carried
// out by the holder, or the lock is handed to their thread.

namespace {

constexpr int64_t kHeapBytes = 4 * 1024 * 1024;

// A heap over memory of the C runtime, made with lock flag 1.
class LockedHeap {
 public:
  LockedHeap() : memory_(std::aligned_alloc(4096, kHeapBytes)), heap_(memory_.get(), kHeapBytes, "LockedHeap", 1) {}
  KtHeapState* state() { return heap_.state(); }
  bool IsWholeFree() {
    KtHeapState* s = heap_.state();
    return s->free_count == 1 && s->free_head == &s->base->link && s->base->block_size == s->size;
  }

 private:
  struct FreeMemory {
    void operator()(void* p) const { std::free(p); }
  };
  std::unique_ptr<void, FreeMemory> memory_;  // outlives the heap laid over it
  KtHeap heap_;
};

// Runs `body(t)` on `count` threads and waits for them at most `limit`. A
// thread that never comes back (a lost wake-up) fails the test and ends the
// process, as it cannot be joined.
void RunThreadsWithin(int count, std::chrono::seconds limit, const std::function<void(int)>& body,
                      const std::function<void()>& while_running = {}) {
  std::mutex mutex;
  std::condition_variable finished_changed;
  int finished = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < count; ++t)
    threads.emplace_back([&, t] {
      body(t);
      std::lock_guard<std::mutex> guard(mutex);
      ++finished;
      finished_changed.notify_all();
    });
  if (while_running) while_running();
  {
    std::unique_lock<std::mutex> guard(mutex);
    if (!finished_changed.wait_for(guard, limit, [&] { return finished == count; })) {
      std::fprintf(stderr, "%d of %d threads still wait on the heap lock after %lld s: a lost wake-up\n",
                   count - finished, count, static_cast<long long>(limit.count()));
      std::fflush(stderr);
      std::abort();
    }
  }
  for (std::thread& thread : threads) thread.join();
}

// Marks who holds each 16-byte data address of the heap; a block handed out
// while another thread still holds it shows as a second mark.
class Ownership {
 public:
  explicit Ownership(KtHeapState* heap)
      : base_(reinterpret_cast<char*>(heap->base)), marks_(new std::atomic<uint8_t>[kHeapBytes / 16]) {
    for (int64_t i = 0; i < kHeapBytes / 16; ++i) marks_[i].store(0, std::memory_order_relaxed);
  }
  bool Take(void* p) { return marks_[Index(p)].exchange(1, std::memory_order_relaxed) == 0; }
  void Give(void* p) { marks_[Index(p)].store(0, std::memory_order_relaxed); }  // before the free

 private:
  int64_t Index(void* p) const { return (static_cast<char*>(p) - base_) / 16; }
  char* base_;
  std::unique_ptr<std::atomic<uint8_t>[]> marks_;
};

TEST(HeapLock, ManyThreadsGetEachBlockAloneAndAllFinish) {
  LockedHeap heap;
  Ownership ownership(heap.state());
  constexpr int kThreads = 16;  // more than the machine's cores: some waiters sleep
  std::vector<int> twice(kThreads, 0), overwritten(kThreads, 0), refused(kThreads, 0);
  RunThreadsWithin(kThreads, std::chrono::seconds(120), [&](int t) {
    std::mt19937 random(static_cast<unsigned>(t + 7));
    void* live[32] = {};
    uint32_t sizes[32] = {};
    for (int step = 0; step < 20000; ++step) {
      const int slot = static_cast<int>(random() % 32);
      if (live[slot]) {
        const auto* bytes = static_cast<const unsigned char*>(live[slot]);
        for (uint32_t k = 0; k < sizes[slot]; ++k)
          if (bytes[k] != static_cast<unsigned char>(t)) overwritten[t] = 1;
        ownership.Give(live[slot]);
        KtHeapFree(live[slot]);
        live[slot] = nullptr;
      } else if (step % 997 == 0) {
        // The whole lock now and then, between the queued requests.
        if (heap.state()->FreeBytes() <= 0) refused[t] = 1;
      } else {
        sizes[slot] = 1 + random() % 512;
        live[slot] = heap.state()->Alloc(sizes[slot], 16, static_cast<int32_t>(random() % 2), "test");
        if (live[slot] == nullptr) {
          refused[t] = 1;
          continue;
        }
        if (!ownership.Take(live[slot])) twice[t] = 1;
        std::memset(live[slot], t, sizes[slot]);
      }
    }
    for (void* p : live)
      if (p) {
        ownership.Give(p);
        KtHeapFree(p);
      }
  });
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(twice[t], 0) << "thread " << t << " got a block another thread held";
    EXPECT_EQ(overwritten[t], 0) << "thread " << t << " found its block written by another";
    EXPECT_EQ(refused[t], 0) << "thread " << t;
  }
  EXPECT_TRUE(heap.IsWholeFree());
}

// The lock held far longer than any spin: every waiter goes to sleep, the
// allocating threads and a statistics reader among them. Letting go must
// bring them all through.
TEST(HeapLock, WaitersAsleepBehindALongHoldAllGetThrough) {
  LockedHeap heap;
  KtHeapState* state = heap.state();
  constexpr int kThreads = 12;
  std::vector<int> failed(kThreads, 0);
  state->lock.lock();
  RunThreadsWithin(
      kThreads, std::chrono::seconds(60),
      [&](int t) {
        for (int i = 0; i < 200; ++i) {
          if (t == 0) {
            if (state->FreeBytes() <= 0) failed[t] = 1;
            continue;
          }
          void* p = state->Alloc(static_cast<uint64_t>(16 + t * 8), 16, t % 2, "test");
          if (p == nullptr) {
            failed[t] = 1;
            continue;
          }
          std::memset(p, t, static_cast<size_t>(16 + t * 8));
          KtHeapFree(p);
        }
      },
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        state->lock.unlock();
      });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failed[t], 0) << "thread " << t;
  EXPECT_TRUE(heap.IsWholeFree());
}

}  // namespace
