#pragma once
// Allocators of the GX framework over the engine heaps.
#include <cstdint>

#include "resource/gx_reference_count_object.h"

namespace GX {

class GxAllocator : public GxNonCopyable {
 public:
  virtual ~GxAllocator() = default;
  // Null when the heap cannot serve the request.
  virtual void* Alloc(uint64_t size, int32_t alignment) = 0;
  virtual void* Alloc16(uint64_t size) = 0;
  // Null is ignored.
  virtual void Free(void* pointer) = 0;
  virtual int32_t GetHeapIndex() = 0;
};

// Serves from the front of an engine heap (0 "Main", 1 "Kernel", 2 "Ioram", 3 "Vram").
class GxSystemAllocator : public GxAllocator {
 public:
  explicit GxSystemAllocator(int32_t heap_index) : heap_index_(heap_index) {}
  void* Alloc(uint64_t size, int32_t alignment) override;
  void* Alloc16(uint64_t size) override;
  void Free(void* pointer) override;
  int32_t GetHeapIndex() override { return heap_index_; }

 private:
  int32_t heap_index_;
};

// The same from the back of the heap, for long-lived blocks.
class GxSystemBackAllocator : public GxAllocator {
 public:
  explicit GxSystemBackAllocator(int32_t heap_index) : heap_index_(heap_index) {}
  void* Alloc(uint64_t size, int32_t alignment) override;
  void* Alloc16(uint64_t size) override;
  void Free(void* pointer) override;
  int32_t GetHeapIndex() override { return heap_index_; }

 private:
  int32_t heap_index_;
};

// One allocator of each kind per table heap, built on first use; null for an index outside 0-3.
GxAllocator* GetSystemAllocator(int32_t heap_index);
GxAllocator* GetSystemBackAllocator(int32_t heap_index);

}  // namespace GX
