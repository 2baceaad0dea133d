#pragma once
// "$VTX": a vertex buffer item. For now it reads its "$RSI" and keeps its block
// data; the vertex data stays where the item's data locations point.
#include <cstdint>

#include "resource/resource_item.h"

class Kt2VertexBuffer : public Kt2ResourceItem {
 public:
  Kt2VertexBuffer() : Kt2ResourceItem(kKt2TypeVertexBuffer) {}
  ~Kt2VertexBuffer() override;

  bool ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) override;

  // The block's own data (null when it has none).
  const uint8_t* GetBlockData() const { return block_data_; }
  uint32_t GetBlockDataSize() const { return block_data_size_; }

 private:
  const uint8_t* block_data_ = nullptr;
  uint32_t block_data_size_ = 0;
};
