// The engine heap against the C library's malloc, on the same deterministic
// sequence of allocations and frees: mostly small blocks (16-256 bytes) with
// some large ones (4-64 KB), a few hundred to tens of thousands alive at a
// time, on one thread and on eight at once. One run measures what the heap's
// lock costs a thread alone, one what the eight threads' operations cost run
// one after another on one thread; a last one checks that the indexed search
// hands out exactly the addresses of the plain list walk.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <latch>
#include <random>
#include <thread>
#include <vector>

#include "kernel/heap.h"

namespace {

struct Op {
  uint32_t slot;
  uint32_t size;  // 0: free the slot
};

struct Sequence {
  std::vector<Op> ops;
  uint32_t slots;
};

// Each op frees its slot when the slot holds a block, else fills it. Every
// block still alive at the end is freed, so a run leaves the heap as it found it.
Sequence MakeSequence(uint32_t slots, uint32_t count, uint32_t large_percent, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<bool> live(slots, false);
  Sequence sequence{{}, slots};
  sequence.ops.reserve(count + slots);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t slot = random() % slots;
    if (live[slot]) {
      sequence.ops.push_back({slot, 0});
    } else {
      uint32_t size = random() % 100 < large_percent ? 4096 + random() % (60 * 1024 + 1) : 16 + random() % 241;
      sequence.ops.push_back({slot, size});
    }
    live[slot] = !live[slot];
  }
  for (uint32_t slot = 0; slot < slots; ++slot)
    if (live[slot]) sequence.ops.push_back({slot, 0});
  return sequence;
}

struct EngineHeap {
  static void* Alloc(size_t size) { return KtHeapAlloc(kKtHeapMain, size, 16, kKtHeapFront); }
  static void Free(void* p) { KtHeapFree(p); }
};

struct CMalloc {
  static void* Alloc(size_t size) { return std::malloc(size); }
  static void Free(void* p) { std::free(p); }
};

template <typename Allocator>
void Replay(const Sequence& sequence, std::vector<void*>& table) {
  for (const Op& op : sequence.ops) {
    if (op.size) {
      void* p = Allocator::Alloc(op.size);
      if (p) static_cast<char*>(p)[0] = 1;  // touch it, as a caller would
      table[op.slot] = p;
    } else {
      Allocator::Free(table[op.slot]);
    }
  }
  benchmark::DoNotOptimize(table.data());
}

// Wall and CPU seconds of one timed stretch.
struct Seconds {
  double wall = 0;
  double cpu = 0;
  Seconds& operator+=(const Seconds& other) {
    wall += other.wall;
    cpu += other.cpu;
    return *this;
  }
};

// CPU time of the calling thread (`clockid` CLOCK_THREAD_CPUTIME_ID) or of the
// whole process (CLOCK_PROCESS_CPUTIME_ID, for the threaded runs).
double CpuSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Times `run` on the wall clock and on `clock`.
template <typename Run>
Seconds Measure(clockid_t clock, Run&& run) {
  const double cpu_start = CpuSeconds(clock);
  const auto start = std::chrono::steady_clock::now();
  run();
  Seconds seconds;
  seconds.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  seconds.cpu = CpuSeconds(clock) - cpu_start;
  return seconds;
}

// The engine heap's and malloc's times over `ops` operations, and their
// ratios. On a loaded machine the wall times carry other processes' turns; the
// CPU times count only this benchmark's own work.
void ReportRatio(benchmark::State& state, const Seconds& ours, const Seconds& theirs, double ops) {
  state.counters["heap_ns_per_op"] = ours.wall / ops * 1e9;
  state.counters["malloc_ns_per_op"] = theirs.wall / ops * 1e9;
  state.counters["ratio_to_malloc"] = theirs.wall > 0 ? ours.wall / theirs.wall : 0;
  state.counters["heap_cpu_ns_per_op"] = ours.cpu / ops * 1e9;
  state.counters["malloc_cpu_ns_per_op"] = theirs.cpu / ops * 1e9;
  state.counters["cpu_ratio_to_malloc"] = theirs.cpu > 0 ? ours.cpu / theirs.cpu : 0;
}

template <typename Allocator>
Seconds TimeReplay(const Sequence& sequence, std::vector<void*>& table) {
  return Measure(CLOCK_THREAD_CPUTIME_ID, [&] { Replay<Allocator>(sequence, table); });
}

// Both allocators in the same iteration, alternating which goes first, so the
// ratio compares like with like. Arguments: live slots, percent of large blocks.
void BM_HeapVsMalloc(benchmark::State& state) {
  const uint32_t slots = static_cast<uint32_t>(state.range(0));
  const uint32_t large_percent = static_cast<uint32_t>(state.range(1));
  Sequence sequence = MakeSequence(slots, 200000, large_percent, 20240601);
  std::vector<void*> table(slots, nullptr);
  // One warm-up pass each: both allocators start with their memory in use once.
  Replay<EngineHeap>(sequence, table);
  Replay<CMalloc>(sequence, table);

  Seconds ours, theirs;
  bool engine_first = true;
  for (auto _ : state) {
    if (engine_first) {
      ours += TimeReplay<EngineHeap>(sequence, table);
      theirs += TimeReplay<CMalloc>(sequence, table);
    } else {
      theirs += TimeReplay<CMalloc>(sequence, table);
      ours += TimeReplay<EngineHeap>(sequence, table);
    }
    engine_first = !engine_first;
  }
  const double ops = static_cast<double>(sequence.ops.size()) * static_cast<double>(state.iterations());
  ReportRatio(state, ours, theirs, ops);
}
BENCHMARK(BM_HeapVsMalloc)
    ->ArgNames({"live", "large%"})
    ->Args({256, 0})
    ->Args({256, 10})
    ->Args({4096, 0})
    ->Args({4096, 10})
    ->Args({65536, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

// Every thread replays its own sequence from a common start; the time is the
// wall time until the last one is done.
template <typename Allocator>
Seconds TimeThreads(const std::vector<Sequence>& sequences, std::vector<std::vector<void*>>& tables) {
  std::latch start(1);
  std::vector<std::thread> threads;
  threads.reserve(sequences.size());
  for (size_t t = 0; t < sequences.size(); ++t)
    threads.emplace_back([&, t] {
      start.wait();
      Replay<Allocator>(sequences[t], tables[t]);
    });
  return Measure(CLOCK_PROCESS_CPUTIME_ID, [&] {
    start.count_down();
    for (std::thread& thread : threads) thread.join();
  });
}

// The eight threads' sequences and their tables, from the benchmark's
// arguments (live slots per thread, percent of large blocks).
struct ThreadSequences {
  std::vector<Sequence> sequences;
  std::vector<std::vector<void*>> tables;
  double ops = 0;  // of one replay of all of them

  explicit ThreadSequences(const benchmark::State& state) {
    constexpr uint32_t kThreads = 8;
    const uint32_t slots = static_cast<uint32_t>(state.range(0));
    tables.assign(kThreads, std::vector<void*>(slots, nullptr));
    for (uint32_t t = 0; t < kThreads; ++t) {
      sequences.push_back(MakeSequence(slots, 100000, static_cast<uint32_t>(state.range(1)), 1000 + t));
      ops += static_cast<double>(sequences.back().ops.size());
    }
  }
};

// The eight-thread rows: live slots per thread and percent of large blocks, in wall time.
void ThreadRows(benchmark::internal::Benchmark* rows) {
  rows->ArgNames({"live", "large%"})
      ->Args({256, 0})
      ->Args({4096, 0})
      ->Args({65536, 0})
      ->Args({4096, 10})
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

// Times `engine` against malloc with eight threads once each iteration,
// alternating which goes first, after one warm-up pass of each.
template <typename Engine>
void AlternateWithThreadedMalloc(benchmark::State& state, ThreadSequences& threads, Engine&& engine, Seconds* ours,
                                 Seconds* theirs) {
  auto malloc_threads = [&] { return TimeThreads<CMalloc>(threads.sequences, threads.tables); };
  engine();
  malloc_threads();
  bool engine_first = true;
  for (auto _ : state) {
    if (engine_first) {
      *ours += engine();
      *theirs += malloc_threads();
    } else {
      *theirs += malloc_threads();
      *ours += engine();
    }
    engine_first = !engine_first;
  }
}

// Eight threads at once on the shared Main heap, against malloc with eight
// threads. Arguments: live slots per thread, percent of large blocks.
void BM_HeapVsMallocThreads(benchmark::State& state) {
  ThreadSequences threads(state);
  Seconds ours, theirs;
  AlternateWithThreadedMalloc(
      state, threads, [&] { return TimeThreads<EngineHeap>(threads.sequences, threads.tables); }, &ours, &theirs);
  ReportRatio(state, ours, theirs, threads.ops * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_HeapVsMallocThreads)->Apply(ThreadRows)->MinTime(2.0);

// The eight sequences of BM_HeapVsMallocThreads replayed on one thread, one
// operation of each in turn, against malloc with eight threads. With one lock
// per heap the eight threads' operations run one after another; here they do
// so with the lock never contended and no cache line moving between cores.
// Only the callers' own work outside the heap overlaps in the threaded row, so
// `floor_ratio_to_malloc` is about the lowest ratio that row can reach, with
// any lock or hand-over, at the heap's present speed on one thread.
template <typename Allocator>
void ReplayInterleaved(const std::vector<Sequence>& sequences, std::vector<std::vector<void*>>& tables) {
  size_t longest = 0;
  for (const Sequence& sequence : sequences) longest = sequence.ops.size() > longest ? sequence.ops.size() : longest;
  for (size_t i = 0; i < longest; ++i)
    for (size_t t = 0; t < sequences.size(); ++t) {
      if (i >= sequences[t].ops.size()) continue;
      const Op& op = sequences[t].ops[i];
      if (op.size) {
        void* p = Allocator::Alloc(op.size);
        if (p) static_cast<char*>(p)[0] = 1;
        tables[t][op.slot] = p;
      } else {
        Allocator::Free(tables[t][op.slot]);
      }
    }
  for (const std::vector<void*>& table : tables) benchmark::DoNotOptimize(table.data());
}

void BM_HeapThreadsSerialFloor(benchmark::State& state) {
  ThreadSequences threads(state);
  Seconds ours, theirs;
  AlternateWithThreadedMalloc(
      state, threads,
      [&] {
        return Measure(CLOCK_THREAD_CPUTIME_ID,
                       [&] { ReplayInterleaved<EngineHeap>(threads.sequences, threads.tables); });
      },
      &ours, &theirs);
  const double ops = threads.ops * static_cast<double>(state.iterations());
  state.counters["heap_serial_ns_per_op"] = ours.wall / ops * 1e9;
  state.counters["malloc_threads_ns_per_op"] = theirs.wall / ops * 1e9;
  state.counters["floor_ratio_to_malloc"] = theirs.wall > 0 ? ours.wall / theirs.wall : 0;
}
BENCHMARK(BM_HeapThreadsSerialFloor)->Apply(ThreadRows)->MinTime(1.0);

// The same from the back of the heap, as the long-lived engine blocks are taken.
void BM_HeapBackVsMalloc(benchmark::State& state) {
  struct EngineHeapBack {
    static void* Alloc(size_t size) { return KtHeapAlloc(kKtHeapMain, size, 16, kKtHeapBack); }
    static void Free(void* p) { KtHeapFree(p); }
  };
  const uint32_t slots = static_cast<uint32_t>(state.range(0));
  Sequence sequence = MakeSequence(slots, 200000, static_cast<uint32_t>(state.range(1)), 7);
  std::vector<void*> table(slots, nullptr);
  Replay<EngineHeapBack>(sequence, table);
  Replay<CMalloc>(sequence, table);
  Seconds ours, theirs;
  for (auto _ : state) {
    ours += TimeReplay<EngineHeapBack>(sequence, table);
    theirs += TimeReplay<CMalloc>(sequence, table);
  }
  const double ops = static_cast<double>(sequence.ops.size()) * static_cast<double>(state.iterations());
  ReportRatio(state, ours, theirs, ops);
}
BENCHMARK(BM_HeapBackVsMalloc)
    ->ArgNames({"live", "large%"})
    ->Args({256, 10})
    ->Args({4096, 10})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

// What the lock costs inside one thread's operations: the small-block mix of
// BM_HeapVsMalloc replayed on two equal heaps over the same kind of memory,
// one made with lock flag 1 (every operation takes and lets go of its lock)
// and one with lock flag 0, alternating which goes first. `lock_share` is the
// part of the locked heap's time that the lock accounts for; the rest is the
// heap's own work, which no cheaper lock can take away.
void BM_HeapLockShare(benchmark::State& state) {
  const uint32_t slots = static_cast<uint32_t>(state.range(0));
  constexpr int64_t kSize = 64 * 1024 * 1024;
  Sequence sequence = MakeSequence(slots, 200000, 0, 20240601);
  std::vector<void*> table(slots, nullptr);
  void* memory[2] = {std::aligned_alloc(4096, kSize), std::aligned_alloc(4096, kSize)};
  if (memory[0] == nullptr || memory[1] == nullptr) {
    std::free(memory[0]);
    std::free(memory[1]);
    return state.SkipWithError("no memory for the two heaps");
  }
  {
    KtHeap locked(memory[0], kSize, "Locked", 1);
    KtHeap unlocked(memory[1], kSize, "Unlocked", 0);
    auto replay = [&](KtHeap& heap) {
      return Measure(CLOCK_THREAD_CPUTIME_ID, [&] {
        for (const Op& op : sequence.ops) {
          if (op.size) {
            void* p = heap.Alloc(op.size, 16, kKtHeapFront);
            if (p) static_cast<char*>(p)[0] = 1;
            table[op.slot] = p;
          } else {
            KtHeapFree(table[op.slot]);
          }
        }
        benchmark::DoNotOptimize(table.data());
      });
    };
    replay(locked);  // warm-up: both heaps' memory in use once
    replay(unlocked);
    Seconds with_lock, without_lock;
    bool locked_first = true;
    for (auto _ : state) {
      if (locked_first) {
        with_lock += replay(locked);
        without_lock += replay(unlocked);
      } else {
        without_lock += replay(unlocked);
        with_lock += replay(locked);
      }
      locked_first = !locked_first;
    }
    const double ops = static_cast<double>(sequence.ops.size()) * static_cast<double>(state.iterations());
    // The thread's CPU time: on a loaded machine the wall time carries other processes' turns.
    state.counters["locked_cpu_ns_per_op"] = with_lock.cpu / ops * 1e9;
    state.counters["unlocked_cpu_ns_per_op"] = without_lock.cpu / ops * 1e9;
    state.counters["lock_share"] = with_lock.cpu > 0 ? (with_lock.cpu - without_lock.cpu) / with_lock.cpu : 0;
  }  // the heaps go before their memory
  std::free(memory[0]);
  std::free(memory[1]);
}
BENCHMARK(BM_HeapLockShare)->ArgNames({"live"})->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

// A heap riddled with small holes: 100,000 freed blocks between live ones, then
// requests too large for any hole. A plain first-fit walk steps over every hole
// for each request; the engine heap's free index skips them.
void BM_HeapManyHolesVsMalloc(benchmark::State& state) {
  constexpr int kBlocks = 200000;
  std::vector<void*> ours(kBlocks), theirs(kBlocks);
  for (int i = 0; i < kBlocks; ++i) {
    ours[i] = EngineHeap::Alloc(64 + i % 64);
    theirs[i] = CMalloc::Alloc(64 + i % 64);
  }
  for (int i = 0; i < kBlocks; i += 2) {
    EngineHeap::Free(ours[i]);
    CMalloc::Free(theirs[i]);
  }
  constexpr int kRequests = 1000;
  std::vector<void*> table(kRequests);
  Seconds heap_seconds, malloc_seconds;
  for (auto _ : state) {
    auto run = [&](auto allocate, auto release) {
      return Measure(CLOCK_THREAD_CPUTIME_ID, [&] {
        for (int i = 0; i < kRequests; ++i) table[i] = allocate(256 + i % 256);
        for (int i = 0; i < kRequests; ++i) release(table[i]);
      });
    };
    heap_seconds += run(EngineHeap::Alloc, EngineHeap::Free);
    malloc_seconds += run(CMalloc::Alloc, CMalloc::Free);
  }
  for (int i = 1; i < kBlocks; i += 2) {
    EngineHeap::Free(ours[i]);
    CMalloc::Free(theirs[i]);
  }
  const double ops = 2.0 * kRequests * static_cast<double>(state.iterations());
  ReportRatio(state, heap_seconds, malloc_seconds, ops);
}
BENCHMARK(BM_HeapManyHolesVsMalloc)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// One long mix of requests from both ends, with every alignment and frees in
// random order, replayed on two equal heaps: one searching through its free
// index, one walking its free list. Every request must get the same offset;
// the counter gives the walk's time over the index's.
void BM_HeapIndexMatchesListWalk(benchmark::State& state) {
  constexpr int64_t kSize = 32 * 1024 * 1024;
  struct Request {
    uint32_t size;  // 0: free entry `slot` of the live list
    uint32_t slot;
    int32_t alignment;
    int32_t flags;
  };
  std::mt19937 random(424242);
  std::vector<Request> requests;
  uint32_t live = 0;
  for (int i = 0; i < 300000; ++i) {
    const int phase = (i / 30000) % 3;  // fill, churn, drain
    const uint32_t allocate_percent = phase == 0 ? 75 : phase == 1 ? 50 : 30;
    if (live == 0 || random() % 100 < allocate_percent) {
      uint32_t size = random() % 20 == 0 ? 1 + random() % 65536 : 1 + random() % 256;
      requests.push_back({size, 0, 1 << (random() % 13), random() % 3 == 0 ? kKtHeapBack : kKtHeapFront});
      ++live;
    } else {
      requests.push_back({0, static_cast<uint32_t>(random() % live), 0, 0});
      --live;
    }
  }

  void* memory[2] = {std::aligned_alloc(4096, kSize), std::aligned_alloc(4096, kSize)};
  if (memory[0] == nullptr || memory[1] == nullptr) {
    std::free(memory[0]);
    std::free(memory[1]);
    return state.SkipWithError("no memory for the two heaps");
  }
  double seconds[2] = {0, 0};
  std::vector<int64_t> offsets[2];
  for (auto _ : state) {
    for (int h = 0; h < 2; ++h) {
      KtHeap heap(memory[h], kSize, h == 0 ? "Indexed" : "Walked", 1);
      KtHeapFreeIndex* index = heap.state()->free_index;
      if (index == nullptr) return state.SkipWithError("the heap made no free index");
      if (h == 1) heap.state()->free_index = nullptr;
      std::vector<void*> blocks;
      offsets[h].clear();
      auto begin = std::chrono::steady_clock::now();
      for (const Request& r : requests) {
        if (r.size == 0) {
          if (r.slot >= blocks.size()) continue;
          KtHeapFree(blocks[r.slot]);
          blocks[r.slot] = blocks.back();
          blocks.pop_back();
          continue;
        }
        void* p = heap.Alloc(r.size, r.alignment, r.flags);
        offsets[h].push_back(p ? static_cast<char*>(p) - reinterpret_cast<char*>(heap.state()->base) : -1);
        if (p) blocks.push_back(p);
      }
      for (void* p : blocks) KtHeapFree(p);
      seconds[h] += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
      heap.state()->free_index = index;  // given back with the heap
    }
    if (offsets[0] != offsets[1]) break;
  }
  std::free(memory[0]);
  std::free(memory[1]);
  if (offsets[0] != offsets[1]) return state.SkipWithError("the index and the list walk gave different addresses");
  state.counters["requests"] = static_cast<double>(offsets[0].size());
  state.counters["walk_over_index"] = seconds[0] > 0 ? seconds[1] / seconds[0] : 0;
}
BENCHMARK(BM_HeapIndexMatchesListWalk)->Unit(benchmark::kMillisecond)->Iterations(1);
