#include "resource/shader.h"

namespace {

using Block = Kt2ResourceBlock;

// A table of `count` 16-byte entries at `offset` of the block data; null when
// empty. False when it does not fit the data.
bool ReadTable(const uint8_t* data, uint32_t size, uint32_t offset, uint32_t count, const uint8_t** table) {
  *table = nullptr;
  if (count == 0) return true;
  if (uint64_t(offset) + uint64_t(count) * kKt2ShaderTableEntrySize > size) return false;
  *table = data + offset;
  return true;
}

}  // namespace

Kt2Shader::~Kt2Shader() = default;

bool Kt2Shader::ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) {
  if (!Block::IsValid(block, end)) return false;
  if (!Kt2ResourceItem::ReadBlock(Block::GetFirstChild(block), Block::GetChildEnd(block), bases)) return false;
  const uint8_t* data = Block::GetData(block);
  const uint32_t size = Block::GetDataSize(block);
  if (data == nullptr || size < kKt2ShaderBlockSize) return false;
  uint32_t code_size = 0;
  const uint8_t* code = ResolveDataLocation(data[4], bases, &code_size);
  if (code == nullptr) return false;
  const uint8_t* constant_buffers = nullptr;
  const uint8_t* samplers = nullptr;
  const uint8_t* textures = nullptr;
  if (!ReadTable(data, size, Block::ReadU32(data + 8), data[5], &constant_buffers) ||
      !ReadTable(data, size, Block::ReadU32(data + 12), data[6], &samplers) ||
      !ReadTable(data, size, Block::ReadU32(data + 16), data[7], &textures)) {
    return false;
  }
  byte_code_ = code;
  byte_code_size_ = code_size;
  block_data_ = data;
  flags_ = Block::ReadU16(data + 20);
  constant_buffers_ = constant_buffers;
  constant_buffer_count_ = data[5];
  samplers_ = samplers;
  sampler_count_ = data[6];
  textures_ = textures;
  texture_count_ = data[7];
  CreateDeviceShader(data, constant_buffers, flags_, samplers, textures);
  return true;
}

void Kt2Shader::CreateDeviceShader(const uint8_t*, const uint8_t*, uint32_t, const uint8_t*, const uint8_t*) {}
