#include "kernel/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kernel/error_report.h"
#include "platform/clock.h"
#include "platform/virtual_memory.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace heap_test {

namespace {

constexpr int64_t kTestHeapSize = 64 * 1024;

char* Bytes(void* p) { return static_cast<char*>(p); }
uintptr_t HeapAddress(const void* p) { return reinterpret_cast<uintptr_t>(p); }
int64_t Round8(int64_t n) { return (n + 7) & ~int64_t{7}; }

// A heap over a page-aligned buffer of the C runtime, so its base is aligned
// to anything the tests ask for.
class TestHeap {
 public:
  explicit TestHeap(int64_t size = kTestHeapSize, int32_t lock_flag = 1)
      : memory_(std::aligned_alloc(4096, static_cast<size_t>(size))), heap_(memory_, size, "TestHeap", lock_flag) {}
  KtHeapState* operator->() { return heap_.state(); }
  KtHeapState* state() { return heap_.state(); }
  char* base() { return Bytes(heap_.state()->base); }
  char* end() { return Bytes(heap_.state()->end); }

 private:
  struct FreeMemory {
    void* p;
    ~FreeMemory() { std::free(p); }
  };
  void* memory_;
  FreeMemory keep_{memory_};
  KtHeap heap_;
};

// Everything a heap promises about its memory, checked by walking it.
::testing::AssertionResult HeapIsConsistent(KtHeapState* heap) {
  std::vector<KtHeapBlock*> free_blocks;
  int32_t blocks = 0;
  int64_t free_bytes = 0, requested = 0, largest = 0;
  bool previous_free = false;
  char* at = Bytes(heap->base);
  while (at != heap->end) {
    if (at > Bytes(heap->end)) return ::testing::AssertionFailure() << "blocks run past the end";
    auto* b = reinterpret_cast<KtHeapBlock*>(at);
    ++blocks;
    if (b->owner != heap) return ::testing::AssertionFailure() << "block " << blocks << " names another heap";
    if (b->block_size < kKtHeapBlockOverhead || b->block_size % 8 != 0)
      return ::testing::AssertionFailure() << "block " << blocks << " has size " << b->block_size;
    if (*b->Footer() != b) return ::testing::AssertionFailure() << "block " << blocks << " has a bad footer";
    if (b->IsFree()) {
      if (previous_free) return ::testing::AssertionFailure() << "two adjacent free blocks at block " << blocks;
      free_blocks.push_back(b);
      free_bytes += b->block_size;
      largest = std::max(largest, b->block_size - kKtHeapBlockHeader);
    } else {
      char* user = static_cast<char*>(b->user);
      if (user < at + kKtHeapBlockHeader || user + Round8(b->requested_size) > Bytes(b->Footer()))
        return ::testing::AssertionFailure() << "block " << blocks << " data lies outside the block";
      if (KtHeapBlock::FromUser(user) != b) return ::testing::AssertionFailure() << "bad back link";
      requested += b->requested_size;
    }
    previous_free = b->IsFree();
    at += b->block_size;
  }

  // The free list: every free block once, in address order, linked both ways.
  size_t i = 0;
  KtHeapLink* prev = nullptr;
  for (KtHeapLink* l = heap->free_head; l; prev = l, l = l->next, ++i) {
    if (i >= free_blocks.size() || KtHeapBlock::FromLink(l) != free_blocks[i])
      return ::testing::AssertionFailure() << "free list entry " << i << " out of address order";
    if (l->prev != prev) return ::testing::AssertionFailure() << "free list back link " << i;
  }
  if (i != free_blocks.size()) return ::testing::AssertionFailure() << "free list misses free blocks";
  if (heap->free_tail != prev) return ::testing::AssertionFailure() << "free list tail";
  if (heap->free_count != static_cast<int32_t>(free_blocks.size()))
    return ::testing::AssertionFailure() << "free count " << heap->free_count << " for " << free_blocks.size();

  if (heap->BlockCount() != blocks) return ::testing::AssertionFailure() << "BlockCount";
  if (heap->UsedBlockCount() != blocks - heap->free_count) return ::testing::AssertionFailure() << "UsedBlockCount";
  if (heap->FreeBytes() != free_bytes) return ::testing::AssertionFailure() << "FreeBytes";
  if (heap->FreeUsableBytes() != free_bytes - kKtHeapBlockHeader * static_cast<int64_t>(free_blocks.size()))
    return ::testing::AssertionFailure() << "FreeUsableBytes";
  if (heap->UsedBytes() != heap->size - free_bytes) return ::testing::AssertionFailure() << "UsedBytes";
  if (heap->RequestedBytes() != requested) return ::testing::AssertionFailure() << "RequestedBytes";
  if (heap->LargestFree() != largest) return ::testing::AssertionFailure() << "LargestFree";
  return ::testing::AssertionSuccess();
}

bool IsWholeFreeHeap(KtHeapState* heap) {
  return heap->free_count == 1 && heap->free_head == &heap->base->link && heap->base->block_size == heap->size;
}

TEST(HeapBlock, OneByteFromTheFrontOfAnEmptyHeap) {
  TestHeap heap;
  void* p = heap->Alloc(1, 16, kKtHeapFront, "test");
  ASSERT_EQ(p, heap.base() + 48);
  KtHeapBlock* block = heap->base;
  EXPECT_EQ(KtHeapBlock::FromUser(p), block);
  EXPECT_EQ(block->block_size, 64);
  EXPECT_EQ(block->requested_size, 1);
  EXPECT_EQ(KtHeapGetBlockSize(p), 1);
  EXPECT_EQ(heap->free_count, 1);
  EXPECT_EQ(KtHeapBlock::FromLink(heap->free_head)->block_size, kTestHeapSize - 64);
  EXPECT_TRUE(HeapIsConsistent(heap.state()));
}

// Front and back give the lowest and highest aligned addresses; freeing both
// restores one block over the whole heap.
TEST(HeapBlock, FrontAndBackTakeTheEndsOfTheHeap) {
  struct Case {
    uint64_t size;
    int32_t alignment;
  };
  for (Case c : {Case{1, 16}, Case{100, 16}, Case{100, 64}, Case{4096, 4096}, Case{5000, 4096}, Case{24, 4}}) {
    SCOPED_TRACE(::testing::Message() << c.size << " bytes aligned " << c.alignment);
    TestHeap heap;
    uintptr_t a = static_cast<uintptr_t>(std::max(c.alignment, 8));
    void* front = heap->Alloc(c.size, c.alignment, kKtHeapFront, "test");
    void* back = heap->Alloc(c.size, c.alignment, kKtHeapBack, "test");
    ASSERT_NE(front, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(HeapAddress(front), (HeapAddress(heap.base()) + 40 + a - 1) & ~(a - 1));
    EXPECT_EQ(HeapAddress(back), (HeapAddress(heap.end()) - 8 - Round8(static_cast<int64_t>(c.size))) & ~(a - 1));
    std::memset(front, 0x11, c.size);
    std::memset(back, 0x22, c.size);
    EXPECT_TRUE(HeapIsConsistent(heap.state()));
    KtHeapFree(front);
    KtHeapFree(back);
    EXPECT_TRUE(IsWholeFreeHeap(heap.state()));
    EXPECT_TRUE(HeapIsConsistent(heap.state()));
  }
}

// A block whose leftover would be 120 bytes or less is handed out whole.
TEST(HeapBlock, SmallLeftoverTakesTheWholeBlock) {
  struct Case {
    int32_t flags;
    int64_t leftover;
    bool whole;
  };
  for (Case c : {Case{kKtHeapFront, 48, true}, Case{kKtHeapFront, 120, true}, Case{kKtHeapFront, 128, false},
                 Case{kKtHeapBack, 48, true}, Case{kKtHeapBack, 120, true}, Case{kKtHeapBack, 128, false}}) {
    SCOPED_TRACE(::testing::Message() << "flags " << c.flags << " leftover " << c.leftover);
    TestHeap heap;
    // Alignment 8: no padding at either end, so the block needs size + 48.
    int64_t size = kTestHeapSize - kKtHeapBlockOverhead - c.leftover;
    void* p = heap->Alloc(static_cast<uint64_t>(size), 8, c.flags, "test");
    ASSERT_NE(p, nullptr);
    std::memset(p, 0x5A, static_cast<size_t>(size));
    KtHeapBlock* block = KtHeapBlock::FromUser(p);
    if (c.whole) {
      EXPECT_EQ(heap->free_count, 0);
      EXPECT_EQ(block, heap->base);
      EXPECT_EQ(block->block_size, kTestHeapSize);
      // A back allocation keeps its data against the footer even then.
      EXPECT_EQ(p, c.flags == kKtHeapBack ? heap.end() - 8 - size : heap.base() + 40);
    } else {
      EXPECT_EQ(heap->free_count, 1);
      EXPECT_EQ(KtHeapBlock::FromLink(heap->free_head)->block_size, c.leftover);
    }
    EXPECT_TRUE(HeapIsConsistent(heap.state()));
    KtHeapFree(p);
    EXPECT_TRUE(IsWholeFreeHeap(heap.state()));
  }
}

// Three adjacent used blocks between used neighbours, freed in every order,
// always end as one free block.
TEST(HeapBlock, FreeingAdjacentBlocksCoalesces) {
  const int orders[][3] = {{0, 2, 1}, {0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {1, 2, 0}};
  for (const auto& order : orders) {
    SCOPED_TRACE(::testing::Message() << order[0] << order[1] << order[2]);
    TestHeap heap;
    void* left_guard = heap->Alloc(64, 16, kKtHeapFront, "test");
    void* middle[3];
    for (void*& p : middle) p = heap->Alloc(64, 16, kKtHeapFront, "test");
    void* right_guard = heap->Alloc(64, 16, kKtHeapFront, "test");
    ASSERT_EQ(heap->free_count, 1);
    KtHeapBlock* first = KtHeapBlock::FromUser(middle[0]);
    int64_t span = Bytes(KtHeapBlock::FromUser(right_guard)) - Bytes(first);

    KtHeapFree(middle[order[0]]);
    KtHeapFree(middle[order[1]]);
    EXPECT_TRUE(HeapIsConsistent(heap.state()));
    KtHeapFree(middle[order[2]]);
    EXPECT_EQ(heap->free_count, 2);
    EXPECT_EQ(heap->free_head, &first->link);
    EXPECT_EQ(first->block_size, span);
    EXPECT_TRUE(HeapIsConsistent(heap.state()));

    KtHeapFree(left_guard);
    KtHeapFree(right_guard);
    EXPECT_TRUE(IsWholeFreeHeap(heap.state()));
  }
}

// Blocks freed between used neighbours, in shuffled order, through a long free
// list: near free neighbours are found by the neighbour search, far ones by the
// list scan; the list stays in address order either way.
TEST(HeapBlock, FreedBlocksKeepTheListInAddressOrder) {
  for (size_t spacing : {3, 4, 21, 22, 23, 40}) {
    SCOPED_TRACE(::testing::Message() << "every " << spacing << " blocks");
    TestHeap heap(256 * 1024);
    std::vector<void*> blocks;
    for (void* p; (p = heap->Alloc(64, 16, kKtHeapFront, "test")) != nullptr;) blocks.push_back(p);
    ASSERT_GT(blocks.size(), 2000u);
    std::mt19937 random(static_cast<unsigned>(spacing));
    for (size_t phase : {size_t{0}, spacing / 2}) {
      std::vector<size_t> order;
      for (size_t i = phase; i < blocks.size(); i += spacing) order.push_back(i);
      std::shuffle(order.begin(), order.end(), random);
      for (size_t i : order) KtHeapFree(blocks[i]);
      ASSERT_GT(heap->free_count, 10);
      ASSERT_TRUE(HeapIsConsistent(heap.state()));
    }
  }
}

TEST(HeapBlock, AlignmentsAtBothEnds) {
  for (int32_t alignment : {1, 4, 8, 16, 64, 128, 4096}) {
    for (int32_t flags : {kKtHeapFront, kKtHeapBack}) {
      SCOPED_TRACE(::testing::Message() << "alignment " << alignment << " flags " << flags);
      TestHeap heap;
      std::vector<void*> blocks;
      for (uint64_t size : {1, 7, 100, 1000, 3000}) {
        void* p = heap->Alloc(size, alignment, flags, "test");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(HeapAddress(p) % static_cast<uintptr_t>(std::max(alignment, 8)), 0u);
        EXPECT_EQ(KtHeapGetBlockSize(p), static_cast<int64_t>(size));
        std::memset(p, 0x77, size);
        blocks.push_back(p);
      }
      EXPECT_TRUE(HeapIsConsistent(heap.state()));
      for (void* p : blocks) KtHeapFree(p);
      EXPECT_TRUE(IsWholeFreeHeap(heap.state()));
    }
  }
}

TEST(HeapBlock, RefusedRequests) {
  TestHeap heap;
  EXPECT_EQ(heap->Alloc(0, 16, kKtHeapFront, "test"), nullptr);
  EXPECT_EQ(heap->Alloc(~uint64_t{0}, 16, kKtHeapFront, "test"), nullptr);  // -1 as a signed size
  EXPECT_EQ(heap->Alloc(uint64_t{1} << 62, 16, kKtHeapBack, "test"), nullptr);
  EXPECT_EQ(heap->Alloc(~uint64_t{0} - 3, 16, kKtHeapBack, "test"), nullptr);
  EXPECT_EQ(heap->Alloc(kTestHeapSize, 16, kKtHeapFront, "test"), nullptr);
  EXPECT_EQ(heap->Alloc(16, 24, kKtHeapFront, "test"), nullptr);  // not a power of two
  EXPECT_NE(heap->Alloc(kTestHeapSize - 48, 8, kKtHeapFront, "test"), nullptr);
  EXPECT_EQ(heap->Alloc(1, 16, kKtHeapFront, "test"), nullptr);  // full
  EXPECT_TRUE(HeapIsConsistent(heap.state()));

  EXPECT_EQ(KtHeapAlloc(kKtHeapKernel, 0, 16, 0), nullptr);
  EXPECT_EQ(KtHeapAlloc(-1, 16, 16, 0), nullptr);
  EXPECT_EQ(KtHeapAlloc(4, 16, 16, 0), nullptr);
}

TEST(HeapBlock, TooSmallOrUnalignedMemory) {
  alignas(16) unsigned char buffer[256];
  KtHeap tiny(buffer, 40, "Tiny", 0);
  EXPECT_EQ(tiny.state()->size, 0);
  EXPECT_EQ(tiny.Alloc(1, 8, kKtHeapFront), nullptr);
  EXPECT_STREQ(KtHeapGetNameOf(buffer), "");

  // Trimmed to 8-byte bounds inside the given range.
  KtHeap odd(buffer + 3, 200, "Odd", 0);
  EXPECT_EQ(Bytes(odd.state()->base), reinterpret_cast<char*>(buffer + 8));
  EXPECT_EQ(odd.state()->size, 192);
  void* p = odd.Alloc(20, 8, kKtHeapBack);
  ASSERT_NE(p, nullptr);
  EXPECT_LE(Bytes(p) + 20, reinterpret_cast<char*>(buffer + 203));
  EXPECT_TRUE(HeapIsConsistent(odd.state()));
  EXPECT_STREQ(KtHeapGetNameOf(buffer + 100), "Odd");
}

// Random allocations and frees of both ends, checked after every step, with
// each block's bytes checked when it is freed.
TEST(HeapBlock, RandomAllocationsKeepTheHeapConsistent) {
  TestHeap heap;
  std::mt19937 random(1234);
  struct Live {
    void* p;
    uint64_t size;
    unsigned char fill;
  };
  std::vector<Live> live;
  int64_t expected_requested = 0;
  int refused = 0;
  for (int step = 0; step < 3000; ++step) {
    bool allocate = live.empty() || random() % 100 < 55;
    if (allocate) {
      uint64_t size = random() % 8 == 0 ? 1 + random() % 6000 : 1 + random() % 300;
      int32_t alignment = 1 << (random() % 9);
      int32_t flags = static_cast<int32_t>(random() % 2);
      void* p = heap->Alloc(size, alignment, flags, "test");
      if (p == nullptr) {
        ++refused;
      } else {
        ASSERT_EQ(HeapAddress(p) % static_cast<uintptr_t>(std::max(alignment, 8)), 0u);
        unsigned char fill = static_cast<unsigned char>(step);
        std::memset(p, fill, size);
        live.push_back({p, size, fill});
        expected_requested += static_cast<int64_t>(size);
      }
    } else {
      size_t i = random() % live.size();
      Live l = live[i];
      live[i] = live.back();
      live.pop_back();
      const auto* bytes = static_cast<const unsigned char*>(l.p);
      for (uint64_t k = 0; k < l.size; ++k) ASSERT_EQ(bytes[k], l.fill) << "block overwritten at step " << step;
      KtHeapFree(l.p);
      expected_requested -= static_cast<int64_t>(l.size);
    }
    ASSERT_TRUE(HeapIsConsistent(heap.state())) << "step " << step;
    ASSERT_EQ(heap->RequestedBytes(), expected_requested);
  }
  EXPECT_GT(refused, 0);  // the heap ran full at times
  for (const Live& l : live) KtHeapFree(l.p);
  EXPECT_TRUE(IsWholeFreeHeap(heap.state()));
}

// The heap finds blocks through an index of its free list; the same heap
// without the index walks the list. Both must pick the same block every time:
// over many 64 KB stretches, from both ends, with alignments that make the
// padding differ between blocks, and with runs of frees that leave many holes.
TEST(HeapBlock, IndexedSearchPicksWhatTheListWalkPicks) {
  constexpr int64_t kSize = 4 * 1024 * 1024;
  TestHeap indexed(kSize);
  TestHeap walked(kSize);
  ASSERT_NE(indexed->free_index, nullptr);
  KtHeapFreeIndex* detached = walked->free_index;
  walked->free_index = nullptr;

  std::mt19937 random(99);
  std::vector<std::pair<void*, void*>> live;
  for (int step = 0; step < 40000; ++step) {
    const int phase = (step / 5000) % 3;  // fill, churn, drain
    const int allocate_percent = phase == 0 ? 80 : phase == 1 ? 50 : 25;
    if (live.empty() || static_cast<int>(random() % 100) < allocate_percent) {
      uint64_t size = random() % 16 == 0 ? 1 + random() % 70000 : 1 + random() % 200;
      int32_t alignment = 1 << (random() % 13);
      int32_t flags = random() % 4 == 0 ? kKtHeapBack : kKtHeapFront;
      void* a = indexed->Alloc(size, alignment, flags, "test");
      void* b = walked->Alloc(size, alignment, flags, "test");
      ASSERT_EQ(a == nullptr, b == nullptr) << "step " << step;
      if (a == nullptr) continue;
      ASSERT_EQ(Bytes(a) - indexed.base(), Bytes(b) - walked.base()) << "step " << step;
      live.emplace_back(a, b);
    } else {
      size_t i = random() % live.size();
      KtHeapFree(live[i].first);
      KtHeapFree(live[i].second);
      live[i] = live.back();
      live.pop_back();
    }
    if (step % 2000 == 0) {
      ASSERT_TRUE(HeapIsConsistent(indexed.state())) << "step " << step;
    }
  }
  for (auto& pair : live) {
    KtHeapFree(pair.first);
    KtHeapFree(pair.second);
  }
  EXPECT_TRUE(IsWholeFreeHeap(indexed.state()));
  walked->free_index = detached;  // given back with the heap
}

TEST(HeapBlock, ThreadsShareALockedHeap) {
  TestHeap heap(1024 * 1024);
  constexpr int kThreads = 4;
  std::vector<int> corrupted(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&heap, &corrupted, t] {
      std::mt19937 random(static_cast<unsigned>(t + 1));
      void* live[64] = {};
      uint64_t sizes[64] = {};
      for (int step = 0; step < 4000; ++step) {
        int slot = static_cast<int>(random() % 64);
        if (live[slot]) {
          const auto* bytes = static_cast<const unsigned char*>(live[slot]);
          for (uint64_t k = 0; k < sizes[slot]; ++k)
            if (bytes[k] != static_cast<unsigned char>(t + slot)) corrupted[t] = 1;
          KtHeapFree(live[slot]);
          live[slot] = nullptr;
        } else {
          sizes[slot] = 1 + random() % 1024;
          live[slot] = heap->Alloc(sizes[slot], 16, static_cast<int32_t>(random() % 2), "test");
          if (live[slot]) std::memset(live[slot], t + slot, sizes[slot]);
        }
      }
      for (void* p : live)
        if (p) KtHeapFree(p);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(corrupted[t], 0) << "thread " << t;
  EXPECT_TRUE(HeapIsConsistent(heap.state()));
  EXPECT_TRUE(IsWholeFreeHeap(heap.state()));
}

TEST(HeapTable, FourHeapsWithTheirBudget) {
  KtHeapState* table = KtHeap::GetHeapTable();
  ASSERT_NE(table, nullptr);
  const KtHeapTableBudget* budget = KtHeap::GetBudget();
  EXPECT_EQ(budget->cap, 0x140000000);
  EXPECT_EQ(budget->kernel, 0x10000000);
  EXPECT_EQ(budget->ioram, 0x20000000);
  EXPECT_EQ(budget->vram, 0x80000000);
  EXPECT_EQ(budget->margin, 0x10000000);
  // A 64-bit Linux process always has far more than 5 GB of free address space.
  EXPECT_EQ(budget->largest_region, budget->cap);
  EXPECT_EQ(budget->main, 0x80000000);

  const struct {
    int32_t index;
    const char* name;
    int64_t size;
  } heaps[] = {{0, "Main", 0x80000000}, {1, "Kernel", 0x10000000}};
  for (const auto& h : heaps) {
    SCOPED_TRACE(h.name);
    EXPECT_EQ(table[h.index].index, h.index);
    EXPECT_STREQ(KtHeapGetName(h.index), h.name);
    EXPECT_EQ(KtHeapGetSize(h.index), h.size);
    EXPECT_EQ(Bytes(KtHeapGetEnd(h.index)) - Bytes(KtHeapGetBase(h.index)), h.size);
    EXPECT_EQ(HeapAddress(KtHeapGetBase(h.index)) % 4096, 0u);
    EXPECT_EQ(table[h.index].lock_flag, 1);
    EXPECT_GE(KtHeapGetFreeCount(h.index), 1);
    EXPECT_EQ(KtHeapUsedBytes(h.index) + KtHeapFreeBytes(h.index), h.size);
    EXPECT_EQ(KtHeapBlockCount(h.index), KtHeapUsedBlockCount(h.index) + KtHeapGetFreeCount(h.index));
    EXPECT_GT(KtHeapLargestFree(h.index), 0);
    EXPECT_GE(KtHeapFreeUsableBytes(h.index), KtHeapLargestFree(h.index));
  }
  EXPECT_GE(KtGetLargestFreeRegion(), 0x140000000);
}

TEST(HeapTable, BudgetFollowsTheLargestFreeRegion) {
  const struct {
    int64_t region;
    int64_t main;
  } cases[] = {{0x7F0000000000, 0x80000000}, {0x140000000, 0x80000000}, {0x100000000, 0x40000000},
               {0xC0000000, 0}, {0x80000000, -0x40000000}};
  for (const auto& c : cases) {
    KtHeapTableBudget budget{};
    KtHeapFillBudget(&budget, c.region);
    EXPECT_EQ(budget.main, c.main) << std::hex << c.region;
    EXPECT_EQ(budget.largest_region, std::min<int64_t>(c.region, 0x140000000));
  }
}

TEST(HeapTable, GraphicsHeapsServeNothingBeforeTheGraphicsCore) {
  for (int32_t index : {kKtHeapIoram, kKtHeapVram}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(KtHeapGetSize(index), 0);
    EXPECT_EQ(KtHeapAlloc(index, 16, 16, kKtHeapFront), nullptr);
    EXPECT_EQ(KtHeapAlloc(index, 16, 16, kKtHeapBack), nullptr);
    EXPECT_FALSE(KtHeapContains(index, nullptr));
  }
  EXPECT_EQ(KtHeapFindIndex(nullptr), kKtHeapNone);
}

// The header word before a block's data names the heap that owns it.
TEST(HeapTable, BlocksNameTheirHeap) {
  int on_stack = 0;
  for (int32_t index : {kKtHeapMain, kKtHeapKernel}) {
    SCOPED_TRACE(index);
    for (int32_t flags : {kKtHeapFront, kKtHeapBack}) {
      void* p = KtHeapAlloc(index, 40000, 64, flags);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(HeapAddress(p) % 64, 0u);
      EXPECT_EQ(KtHeapGetBlockHeapIndex(p), index);
      EXPECT_TRUE(KtHeapIsBlockOf(index, p));
      EXPECT_FALSE(KtHeapIsBlockOf(index ^ 1, p));
      EXPECT_TRUE(KtHeapContains(index, p));
      EXPECT_EQ(KtHeapFindIndex(p), index);
      EXPECT_STREQ(KtHeapGetNameOf(p), KtHeapGetName(index));
      EXPECT_EQ(KtHeapGetBlockSize(p), 40000);
      KtHeapFree(p);
    }
  }
  EXPECT_EQ(KtHeapFindIndex(&on_stack), kKtHeapNone);
  EXPECT_STREQ(KtHeapGetNameOf(&on_stack), "");
  EXPECT_FALSE(KtHeapIsBlockOf(kKtHeapKernel, nullptr));
  EXPECT_EQ(KtHeapGetBlockHeapIndex(nullptr), kKtHeapNone);
}

TEST(HeapTable, HeapCutFromMain) {
  int64_t main_free = KtHeapFreeBytes(kKtHeapMain);
  void* inner_block;
  {
    KtHeap heap(1024 * 1024, "CutFromMain", 1);
    ASSERT_TRUE(heap.owns_memory());
    KtHeapState* state = heap.state();
    EXPECT_EQ(state->index, kKtHeapMain);
    EXPECT_EQ(state->size, 1024 * 1024);
    EXPECT_TRUE(KtHeapIsBlockOf(kKtHeapMain, state->base));  // its memory is a Main block
    EXPECT_EQ(KtHeapFindIndex(state->base), kKtHeapMain);
    EXPECT_STREQ(KtHeapGetNameOf(state->base), "CutFromMain");

    inner_block = heap.Alloc(100, 16, kKtHeapFront, "test");
    ASSERT_NE(inner_block, nullptr);
    EXPECT_EQ(KtHeapFindIndex(inner_block), kKtHeapMain);
    EXPECT_STREQ(KtHeapGetNameOf(inner_block), "CutFromMain");
    EXPECT_EQ(KtHeapGetBlockHeapIndex(inner_block), kKtHeapMain);
    EXPECT_FALSE(KtHeapIsBlockOf(kKtHeapMain, inner_block));
    KtHeapFree(inner_block);
    EXPECT_TRUE(IsWholeFreeHeap(state));
  }
  EXPECT_EQ(KtHeapFreeBytes(kKtHeapMain), main_free);
  EXPECT_STREQ(KtHeapGetNameOf(inner_block), "Main");

  // A heap Main cannot hold is empty and serves nothing.
  KtHeap too_big(int64_t{1} << 40, "TooBig", 1);
  EXPECT_FALSE(too_big.owns_memory());
  EXPECT_EQ(too_big.Alloc(16, 16, kKtHeapFront), nullptr);
}

TEST(HeapTable, HeapOverCallerMemoryOutsideTheTable) {
  TestHeap heap;
  EXPECT_EQ(heap->index, kKtHeapNone);
  void* p = heap->Alloc(10, 16, kKtHeapBack, "test");
  EXPECT_EQ(KtHeapGetBlockHeapIndex(p), kKtHeapNone);
  EXPECT_STREQ(KtHeapGetNameOf(p), "TestHeap");
  KtHeapFree(p);
}

TEST(HeapTable, DumpFileNameUsesLocalTime) {
  platform::ManualClock clock;
  clock.local = platform::LocalTime{2026, 3, 4, 5, 6, 7, 0, 3};
  platform::SetClockSource(&clock);
  char name[128];
  KtHeapMakeDumpFileName(&KtHeap::GetHeapTable()[kKtHeapKernel], name, sizeof(name));
  platform::SetClockSource(nullptr);
  EXPECT_STREQ(name, "@ktlib_io/heap/03_04_05_06_07_kt_heap_block_Kernel.txt");

  char small[20];
  KtHeapMakeDumpFileName(&KtHeap::GetHeapTable()[kKtHeapMain], small, sizeof(small));
  EXPECT_EQ(std::strlen(small), sizeof(small) - 1);
}

struct RecordedReport {
  int calls = 0;
  KtErrorCategory* category = nullptr;
  int32_t error_value = 0;
  std::string source_file, function, message, detail;
  int32_t line = 0;
};
RecordedReport g_recorded;

void RecordReport(KtErrorReport* report) {
  ++g_recorded.calls;
  g_recorded.category = report->category();
  g_recorded.error_value = report->error_value();
  g_recorded.source_file = report->source_file();
  g_recorded.function = report->function();
  g_recorded.line = report->line();
  g_recorded.message = report->message() ? report->message() : "";
  g_recorded.detail = report->detail() ? report->detail() : "";
}

TEST(HeapVirtualAlloc, ReservesAndCommitsWholeRanges) {
  const int64_t size = 3 * 1024 * 1024 + 4096;
  char* p = static_cast<char*>(_ktVirtualAlloc(size));
  ASSERT_NE(p, nullptr);
  for (int64_t at = 0; at < size; at += 4096) p[at] = 1;  // every page is writable
  p[size - 1] = 2;
  platform::ReleaseAddressSpace(p, static_cast<size_t>(size));
}

TEST(HeapVirtualAlloc, FailureRaisesTheFatalReport) {
  KtFatalErrorHandler previous = KtGetFatalErrorHandler();
  KtSetFatalErrorHandler(&RecordReport);
  g_recorded = RecordedReport{};
  void* p = _ktVirtualAlloc(int64_t{1} << 62);
  KtSetFatalErrorHandler(previous);

  EXPECT_EQ(p, nullptr);
  ASSERT_EQ(g_recorded.calls, 1);
  EXPECT_EQ(g_recorded.category, KtErrorCategoryVirtualAlloc());
  EXPECT_EQ(g_recorded.error_value, ENOMEM);
  EXPECT_EQ(g_recorded.source_file, "..\\..\\..\\source\\common\\kernel\\kt_heap");
  EXPECT_EQ(g_recorded.line, 358);
  EXPECT_EQ(g_recorded.function, "_ktVirtualAlloc");
  EXPECT_EQ(g_recorded.message, "Failed to Memory Allocate.");
  char detail[64];
  std::snprintf(detail, sizeof(detail), "VirtualAlloc() failed. [hr=%x]", ENOMEM);
  EXPECT_EQ(g_recorded.detail, detail);
}

TEST(HeapOperatorNew, ZeroAndHugeSizesGiveNull) {
#ifndef Q7_KERNEL_NEW
  GTEST_SKIP() << "operator new is the C runtime's in this build";
#else
  void* volatile p = ::operator new(0, std::nothrow);
  EXPECT_EQ(p, nullptr);
  p = ::operator new(0);
  EXPECT_EQ(p, nullptr);
  p = ::operator new[](0);
  EXPECT_EQ(p, nullptr);
  volatile size_t huge = SIZE_MAX / 2;  // volatile: the compiler would reject the constant
  p = ::operator new(huge);
  EXPECT_EQ(p, nullptr);
  huge = SIZE_MAX - 7;  // an overflowed count * size
  p = ::operator new[](huge, std::nothrow);
  EXPECT_EQ(p, nullptr);
  p = ::operator new(512ull * 1024 * 1024, std::align_val_t{64});  // more than the Kernel heap
  EXPECT_EQ(p, nullptr);
  ::operator delete(nullptr);
  ::operator delete[](nullptr);
#endif
}

TEST(HeapOperatorNew, AllocatesFromTheKernelHeap) {
#ifndef Q7_KERNEL_NEW
  GTEST_SKIP() << "operator new is the C runtime's in this build";
#else
  int64_t requested = KtHeapRequestedBytes(kKtHeapKernel);
  void* volatile plain = ::operator new(40);
  void* volatile array = ::operator new[](24, std::nothrow);
  void* volatile aligned = ::operator new(100, std::align_val_t{256});
  void* volatile aligned_array = ::operator new[](8, std::align_val_t{4096}, std::nothrow);
  struct Case {
    void* p;
    uintptr_t alignment;
    int64_t size;
  } cases[] = {{plain, 16, 40}, {array, 16, 24}, {aligned, 256, 100}, {aligned_array, 4096, 8}};
  for (const Case& c : cases) {
    ASSERT_NE(c.p, nullptr);
    EXPECT_TRUE(KtHeapIsBlockOf(kKtHeapKernel, c.p));
    EXPECT_EQ(HeapAddress(c.p) % c.alignment, 0u);
    EXPECT_EQ(KtHeapGetBlockSize(c.p), c.size);
  }
  EXPECT_EQ(KtHeapRequestedBytes(kKtHeapKernel), requested + 40 + 24 + 100 + 8);
  ::operator delete(plain, 40);
  ::operator delete[](array, std::nothrow);
  ::operator delete(aligned, std::align_val_t{256});
  ::operator delete[](aligned_array, 8, std::align_val_t{4096});
  EXPECT_EQ(KtHeapRequestedBytes(kKtHeapKernel), requested);

  auto owned = std::make_unique<std::string>(300, 'x');
  EXPECT_TRUE(KtHeapIsBlockOf(kKtHeapKernel, owned.get()));
  EXPECT_TRUE(KtHeapIsBlockOf(kKtHeapKernel, owned->data()));
#endif
}

}  // namespace

}  // namespace heap_test
