#pragma once
// The model renderer's own volume-tree item ("$OVT", type 24). For now it reads
// its "$RSI" and keeps its block data for the renderer to interpret.
#include <cstdint>

#include "resource/resource_item.h"

namespace Op {

class ModelVolumeTreeData : public Kt2ResourceItem {
 public:
  ModelVolumeTreeData() : Kt2ResourceItem(kKt2TypeOpVolumeTree) {}
  ~ModelVolumeTreeData() override;

  bool ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) override;

  const uint8_t* GetBlockData() const { return block_data_; }
  uint32_t GetBlockDataSize() const { return block_data_size_; }

 private:
  const uint8_t* block_data_ = nullptr;
  uint32_t block_data_size_ = 0;
};

}  // namespace Op
