#pragma once
// Shader items ("$VSD", "$PSD", "$CSD"): the byte code of one shader and the
// tables of its interface (constants, textures, input and output elements),
// read from the block's descriptor. Every constant name is registered with the
// shader parameter registry; a shader with constants gets a CPU shadow of its
// constant buffer, which draw execution fills and uploads.
//
// Descriptor (the block data, little-endian; offsets count from its start, 0 = absent):
//   0  u32 format word (4)          14 u8 input count     18 u8 byte-code data entry ("$RSI")
//   4  u16 extension record         15 u8 output count    19 u8 reserved
//   6  u16 input element table      16 u8 constant count  20 u16 creation flags
//   8  u16 output element table     17 u8 texture count   22 u16 instruction count
//   10 u16 constant table
//   12 u16 texture table
// Elements: 2 bytes (usage, usage index). Extension record, 8 bytes: input
// detail table, output detail table, constant-buffer table (u16 offsets),
// constant-buffer count, details-present flag; details are 4 bytes per element
// (register, mask, used mask, component type), constant buffers 6 bytes (name,
// u16 size, 1, constant count). Constants, 12 bytes: name, source-variable
// name, location record, 16-byte default (u16 offsets), type, columns, rows,
// flags; a location record is 3 u16 (buffer index, byte offset, byte size).
// Textures, 10 bytes: name, binding name (u16), slot, kind, material name (u16),
// sampler slot (255 = none), index.
//
// Nothing of the block is trusted: every table, name, location and default
// must lie inside the descriptor, and a constant must fit its buffer; a block
// that breaks a rule is refused with a log line naming the shader and the rule.
// The byte code is SPIR-V (used as is) or DXBC (kept, but no device object is
// made from it yet).
#include <cstdint>

#include "resource/resource_item.h"

// A constant's place in the constant buffer.
struct Kt2ShaderConstantLocation {
  uint16_t offset;
  uint16_t size;
};

struct Kt2ShaderConstant {
  const char* name;  // null when the descriptor gives none
  uint32_t name_hash;
  const char* source;  // the source-variable name
  uint32_t source_hash;
  uint8_t type;  // 1 to 13, else 0
  uint8_t columns;
  uint8_t rows;
  uint8_t flags;  // bit 0 of the record
  int32_t index;  // in the shader parameter registry
  const uint8_t* default_value;  // `location->size` bytes inside the block, or null
  const Kt2ShaderConstantLocation* location;
};

struct Kt2ShaderTexture {
  const char* name;
  uint32_t name_hash;
  const char* binding;
  uint32_t binding_hash;
  const char* material;  // null when the block names none; such an entry matches no material
  uint32_t material_hash;
  int32_t kind;  // 1 to 5 (2 two-dimensional, 5 cube), else 0
  uint8_t slot;
  uint8_t sampler;  // 255 = none given
};

struct Kt2ShaderElement {
  int32_t usage;  // Kt2ShaderUsage
  uint8_t usage_index;
};

// Usage codes of shader elements.
enum Kt2ShaderUsage : int32_t {
  kKt2ShaderUsageUnknown = 0,
  kKt2ShaderUsagePosition = 1,
  kKt2ShaderUsageNormal = 2,
  kKt2ShaderUsageColor = 3,
  kKt2ShaderUsageTexcoord = 4,
  kKt2ShaderUsageTangent = 5,
  kKt2ShaderUsageBinormal = 6,
  kKt2ShaderUsageBackcolor = 7,
  kKt2ShaderUsageBlendweight = 8,
  kKt2ShaderUsageBlendindices = 9,
  kKt2ShaderUsageFog = 10,
  kKt2ShaderUsagePsize = 11,
  kKt2ShaderUsageScreenPosition = 12,
  kKt2ShaderUsageFace = 13,
  kKt2ShaderUsageDepth = 14,
  kKt2ShaderUsageTessfactor = 15,
};

// What the byte code is, told by its first word.
enum class Kt2ByteCodeKind : uint8_t { kUnknown, kSpirv, kDxbc };

constexpr uint32_t kKt2ShaderDescriptorSize = 24;
constexpr uint32_t kKt2ShaderFormatWord = 4;
constexpr uint32_t kKt2ShaderMaxConstantBufferSize = 65536;  // 4096 four-float registers

class Kt2Shader : public Kt2ResourceItem {
 public:
  explicit Kt2Shader(int32_t typeId) : Kt2ResourceItem(typeId) {}
  ~Kt2Shader() override;

  // "$RSI" first (the block's first child), then the descriptor and its tables;
  // ends with CreateDeviceObject. False, with a log line, for a malformed block.
  bool ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) override;

  // Makes the device object once the tables are read; the descriptor, its
  // extension record (null when absent) and the creation flags are handed over.
  virtual void CreateDeviceObject(const uint8_t* descriptor, const uint8_t* extension, uint32_t creationFlags) = 0;

  // Slot of the first texture whose material-name hash equals `hash`: 1 and *slot set, or 0 and *slot unchanged.
  int32_t FindTextureSlot(uint32_t materialHash, int32_t* slot) const;

  const uint8_t* GetByteCode() const { return byte_code_; }
  uint32_t GetByteCodeSize() const { return byte_code_size_; }
  Kt2ByteCodeKind GetByteCodeKind() const { return byte_code_kind_; }
  const Kt2ShaderConstant* GetConstants() const { return constants_; }
  uint32_t GetConstantCount() const { return constant_count_; }
  const Kt2ShaderTexture* GetTextures() const { return textures_; }
  uint32_t GetTextureCount() const { return texture_count_; }
  const Kt2ShaderElement* GetInputs() const { return inputs_; }
  uint32_t GetInputCount() const { return input_count_; }
  const Kt2ShaderElement* GetOutputs() const { return outputs_; }
  uint32_t GetOutputCount() const { return output_count_; }
  uint16_t GetInstructionCount() const { return instruction_count_; }
  // The largest offset + size over the constants, rounded up to 16; 0 without constants.
  uint32_t GetConstantBufferSize() const { return constant_buffer_size_; }
  // The CPU copy of the constant buffer (null without constants).
  uint8_t* GetConstantShadow() const { return constant_shadow_; }

  // The byte code's kind from its first word.
  static Kt2ByteCodeKind GetByteCodeKindOf(const uint8_t* code, uint32_t size);

 private:
  bool _ReadTables(const uint8_t* data, uint32_t size);
  void _ReleaseTables();

  const uint8_t* byte_code_ = nullptr;
  uint32_t byte_code_size_ = 0;
  Kt2ByteCodeKind byte_code_kind_ = Kt2ByteCodeKind::kUnknown;
  uint8_t* table_block_ = nullptr;
  Kt2ShaderConstant* constants_ = nullptr;
  uint32_t constant_count_ = 0;
  Kt2ShaderTexture* textures_ = nullptr;
  uint32_t texture_count_ = 0;
  Kt2ShaderElement* inputs_ = nullptr;
  uint32_t input_count_ = 0;
  Kt2ShaderElement* outputs_ = nullptr;
  uint32_t output_count_ = 0;
  uint16_t instruction_count_ = 0;
  // The device constant buffer joins with the GPU layer's buffers; until then
  // draw execution reads the shadow.
  uint32_t constant_buffer_size_ = 0;
  uint8_t* constant_shadow_ = nullptr;
};

class KtD3DResourceVertexShader;

// "$VSD": the device vertex shader made from SPIR-V byte code; the input
// signature is kept for matching vertex layouts.
class Kt2VertexShader : public Kt2Shader {
 public:
  Kt2VertexShader() : Kt2Shader(kKt2TypeVertexShader) {}
  ~Kt2VertexShader() override;
  // Null for DXBC byte code (not translated yet) and without a device.
  KtD3DResourceVertexShader* GetDeviceShader() const { return shader_; }
  // 0 unless the extension record has details and both input tables are
  // present: then the hash of the input element table continued over the input
  // detail table.
  uint32_t GetInputSignatureHash() const { return input_signature_hash_; }
  void CreateDeviceObject(const uint8_t* descriptor, const uint8_t* extension, uint32_t creationFlags) override;

 private:
  uint32_t input_signature_hash_ = 0;
  KtD3DResourceVertexShader* shader_ = nullptr;
};

// "$CSD": tables and byte code; its device object belongs to the model layer.
class Kt2ComputeShader : public Kt2Shader {
 public:
  Kt2ComputeShader() : Kt2Shader(kKt2TypeComputeShader) {}
  void CreateDeviceObject(const uint8_t*, const uint8_t*, uint32_t) override {}
};
