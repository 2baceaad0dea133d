#include "model_components/model_volume_tree_data.h"

namespace Op {

ModelVolumeTreeData::~ModelVolumeTreeData() = default;

bool ModelVolumeTreeData::ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) {
  using Block = Kt2ResourceBlock;
  if (!Block::IsValid(block, end)) return false;
  if (!Kt2ResourceItem::ReadBlock(Block::GetFirstChild(block), Block::GetChildEnd(block), bases)) return false;
  block_data_ = Block::GetData(block);
  block_data_size_ = Block::GetDataSize(block);
  return true;
}

}  // namespace Op
