// The engine heap against a reference model that keeps its blocks in a plain
// address-ordered array and finds every request by walking it: whatever index
// the heap searches through, each request must land where the walk puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "kernel/heap.h"

namespace {

// Blocks by offset from the heap's base, tiling it. Free blocks have no user offset.
class ListWalkHeap {
 public:
  explicit ListWalkHeap(int64_t size) : size_(size) { blocks_.push_back({0, size, false, 0}); }

  // The user offset the request gets, or -1 when refused.
  int64_t Alloc(int64_t n, int32_t alignment, bool back) {
    if (n <= 0 || n > size_) return -1;
    if (alignment < 8) alignment = 8;
    if ((alignment & (alignment - 1)) != 0) return -1;
    const int64_t mask = alignment - 1;
    const int64_t r = (n + 7) & ~int64_t{7};
    const int count = static_cast<int>(blocks_.size());
    for (int step = 0; step < count; ++step) {
      const int i = back ? count - 1 - step : step;
      const Block b = blocks_[i];
      if (b.used) continue;
      int64_t user;
      if (!back) {
        user = (b.offset + kKtHeapBlockHeader + mask) & ~mask;
      } else {
        if (b.size < r + kKtHeapBlockOverhead) continue;
        user = (b.offset + b.size - 8 - r) & ~mask;  // data ends below the footer
      }
      const int64_t pad = back ? b.offset + b.size - 8 - r - user : user - b.offset - kKtHeapBlockHeader;
      const int64_t need = r + kKtHeapBlockOverhead + pad;
      if (b.size < need) continue;
      if (b.size - kKtHeapBlockHeader - need <= 80) {
        blocks_[i] = {b.offset, b.size, true, user};  // the leftover is not worth a block
      } else if (!back) {
        blocks_[i] = {b.offset, need, true, user};
        blocks_.insert(blocks_.begin() + i + 1, {b.offset + need, b.size - need, false, 0});
      } else {
        blocks_[i].size = b.size - need;
        blocks_.insert(blocks_.begin() + i + 1, {b.offset + b.size - need, need, true, user});
      }
      return user;
    }
    return -1;
  }

  void Free(int64_t user) {
    size_t i = 0;
    while (blocks_[i].user != user || !blocks_[i].used) ++i;
    blocks_[i].used = false;
    if (i + 1 < blocks_.size() && !blocks_[i + 1].used) {
      blocks_[i].size += blocks_[i + 1].size;
      blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
    if (i > 0 && !blocks_[i - 1].used) {
      blocks_[i - 1].size += blocks_[i].size;
      blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

 private:
  struct Block {
    int64_t offset;
    int64_t size;
    bool used;
    int64_t user;
  };
  int64_t size_;
  std::vector<Block> blocks_;
};

struct MixCase {
  const char* name;
  int64_t heap_size;
  int steps;
  uint32_t large_one_in;  // one request in this many is up to 64 KB
  uint32_t seed;
};

// A heap and its list-walk model taking the same requests: each block must
// land where the walk puts it (or both refuse).
struct CheckedHeap {
  KtHeap& heap;
  ListWalkHeap& model;

  char* base() const { return reinterpret_cast<char*>(heap.state()->base); }
  void* Alloc(uint64_t size, int32_t alignment, bool back) {
    void* p = heap.Alloc(size, alignment, back ? kKtHeapBack : kKtHeapFront);
    const int64_t expected = model.Alloc(static_cast<int64_t>(size), alignment, back);
    EXPECT_EQ(p ? static_cast<char*>(p) - base() : -1, expected)
        << size << " bytes aligned to " << alignment << (back ? " from the back" : "");
    return p;
  }
  void Free(void* p) {
    model.Free(static_cast<char*>(p) - base());
    KtHeapFree(p);
  }
};

// Long random mixes from both ends with every alignment up to 4 KB (and a few
// that are no power of two), frees in random order, through phases that fill,
// churn and drain the heap; a small heap runs full and refuses requests.
TEST(HeapListWalk, LongRandomMixGetsTheListWalksAddresses) {
  const MixCase cases[] = {
      {"small blocks over many stretches", 4 << 20, 60000, 64, 7},
      {"large blocks mixed in", 4 << 20, 40000, 8, 8},
      {"a heap that runs full", 256 << 10, 40000, 16, 9},
  };
  for (const MixCase& c : cases) {
    SCOPED_TRACE(c.name);
    void* memory = std::aligned_alloc(4096, static_cast<size_t>(c.heap_size));
    ASSERT_NE(memory, nullptr);
    int refused = 0;
    {
      KtHeap heap(memory, c.heap_size, "ListWalk", 1);
      ASSERT_NE(heap.state()->free_index, nullptr);
      ListWalkHeap model(c.heap_size);
      char* base = reinterpret_cast<char*>(heap.state()->base);
      std::mt19937 random(c.seed);
      std::vector<void*> live;
      for (int step = 0; step < c.steps; ++step) {
        const int phase = (step / 4000) % 3;
        const uint32_t allocate_percent = phase == 0 ? 75 : phase == 1 ? 50 : 30;
        if (live.empty() || random() % 100 < allocate_percent) {
          const uint64_t size = random() % c.large_one_in == 0 ? 1 + random() % 65536 : 1 + random() % 300;
          const int32_t alignment = random() % 50 == 0 ? 3 + 2 * static_cast<int32_t>(random() % 8)
                                                       : 1 << (random() % 13);
          const bool back = random() % 3 == 0;
          void* p = heap.Alloc(size, alignment, back ? kKtHeapBack : kKtHeapFront);
          const int64_t expected = model.Alloc(static_cast<int64_t>(size), alignment, back);
          ASSERT_EQ(p ? static_cast<char*>(p) - base : -1, expected)
              << "step " << step << ": " << size << " bytes aligned to " << alignment << (back ? " from the back" : "");
          if (p) live.push_back(p);
          refused += p ? 0 : 1;
        } else {
          const size_t i = random() % live.size();
          model.Free(static_cast<char*>(live[i]) - base);
          KtHeapFree(live[i]);
          live[i] = live.back();
          live.pop_back();
        }
      }
      for (void* p : live) KtHeapFree(p);
      EXPECT_EQ(heap.state()->free_count, 1);
      EXPECT_EQ(heap.state()->base->block_size, c.heap_size);
    }
    std::free(memory);
    EXPECT_GT(refused, 0);  // refusals are compared too: odd alignments, and a full heap
  }
}

// Holes of 16 KB and more whose sizes lie closer together than the free
// index tells large sizes apart, with requests that fall between them: many
// holes look as if they fit and do not, from both ends and with the
// alignments that shift a block's padding.
TEST(HeapListWalk, RequestsBetweenCloseLargeHolesGetTheListWalksAddresses) {
  constexpr int64_t kHeapSize = 32 << 20;
  void* memory = std::aligned_alloc(4096, static_cast<size_t>(kHeapSize));
  ASSERT_NE(memory, nullptr);
  {
    KtHeap heap(memory, kHeapSize, "CloseHoles", 1);
    ASSERT_NE(heap.state()->free_index, nullptr);
    ListWalkHeap model(kHeapSize);
    std::mt19937 random(31);
    CheckedHeap checked{heap, model};
    auto alloc = [&](uint64_t size, int32_t alignment, bool back) { return checked.Alloc(size, alignment, back); };
    auto release = [&](void* p) { checked.Free(p); };
    // Holes from 16 KB to 32 KB, kept apart by small blocks, growing towards
    // the middle of the heap from both ends: the first that fits is the
    // smallest that fits, often one of a few alike.
    std::vector<void*> holes, fences, live;
    for (int i = 0; i < 800; ++i) {
      const uint64_t size = 16384 + 40 * static_cast<uint64_t>(i / 2) + random() % 40;
      holes.push_back(alloc(size, 16, i % 2 == 1));
      fences.push_back(alloc(16, 16, i % 2 == 1));
    }
    for (void* p : holes) release(p);
    for (int step = 0; step < 6000 && !HasFailure(); ++step) {
      if (live.empty() || random() % 100 < 55) {
        const uint64_t size = 16000 + random() % 17000;
        const int32_t alignment = 1 << (random() % 13);
        if (void* p = alloc(size, alignment, random() % 3 == 0)) live.push_back(p);
      } else {
        const size_t i = random() % live.size();
        release(live[i]);
        live[i] = live.back();
        live.pop_back();
      }
    }
    for (void* p : live) release(p);
    for (void* p : fences) release(p);
    EXPECT_EQ(heap.state()->free_count, 1);
  }
  std::free(memory);
}

// A 16-byte-aligned front request of up to 16,327 bytes takes a path of its
// own. Requests on both sides of that size, with that alignment and others,
// fall between holes whose sizes straddle it, at both paddings a block's
// start can give.
TEST(HeapListWalk, RequestsAroundSixteenKilobytesGetTheListWalksAddresses) {
  constexpr int64_t kHeapSize = 8 << 20;
  void* memory = std::aligned_alloc(4096, static_cast<size_t>(kHeapSize));
  ASSERT_NE(memory, nullptr);
  {
    KtHeap heap(memory, kHeapSize, "SmallFrontLimit", 1);
    ASSERT_NE(heap.state()->free_index, nullptr);
    ListWalkHeap model(kHeapSize);
    CheckedHeap checked{heap, model};
    auto alloc = [&](uint64_t size, int32_t alignment, bool back) { return checked.Alloc(size, alignment, back); };
    auto release = [&](void* p) { checked.Free(p); };
    // Three small holes at the front, which no request fits, send every
    // request to the index; then holes of 16,336 to 16,464 bytes of data
    // rising in 8-byte steps, each behind a fence of 8 or 16 bytes so that
    // they start at both paddings. The requests come in a shuffled order, so
    // the first that fits is often not the lowest of the holes left.
    std::vector<void*> holes, fences, live;
    for (int i = 0; i < 3; ++i) {
      holes.push_back(alloc(200, 16, false));
      fences.push_back(alloc(16, 16, false));
    }
    for (int i = 0; i < 17; ++i) {
      holes.push_back(alloc(16336 + 8 * static_cast<uint64_t>(i), 16, false));
      fences.push_back(alloc(i % 2 == 0 ? 8 : 16, 8, false));
    }
    for (void* p : holes) release(p);
    struct Request {
      uint64_t size;
      int32_t alignment;
    };
    std::vector<Request> requests;
    for (uint64_t size = 16304; size <= 16400; ++size)
      for (int32_t alignment : {16, 8, 32}) requests.push_back({size, alignment});
    std::shuffle(requests.begin(), requests.end(), std::mt19937(41));
    for (const Request& request : requests) {
      if (HasFailure()) break;
      if (void* p = alloc(request.size, request.alignment, false)) live.push_back(p);
      // Every third request gives back an earlier one, so holes open again.
      if (live.size() % 3 == 0) {
        release(live[live.size() / 2]);
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(live.size() / 2));
      }
    }
    for (void* p : live) release(p);
    for (void* p : fences) release(p);
    EXPECT_EQ(heap.state()->free_count, 1);
  }
  std::free(memory);
}

}  // namespace
