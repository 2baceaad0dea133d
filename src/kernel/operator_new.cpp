// The program's global operator new and delete, over the "Kernel" heap.
// They return null instead of throwing (the program is built with -fcheck-new,
// so new-expressions test the result); size 0 gives null as well.
#include <cstddef>
#include <new>

#include "kernel/heap.h"

namespace {

inline void* KernelAlloc(std::size_t size, std::size_t alignment) {
  if (alignment > 0x40000000) return nullptr;
  KtHeapBlock* block = KtHeap::GetHeapTable()[kKtHeapKernel].AllocBlock(size, static_cast<int32_t>(alignment),
                                                                         kKtHeapFront);
  return block ? block->user : nullptr;
}

// The header names the block's heap; a block is given back there.
inline void KernelFree(void* pointer) {
  if (pointer == nullptr) return;
  KtHeapBlock* block = KtHeapBlock::FromUser(pointer);
  block->owner->Free(block);
}

}  // namespace

void* operator new(std::size_t size) { return KernelAlloc(size, 16); }
void* operator new[](std::size_t size) { return KernelAlloc(size, 16); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return KernelAlloc(size, 16); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return KernelAlloc(size, 16); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return KernelAlloc(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return KernelAlloc(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return KernelAlloc(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return KernelAlloc(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* pointer) noexcept { KernelFree(pointer); }
void operator delete[](void* pointer) noexcept { KernelFree(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { KernelFree(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { KernelFree(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { KernelFree(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { KernelFree(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { KernelFree(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { KernelFree(pointer); }
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept { KernelFree(pointer); }
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept { KernelFree(pointer); }
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { KernelFree(pointer); }
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { KernelFree(pointer); }
