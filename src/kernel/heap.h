#pragma once
// The engine heaps: boundary-tagged first-fit heaps laid over large committed
// ranges of address space, served from the front or the back.
//
// Table heaps: 0 "Main" (2 GB), 1 "Kernel" (256 MB, behind operator new),
// 2 "Ioram" and 3 "Vram" (made by the graphics core). Every block carries a
// header that names its heap, so freeing takes no heap argument.
#include <cstddef>
#include <cstdint>
#include <mutex>

struct KtHeapBlock;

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

struct KtHeapState {
  KtHeapState* older;
  KtHeapState* newer;
  KtHeapState* owner;
  int32_t index;
  const char* name;
  KtHeapBlock* base;
  void* end;
  int64_t size;
  void* free_head;  // link word (offset 24) of the lowest free block
  void* free_tail;
  int32_t free_count;
  std::mutex lock;
  int32_t lock_flag;

  static void Init(KtHeapState* state, int32_t index, void* memory, int64_t size, const char* name,
                   int32_t lock_flag);
  // Unlinks the state from the heap list (and retires its lock).
  static void Unlink(KtHeapState* state);

  // `label` names the purpose of the block; it is not stored.
  void* Alloc(uint64_t size, int32_t alignment, int32_t flags, const char* label);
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
};

// A further heap laid over memory a caller supplies, or cut from the back of "Main".
class KtHeap {
 public:
  KtHeap(void* memory, int64_t size, const char* name, int32_t lock_flag);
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
// `pointer` must come from a heap of the engine; null is not accepted.
void KtHeapFree(void* pointer);

// Reserves `size` bytes of address space and commits all of it in 1 MB steps;
// on failure raises the fatal "VirtualAlloc()" report and does not return.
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
