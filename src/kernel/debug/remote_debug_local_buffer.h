#pragma once
// The memory of the remote-debug data objects: the "Kernel" heap, or an arena a
// caller lends to the object.
#include <cstdint>

class _ktDebugRemoteLocalBuffer {
 public:
  _ktDebugRemoteLocalBuffer() = default;
  _ktDebugRemoteLocalBuffer(const _ktDebugRemoteLocalBuffer&) = delete;
  _ktDebugRemoteLocalBuffer& operator=(const _ktDebugRemoteLocalBuffer&) = delete;

  // Lends `size` bytes at `base` (null returns the object to the heap). Blocks
  // cut from the arena are never freed; the caller sizes it and keeps it alive.
  // Lend it before the object allocates: blocks are told apart by address.
  void SetLocalBuffer(void* base, int32_t size);
  void* local_buffer() const { return local_base_; }
  int32_t local_buffer_size() const { return local_size_; }
  int32_t local_buffer_used() const { return local_used_; }

 protected:
  // A block of `size` bytes (0 asks for 1): from the arena while it has room
  // (16-byte aligned), otherwise from the heap. Null when neither can give it.
  void* _LocalAlloc(int64_t size);
  // Frees a heap block; blocks inside the arena and null are left alone.
  void _LocalFree(void* block);
  bool _InLocalBuffer(const void* block) const;

  void* local_base_ = nullptr;
  int32_t local_size_ = 0;
  int32_t local_used_ = 0;
};
