#pragma once
// Shader items: the byte code and the binding tables of one shader, read from a
// "$VSD", "$PSD" or "$CSD" block. The byte code is found through the item's
// "$RSI" data-location table (normally inside the container).
//
// Shader block data (little-endian, offsets from the block's data):
//   0   4  not read
//   4   1  index of the data-location entry of the byte code
//   5   1  constant-buffer count
//   6   1  sampler count
//   7   1  texture count
//   8   4  offset of the constant-buffer table (entries of 16 bytes)
//   12  4  offset of the sampler table (16 bytes each)
//   16  4  offset of the texture table (16 bytes each)
//   20  2  flags word (bit 0: the device shader's create flag)
//   22 10  not read
#include <cstdint>

#include "resource/resource_item.h"

constexpr uint32_t kKt2ShaderBlockSize = 32;
constexpr uint32_t kKt2ShaderTableEntrySize = 16;

class Kt2Shader : public Kt2ResourceItem {
 public:
  explicit Kt2Shader(int32_t typeId) : Kt2ResourceItem(typeId) {}
  ~Kt2Shader() override;

  // "$RSI" first (the block's first child), then the shader block; every table
  // and the byte code are checked against their regions. Ends with CreateDeviceShader.
  bool ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) override;

  const uint8_t* GetByteCode() const { return byte_code_; }
  uint32_t GetByteCodeSize() const { return byte_code_size_; }
  const uint8_t* GetBlockData() const { return block_data_; }
  uint32_t GetFlags() const { return flags_; }
  // Raw binding tables (16-byte entries inside the block data); null when empty.
  const uint8_t* GetConstantBufferTable() const { return constant_buffers_; }
  uint32_t GetConstantBufferCount() const { return constant_buffer_count_; }
  const uint8_t* GetSamplerTable() const { return samplers_; }
  uint32_t GetSamplerCount() const { return sampler_count_; }
  const uint8_t* GetTextureTable() const { return textures_; }
  uint32_t GetTextureCount() const { return texture_count_; }

  // Creates the device shader once the block is read; the default makes none.
  virtual void CreateDeviceShader(const uint8_t* blockData, const uint8_t* constantBuffers, uint32_t flags,
                                  const uint8_t* samplers, const uint8_t* textures);

 private:
  const uint8_t* byte_code_ = nullptr;
  uint32_t byte_code_size_ = 0;
  const uint8_t* block_data_ = nullptr;
  uint32_t flags_ = 0;
  const uint8_t* constant_buffers_ = nullptr;
  uint32_t constant_buffer_count_ = 0;
  const uint8_t* samplers_ = nullptr;
  uint32_t sampler_count_ = 0;
  const uint8_t* textures_ = nullptr;
  uint32_t texture_count_ = 0;
};

// "$VSD": keeps its byte code; no device object yet.
class Kt2VertexShader : public Kt2Shader {
 public:
  Kt2VertexShader() : Kt2Shader(kKt2TypeVertexShader) {}
};

// "$CSD": keeps its byte code; no device object yet.
class Kt2ComputeShader : public Kt2Shader {
 public:
  Kt2ComputeShader() : Kt2Shader(kKt2TypeComputeShader) {}
};
