#pragma once
// The engine heaps: boundary-tagged first-fit heaps laid over large committed
// ranges of address space, served from the front or the back.
//
// Table heaps: 0 "Main" (2 GB), 1 "Kernel" (256 MB, behind operator new),
// 2 "Ioram" and 3 "Vram" (made by the graphics core). Every block carries a
// header that names its heap, so freeing takes no heap argument.
#include <cstddef>
#include <atomic>
#include <cstdint>

struct KtHeapState;
struct KtHeapFreeIndex;

enum : int32_t {
  kKtHeapMain = 0,
  kKtHeapKernel = 1,
  kKtHeapIoram = 2,
  kKtHeapVram = 3,
  kKtHeapNone = 4,  // KtHeapFindIndex: the address lies in no table heap
};

enum : int32_t {
  kKtHeapFront = 0,  // flags of an allocation: lowest address first
  kKtHeapBack = 1,   // highest address first (long-lived blocks)
};

// Bytes of a block outside the caller's data: the 40-byte header (up to the
// back link) and the 8-byte footer.
constexpr int64_t kKtHeapBlockHeader = 40;
constexpr int64_t kKtHeapBlockOverhead = 48;

// Free-list links point at this pair inside a free block (offset 24), not at
// the block's start.
struct KtHeapLink {
  KtHeapLink* prev;
  KtHeapLink* next;
};

// The header of every block. Blocks tile a heap from base to end; the last word
// of each block (its footer) holds the block's start, and the word just below a
// used block's user pointer (the back link) does too.
struct KtHeapBlock {
  KtHeapState* owner;
  int64_t block_size;      // to the next block's start; a multiple of 8
  int64_t requested_size;  // used: the size asked for (> 0); free: 0
  union {
    KtHeapLink link;  // free block
    void* user;       // used block: the pointer handed out
  };

  bool IsFree() const { return requested_size <= 0; }
  KtHeapBlock* Next() { return reinterpret_cast<KtHeapBlock*>(reinterpret_cast<char*>(this) + block_size); }
  KtHeapBlock** Footer() {
    return reinterpret_cast<KtHeapBlock**>(reinterpret_cast<char*>(this) + block_size - 8);
  }
  static KtHeapBlock* FromLink(KtHeapLink* link) {
    return reinterpret_cast<KtHeapBlock*>(reinterpret_cast<char*>(link) - 24);
  }
  static KtHeapBlock* FromUser(const void* pointer) {
    return *reinterpret_cast<KtHeapBlock* const*>(static_cast<const char*>(pointer) - 8);
  }
};
static_assert(offsetof(KtHeapBlock, link) == 24 && sizeof(KtHeapBlock) == 40);

// The sizes the heap table is built with.
struct KtHeapTableBudget {
  int64_t cap;             // 5 GB
  int64_t largest_region;  // largest free address region, capped to cap
  int64_t main;            // largest_region - (kernel + ioram + vram + margin)
  int64_t kernel;          // 256 MB
  int64_t ioram;           // 512 MB
  int64_t vram;            // 2 GB
  int64_t margin;          // 256 MB, used by no heap
};

// Fills the budget for a process whose largest free address region is `largest_free_region`.
void KtHeapFillBudget(KtHeapTableBudget* budget, int64_t largest_free_region);

// The lock of a heap. It is held for well under a microsecond. A thread that
// finds it taken first spins a short, bounded while (adaptively, as the C
// library's adaptive mutex does: about as long as a wait recently lasted),
// then sleeps on the lock word. An unlock wakes one sleeper only when no woken
// thread is on its way yet: under contention the running thread keeps the lock
// and its cache lines, instead of paying a wake-up system call and a hand-over
// for every block. A wake that found nobody asleep (the counted threads were
// all still spinning) takes its mark back, so the next unlock wakes the next
// sleeper rather than leaving it to sleep its time out.
//
// Taking a free lock is one atomic compare-exchange; letting it go is one
// atomic exchange (a full barrier) and a read of the sleepers' count. A thread
// that means to sleep counts itself first and then looks at the lock word, so
// an unlock either sees the count or has already freed the lock where the
// sleeper will see it. (A process-wide barrier paid by each sleeper instead
// spared the unlock its barrier, but with eight threads on one heap those
// barriers' interrupts to every core cost more than all the unlocks' barriers.)
class KtHeapLock {
 public:
  KtHeapLock() = default;
  void lock() {
    uint32_t expected = 0;
    if (!word_.compare_exchange_strong(expected, kLocked, std::memory_order_acquire)) _LockContended();
  }
  void unlock() {
    word_.exchange(0, std::memory_order_seq_cst);
    if (sleepers_.load(std::memory_order_seq_cst) != 0) _UnlockContended();
  }

  // Sleeps that ran out their time and then found the lock free with a wake
  // marked as given: a wake that reached no sleeper. Kept for the lock's
  // tests; it stays 0.
  int64_t StalledWaits() const { return stalled_waits_.load(std::memory_order_relaxed); }

 private:
  static constexpr uint32_t kLocked = 1;
  static constexpr uint32_t kWaking = 1;   // in `sleepers_`: a woken thread has not yet taken the lock or slept again
  static constexpr uint32_t kSleeper = 2;  // the count of sleeping threads starts at this bit
  void _LockContended();
  void _UnlockContended();
  std::atomic<uint32_t> word_{0};      // 0 or kLocked; the sleepers wait on it
  std::atomic<uint32_t> sleepers_{0};  // sleeping (or about to sleep) threads, and the wake flag
  std::atomic<int32_t> spins_{0};  // the spin that recently sufficed: a hint, written by the thread that took the lock
  std::atomic<int64_t> stalled_waits_{0};
};

struct KtHeapState {
  KtHeapState* older = nullptr;
  KtHeapState* newer = nullptr;
  KtHeapState* owner = nullptr;  // the state itself while it is in the heap list
  int32_t index = 0;
  const char* name = nullptr;
  KtHeapBlock* base = nullptr;
  void* end = nullptr;
  int64_t size = 0;
  KtHeapLink* free_head = nullptr;  // link of the lowest free block
  KtHeapLink* free_tail = nullptr;  // link of the highest free block
  int32_t free_count = 0;
  // Where the free list's blocks lie, by 64-byte slot of the heap, under a
  // max tree, so that a first-fit search and a freed block's list place take
  // O(log n) instead of a walk of the whole list. Null for an empty heap (and
  // one too large for the tree): the list is walked then.
  KtHeapFreeIndex* free_index = nullptr;
  KtHeapLock lock;
  int32_t lock_flag = 0;  // 1: allocation, free and statistics take `lock`

  // Lays the heap over [memory, memory + size) as one free block and appends it
  // to the heap list. Memory is trimmed to 8-byte bounds; a range too small for
  // one block makes a heap that serves nothing.
  static void Init(KtHeapState* state, int32_t index, void* memory, int64_t size, const char* name,
                   int32_t lock_flag);
  // Unlinks the state from the heap list. The lock stays usable: blocks may
  // still be freed into a table heap after its teardown at exit.
  static void Unlink(KtHeapState* state);
  // Gives back the free index's memory; the heap serves nothing afterwards.
  static void ReleaseIndex(KtHeapState* state);

  // `label` names the purpose of the block; it is not stored.
  void* Alloc(uint64_t size, int32_t alignment, int32_t flags, const char* label);
  // Null for size 0, sizes beyond the heap, an alignment that is not a power of
  // two, or no free block that fits. Alignments below 8 act as 8.
  KtHeapBlock* AllocBlock(uint64_t size, int32_t alignment, int32_t flags);
  void Free(KtHeapBlock* block);

  // Statistics, each taken under the lock.
  int32_t BlockCount();
  int32_t UsedBlockCount();
  int64_t FreeBytes();
  int64_t FreeUsableBytes();
  int64_t LargestFree();
  int64_t UsedBytes();
  int64_t RequestedBytes();

 private:
  // The search and the cut, under the lock, for a request of `n` bytes
  // (checked) with alignment mask `mask` and index bound `threshold`.
  KtHeapBlock* _AllocLocked(int64_t n, uintptr_t mask, bool back, int32_t threshold);
  void _InsertFree(KtHeapBlock* block, KtHeapLink* hint);
  void _RemoveFree(KtHeapLink* link);
  void _ReplaceFree(KtHeapLink* old_link, KtHeapLink* new_link);
  // The free block's size changed from `old_size` without a list change.
  void _ResizedFree(KtHeapBlock* block, int64_t old_size);
  // The free block with the highest address below `block`; null when none.
  KtHeapLink* _FreeBefore(KtHeapBlock* block);
};

// A further heap laid over memory a caller supplies, or cut from the back of "Main".
class KtHeap {
 public:
  KtHeap(void* memory, int64_t size, const char* name, int32_t lock_flag);
  // When "Main" cannot give `size` bytes the heap is empty and serves nothing.
  KtHeap(int64_t size, const char* name, int32_t lock_flag);
  virtual ~KtHeap();
  KtHeap(const KtHeap&) = delete;
  KtHeap& operator=(const KtHeap&) = delete;

  KtHeapState* state() { return &state_; }
  void* Alloc(uint64_t size, int32_t alignment, int32_t flags, const char* label = nullptr) {
    return state_.Alloc(size, alignment, flags, label);
  }
  bool owns_memory() const { return owns_memory_ != 0; }

  // The table of the four process heaps (entry 0; entries 1-3 follow), built on first use.
  static KtHeapState* GetHeapTable();
  static const KtHeapTableBudget* GetBudget();

 private:
  KtHeapState state_;
  int32_t owns_memory_ = 0;
};

void* KtHeapAlloc(int32_t heap_index, uint64_t size, int32_t alignment, int32_t flags);
// `pointer` must come from a heap of the engine (null is ignored).
void KtHeapFree(void* pointer);

// Reserves `size` bytes of address space and commits all of it in 1 MB steps;
// on failure raises the fatal "VirtualAlloc()" report, which ends the process
// (null comes back only when the installed handler returns).
void* _ktVirtualAlloc(int64_t size);

int32_t KtHeapFindIndex(const void* address);
int32_t KtHeapGetBlockHeapIndex(const void* pointer);
bool KtHeapIsBlockOf(int32_t heap_index, const void* pointer);
bool KtHeapContains(int32_t heap_index, const void* address);
const char* KtHeapGetNameOf(const void* address);
int64_t KtHeapGetBlockSize(const void* pointer);
int64_t KtGetLargestFreeRegion();

// Per-index statistics and accessors of the table heaps.
int32_t KtHeapBlockCount(int32_t heap_index);
int32_t KtHeapUsedBlockCount(int32_t heap_index);
int64_t KtHeapFreeBytes(int32_t heap_index);
int64_t KtHeapFreeUsableBytes(int32_t heap_index);
int64_t KtHeapLargestFree(int32_t heap_index);
int64_t KtHeapUsedBytes(int32_t heap_index);
int64_t KtHeapRequestedBytes(int32_t heap_index);
const char* KtHeapGetName(int32_t heap_index);
void* KtHeapGetBase(int32_t heap_index);
void* KtHeapGetEnd(int32_t heap_index);
int64_t KtHeapGetSize(int32_t heap_index);
int32_t KtHeapGetFreeCount(int32_t heap_index);

// Debug listings (debug menu "Debug Heap"); they list nothing in this build.
void KtHeapPrintToConsole(int32_t heap_index);
void KtHeapPrintToFile(int32_t heap_index);
// "@ktlib_io/heap/%02d_%02d_%02d_%02d_%02d_kt_heap_block_%s.txt" with the local
// month, day, hour, minute, second and the heap's name.
void KtHeapMakeDumpFileName(const KtHeapState* heap, char* buffer, size_t capacity);

// Per-frame and shutdown hooks of the heaps; they do nothing.
void KtHeapFrameHook();
void KtHeapFrameHook2(int32_t value);
void KtHeapHardFinalHook();
