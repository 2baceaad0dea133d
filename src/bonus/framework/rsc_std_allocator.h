#pragma once
// The bonus modes' allocator: every block from the engine's "Kernel" heap,
// 16-byte aligned, usable with the standard containers. Our code throws
// nothing, so a heap without room gives null and the caller checks.
#include <cstddef>
#include <cstdint>

#include "kernel/heap.h"

template <typename T>
struct rsc_std_allocator {
  using value_type = T;
  static constexpr int32_t kHeap = kKtHeapKernel;
  static constexpr int32_t kAlignment = 16;
  static_assert(alignof(T) <= kAlignment, "the bonus modes' heap blocks are 16-byte aligned");

  rsc_std_allocator() noexcept = default;
  template <typename U>
  rsc_std_allocator(const rsc_std_allocator<U>&) noexcept {}  // NOLINT: rebinding is implicit

  T* allocate(size_t n) {
    if (n == 0 || n > SIZE_MAX / sizeof(T)) return nullptr;
    return static_cast<T*>(KtHeapAlloc(kHeap, n * sizeof(T), kAlignment, kKtHeapFront));
  }
  void deallocate(T* pointer, size_t) noexcept { KtHeapFree(pointer); }

  template <typename U>
  bool operator==(const rsc_std_allocator<U>&) const noexcept {
    return true;
  }
};
