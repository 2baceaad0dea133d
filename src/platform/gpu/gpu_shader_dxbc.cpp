#include "platform/gpu/gpu_shader_dxbc.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/byte_order.h"
#include "platform/gpu/gpu_dxbc_translator.h"

namespace platform {

namespace {

constexpr size_t kHeaderSize = 32;  // tag, checksum, version, total size, chunk count
constexpr size_t kChunkHeaderSize = 8;

// Program types of the version token.
constexpr uint32_t kProgramPixel = 0, kProgramVertex = 1, kProgramCompute = 5;

uint32_t Rotate(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// MD5's compression function (RFC 1321) over one 64-byte block.
void Md5Block(uint32_t state[4], const uint8_t block[64]) {
  static const uint32_t kSine[64] = {
      0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
      0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
      0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
      0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
      0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
      0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
      0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
      0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
  static const int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
  uint32_t m[16];
  for (int i = 0; i < 16; ++i) m[i] = ReadLe32(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    const int round = i / 16;
    uint32_t f = 0;
    int g = 0;
    switch (round) {
      case 0:
        f = (b & c) | (~b & d);
        g = i;
        break;
      case 1:
        f = (d & b) | (~d & c);
        g = (5 * i + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        g = (3 * i + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        g = (7 * i) % 16;
        break;
    }
    const uint32_t next = b + Rotate(a + f + kSine[i] + m[g], kShift[round][i % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

struct Chunk {
  char tag[5] = {};
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};

// The container's chunks, each checked to lie inside the size the header gives
// (which must lie inside the bytes there are).
bool ReadContainer(const void* byte_code, size_t size, std::vector<Chunk>* chunks, size_t* total, std::string* error) {
  const auto* bytes = static_cast<const uint8_t*>(byte_code);
  if (byte_code == nullptr || size < kHeaderSize || std::memcmp(bytes, "DXBC", 4) != 0)
    return GpuShaderFail(error, "not a DXBC container");
  const uint32_t claimed = ReadLe32(bytes + 24);
  if (claimed < kHeaderSize || claimed > size)
    return GpuShaderFail(error, "DXBC container claims %u bytes but has %zu", claimed, size);
  uint32_t digest[4];
  GpuDxbcChecksum(bytes, claimed, digest);
  for (int i = 0; i < 4; ++i) {
    if (ReadLe32(bytes + 4 + 4 * i) != digest[i]) return GpuShaderFail(error, "DXBC container checksum does not match");
  }
  const uint32_t count = ReadLe32(bytes + 28);
  if (count > (claimed - kHeaderSize) / 4)
    return GpuShaderFail(error, "DXBC chunk table of %u entries runs past the %u-byte container", count, claimed);
  chunks->clear();
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t offset = ReadLe32(bytes + kHeaderSize + 4 * i);
    if (offset < kHeaderSize + 4 * count || offset % 4 != 0 || uint64_t(offset) + kChunkHeaderSize > claimed)
      return GpuShaderFail(error, "DXBC chunk %u at offset %u lies outside the %u-byte container", i, offset, claimed);
    Chunk chunk;
    std::memcpy(chunk.tag, bytes + offset, 4);
    chunk.size = ReadLe32(bytes + offset + 4);
    if (uint64_t(offset) + kChunkHeaderSize + chunk.size > claimed)
      return GpuShaderFail(error, "DXBC chunk %u (%.4s) of %u bytes runs past the %u-byte container", i, chunk.tag, chunk.size,
                  claimed);
    chunk.data = bytes + offset + kChunkHeaderSize;
    chunks->push_back(chunk);
  }
  *total = claimed;
  return true;
}

const Chunk* FindChunk(const std::vector<Chunk>& chunks, const char* a, const char* b) {
  for (const Chunk& chunk : chunks) {
    if (std::memcmp(chunk.tag, a, 4) == 0 || (b != nullptr && std::memcmp(chunk.tag, b, 4) == 0)) return &chunk;
  }
  return nullptr;
}

const char* ProgramName(uint32_t type) {
  switch (type) {
    case kProgramPixel:
      return "pixel";
    case kProgramVertex:
      return "vertex";
    case 2:
      return "geometry";
    case 3:
      return "hull";
    case 4:
      return "domain";
    case kProgramCompute:
      return "compute";
    default:
      return "unknown";
  }
}

// The token stream's register references: vkd3d-shader 1.2 stops the process
// (an assertion) on a sampler, resource, constant buffer, UAV or temporary
// that an instruction uses without its declaration, so every instruction's operands
// are walked here and such a shader is refused first. Declarations other than
// the resource ones carry tokens that are not operands and are skipped whole.
class TokenWalk {
 public:
  TokenWalk(const uint8_t* tokens, uint32_t count) : tokens_(tokens), count_(count) {}

  bool Run(std::string* error) {
    for (uint32_t at = 2; at < count_;) {
      const uint32_t token = Token(at);
      const uint32_t opcode = token & 0x7FF;
      uint32_t length = (token >> 24) & 0x7F;
      if (opcode == kOpCustomData) {
        if (at + 1 >= count_) return GpuShaderFail(error, "DXBC data block at token %u runs past the shader", at);
        length = Token(at + 1);
      }
      if (length == 0 || length > count_ - at)
        return GpuShaderFail(error, "DXBC instruction at token %u (opcode %u) has a length of %u of %u tokens left", at, opcode,
                    length, count_ - at);
      if (!Instruction(at, opcode, at + length, error)) return false;
      at += length;
    }
    return true;
  }

 private:
  static constexpr uint32_t kOpCustomData = 53;
  static constexpr uint32_t kOpDclTemps = 104, kOpDclIndexableTemp = 105;
  static bool IsKnownType(uint32_t type) {
    return type <= 9 || type == 11 || type == 12 || type == 13 || type == 15 || (type >= 30 && type <= 36) ||
           type == 38 || type == 39;
  }
  static constexpr uint32_t kNull = 13;
  static constexpr uint32_t kTemp = 0, kIndexableTemp = 3, kSampler = 6, kResource = 7, kConstantBuffer = 8, kUav = 30;

  uint32_t Token(uint32_t at) const { return ReadLe32(tokens_ + 4 * size_t(at)); }

  static int KindOf(uint32_t type) {
    switch (type) {
      case kSampler:
        return 0;
      case kResource:
        return 1;
      case kConstantBuffer:
        return 2;
      case kUav:
        return 3;
      default:
        return -1;
    }
  }

  static bool IsResourceDeclaration(uint32_t opcode) {
    return (opcode >= 88 && opcode <= 90) || (opcode >= 156 && opcode <= 158) || opcode == 161 || opcode == 162;
  }
  static bool IsDeclaration(uint32_t opcode) {
    return (opcode >= 88 && opcode <= 106) || (opcode >= 142 && opcode <= 162) || (opcode >= 112 && opcode <= 115) ||
           opcode == kOpCustomData || opcode == 119;
  }

  bool Instruction(uint32_t at, uint32_t opcode, uint32_t end, std::string* error) {
    uint32_t p = at;
    // Extended opcode tokens chain on bit 31.
    while (Token(p) >> 31) {
      if (++p >= end) return GpuShaderFail(error, "DXBC instruction at token %u runs out in its opcode", at);
    }
    ++p;
    if (IsResourceDeclaration(opcode)) {
      uint32_t type = 0, index = 0;
      bool immediate = false;
      if (!Operand(&p, end, at, &type, &index, &immediate, error, true)) return false;
      // What follows the register: a return type or a stride for some kinds.
      const uint32_t trailing =
          opcode == 88 || opcode == 155 || opcode == 156 || opcode == 158 || opcode == 162 ? 1 : 0;
      if (end - p != trailing)
        return GpuShaderFail(error, "DXBC declaration at token %u (opcode %u) has %u tokens after its register, not %u", at,
                    opcode, end - p, trailing);
      const int kind = KindOf(type);
      if (kind >= 0 && immediate && index < 4096) declared_[kind].push_back(index);
      return true;
    }
    if (opcode == kOpDclTemps && p < end) temp_count_ = Token(p);
    if (opcode == kOpDclIndexableTemp && p < end) indexable_.push_back(Token(p));
    if (IsDeclaration(opcode)) return true;
    while (p < end) {
      uint32_t type = 0, index = 0;
      bool immediate = false;
      if (!Operand(&p, end, at, &type, &index, &immediate, error)) return false;
      if (type == kTemp && (!immediate || index >= temp_count_))
        return GpuShaderFail(error, "DXBC instruction at token %u uses r%u of %u declared temporaries", at, index, temp_count_);
      if (type == kIndexableTemp &&
          (!immediate || std::find(indexable_.begin(), indexable_.end(), index) == indexable_.end()))
        return GpuShaderFail(error, "DXBC instruction at token %u uses x%u without declaring it", at, index);
      // UAVs go with the shader-model-5 buffer and atomic instructions only.
      if (type == kUav && opcode < 120)
        return GpuShaderFail(error, "DXBC instruction at token %u (opcode %u) takes no UAV", at, opcode);
      const int kind = KindOf(type);
      if (kind < 0) continue;
      const std::vector<uint32_t>& list = declared_[kind];
      if (!immediate || std::find(list.begin(), list.end(), index) == list.end())
        return GpuShaderFail(error, "DXBC instruction at token %u uses register %u of type %u without declaring it", at, index,
                    type);
    }
    return true;
  }

  // One operand from `*p` (its own indices and relative operands included);
  // the first index's value when it is a plain immediate.
  bool Operand(uint32_t* p, uint32_t end, uint32_t at, uint32_t* type, uint32_t* first, bool* immediate,
               std::string* error, bool in_declaration = false, int depth = 0) {
    auto out_of_room = [&] { return GpuShaderFail(error, "DXBC instruction at token %u runs out in an operand", at); };
    if (*p >= end || depth > 4) return out_of_room();
    const uint32_t token = Token((*p)++);
    if (token >> 31) {
      // One extended token, a source modifier (none, negate, abs, both), is all the format has.
      if (*p >= end) return out_of_room();
      const uint32_t extended = Token((*p)++);
      if ((extended & 0x3F) != 1 || (extended >> 6) > 3)
        return GpuShaderFail(error, "DXBC operand at token %u has an extended token 0x%08x", at, extended);
    }
    *type = (token >> 12) & 0xFF;
    *immediate = false;
    // vkd3d-shader takes a register type it does not handle for a temporary:
    // only the types of vertex, pixel and compute shaders pass.
    if (!IsKnownType(*type)) return GpuShaderFail(error, "DXBC operand at token %u has the register type %u", at, *type);
    const uint32_t components = token & 3, mode = (token >> 2) & 3;
    // vkd3d-shader asserts on a component count or selection it cannot size.
    if (components == 3 || (components == 1 && (token & 0xFFC) != 0) ||
        (components == 2 && (mode == 3 || (mode == 0 && ((token >> 4) & 0xF) == 0))))
      return GpuShaderFail(error, "DXBC operand at token %u selects no components", at);
    // Outside declarations only samplers and the null register go without components.
    if (components == 0 && !in_declaration && *type != kSampler && *type != kNull)
      return GpuShaderFail(error, "DXBC operand at token %u of type %u has no components", at, *type);
    if (*type == 4 || *type == 5) {  // immediate values
      const uint32_t words = (components == 1 ? 1 : components == 2 ? 4 : 0) * (*type == 5 ? 2 : 1);
      if (words > end - *p) return out_of_room();
      *p += words;
      return true;
    }
    const uint32_t dimensions = (token >> 20) & 3;
    for (uint32_t d = 0; d < dimensions; ++d) {
      const uint32_t representation = (token >> (22 + 3 * d)) & 7;
      if (representation > 4) return GpuShaderFail(error, "DXBC operand at token %u has an unknown index form", at);
      const uint32_t words = representation == 1 || representation == 4 ? 2 : representation == 2 ? 0 : 1;
      if (words > end - *p) return out_of_room();
      if (d == 0 && representation == 0) {
        *first = Token(*p);
        *immediate = true;
      }
      *p += words;
      if (representation >= 2) {
        uint32_t relative_type = 0, relative_index = 0;
        bool relative_immediate = false;
        if (!Operand(p, end, at, &relative_type, &relative_index, &relative_immediate, error, false, depth + 1))
          return false;
        if (d == 0) *immediate = false;
      }
    }
    return true;
  }

  const uint8_t* tokens_;
  uint32_t count_;
  std::vector<uint32_t> declared_[4];  // sampler, resource, constant buffer, UAV
  uint32_t temp_count_ = 0;
  std::vector<uint32_t> indexable_;
};

// The shader chunk ("SHEX" or "SHDR"): shader model 4 or 5, its token count
// inside the chunk, and the program type `stage` asks for.
bool CheckProgram(const std::vector<Chunk>& chunks, uint32_t expected_type, std::string* error) {
  const Chunk* program = FindChunk(chunks, "SHEX", "SHDR");
  if (program == nullptr) return GpuShaderFail(error, "DXBC container has no shader chunk");
  if (program->size < 8) return GpuShaderFail(error, "DXBC shader chunk of %u bytes is too short", program->size);
  const uint32_t version = ReadLe32(program->data);
  const uint32_t tokens = ReadLe32(program->data + 4);
  if (tokens < 2 || tokens > program->size / 4)
    return GpuShaderFail(error, "DXBC shader of %u tokens does not fit its %u-byte chunk", tokens, program->size);
  const uint32_t type = version >> 16, major = (version >> 4) & 0xF, minor = version & 0xF;
  if (!((major == 4 && minor <= 1) || (major == 5 && minor == 0)))
    return GpuShaderFail(error, "DXBC shader model %u.%u is not 4.0, 4.1 or 5.0", major, minor);
  if (type != expected_type)
    return GpuShaderFail(error, "DXBC shader is a %s shader, not a %s shader", ProgramName(type), ProgramName(expected_type));
  return TokenWalk(program->data, tokens).Run(error);
}

uint32_t ProgramTypeOf(GpuShaderStage stage) {
  switch (stage) {
    case GpuShaderStage::kVertex:
      return kProgramVertex;
    case GpuShaderStage::kPixel:
      return kProgramPixel;
    case GpuShaderStage::kCompute:
      return kProgramCompute;
  }
  return kProgramVertex;
}

// Elements of "ISGN" (24 bytes) or "ISG1" (32: stream first, minimum
// precision last); system values are left out. Every record and name must lie
// inside the chunk.
bool ReadInputSignature(const std::vector<Chunk>& chunks, std::vector<GpuShaderInput>* inputs, std::string* error) {
  inputs->clear();
  const Chunk* chunk = FindChunk(chunks, "ISGN", "ISG1");
  if (chunk == nullptr) return true;  // reads no inputs
  const bool extended = chunk->tag[3] == '1';
  const uint32_t record = extended ? 32 : 24;
  if (chunk->size < 8) return GpuShaderFail(error, "DXBC input signature of %u bytes is too short", chunk->size);
  const uint32_t count = ReadLe32(chunk->data);
  const uint32_t first = ReadLe32(chunk->data + 4);
  if (uint64_t(first) + uint64_t(count) * record > chunk->size)
    return GpuShaderFail(error, "DXBC input signature of %u elements at %u runs past its %u bytes", count, first, chunk->size);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = chunk->data + first + i * record + (extended ? 4 : 0);
    const uint32_t name = ReadLe32(e);
    const void* end = name < chunk->size ? std::memchr(chunk->data + name, 0, chunk->size - name) : nullptr;
    if (end == nullptr)
      return GpuShaderFail(error, "DXBC input signature element %u has its name at %u, outside the signature", i, name);
    const uint32_t system_value = ReadLe32(e + 8);
    if (system_value != 0) continue;
    // The index is a field of its own; the name is only upper-cased.
    GpuShaderInput input;
    input.semantic = reinterpret_cast<const char*>(chunk->data + name);
    for (char& c : input.semantic) {
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    input.semantic_index = ReadLe32(e + 4);
    input.location = ReadLe32(e + 16);
    inputs->push_back(std::move(input));
  }
  std::sort(inputs->begin(), inputs->end(),
            [](const GpuShaderInput& a, const GpuShaderInput& b) { return a.location < b.location; });
  return true;
}

}  // namespace

void GpuDxbcChecksum(const uint8_t* container, size_t size, uint32_t digest[4]) {
  // MD5 over the bytes after the checksum field, except for the last block:
  // the bit count comes first in it (or in a block of its own when the rest
  // leaves no room), and its last word holds (bits >> 2) | 1.
  uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  const uint8_t* data = container + 20;
  const size_t length = size - 20;
  const uint32_t bits = uint32_t(length * 8);
  size_t at = 0;
  for (; length - at >= 64; at += 64) Md5Block(state, data + at);
  const size_t left = length - at;
  uint8_t block[64] = {};
  if (left >= 56) {
    std::memcpy(block, data + at, left);
    block[left] = 0x80;
    Md5Block(state, block);
    std::memset(block, 0, sizeof(block));
    WriteLe32(block, bits);
  } else {
    WriteLe32(block, bits);
    if (left != 0) std::memcpy(block + 4, data + at, left);
    block[4 + left] = 0x80;
  }
  WriteLe32(block + 60, (bits >> 2) | 1);
  Md5Block(state, block);
  for (int i = 0; i < 4; ++i) digest[i] = state[i];
}

bool GpuCheckDxbc(const void* byte_code, size_t size, GpuShaderStage stage, std::string* error) {
  std::vector<Chunk> chunks;
  std::vector<GpuShaderInput> inputs;
  size_t total = 0;
  return ReadContainer(byte_code, size, &chunks, &total, error) && CheckProgram(chunks, ProgramTypeOf(stage), error) &&
         ReadInputSignature(chunks, &inputs, error);
}

bool GpuReadDxbcInputs(const void* byte_code, size_t size, std::vector<GpuShaderInput>* inputs, std::string* error) {
  inputs->clear();
  std::vector<Chunk> chunks;
  size_t total = 0;
  if (!ReadContainer(byte_code, size, &chunks, &total, error)) return false;
  if (!CheckProgram(chunks, kProgramVertex, error)) return false;
  return ReadInputSignature(chunks, inputs, error);
}

bool GpuTranslateDxbc(const void* byte_code, size_t size, GpuShaderStage stage, uint32_t descriptor_set,
                      std::vector<uint32_t>* spirv, std::vector<GpuShaderInput>* inputs, std::string* error) {
  spirv->clear();
  inputs->clear();
  std::vector<Chunk> chunks;
  size_t total = 0;
  if (!ReadContainer(byte_code, size, &chunks, &total, error)) return false;
  if (!CheckProgram(chunks, ProgramTypeOf(stage), error)) return false;
  if (stage == GpuShaderStage::kVertex && !ReadInputSignature(chunks, inputs, error)) return false;

  std::vector<uint8_t> code;
  int32_t result = 0;
  std::string message;
  if (!GpuDxbcTranslate(byte_code, total, descriptor_set, &result, &code, &message, error)) {
    inputs->clear();
    return false;
  }
  if (result < 0) {
    inputs->clear();
    if (message.empty()) return GpuShaderFail(error, "vkd3d-shader refused the DXBC shader (error %d)", result);
    return GpuShaderFail(error, "vkd3d-shader refused the DXBC shader: %s", message.c_str());
  }
  const size_t out_size = code.size();
  if (out_size % 4 != 0 || out_size == 0) {
    inputs->clear();
    return GpuShaderFail(error, "vkd3d-shader gave SPIR-V of %zu bytes", out_size);
  }
  spirv->resize(out_size / 4);
  std::memcpy(spirv->data(), code.data(), out_size);
  return true;
}

}  // namespace platform
