#include "resource/shader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "graphics/d3d_resource.h"
#include "kernel/byte_order.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"
#include "platform/gpu/gpu_shader_dxbc.h"
#include "resource/shader_parameter_manager.h"

namespace {

using Block = Kt2ResourceBlock;

constexpr uint32_t kElementSize = 2;
constexpr uint32_t kDetailSize = 4;
constexpr uint32_t kExtensionSize = 8;
constexpr uint32_t kBufferRecordSize = 6;
constexpr uint32_t kConstantSize = 12;
constexpr uint32_t kLocationSize = 6;
constexpr uint32_t kDefaultSize = 16;
constexpr uint32_t kTextureSize = 10;

void Refuse(const char* item, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Refuse(const char* item, const char* format, ...) {
  char reason[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(reason, sizeof(reason), format, args);
  va_end(args);
  KtLog(KtLogLevel::kWarning, "shader \"%s\": %s; refused", item ? item : "", reason);
}

platform::GpuShaderStage StageOf(int32_t type_id) {
  if (type_id == kKt2TypePixelShader) return platform::GpuShaderStage::kPixel;
  if (type_id == kKt2TypeComputeShader) return platform::GpuShaderStage::kCompute;
  return platform::GpuShaderStage::kVertex;
}

bool Fits(uint32_t offset, uint64_t bytes, uint32_t size) { return offset != 0 && offset + bytes <= size; }

// A name at `offset` whose terminator lies inside the descriptor. Offset 0 is
// no name (`*text` null); false for a name that runs out of the descriptor.
bool NameAt(const uint8_t* data, uint32_t size, uint32_t offset, const char** text) {
  *text = nullptr;
  if (offset == 0) return true;
  if (offset >= size || std::memchr(data + offset, 0, size - offset) == nullptr) return false;
  *text = reinterpret_cast<const char*>(data + offset);
  return true;
}

template <class T>
size_t Place(size_t* at, size_t count) {
  *at = (*at + alignof(T) - 1) / alignof(T) * alignof(T);
  const size_t placed = *at;
  *at += sizeof(T) * count;
  return placed;
}

}  // namespace

Kt2Shader::~Kt2Shader() { _ReleaseTables(); }

void Kt2Shader::_ReleaseTables() {
  delete[] constant_shadow_;
  constant_shadow_ = nullptr;
  delete[] table_block_;
  table_block_ = nullptr;
  constants_ = nullptr;
  textures_ = nullptr;
  inputs_ = outputs_ = nullptr;
  constant_count_ = texture_count_ = input_count_ = output_count_ = 0;
  constant_buffer_size_ = 0;
}

Kt2ByteCodeKind Kt2Shader::GetByteCodeKindOf(const uint8_t* code, uint32_t size) {
  if (code == nullptr || size < 4) return Kt2ByteCodeKind::kUnknown;
  if (ReadLe32(code) == 0x07230203u && size % 4 == 0) return Kt2ByteCodeKind::kSpirv;
  if (std::memcmp(code, "DXBC", 4) == 0) return Kt2ByteCodeKind::kDxbc;
  return Kt2ByteCodeKind::kUnknown;
}

bool Kt2Shader::ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) {
  if (!Block::IsValid(block, end)) return false;
  if (!Kt2ResourceItem::ReadBlock(Block::GetFirstChild(block), Block::GetChildEnd(block), bases)) return false;
  const char* name = GetName();
  const uint8_t* data = Block::GetData(block);
  const uint32_t size = Block::GetDataSize(block);
  if (data == nullptr || size < kKt2ShaderDescriptorSize) {
    Refuse(name, "descriptor of %u bytes, shorter than its %u-byte header", size, kKt2ShaderDescriptorSize);
    return false;
  }
  if (ReadLe32(data) != kKt2ShaderFormatWord) {
    Refuse(name, "descriptor format %u, not %u", ReadLe32(data), kKt2ShaderFormatWord);
    return false;
  }
  uint32_t code_size = 0;
  const uint8_t* code = ResolveDataLocation(data[18], bases, &code_size);
  if (code == nullptr || code_size == 0) {
    Refuse(name, "byte code entry %u is missing or lies outside its data", data[18]);
    return false;
  }
  const Kt2ByteCodeKind kind = GetByteCodeKindOf(code, code_size);
  if (kind == Kt2ByteCodeKind::kUnknown) {
    Refuse(name, "byte code is neither SPIR-V nor DXBC");
    return false;
  }
  // DXBC is translated when the device makes the shader; a container that
  // does not read, or holds another stage's shader, is refused here already.
  std::string dxbc_error;
  if (kind == Kt2ByteCodeKind::kDxbc && !platform::GpuCheckDxbc(code, code_size, StageOf(GetTypeId()), &dxbc_error)) {
    Refuse(name, "%s", dxbc_error.c_str());
    return false;
  }
  const uint32_t extension_offset = ReadLe16(data + 4);
  if (extension_offset != 0 && !Fits(extension_offset, kExtensionSize, size)) {
    Refuse(name, "extension record at %u runs past the descriptor", extension_offset);
    return false;
  }
  _ReleaseTables();
  if (!_ReadTables(data, size)) return false;
  byte_code_ = code;
  byte_code_size_ = code_size;
  byte_code_kind_ = kind;
  instruction_count_ = ReadLe16(data + 22);
  CreateDeviceObject(data, extension_offset != 0 ? data + extension_offset : nullptr, ReadLe16(data + 20));
  return true;
}

bool Kt2Shader::_ReadTables(const uint8_t* data, uint32_t size) {
  const char* item = GetName();
  const uint32_t constant_table = ReadLe16(data + 10);
  const uint32_t texture_table = ReadLe16(data + 12);
  const uint32_t input_table = ReadLe16(data + 6);
  const uint32_t output_table = ReadLe16(data + 8);
  const uint32_t constant_count = data[16];
  // Absent tables (offset 0) hold nothing; constants have no such case: a count needs its table.
  const uint32_t texture_count = texture_table != 0 ? data[17] : 0;
  const uint32_t input_count = input_table != 0 ? data[14] : 0;
  const uint32_t output_count = output_table != 0 ? data[15] : 0;
  struct {
    const char* what;
    uint32_t offset, count, entry;
  } const tables[] = {{"constant", constant_table, constant_count, kConstantSize},
                      {"texture", texture_table, texture_count, kTextureSize},
                      {"input element", input_table, input_count, kElementSize},
                      {"output element", output_table, output_count, kElementSize}};
  for (const auto& t : tables) {
    if (t.count != 0 && !Fits(t.offset, uint64_t(t.count) * t.entry, size)) {
      Refuse(item, "%s table of %u entries at %u runs past the %u-byte descriptor", t.what, t.count, t.offset, size);
      return false;
    }
  }
  // Buffer sizes from the extension record's constant-buffer table, when there is one.
  const uint32_t extension = ReadLe16(data + 4);
  uint32_t buffer_count = 0, buffer_table = 0;
  if (extension != 0) {
    buffer_table = ReadLe16(data + extension + 4);
    buffer_count = buffer_table != 0 ? data[extension + 6] : 0;
    if (buffer_count != 0 && !Fits(buffer_table, uint64_t(buffer_count) * kBufferRecordSize, size)) {
      Refuse(item, "constant-buffer table of %u entries at %u runs past the descriptor", buffer_count, buffer_table);
      return false;
    }
    const uint32_t details[2] = {ReadLe16(data + extension), ReadLe16(data + extension + 2)};
    const uint32_t detail_counts[2] = {input_count, output_count};
    for (int i = 0; i < 2; ++i) {
      if (details[i] != 0 && detail_counts[i] != 0 &&
          !Fits(details[i], uint64_t(detail_counts[i]) * kDetailSize, size)) {
        Refuse(item, "%s detail table at %u runs past the descriptor", i == 0 ? "input" : "output", details[i]);
        return false;
      }
    }
  }

  size_t bytes = 0;
  const size_t at_constants = Place<Kt2ShaderConstant>(&bytes, constant_count);
  const size_t at_locations = Place<Kt2ShaderConstantLocation>(&bytes, constant_count);
  const size_t at_textures = Place<Kt2ShaderTexture>(&bytes, texture_count);
  const size_t at_inputs = Place<Kt2ShaderElement>(&bytes, input_count);
  const size_t at_outputs = Place<Kt2ShaderElement>(&bytes, output_count);
  uint8_t* block = nullptr;
  if (bytes != 0) {
    block = new (std::nothrow) uint8_t[bytes + alignof(Kt2ShaderConstant)]();
    if (block == nullptr) {
      Refuse(item, "no memory for its tables");
      return false;
    }
  }
  // operator new[] blocks are aligned for any fundamental type.
  auto* constants = reinterpret_cast<Kt2ShaderConstant*>(block + at_constants);
  auto* locations = reinterpret_cast<Kt2ShaderConstantLocation*>(block + at_locations);
  auto* textures = reinterpret_cast<Kt2ShaderTexture*>(block + at_textures);
  auto* inputs = reinterpret_cast<Kt2ShaderElement*>(block + at_inputs);
  auto* outputs = reinterpret_cast<Kt2ShaderElement*>(block + at_outputs);
  auto fail = [&]() {
    delete[] block;
    return false;
  };

  uint32_t buffer_size = 0;
  for (uint32_t i = 0; i < constant_count; ++i) {
    const uint8_t* record = data + constant_table + i * kConstantSize;
    Kt2ShaderConstant& c = constants[i];
    if (!NameAt(data, size, ReadLe16(record), &c.name) ||
        !NameAt(data, size, ReadLe16(record + 2), &c.source)) {
      Refuse(item, "a name of constant %u runs past the descriptor", i);
      return fail();
    }
    const char* shown = c.name ? c.name : "";
    const uint32_t location = ReadLe16(record + 4);
    if (!Fits(location, kLocationSize, size)) {
      Refuse(item, "constant \"%s\" has no location record inside the descriptor", shown);
      return fail();
    }
    const uint32_t buffer = ReadLe16(data + location);
    const uint32_t offset = ReadLe16(data + location + 2);
    const uint32_t bytes_used = ReadLe16(data + location + 4);
    const uint32_t end = offset + bytes_used;
    if (end > kKt2ShaderMaxConstantBufferSize) {
      Refuse(item, "constant \"%s\" ends at byte %u, past the largest constant buffer", shown, end);
      return fail();
    }
    if (buffer_count != 0) {
      if (buffer >= buffer_count) {
        Refuse(item, "constant \"%s\" names constant buffer %u of %u", shown, buffer, buffer_count);
        return fail();
      }
      const uint32_t declared = ReadLe16(data + buffer_table + buffer * kBufferRecordSize + 2);
      if (end > declared) {
        Refuse(item, "constant \"%s\" (%u bytes at %u) reads past its %u-byte buffer", shown, bytes_used, offset,
               declared);
        return fail();
      }
    }
    const uint32_t default_offset = ReadLe16(record + 6);
    // Draw execution copies the constant's whole size from its default.
    const uint32_t default_bytes = bytes_used > kDefaultSize ? bytes_used : kDefaultSize;
    if (default_offset != 0 && !Fits(default_offset, default_bytes, size)) {
      Refuse(item, "default value of constant \"%s\" runs past the descriptor", shown);
      return fail();
    }
    c.name_hash = KtStringHash(c.name);
    c.source_hash = KtStringHash(c.source);
    c.type = record[8] >= 1 && record[8] <= 13 ? record[8] : 0;
    c.columns = record[9];
    c.rows = record[10];
    c.flags = record[11] & 1;
    c.default_value = default_offset != 0 ? data + default_offset : nullptr;
    locations[i] = {uint16_t(offset), uint16_t(bytes_used)};
    c.location = &locations[i];
    const uint32_t rounded = (end + 15) / 16 * 16;
    if (rounded > buffer_size) buffer_size = rounded;
  }

  for (uint32_t i = 0; i < texture_count; ++i) {
    const uint8_t* record = data + texture_table + i * kTextureSize;
    Kt2ShaderTexture& t = textures[i];
    if (!NameAt(data, size, ReadLe16(record), &t.name) ||
        !NameAt(data, size, ReadLe16(record + 2), &t.binding) ||
        !NameAt(data, size, ReadLe16(record + 6), &t.material)) {
      Refuse(item, "a name of texture %u runs past the descriptor", i);
      return fail();
    }
    t.name_hash = KtStringHash(t.name);
    t.binding_hash = KtStringHash(t.binding);
    t.material_hash = KtStringHash(t.material);
    t.slot = record[4];
    t.kind = record[5] >= 1 && record[5] <= 5 ? record[5] : 0;
    t.sampler = record[8];
  }
  const struct {
    uint32_t table, count;
    Kt2ShaderElement* out;
  } elements[] = {{input_table, input_count, inputs}, {output_table, output_count, outputs}};
  for (const auto& e : elements) {
    for (uint32_t i = 0; i < e.count; ++i) {
      const uint8_t* record = data + e.table + i * kElementSize;
      e.out[i].usage = record[0] >= 1 && record[0] <= 15 ? record[0] : 0;
      e.out[i].usage_index = record[1];
    }
  }

  uint8_t* shadow = nullptr;
  if (buffer_size != 0) {
    shadow = new (std::nothrow) uint8_t[buffer_size]();
    if (shadow == nullptr) {
      Refuse(item, "no memory for its %u-byte constant shadow", buffer_size);
      return fail();
    }
  }
  // Registered only once the whole block has been accepted: a refused block leaves no names behind.
  KtShaderParameterManager* registry = KtShaderParameterManager::GetInstance();
  for (uint32_t i = 0; i < constant_count; ++i) constants[i].index = registry->GetIndex(constants[i].name);

  table_block_ = block;
  constants_ = constant_count ? constants : nullptr;
  constant_count_ = constant_count;
  textures_ = texture_count ? textures : nullptr;
  texture_count_ = texture_count;
  inputs_ = input_count ? inputs : nullptr;
  input_count_ = input_count;
  outputs_ = output_count ? outputs : nullptr;
  output_count_ = output_count;
  constant_buffer_size_ = buffer_size;
  constant_shadow_ = shadow;
  return true;
}

int32_t Kt2Shader::FindTextureSlot(uint32_t materialHash, int32_t* slot) const {
  for (uint32_t i = 0; i < texture_count_; ++i) {
    if (textures_[i].material != nullptr && textures_[i].material_hash == materialHash) {
      if (slot != nullptr) *slot = textures_[i].slot;
      return 1;
    }
  }
  return 0;
}

Kt2VertexShader::~Kt2VertexShader() { KtD3DSafeRelease(shader_); }

void Kt2VertexShader::CreateDeviceObject(const uint8_t* descriptor, const uint8_t* extension, uint32_t creationFlags) {
  (void)creationFlags;
  // A second read of the same item replaces the shader it made before.
  KtD3DSafeRelease(shader_);
  if (GetByteCodeKind() == Kt2ByteCodeKind::kSpirv)
    shader_ = KtD3DResourceVertexShader::Create(GetName(), GetByteCode(), GetByteCodeSize());
  input_signature_hash_ = 0;
  if (descriptor == nullptr || extension == nullptr || extension[7] != 1) return;
  const uint32_t input_table = ReadLe16(descriptor + 6);
  const uint32_t detail_table = ReadLe16(extension);
  if (input_table == 0 || detail_table == 0) return;
  // Both tables were checked against the descriptor when they were read.
  const uint32_t count = GetInputCount();
  const uint32_t h = KtStringHash(reinterpret_cast<const char*>(descriptor + input_table), count * kElementSize, 1);
  input_signature_hash_ =
      KtStringHash(reinterpret_cast<const char*>(descriptor + detail_table), count * kDetailSize, h);
}
