#include "resource/gx_allocator.h"

#include "kernel/heap.h"

namespace GX {

void* GxSystemAllocator::Alloc(uint64_t size, int32_t alignment) {
  return KtHeapAlloc(heap_index_, size, alignment, kKtHeapFront);
}

void* GxSystemAllocator::Alloc16(uint64_t size) { return KtHeapAlloc(heap_index_, size, 16, kKtHeapFront); }

void GxSystemAllocator::Free(void* pointer) {
  if (pointer != nullptr) KtHeapFree(pointer);
}

void* GxSystemBackAllocator::Alloc(uint64_t size, int32_t alignment) {
  return KtHeapAlloc(heap_index_, size, alignment, kKtHeapBack);
}

void* GxSystemBackAllocator::Alloc16(uint64_t size) { return KtHeapAlloc(heap_index_, size, 16, kKtHeapBack); }

void GxSystemBackAllocator::Free(void* pointer) {
  if (pointer != nullptr) KtHeapFree(pointer);
}

namespace {
template <class Allocator, int32_t kIndex>
GxAllocator* Singleton() {
  static Allocator allocator(kIndex);
  return &allocator;
}
}  // namespace

GxAllocator* GetSystemAllocator(int32_t heap_index) {
  switch (heap_index) {
    case kKtHeapMain:
      return Singleton<GxSystemAllocator, kKtHeapMain>();
    case kKtHeapKernel:
      return Singleton<GxSystemAllocator, kKtHeapKernel>();
    case kKtHeapIoram:
      return Singleton<GxSystemAllocator, kKtHeapIoram>();
    case kKtHeapVram:
      return Singleton<GxSystemAllocator, kKtHeapVram>();
    default:
      return nullptr;
  }
}

GxAllocator* GetSystemBackAllocator(int32_t heap_index) {
  switch (heap_index) {
    case kKtHeapMain:
      return Singleton<GxSystemBackAllocator, kKtHeapMain>();
    case kKtHeapKernel:
      return Singleton<GxSystemBackAllocator, kKtHeapKernel>();
    case kKtHeapIoram:
      return Singleton<GxSystemBackAllocator, kKtHeapIoram>();
    case kKtHeapVram:
      return Singleton<GxSystemBackAllocator, kKtHeapVram>();
    default:
      return nullptr;
  }
}

}  // namespace GX
