#include "resource/vertex_buffer.h"

Kt2VertexBuffer::~Kt2VertexBuffer() = default;

bool Kt2VertexBuffer::ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) {
  using Block = Kt2ResourceBlock;
  if (!Block::IsValid(block, end)) return false;
  if (!Kt2ResourceItem::ReadBlock(Block::GetFirstChild(block), Block::GetChildEnd(block), bases)) return false;
  block_data_ = Block::GetData(block);
  block_data_size_ = Block::GetDataSize(block);
  return true;
}
