#pragma once
// "$VTX": a vertex buffer item. For now it reads its "$RSI" and keeps its block
// data; the vertex data stays where the item's data locations point. Its
// element and stream tables already give the vertex declaration of its layout.
//
// Descriptor (little-endian, offsets from its start): 4 u16 element table,
// 6 u8 element count, 15 u8 stream count, 18 u16 stream table, among others.
// Elements are 8 bytes: u16 name offset, byte offset, stream, usage (0-9),
// usage index, file format code, flags. Streams are 8 bytes: u32 data offset,
// stride, 3 bytes not read.
#include <cstdint>

#include "resource/resource_item.h"

class Kt2VertexDeclaration;

class Kt2VertexBuffer : public Kt2ResourceItem {
 public:
  Kt2VertexBuffer() : Kt2ResourceItem(kKt2TypeVertexBuffer) {}
  ~Kt2VertexBuffer() override;

  bool ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) override;

  // The block's own data (null when it has none).
  const uint8_t* GetBlockData() const { return block_data_; }
  uint32_t GetBlockDataSize() const { return block_data_size_; }

  // The declaration of a "$VTX" descriptor's layout (stream data left null), or
  // null with a log line when a count, table, stream index, usage or format code
  // does not hold against the descriptor, or an element runs past its stride.
  // Owned by the caller.
  static Kt2VertexDeclaration* CreateVertexDeclaration(const uint8_t* descriptor, uint32_t size);
  Kt2VertexDeclaration* CreateVertexDeclaration() const {
    return CreateVertexDeclaration(block_data_, block_data_size_);
  }

 private:
  const uint8_t* block_data_ = nullptr;
  uint32_t block_data_size_ = 0;
};
