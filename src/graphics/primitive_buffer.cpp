#include "graphics/primitive_buffer.h"

#include "kernel/heap.h"

void* KtPrimAllocate(uint64_t bytes, const char* label) {
  if (bytes == 0) return nullptr;
  const int32_t heap = KtHeapGetSize(kKtHeapIoram) > 0 ? kKtHeapIoram : kKtHeapMain;
  return KtHeap::GetHeapTable()[heap].Alloc(bytes, 16, kKtHeapFront, label);
}

KtPrimIndexBuffer::KtPrimIndexBuffer(uint32_t count) {
  void* block = KtPrimAllocate(uint64_t(count) * 2, "KtPrimIndexBuffer buffer");
  Reset(block, static_cast<uint16_t*>(block), block != nullptr ? count : 0);
}

KtPrimIndexBuffer::KtPrimIndexBuffer(uint16_t* data, uint32_t count) { Reset(nullptr, data, count); }

KtPrimIndexBuffer::~KtPrimIndexBuffer() { KtHeapFree(owned_); }

uint8_t KtPrimIndexBuffer::Reset(void* owned, uint16_t* data, uint32_t count) {
  if (owned_ != nullptr && owned_ != owned) KtHeapFree(owned_);
  owned_ = owned;
  data_ = data;
  count_ = count;
  flag_ = 0;
  empty_ = data == nullptr ? 1 : 0;
  return empty_;
}

KtPrimVertexBuffer::KtPrimVertexBuffer(uint16_t stride, uint32_t count) {
  void* block = KtPrimAllocate(uint64_t(stride) * count, "KtPrimVertexBuffer buffer");
  Reset(block, block, stride, block != nullptr ? count : 0);
}

KtPrimVertexBuffer::KtPrimVertexBuffer(void* data, uint16_t stride, uint32_t count) {
  Reset(nullptr, data, stride, count);
}

KtPrimVertexBuffer::~KtPrimVertexBuffer() { KtHeapFree(owned_); }

uint8_t KtPrimVertexBuffer::Reset(void* owned, void* data, uint16_t stride, uint32_t count) {
  if (owned_ != nullptr && owned_ != owned) KtHeapFree(owned_);
  owned_ = owned;
  data_ = data;
  stride_ = stride;
  count_ = count;
  flag_ = 0;
  empty_ = data == nullptr ? 1 : 0;
  return empty_;
}

void* KtPrimVertexBuffer::GetVertex(uint32_t i) const {
  if (data_ == nullptr || i >= count_) return nullptr;
  return static_cast<uint8_t*>(data_) + uint64_t(i) * stride_;
}
