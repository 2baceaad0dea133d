#pragma once
// The data of one model data block as its reader sees it: every offset, count
// and index taken from the block is checked here against the data size before
// anything is read or pointed at.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "resource/resource_item.h"
#include "kernel/byte_order.h"
#include "kernel/resource_block.h"

struct ModelBlockData {
  uint8_t* data = nullptr;
  uint32_t size = 0;

  // `count` records of `stride` bytes at `offset` lie inside the data.
  bool Fits(uint64_t offset, uint64_t count, uint64_t stride) const {
    if (offset > size) return false;
    if (stride == 0 || count == 0) return true;
    return count <= (size - offset) / stride;
  }
  bool Fits(uint64_t offset, uint64_t bytes) const { return Fits(offset, 1, bytes); }

  const uint8_t* At(uint64_t offset) const { return data + offset; }
  // Floats at `offset` can be read where they lie (a reader that points at
  // them refuses a table that is not 4-byte aligned).
  bool FloatsAt(uint64_t offset) const { return (reinterpret_cast<uintptr_t>(data + offset) & 3) == 0; }
  uint8_t U8(uint64_t offset) const { return data[offset]; }
  uint16_t U16(uint64_t offset) const { return ReadLe16(data + offset); }
  uint32_t U32(uint64_t offset) const { return ReadLe32(data + offset); }
  // The stored bits as a float, unchanged.
  float F32(uint64_t offset) const {
    const uint32_t bits = U32(offset);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
  }

  // A NUL-terminated name at `offset` that ends inside the data; null otherwise.
  const char* Text(uint64_t offset) const {
    if (offset >= size) return nullptr;
    return std::memchr(data + offset, 0, size - offset) != nullptr ? reinterpret_cast<const char*>(data + offset)
                                                                   : nullptr;
  }

  // Checks the block, reads the item's "$RSI" (its first child) through the base
  // class, and takes the block's data, which must hold at least `headerSize` bytes.
  bool Begin(Kt2ResourceItem* item, uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases,
             uint32_t headerSize) {
    if (!Kt2ResourceBlock::IsValid(block, end)) return false;
    uint8_t* info = Kt2ResourceBlock::GetFirstChild(block);
    if (info == nullptr) return false;
    if (!item->Kt2ResourceItem::ReadBlock(info, Kt2ResourceBlock::GetChildEnd(block), bases)) return false;
    data = Kt2ResourceBlock::GetData(block);
    size = Kt2ResourceBlock::GetDataSize(block);
    return data != nullptr && size >= headerSize;
  }
};

// Zeroed arrays of plain records; null for a count of 0 or when the heap is full.
template <typename T>
T* ModelAllocArray(uint64_t count) {
  if (count == 0 || count > SIZE_MAX / sizeof(T)) return nullptr;
  return new (std::nothrow) T[size_t(count)]();
}
