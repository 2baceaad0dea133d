#include "kernel/heap.h"

#include <atomic>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kernel/error_report.h"
#include "platform/address_wait.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "platform/virtual_memory.h"

// Nothing in this file may allocate through operator new: the heaps are what
// operator new allocates from, and the table is built inside the first call.

namespace {

constexpr int64_t kCap = 0x140000000;  // 5 GB
constexpr int64_t kKernelSize = 0x10000000;
constexpr int64_t kIoramSize = 0x20000000;
constexpr int64_t kVramSize = 0x80000000;
constexpr int64_t kMargin = 0x10000000;
constexpr int64_t kCommitStep = 0x100000;  // 1 MB

// A leftover block must be worth keeping: up to this many usable bytes beyond
// the request, the whole block is handed out.
constexpr int64_t kSplitSlack = 80;
// Neighbours examined on each side when a freed block looks for its list place.
constexpr int kNeighbourSteps = 21;
constexpr int32_t kNeighbourSearchMinCount = 10;

constexpr const char* kSourceFile = "..\\..\\..\\source\\common\\kernel\\kt_heap";

// Every heap ever initialised, oldest first. Zero-initialised data, valid before
// any static constructor runs (the first operator new may come before ours).
struct HeapList {
  KtHeapState* first;
  KtHeapState* last;
  int32_t count;
};
constinit HeapList g_heap_list{};

struct HeapTable {
  KtHeapState entries[4];
  KtHeapTableBudget budget;
};
// The table lives in static storage that is never destroyed: static destructors
// that run after the exit teardown still free Kernel blocks.
alignas(HeapTable) unsigned char g_table_storage[sizeof(HeapTable)];
// Set while this thread builds the table. A fatal report raised by the build
// may allocate; it then sees the still-empty table instead of re-entering the
// build. Other threads wait for the build instead: they would find a heap
// half laid out (its lock flag not yet set) and use it unlocked.
constinit thread_local bool g_table_building = false;

HeapTable* TableStorage() { return reinterpret_cast<HeapTable*>(g_table_storage); }

// The lock of one heap, taken only when the heap was made with lock flag 1.
class HeapLock {
 public:
  explicit HeapLock(KtHeapState* state) : lock_(state->lock_flag == 1 ? &state->lock : nullptr) {
    if (lock_) lock_->lock();
  }
  ~HeapLock() {
    if (lock_) lock_->unlock();
  }
  HeapLock(const HeapLock&) = delete;
  HeapLock& operator=(const HeapLock&) = delete;

 private:
  KtHeapLock* lock_;
};

// A waiter's spin before it sleeps, at most (a few microseconds), and its sleep
// at most before it looks at the lock again.
constexpr int32_t kLockMaxSpins = 200;
constexpr uint32_t kLockSleepMicroseconds = 2000;

inline char* Bytes(void* p) { return static_cast<char*>(p); }
inline KtHeapBlock* BlockAt(void* p) { return static_cast<KtHeapBlock*>(p); }

// A block that is free: owner, size, no request, no links, footer.
inline void MakeFree(KtHeapBlock* block, KtHeapState* owner, int64_t size) {
  block->owner = owner;
  block->block_size = size;
  block->requested_size = 0;
  block->link.prev = nullptr;
  block->link.next = nullptr;
  *block->Footer() = block;
}

void ExitTeardown() {
  // The reservations stay mapped: static destructors that run after this may
  // still free Kernel blocks, and the system takes the memory back at exit.
  KtHeapState* table = TableStorage()->entries;
  for (int i = 3; i >= 0; --i) KtHeapState::Unlink(&table[i]);
}

HeapTable* BuildTable() {
  g_table_building = true;
  HeapTable* table = new (g_table_storage) HeapTable();
  KtHeapFillBudget(&table->budget, KtGetLargestFreeRegion());
  void* main_memory = _ktVirtualAlloc(table->budget.main);
  void* kernel_memory = _ktVirtualAlloc(table->budget.kernel);
  KtHeapState::Init(&table->entries[kKtHeapMain], kKtHeapMain, main_memory, main_memory ? table->budget.main : 0,
                    "Main", 1);
  KtHeapState::Init(&table->entries[kKtHeapKernel], kKtHeapKernel, kernel_memory,
                    kernel_memory ? table->budget.kernel : 0, "Kernel", 1);
  std::atexit(ExitTeardown);
  g_table_building = false;
  return table;
}

// The built table, once it is: every allocation and free of operator new
// asks for it, and the first-use guard below costs a call, a thread-local
// read and a guard read each time.
constinit std::atomic<HeapTable*> g_table{nullptr};

[[gnu::noinline]] HeapTable* TableSlow() {
  if (g_table_building) return TableStorage();
  static HeapTable* const table = [] {
    HeapTable* built = BuildTable();
    g_table.store(built, std::memory_order_release);
    return built;
  }();
  return table;
}

inline HeapTable* Table() {
  if (HeapTable* table = g_table.load(std::memory_order_acquire)) [[likely]]
    return table;
  return TableSlow();
}

inline KtHeapState* TableEntry(int32_t heap_index) {
  if (heap_index < 0 || heap_index > 3) return nullptr;
  return &Table()->entries[heap_index];
}

inline bool InRange(const KtHeapState* state, const void* address) {
  if (state->size <= 0) return false;
  const char* a = static_cast<const char*>(address);
  return a >= reinterpret_cast<const char*>(state->base) && a <= static_cast<const char*>(state->end);
}

void* RaiseVirtualAllocFailure(int32_t line) {
  KtErrorCategory* category = KtErrorCategoryVirtualAlloc();
  int32_t value = platform::LastMemoryError();
  KtErrorReport report(category, value, kSourceFile, line, "_ktVirtualAlloc");
  report.SetMessage("Failed to Memory Allocate.");
  report.SetDetail("%s failed. [hr=%x]", category ? category->name : "", static_cast<unsigned>(value));
  report.Raise();
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Lock

void KtHeapLock::_LockContended() {
  bool counted = false;  // among the sleepers (taken off when this thread gets the lock)
  auto take = [&] {
    uint32_t expected = 0;
    // Ordered with the count above and the unlock's exchange and count read.
    if (!word_.compare_exchange_strong(expected, kLocked, std::memory_order_seq_cst)) return false;
    if (counted) sleepers_.fetch_sub(kSleeper, std::memory_order_relaxed);
    return true;
  };
  for (;;) {
    const int32_t hint = spins_.load(std::memory_order_relaxed);
    const int32_t limit = hint * 2 + 10 < kLockMaxSpins ? hint * 2 + 10 : kLockMaxSpins;
    auto learn = [&](int32_t spun) { spins_.store(hint + (spun - hint) / 8, std::memory_order_relaxed); };
    for (int32_t spin = 0; spin < limit; ++spin) {
      if (word_.load(std::memory_order_relaxed) == 0 && take()) {
        learn(spin);
        return;
      }
      platform::SpinPause();
    }
    if (!counted) {
      sleepers_.fetch_add(kSleeper, std::memory_order_seq_cst);
      counted = true;
      // An unlock that read no sleeper before the count was seen has freed the
      // word where the check below sees it.
    }
    if (take()) {
      learn(limit);
      return;
    }
    // Bounded, so that a wake missed in any way costs a short stall rather than a hang.
    // A sleep that ran out with the lock free and the mark still set is a
    // wake that reached nobody; one whose releaser was only held up on its
    // way to the wake (preempted) has not set the mark yet.
    if (!platform::WaitOnAddress(&word_, kLocked, kLockSleepMicroseconds) &&
        word_.load(std::memory_order_relaxed) == 0 && (sleepers_.load(std::memory_order_relaxed) & kWaking) != 0)
      stalled_waits_.fetch_add(1, std::memory_order_relaxed);
    // Perhaps the woken one: another sleeper may be woken from now on.
    sleepers_.fetch_and(~kWaking, std::memory_order_relaxed);
  }
}

void KtHeapLock::_UnlockContended() {
  uint32_t s = sleepers_.load(std::memory_order_relaxed);
  while (s >= kSleeper && (s & kWaking) == 0) {
    if (sleepers_.compare_exchange_weak(s, s | kWaking, std::memory_order_relaxed)) {
      // A wake that found nobody asleep (the counted threads were all still
      // spinning) would leave the mark set with nobody woken to clear it, and
      // no later unlock would wake the next sleeper until its sleep ran out.
      if (platform::WakeByAddress(&word_, 1) == 0) sleepers_.fetch_and(~kWaking, std::memory_order_relaxed);
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Budget and address space

void KtHeapFillBudget(KtHeapTableBudget* budget, int64_t largest_free_region) {
  budget->cap = kCap;
  budget->largest_region = largest_free_region < kCap ? largest_free_region : kCap;
  budget->kernel = kKernelSize;
  budget->ioram = kIoramSize;
  budget->vram = kVramSize;
  budget->margin = kMargin;
  budget->main = budget->largest_region - (budget->kernel + budget->ioram + budget->vram + budget->margin);
}

void* _ktVirtualAlloc(int64_t size) {
  // A size of 0 or less is refused by the reservation like any other failure.
  void* base = platform::ReserveAddressSpace(static_cast<size_t>(size));
  if (base == nullptr) return RaiseVirtualAllocFailure(358);
  // One call commits the whole range where the system takes it (thousands of
  // 1 MB calls were a fifth of a start-up's CPU time); a system that refuses
  // gigabytes at once (an overcommit limit judging each request) gets the
  // range in steps.
  if (platform::CommitAddressSpace(base, static_cast<size_t>(size))) return base;
  for (int64_t offset = 0; offset < size; offset += kCommitStep) {
    int64_t step = size - offset < kCommitStep ? size - offset : kCommitStep;
    if (!platform::CommitAddressSpace(Bytes(base) + offset, static_cast<size_t>(step))) {
      RaiseVirtualAllocFailure(386);
      // Only a handler that returns gets here.
      platform::ReleaseAddressSpace(base, static_cast<size_t>(size));
      return nullptr;
    }
  }
  return base;
}

int64_t KtGetLargestFreeRegion() { return platform::LargestFreeAddressRegion(); }

// ---------------------------------------------------------------------------
// Free index
//
// The free list is in address order, and first fit means the lowest free
// block that fits. Free blocks never touch each other (they merge) and a used
// block takes at least 56 bytes, so free blocks start at least 104 bytes
// apart: a 64-byte slot of the heap holds the start of at most one. The index
// keeps one 16-bit entry per slot, naming that block's place in the slot and
// its size class, under a 32-way max tree; the first (or last) slot whose
// block can hold a request is found in O(log n), and a freed block's list
// neighbour is the nearest occupied slot below it. No entry is ever
// recomputed by a walk.
// The highest free block (usually the untouched rest of the heap, cut at each
// request) stays out of the index, so cutting it changes no entry; searches
// look at it last from the front and first from the back.
//
// An entry is (class << 3) | place: place is the block's 8-byte step inside
// its slot; the class grows with the key, the block's size in 8-byte units
// less the padding a 16-byte-aligned front request would need there. Keys
// below 2,048 (16 KB) are their own class, larger ones share a class with
// keys within 1/64 of them. A 16-byte-aligned front request below 16 KB (the
// most common) then fits exactly the blocks whose class reaches its own: the
// search needs no second try. Other requests search with a bound that cannot
// miss a fitting block and check the block found. 0: no free block starts in
// the slot. Packed values compare as classes do, so the tree's rows hold them
// too. Half the width of a 32-bit key, a group of 32 fills the cache line
// that held 16: a tree one row shallower, and half the memory to keep warm.

struct KtHeapFreeIndex {
  static constexpr int kMaxLevels = 12;
  int64_t slot_count;
  int32_t levels;  // rows of the tree, the slots' own row included
  size_t bytes;    // of the whole reservation
  // Row 0: the slots' entries. Row k: the largest of each group of 32 in
  // row k - 1. A group fills one cache line, so a search reads a line per row;
  // the top row is a single group.
  int16_t* row[kMaxLevels];
  int64_t row_size[kMaxLevels];  // entries, a multiple of 32
  // The rows kept up to date: every entry lies below slot `reach` (32 to the
  // power of `used_levels`), so row used_levels - 1 holds one group, the root
  // of the part of the heap in use. The rows above it are not read or written
  // until a block lies beyond `reach`. A heap whose low end is in use then
  // pays for the rows that part needs, not for the rows of the whole heap.
  int32_t used_levels;
  int64_t reach;
};

namespace {

constexpr int kSlotShift = 6;
constexpr int kFanShift = 5;
constexpr int64_t kFan = int64_t{1} << kFanShift;
constexpr int64_t kGroupMask = kFan - 1;
// Keys below this are their own class; above it, a class covers 1/64 of a
// power of two. A heap below 4 GB has keys below 2^29, so the largest entry
// (class 3,199) stays a positive 16-bit value.
constexpr int64_t kExactKeys = 2048;
// The tree for a heap of 4 GB already takes 128 MB of address space; larger
// heaps walk their list.
constexpr int64_t kMaxIndexedHeap = int64_t{1} << 32;
// Front requests 16-byte aligned and below this many bytes need a block
// whose key is below kExactKeys, its own class: (16,328 + 48) / 8 = 2,047.
constexpr uint64_t kSmallFrontLimit = 16328;

inline int32_t ClassOf(int64_t key) {
  if (key < kExactKeys) return static_cast<int32_t>(key);
  const int32_t power = 63 - std::countl_zero(static_cast<uint64_t>(key));  // 11 or more
  return static_cast<int32_t>(kExactKeys) + (power - 11) * 64 + static_cast<int32_t>((key >> (power - 6)) & 63);
}

// The least entry a block of `units` or more can have: a block whose key
// reaches `units` has at least the class of `units`.
inline int32_t Threshold(int64_t units) {
  if (units < 1) units = 1;
  return ClassOf(units) << 3;
}

KtHeapFreeIndex* CreateFreeIndex(int64_t heap_size) {
  if (heap_size >= kMaxIndexedHeap) return nullptr;
  const int64_t slots = (heap_size + (int64_t{1} << kSlotShift) - 1) >> kSlotShift;
  // The rows start on cache lines.
  static_assert(sizeof(int16_t) << kFanShift == 64, "a group fills a cache line");
  const size_t header = (sizeof(KtHeapFreeIndex) + 63) & ~size_t{63};
  size_t bytes = header;
  int64_t sizes[KtHeapFreeIndex::kMaxLevels];
  int32_t levels = 0;
  for (int64_t count = slots;; count = (count + kGroupMask) >> kFanShift) {
    if (levels == KtHeapFreeIndex::kMaxLevels) return nullptr;
    sizes[levels] = (count + kGroupMask) & ~kGroupMask;
    bytes += static_cast<size_t>(sizes[levels]) * sizeof(int16_t);
    ++levels;
    if (count <= kFan) break;
  }
  void* memory = platform::ReserveAddressSpace(bytes);
  if (memory == nullptr) return nullptr;
  if (!platform::CommitAddressSpace(memory, bytes)) {
    platform::ReleaseAddressSpace(memory, bytes);
    return nullptr;
  }
  // Fresh pages read as zero: every slot starts empty.
  auto* index = static_cast<KtHeapFreeIndex*>(memory);
  index->slot_count = slots;
  index->levels = levels;
  index->used_levels = 1;
  index->reach = kFan;
  index->bytes = bytes;
  char* rows = Bytes(memory) + header;
  for (int32_t k = 0; k < levels; ++k) {
    index->row[k] = reinterpret_cast<int16_t*>(rows);
    index->row_size[k] = sizes[k];
    rows += static_cast<size_t>(sizes[k]) * sizeof(int16_t);
  }
  return index;
}

inline int64_t SlotOf(const KtHeapState* heap, const void* block) {
  return (static_cast<const char*>(block) - reinterpret_cast<const char*>(heap->base)) >> kSlotShift;
}

inline KtHeapBlock* BlockOfEntry(const KtHeapState* heap, int64_t slot, int32_t entry) {
  return BlockAt(Bytes(heap->base) + (slot << kSlotShift) + ((entry & 7) << 3));
}

inline int32_t EntryOf(const KtHeapState* heap, const KtHeapBlock* block) {
  const int64_t offset = reinterpret_cast<const char*>(block) - reinterpret_cast<const char*>(heap->base);
  const int64_t pad = static_cast<int64_t>((reinterpret_cast<uintptr_t>(block) + kKtHeapBlockHeader) & 8);
  const int64_t key = (block->block_size - pad) >> 3;
  return (ClassOf(key) << 3) | static_cast<int32_t>((offset >> 3) & 7);
}

// The largest entry of a group.
inline int32_t GroupMax(const int16_t* group) {
#if defined(__SSE2__)
  const __m128i* g = reinterpret_cast<const __m128i*>(group);
  __m128i top = _mm_max_epi16(_mm_max_epi16(_mm_load_si128(g), _mm_load_si128(g + 1)),
                              _mm_max_epi16(_mm_load_si128(g + 2), _mm_load_si128(g + 3)));
  top = _mm_max_epi16(top, _mm_shuffle_epi32(top, _MM_SHUFFLE(1, 0, 3, 2)));
  top = _mm_max_epi16(top, _mm_shuffle_epi32(top, _MM_SHUFFLE(2, 3, 0, 1)));
  top = _mm_max_epi16(top, _mm_shufflelo_epi16(top, _MM_SHUFFLE(2, 3, 0, 1)));
  return static_cast<int16_t>(_mm_cvtsi128_si32(top));
#else
  int32_t top = group[0];
  for (int64_t j = 1; j < kFan; ++j) top = group[j] > top ? group[j] : top;
  return top;
#endif
}

// Entry `i` of row `k - 1` changed from `old` to `value`: carries the change up
// the tree only as far as a group's largest value changes. A group is scanned
// only when its largest entry shrinks.
[[gnu::always_inline]] inline void Propagate(KtHeapFreeIndex* index, int32_t k, int64_t i, int32_t old, int32_t value) {
  for (; k < index->used_levels && value != old; ++k) {
    const int16_t* group = index->row[k - 1] + (i & ~kGroupMask);
    i >>= kFanShift;
    int16_t* parent = index->row[k] + i;
    const int32_t before = *parent;
    if (value >= before) {
      *parent = static_cast<int16_t>(value);
    } else if (old == before) {
      *parent = static_cast<int16_t>(GroupMax(group));
    } else {
      break;  // the group's largest entry is another one
    }
    old = before;
    value = *parent;
  }
}

// A block is listed at `slot`: the rows in use grow until they cover it, each
// new root made from the group below it (the only one in use there).
inline void Reach(KtHeapFreeIndex* index, int64_t slot) {
  while (slot >= index->reach && index->used_levels < index->levels) {
    const int32_t k = index->used_levels;
    index->row[k][0] = static_cast<int16_t>(GroupMax(index->row[k - 1]));
    index->used_levels = k + 1;
    index->reach <<= kFanShift;
  }
}

[[gnu::always_inline]] inline void SetEntry(KtHeapFreeIndex* index, int64_t slot, int32_t value) {
  if (value != 0) Reach(index, slot);
  const int32_t old = index->row[0][slot];
  index->row[0][slot] = static_cast<int16_t>(value);
  Propagate(index, 1, slot, old, value);
}

// The slot's block left the index. A row's entry changes only while it held
// the old value, and then every row above it held that value too: the climb
// compares with that one value and rescans a group only where it was the largest.
[[gnu::always_inline]] inline void ClearEntry(KtHeapFreeIndex* index, int64_t slot) {
  const int32_t old = index->row[0][slot];
  index->row[0][slot] = 0;
  for (int32_t k = 1; k < index->used_levels; ++k) {
    const int16_t* group = index->row[k - 1] + (slot & ~kGroupMask);
    slot >>= kFanShift;
    int16_t* parent = index->row[k] + slot;
    if (*parent != old) break;
    const int32_t top = GroupMax(group);
    *parent = static_cast<int16_t>(top);
    if (top == old) break;
  }
}

// A free block moved from slot `from` to the empty slot `to` (a split or a
// merge). Both usually lie in one group, which is then updated once.
[[gnu::always_inline]] inline void MoveEntry(KtHeapFreeIndex* index, int64_t from, int64_t to, int32_t value) {
  if ((from >> kFanShift) != (to >> kFanShift) || index->used_levels < 2) {
    ClearEntry(index, from);
    SetEntry(index, to, value);
    return;
  }
  const int32_t old = index->row[0][from];
  index->row[0][from] = 0;
  index->row[0][to] = static_cast<int16_t>(value);
  int16_t* parent = index->row[1] + (from >> kFanShift);
  const int32_t before = *parent;
  *parent = static_cast<int16_t>(value >= before ? value
                                 : old == before ? GroupMax(index->row[0] + (from & ~kGroupMask))
                                                 : before);
  Propagate(index, 2, from >> kFanShift, before, *parent);
}

// Bit j set when entry j of the group of 32 is at least `threshold`.
// Branch-free, so a search pays no mispredicted jump per entry.
inline uint32_t GroupFits(const int16_t* group, int32_t threshold) {
#if defined(__SSE2__)
  const __m128i below = _mm_set1_epi16(static_cast<int16_t>(threshold - 1));
  const __m128i* g = reinterpret_cast<const __m128i*>(group);
  const __m128i low =
      _mm_packs_epi16(_mm_cmpgt_epi16(_mm_load_si128(g), below), _mm_cmpgt_epi16(_mm_load_si128(g + 1), below));
  const __m128i high =
      _mm_packs_epi16(_mm_cmpgt_epi16(_mm_load_si128(g + 2), below), _mm_cmpgt_epi16(_mm_load_si128(g + 3), below));
  return static_cast<uint32_t>(_mm_movemask_epi8(low)) | static_cast<uint32_t>(_mm_movemask_epi8(high)) << 16;
#else
  uint32_t bits = 0;
  for (int64_t j = 0; j < kFan; ++j) bits |= static_cast<uint32_t>(group[j] >= threshold) << j;
  return bits;
#endif
}

// The lowest slot at or after `from` whose entry is at least `threshold`; -1
// when none. Climbs from `from` only as far as the answer lies, then goes
// down: a nearby answer costs a row or two.
[[gnu::always_inline]] inline int64_t FirstSlotAtLeast(const KtHeapFreeIndex* index, int64_t from, int32_t threshold) {
  if (from < 0) from = 0;
  if (from >= index->slot_count || from >= index->reach) return -1;
  int64_t i = from;
  int32_t k = 0;
  for (;;) {
    const int64_t group = i & ~kGroupMask;
    const uint32_t bits = GroupFits(index->row[k] + group, threshold) >> (i - group) << (i - group);
    if (bits != 0) {
      i = group + std::countr_zero(bits);
      break;
    }
    if (k + 1 >= index->used_levels) return -1;
    i = (group >> kFanShift) + 1;  // the next group's parent entry
    ++k;
    if (i >= index->row_size[k]) return -1;
  }
  while (k > 0) {
    --k;
    i <<= kFanShift;
    i += std::countr_zero(GroupFits(index->row[k] + i, threshold));  // the group holds one: its parent said so
  }
  return i;
}

// The lowest and the highest slot of the whole index whose entry is at least
// `threshold`; -1 when none. Every entry lies under the root group of the rows
// in use, so the walk goes down from it, one group a row, and never climbs: a
// first search needs no start, since no entry lies below the lowest free block
// or above the highest (which is not listed).
[[gnu::always_inline]] inline int64_t LowestSlotAtLeast(const KtHeapFreeIndex* index, int32_t threshold) {
  int32_t k = index->used_levels - 1;
  const uint32_t bits = GroupFits(index->row[k], threshold);
  if (bits == 0) return -1;
  int64_t i = std::countr_zero(bits);
  while (k > 0) {
    --k;
    i <<= kFanShift;
    i += std::countr_zero(GroupFits(index->row[k] + i, threshold));
  }
  return i;
}

[[gnu::always_inline]] inline int64_t HighestSlotAtLeast(const KtHeapFreeIndex* index, int32_t threshold) {
  int32_t k = index->used_levels - 1;
  const uint32_t bits = GroupFits(index->row[k], threshold);
  if (bits == 0) return -1;
  int64_t i = 31 - std::countl_zero(bits);
  while (k > 0) {
    --k;
    i <<= kFanShift;
    i += 31 - std::countl_zero(GroupFits(index->row[k] + i, threshold));
  }
  return i;
}

// The walk of LastSlotAtLeast from slot `to`, which lies in the rows in use.
// Unbounded, it assumes an answer exists (a caller that knows one lies below
// skips the checks for the heap's start and the root).
template <bool kBounded>
[[gnu::always_inline]] inline int64_t LastSlotAtLeastFrom(const KtHeapFreeIndex* index, int64_t to,
                                                          int32_t threshold) {
  int64_t i = to;
  int32_t k = 0;
  for (;;) {
    const int64_t group = i & ~kGroupMask;
    const uint32_t bits = GroupFits(index->row[k] + group, threshold) & ((2u << (i - group)) - 1);
    if (bits != 0) {
      i = group + 31 - std::countl_zero(bits);
      break;
    }
    if (kBounded && (k + 1 >= index->used_levels || group == 0)) return -1;
    i = (group >> kFanShift) - 1;  // the previous group's parent entry
    ++k;
  }
  while (k > 0) {
    --k;
    i <<= kFanShift;
    i += 31 - std::countl_zero(GroupFits(index->row[k] + i, threshold));
  }
  return i;
}

// The highest slot at or before `to` whose entry is at least `threshold`; -1 when none.
[[gnu::always_inline]] inline int64_t LastSlotAtLeast(const KtHeapFreeIndex* index, int64_t to, int32_t threshold) {
  if (to >= index->slot_count) to = index->slot_count - 1;
  if (to >= index->reach) to = index->reach - 1;  // nothing lies above
  if (to < 0) return -1;
  return LastSlotAtLeastFrom<true>(index, to, threshold);
}

// A freed block with no free neighbour that lies above the lowest free block
// and below the highest, in an indexed heap: most frees. Its list place is
// after the nearest listed slot below its own, which exists (the lowest free
// block is listed), and its own slot is empty, so its entry can only raise the
// rows above it: no bound checks, no list ends, no group rescans.
inline void InsertFreeBetween(KtHeapState* heap, KtHeapFreeIndex* index, KtHeapBlock* block) {
  const int64_t slot = SlotOf(heap, block);
  const int32_t value = EntryOf(heap, block);
  Reach(index, slot);
  const int64_t i = LastSlotAtLeastFrom<false>(index, slot - 1, 1);
  KtHeapLink* const before = &BlockOfEntry(heap, i, index->row[0][i])->link;
  KtHeapLink* const after = before->next;
  KtHeapLink* const link = &block->link;
  link->prev = before;
  link->next = after;
  before->next = link;
  after->prev = link;
  ++heap->free_count;
  index->row[0][slot] = static_cast<int16_t>(value);
  int64_t j = slot;
  for (int32_t level = 1; level < index->used_levels; ++level) {
    j >>= kFanShift;
    int16_t* parent = index->row[level] + j;
    if (value <= *parent) break;
    *parent = static_cast<int16_t>(value);
  }
}

// A free block joined the list, or changed its size in place.
inline void IndexSet(KtHeapState* heap, KtHeapBlock* block) {
  if (KtHeapFreeIndex* index = heap->free_index) SetEntry(index, SlotOf(heap, block), EntryOf(heap, block));
}

// A free block left the list.
inline void IndexClear(KtHeapState* heap, KtHeapBlock* block) {
  if (KtHeapFreeIndex* index = heap->free_index) ClearEntry(index, SlotOf(heap, block));
}

}  // namespace

void KtHeapState::ReleaseIndex(KtHeapState* state) {
  if (state == nullptr || state->free_index == nullptr) return;
  KtHeapFreeIndex* index = state->free_index;
  state->free_index = nullptr;
  state->free_head = nullptr;
  state->free_tail = nullptr;
  state->free_count = 0;
  platform::ReleaseAddressSpace(index, index->bytes);
}

inline void KtHeapState::_ResizedFree(KtHeapBlock* block, int64_t old_size) {
  (void)old_size;
  if (&block->link != free_tail) IndexSet(this, block);
}

inline KtHeapLink* KtHeapState::_FreeBefore(KtHeapBlock* block) {
  KtHeapFreeIndex* index = free_index;
  if (index == nullptr) {
    KtHeapLink* before = nullptr;
    for (KtHeapLink* l = free_head; l; l = l->next) {
      if (KtHeapBlock::FromLink(l) > block) break;
      before = l;
    }
    return before;
  }
  // No other free block starts in the block's own slot.
  const int64_t slot = LastSlotAtLeast(index, SlotOf(this, block) - 1, 1);
  return slot < 0 ? nullptr : &BlockOfEntry(this, slot, index->row[0][slot])->link;
}
// ---------------------------------------------------------------------------
// KtHeapState

void KtHeapState::Init(KtHeapState* state, int32_t index, void* memory, int64_t size, const char* name,
                       int32_t lock_flag) {
  // A state laid out again (a graphics-core restart) must not be listed twice.
  if (state->owner == state) Unlink(state);

  // Blocks need 8-byte bounds; trim the range to them.
  uintptr_t start = reinterpret_cast<uintptr_t>(memory);
  uintptr_t aligned = (start + 7) & ~uintptr_t{7};
  int64_t lead = static_cast<int64_t>(aligned - start);
  size = memory == nullptr || size <= lead ? 0 : (size - lead) & ~int64_t{7};

  state->index = index;
  state->name = name;
  state->base = memory ? reinterpret_cast<KtHeapBlock*>(aligned) : nullptr;
  state->size = size;
  state->end = memory ? Bytes(state->base) + size : nullptr;
  ReleaseIndex(state);
  state->free_head = nullptr;
  state->free_tail = nullptr;
  state->free_count = 0;
  if (size >= kKtHeapBlockOverhead) {
    // Without its index (no address space left for it) the heap still works, by walking its list.
    state->free_index = CreateFreeIndex(size);
    MakeFree(state->base, state, size);
    state->_InsertFree(state->base, nullptr);
  } else {
    // Too small for one block: the heap serves nothing.
    state->size = 0;
    state->end = state->base;
  }
  state->lock_flag = lock_flag;

  state->owner = state;
  state->older = g_heap_list.last;
  state->newer = nullptr;
  if (g_heap_list.last)
    g_heap_list.last->newer = state;
  else
    g_heap_list.first = state;
  g_heap_list.last = state;
  ++g_heap_list.count;
}

void KtHeapState::Unlink(KtHeapState* state) {
  if (state == nullptr || state->owner != state) return;
  if (state->older)
    state->older->newer = state->newer;
  else
    g_heap_list.first = state->newer;
  if (state->newer)
    state->newer->older = state->older;
  else
    g_heap_list.last = state->older;
  --g_heap_list.count;
  state->older = nullptr;
  state->newer = nullptr;
  state->owner = nullptr;
}

// The list edits pick the word to write (a neighbour's link or the list's
// end) rather than branch on it: whether a block is the lowest free one
// follows no pattern a predictor learns.
inline void KtHeapState::_RemoveFree(KtHeapLink* link) {
  KtHeapLink* const prev = link->prev;
  KtHeapLink* const next = link->next;
  *(prev ? &prev->next : &free_head) = next;
  *(next ? &next->prev : &free_tail) = prev;
  --free_count;
  // The highest free block is kept out of the index: when it leaves, the one
  // below it takes its place.
  if (next)
    IndexClear(this, KtHeapBlock::FromLink(link));
  else if (prev)
    IndexClear(this, KtHeapBlock::FromLink(prev));
}

// `new_link` takes `old_link`'s place in the list.
inline void KtHeapState::_ReplaceFree(KtHeapLink* old_link, KtHeapLink* new_link) {
  // The old block's header is still intact here (the new block lies beside it).
  KtHeapBlock* old_block = KtHeapBlock::FromLink(old_link);
  KtHeapBlock* new_block = KtHeapBlock::FromLink(new_link);
  KtHeapLink* const prev = old_link->prev;
  KtHeapLink* const next = old_link->next;
  new_link->prev = prev;
  new_link->next = next;
  *(prev ? &prev->next : &free_head) = new_link;
  *(next ? &next->prev : &free_tail) = new_link;
  KtHeapFreeIndex* index = free_index;
  if (index != nullptr && new_link->next != nullptr) {
    const int64_t from = SlotOf(this, old_block);
    const int64_t to = SlotOf(this, new_block);
    if (from == to)
      SetEntry(index, to, EntryOf(this, new_block));
    else
      MoveEntry(index, from, to, EntryOf(this, new_block));
  }
}

inline void KtHeapState::_InsertFree(KtHeapBlock* block, KtHeapLink* hint) {
  KtHeapLink* link = &block->link;
  KtHeapLink* before = nullptr;  // insert after this link (null: at the head)
  if (hint) {
    before = hint;
  } else if (free_count <= 0 || free_head == nullptr) {
    before = free_tail;
  } else if (block < KtHeapBlock::FromLink(free_head)) {
    before = nullptr;
  } else if (block > KtHeapBlock::FromLink(free_tail)) {
    before = free_tail;
  } else {
    bool found = false;
    // With the index, the list place is found in O(log n) without this.
    if (free_index == nullptr && free_count > kNeighbourSearchMinCount) {
      // The nearest free neighbour in memory is the nearest one in the list:
      // look a few blocks each way before scanning the list.
      KtHeapBlock* down = block;
      KtHeapBlock* up = block;
      for (int step = 0; step < kNeighbourSteps && (down || up); ++step) {
        if (down) {
          down = down == base ? nullptr : *reinterpret_cast<KtHeapBlock**>(Bytes(down) - 8);
          if (down && down->IsFree()) {
            before = &down->link;
            found = true;
            break;
          }
        }
        if (up) {
          KtHeapBlock* next = up->Next();
          up = next == end ? nullptr : next;
          if (up && up->IsFree()) {
            before = up->link.prev;
            found = true;
            break;
          }
        }
      }
    }
    if (!found) before = _FreeBefore(block);
  }

  KtHeapLink** const below = before ? &before->next : &free_head;
  KtHeapLink* const after = *below;
  link->prev = before;
  link->next = after;
  *below = link;
  *(after ? &after->prev : &free_tail) = link;
  ++free_count;
  if (after)
    IndexSet(this, block);
  else if (before)
    IndexSet(this, KtHeapBlock::FromLink(before));  // no longer the highest
}

void* KtHeapState::Alloc(uint64_t size, int32_t alignment, int32_t flags, const char* label) {
  (void)label;
  KtHeapBlock* block = AllocBlock(size, alignment, flags);
  return block ? block->user : nullptr;
}

KtHeapBlock* KtHeapState::AllocBlock(uint64_t size, int32_t alignment, int32_t flags) {
  // The most common request (operator new's): 16-byte aligned, from the
  // front, below 16 KB. Its least fitting entry is its least block size
  // itself (such sizes are their own class), and it gets its own copy of the
  // search with the alignment and the end fixed, without the checks that
  // cannot fail for it (a request beyond a small heap's size fits no block
  // there either).
  if (alignment == 16 && (flags & kKtHeapBack) == 0 && size - 1 < kSmallFrontLimit) [[likely]] {
    const int64_t least = ((static_cast<int64_t>(size) + 7) & ~int64_t{7}) + kKtHeapBlockOverhead;
    return _AllocLocked(static_cast<int64_t>(size), 15, false, static_cast<int32_t>(least));
  }
  const int64_t n = static_cast<int64_t>(size);
  // Also refuses an overflowed count * size of operator new[], and keeps the
  // rounding below from overflowing.
  if (n <= 0 || n > this->size) return nullptr;
  if (alignment < 8) alignment = 8;
  if ((alignment & (alignment - 1)) != 0) return nullptr;
  const uintptr_t mask = static_cast<uintptr_t>(alignment) - 1;
  const bool back = (flags & kKtHeapBack) != 0;
  // No block smaller than this can fit, whatever its alignment padding.
  const int64_t least = ((n + 7) & ~int64_t{7}) + kKtHeapBlockOverhead;
  // The least index entry a fitting block can have, worked out before the
  // lock is taken. A 16-byte-aligned front request below 16 KB fits every
  // block whose class reaches its size's; an 8-byte one may also fit a block
  // one unit short, a wider or larger one may not fit every block found. From
  // the back, the key undercounts a block's size by at most one unit.
  const int32_t threshold = Threshold((least >> 3) - (back || mask == 7 ? 1 : 0));
  return _AllocLocked(n, mask, back, threshold);
}

[[gnu::always_inline]] inline KtHeapBlock* KtHeapState::_AllocLocked(int64_t n, uintptr_t mask, bool back,
                                                                     int32_t threshold) {
  const int64_t r = (n + 7) & ~int64_t{7};
  const int64_t least = r + kKtHeapBlockOverhead;
  HeapLock guard(this);
  KtHeapBlock* block = nullptr;
  int64_t needed = 0;
  uintptr_t user = 0;
  auto fits_front = [&](KtHeapBlock* b) {
    uintptr_t data = reinterpret_cast<uintptr_t>(b) + kKtHeapBlockHeader;
    uintptr_t pad = (0 - data) & mask;
    int64_t need = r + kKtHeapBlockOverhead + static_cast<int64_t>(pad);
    if (b->block_size < need) return false;
    block = b;
    needed = need;
    user = data + pad;
    return true;
  };
  auto fits_back = [&](KtHeapBlock* b) {
    if (b->block_size < least) return false;
    // Where the data would start if it ended right below the footer.
    uintptr_t x = reinterpret_cast<uintptr_t>(b) + static_cast<uintptr_t>(b->block_size - 8 - r);
    uintptr_t pad = x & mask;
    int64_t need = r + kKtHeapBlockOverhead + static_cast<int64_t>(pad);
    if (b->block_size < need) return false;
    block = b;
    needed = need;
    user = x - pad;
    return true;
  };
  KtHeapFreeIndex* index = free_index;
  if (index == nullptr) {
    if (!back) {
      for (KtHeapLink* l = free_head; l && !fits_front(KtHeapBlock::FromLink(l)); l = l->next) {
      }
    } else {
      for (KtHeapLink* l = free_tail; l && !fits_back(KtHeapBlock::FromLink(l)); l = l->prev) {
      }
    }
  } else if (!back) {
    // Each candidate is checked, lowest first.
    // The two lowest free blocks are looked at first: in a heap at work they
    // are often small holes near the front that a small request fills, and
    // two list steps cost less than a search down every row.
    KtHeapLink* const head = free_head;
    if (head == nullptr || (!fits_front(KtHeapBlock::FromLink(head)) &&
                            (head->next == nullptr || !fits_front(KtHeapBlock::FromLink(head->next)))))
      for (int64_t c = LowestSlotAtLeast(index, threshold); c >= 0; c = FirstSlotAtLeast(index, c + 1, threshold))
        if (fits_front(BlockOfEntry(this, c, index->row[0][c]))) break;
    // The highest free block is not in the index; it comes last.
    if (block == nullptr && free_tail) fits_front(KtHeapBlock::FromLink(free_tail));
  } else if (free_tail == nullptr || !fits_back(KtHeapBlock::FromLink(free_tail))) {
    // Below the highest free block.
    for (int64_t c = HighestSlotAtLeast(index, threshold); c >= 0; c = LastSlotAtLeast(index, c - 1, threshold))
      if (fits_back(BlockOfEntry(this, c, index->row[0][c]))) break;
  }
  if (block == nullptr) return nullptr;

  const int64_t whole = block->block_size;
  // A back allocation keeps its data at the top even when it takes a whole
  // block, so the alignment padding it was measured with still holds. A
  // block taken whole or cut at its end keeps its owner, and a whole one its
  // size and footer too.
  KtHeapBlock* used = block;
  if (whole - kKtHeapBlockHeader - needed <= kSplitSlack) {
    _RemoveFree(&block->link);
  } else if (!back) {
    KtHeapBlock* rest = BlockAt(Bytes(block) + needed);
    MakeFree(rest, this, whole - needed);
    _ReplaceFree(&block->link, &rest->link);
    block->block_size = needed;
    *block->Footer() = block;
  } else {
    block->block_size = whole - needed;
    *block->Footer() = block;
    _ResizedFree(block, whole);
    used = BlockAt(Bytes(block) + whole - needed);
    used->owner = this;
    used->block_size = needed;
    *used->Footer() = used;
  }
  used->requested_size = n;
  used->user = reinterpret_cast<void*>(user);
  reinterpret_cast<KtHeapBlock**>(user)[-1] = used;
  return used;
}

void KtHeapState::Free(KtHeapBlock* block) {
  // The lower neighbour's footer and the upper neighbour's header are read
  // under the lock; their cache lines are asked for before it (the block's
  // own size is the caller's until the free, so it can be read here).
  __builtin_prefetch(Bytes(block) - 8);
  __builtin_prefetch(Bytes(block) + block->block_size);
  HeapLock guard(this);
  const int64_t s = block->block_size;
  KtHeapBlock* prev = block == base ? nullptr : *reinterpret_cast<KtHeapBlock**>(Bytes(block) - 8);
  KtHeapBlock* next = block->Next();
  if (next == end) next = nullptr;
  const int kind = (prev && prev->IsFree() ? 1 : 0) + (next && next->IsFree() ? 2 : 0);
  switch (kind) {
    case 0: {
      // A used block already names its heap, its size and itself in its
      // footer; the list links are written by the insertion.
      block->requested_size = 0;
      KtHeapFreeIndex* const index = free_index;
      if (index != nullptr && free_head != nullptr && block > KtHeapBlock::FromLink(free_head) &&
          block < KtHeapBlock::FromLink(free_tail)) [[likely]]
        InsertFreeBetween(this, index, block);
      else
        _InsertFree(block, nullptr);
      break;
    }
    case 1:
      prev->block_size += s;
      *prev->Footer() = prev;
      _ResizedFree(prev, prev->block_size - s);
      break;
    case 2:
      MakeFree(block, this, s + next->block_size);
      _ReplaceFree(&next->link, &block->link);
      break;
    default: {
      const int64_t grown = s + next->block_size;
      _RemoveFree(&next->link);
      prev->block_size += grown;
      *prev->Footer() = prev;
      _ResizedFree(prev, prev->block_size - grown);
      break;
    }
  }
}

int32_t KtHeapState::BlockCount() {
  HeapLock guard(this);
  int32_t count = 0;
  if (size <= 0) return 0;
  for (KtHeapBlock* b = base; b != end; b = b->Next()) ++count;
  return count;
}

int32_t KtHeapState::UsedBlockCount() {
  int32_t blocks = BlockCount();
  HeapLock guard(this);
  return blocks - free_count;
}

int64_t KtHeapState::FreeBytes() {
  HeapLock guard(this);
  int64_t total = 0;
  for (KtHeapLink* l = free_head; l; l = l->next) total += KtHeapBlock::FromLink(l)->block_size;
  return total;
}

int64_t KtHeapState::FreeUsableBytes() {
  HeapLock guard(this);
  int64_t total = 0;
  for (KtHeapLink* l = free_head; l; l = l->next) total += KtHeapBlock::FromLink(l)->block_size - kKtHeapBlockHeader;
  return total;
}

int64_t KtHeapState::LargestFree() {
  HeapLock guard(this);
  int64_t largest = 0;
  for (KtHeapLink* l = free_head; l; l = l->next) {
    int64_t usable = KtHeapBlock::FromLink(l)->block_size - kKtHeapBlockHeader;
    if (usable > largest) largest = usable;
  }
  return largest;
}

int64_t KtHeapState::UsedBytes() {
  int64_t free_bytes = FreeBytes();
  return size - free_bytes;
}

int64_t KtHeapState::RequestedBytes() {
  HeapLock guard(this);
  int64_t total = 0;
  if (size <= 0) return 0;
  for (KtHeapBlock* b = base; b != end; b = b->Next())
    if (!b->IsFree()) total += b->requested_size;
  return total;
}

// ---------------------------------------------------------------------------
// KtHeap

KtHeap::KtHeap(void* memory, int64_t size, const char* name, int32_t lock_flag) {
  KtHeapState::Init(&state_, KtHeapFindIndex(memory), memory, size, name, lock_flag);
}

KtHeap::KtHeap(int64_t size, const char* name, int32_t lock_flag) {
  KtHeapState* main_heap = &GetHeapTable()[kKtHeapMain];
  void* memory = size > 0 ? main_heap->Alloc(static_cast<uint64_t>(size), 16, kKtHeapBack, "KtHeap") : nullptr;
  owns_memory_ = memory ? 1 : 0;
  KtHeapState::Init(&state_, KtHeapFindIndex(memory), memory, memory ? size : 0, name, lock_flag);
}

KtHeap::~KtHeap() {
  KtHeapState::ReleaseIndex(&state_);
  if (owns_memory_) KtHeapFree(reinterpret_cast<void*>(state_.base));
  KtHeapState::Unlink(&state_);
}

KtHeapState* KtHeap::GetHeapTable() { return Table()->entries; }

const KtHeapTableBudget* KtHeap::GetBudget() { return &Table()->budget; }

// ---------------------------------------------------------------------------
// Free functions

void* KtHeapAlloc(int32_t heap_index, uint64_t size, int32_t alignment, int32_t flags) {
  KtHeapState* heap = TableEntry(heap_index);
  if (heap == nullptr) return nullptr;
  KtHeapBlock* block = heap->AllocBlock(size, alignment, flags);
  return block ? block->user : nullptr;
}

void KtHeapFree(void* pointer) {
  if (pointer == nullptr) return;
  KtHeapBlock* block = KtHeapBlock::FromUser(pointer);
  block->owner->Free(block);
}

int32_t KtHeapFindIndex(const void* address) {
  KtHeapState* table = Table()->entries;
  for (int32_t i = 3; i >= 0; --i)
    if (InRange(&table[i], address)) return i;
  return kKtHeapNone;
}

int32_t KtHeapGetBlockHeapIndex(const void* pointer) {
  if (pointer == nullptr) return kKtHeapNone;
  return KtHeapBlock::FromUser(pointer)->owner->index;
}

bool KtHeapIsBlockOf(int32_t heap_index, const void* pointer) {
  KtHeapState* heap = TableEntry(heap_index);
  return heap && pointer && KtHeapBlock::FromUser(pointer)->owner == heap;
}

bool KtHeapContains(int32_t heap_index, const void* address) {
  KtHeapState* heap = TableEntry(heap_index);
  return heap && InRange(heap, address);
}

const char* KtHeapGetNameOf(const void* address) {
  Table();
  for (KtHeapState* s = g_heap_list.last; s; s = s->older)
    if (InRange(s, address)) return s->name ? s->name : "";
  return "";
}

int64_t KtHeapGetBlockSize(const void* pointer) {
  if (pointer == nullptr) return 0;
  return KtHeapBlock::FromUser(pointer)->requested_size;
}

namespace {
// Reads one value of a table heap; an index outside 0-3 gives `fallback`.
template <typename Result, typename Read>
Result ReadEntry(int32_t heap_index, Result fallback, Read read) {
  KtHeapState* heap = TableEntry(heap_index);
  return heap ? read(heap) : fallback;
}
}  // namespace

int32_t KtHeapBlockCount(int32_t i) {
  return ReadEntry(i, 0, [](KtHeapState* h) { return h->BlockCount(); });
}
int32_t KtHeapUsedBlockCount(int32_t i) {
  return ReadEntry(i, 0, [](KtHeapState* h) { return h->UsedBlockCount(); });
}
int64_t KtHeapFreeBytes(int32_t i) {
  return ReadEntry(i, int64_t{0}, [](KtHeapState* h) { return h->FreeBytes(); });
}
int64_t KtHeapFreeUsableBytes(int32_t i) {
  return ReadEntry(i, int64_t{0}, [](KtHeapState* h) { return h->FreeUsableBytes(); });
}
int64_t KtHeapLargestFree(int32_t i) {
  return ReadEntry(i, int64_t{0}, [](KtHeapState* h) { return h->LargestFree(); });
}
int64_t KtHeapUsedBytes(int32_t i) {
  return ReadEntry(i, int64_t{0}, [](KtHeapState* h) { return h->UsedBytes(); });
}
int64_t KtHeapRequestedBytes(int32_t i) {
  return ReadEntry(i, int64_t{0}, [](KtHeapState* h) { return h->RequestedBytes(); });
}
const char* KtHeapGetName(int32_t i) {
  return ReadEntry(i, "", [](KtHeapState* h) { return h->name ? h->name : ""; });
}
void* KtHeapGetBase(int32_t i) {
  return ReadEntry(i, static_cast<void*>(nullptr), [](KtHeapState* h) -> void* { return h->base; });
}
void* KtHeapGetEnd(int32_t i) {
  return ReadEntry(i, static_cast<void*>(nullptr), [](KtHeapState* h) { return h->end; });
}
int64_t KtHeapGetSize(int32_t i) {
  return ReadEntry(i, int64_t{0}, [](KtHeapState* h) { return h->size; });
}
int32_t KtHeapGetFreeCount(int32_t i) {
  return ReadEntry(i, 0, [](KtHeapState* h) { return h->free_count; });
}

void KtHeapPrintToConsole(int32_t heap_index) {
  (void)heap_index;
  Table();
}

void KtHeapPrintToFile(int32_t heap_index) {
  (void)heap_index;
  Table();
}

void KtHeapMakeDumpFileName(const KtHeapState* heap, char* buffer, size_t capacity) {
  if (buffer == nullptr || capacity == 0) return;
  platform::LocalTime now = platform::Now();
  std::snprintf(buffer, capacity, "@ktlib_io/heap/%02d_%02d_%02d_%02d_%02d_kt_heap_block_%s.txt", now.month, now.day,
                now.hour, now.minute, now.second, heap && heap->name ? heap->name : "");
}

void KtHeapFrameHook() {}
void KtHeapFrameHook2(int32_t value) { (void)value; }
void KtHeapHardFinalHook() {}
