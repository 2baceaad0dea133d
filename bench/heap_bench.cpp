// The engine heap against the C library's malloc, on the same deterministic
// sequence of allocations and frees: mostly small blocks (16-256 bytes) with
// some large ones (4-64 KB), a few hundred to a few thousand alive at a time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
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

template <typename Allocator>
double TimeReplay(const Sequence& sequence, std::vector<void*>& table) {
  auto start = std::chrono::steady_clock::now();
  Replay<Allocator>(sequence, table);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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

  double ours = 0, theirs = 0;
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
  state.counters["heap_ns_per_op"] = ours / ops * 1e9;
  state.counters["malloc_ns_per_op"] = theirs / ops * 1e9;
  state.counters["ratio_to_malloc"] = theirs > 0 ? ours / theirs : 0;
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
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours += TimeReplay<EngineHeapBack>(sequence, table);
    theirs += TimeReplay<CMalloc>(sequence, table);
  }
  const double ops = static_cast<double>(sequence.ops.size()) * static_cast<double>(state.iterations());
  state.counters["heap_ns_per_op"] = ours / ops * 1e9;
  state.counters["malloc_ns_per_op"] = theirs / ops * 1e9;
  state.counters["ratio_to_malloc"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_HeapBackVsMalloc)
    ->ArgNames({"live", "large%"})
    ->Args({256, 10})
    ->Args({4096, 10})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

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
  double heap_seconds = 0, malloc_seconds = 0;
  for (auto _ : state) {
    auto run = [&](auto allocate, auto release) {
      auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < kRequests; ++i) table[i] = allocate(256 + i % 256);
      for (int i = 0; i < kRequests; ++i) release(table[i]);
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    heap_seconds += run(EngineHeap::Alloc, EngineHeap::Free);
    malloc_seconds += run(CMalloc::Alloc, CMalloc::Free);
  }
  for (int i = 1; i < kBlocks; i += 2) {
    EngineHeap::Free(ours[i]);
    CMalloc::Free(theirs[i]);
  }
  const double ops = 2.0 * kRequests * static_cast<double>(state.iterations());
  state.counters["heap_ns_per_op"] = heap_seconds / ops * 1e9;
  state.counters["malloc_ns_per_op"] = malloc_seconds / ops * 1e9;
  state.counters["ratio_to_malloc"] = malloc_seconds > 0 ? heap_seconds / malloc_seconds : 0;
}
BENCHMARK(BM_HeapManyHolesVsMalloc)->Unit(benchmark::kMillisecond)->MinTime(0.5);
