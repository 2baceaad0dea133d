#include "kernel/debug/remote_debug_local_buffer.h"

#include <cstdint>

#include "kernel/heap.h"

void _ktDebugRemoteLocalBuffer::SetLocalBuffer(void* base, int32_t size) {
  local_base_ = base;
  local_size_ = base != nullptr && size > 0 ? size : 0;
  local_used_ = 0;
}

void* _ktDebugRemoteLocalBuffer::_LocalAlloc(int64_t size) {
  if (size < 0 || size > INT32_MAX) return nullptr;
  if (size == 0) size = 1;
  if (local_base_ != nullptr) {
    // Past the arena's end the block comes from the heap instead of running
    // over whatever follows the caller's memory.
    const uintptr_t base = reinterpret_cast<uintptr_t>(local_base_);
    const uintptr_t start = (base + uintptr_t(local_used_) + 15) & ~uintptr_t(15);
    const int64_t offset = int64_t(start - base);
    if (offset + size <= local_size_) {
      local_used_ = int32_t(offset + size);
      return reinterpret_cast<void*>(start);
    }
  }
  return KtHeapAlloc(kKtHeapKernel, uint64_t(size), 16, 0);
}

void _ktDebugRemoteLocalBuffer::_LocalFree(void* block) {
  if (block == nullptr || _InLocalBuffer(block)) return;
  KtHeapFree(block);
}

bool _ktDebugRemoteLocalBuffer::_InLocalBuffer(const void* block) const {
  if (local_base_ == nullptr) return false;
  const auto* p = static_cast<const char*>(block);
  const auto* base = static_cast<const char*>(local_base_);
  // The arena's start counts even when it is 0 bytes long (a byte buffer over an empty caller buffer).
  return p == base || (p > base && p < base + local_size_);
}
