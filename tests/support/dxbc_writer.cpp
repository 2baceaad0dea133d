#include "support/dxbc_writer.h"

#include <cstring>

#include "platform/gpu/gpu_shader_dxbc.h"

namespace q7test {

namespace {

void PutU32(DxbcBytes* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(value >> (8 * i)));
}

void SetU32(DxbcBytes* out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*out)[at + i] = uint8_t(value >> (8 * i));
}

uint32_t Swizzle(const char* text) {
  uint32_t swizzle = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = text[i] != 0 ? text[i] : 'x';
    const uint32_t component = c == 'y' ? 1 : c == 'z' ? 2 : c == 'w' ? 3 : 0;
    swizzle |= component << (2 * i);
    if (text[i] == 0) break;
  }
  return swizzle;
}

// Operand token fields: component count (bits 0-1), selection mode (2-3),
// mask / swizzle (4-11), type (12-19), index dimension (20-21); indices immediate.
uint32_t Token(uint32_t components, uint32_t mode, uint32_t selection, uint32_t type, uint32_t dimension) {
  return components | mode << 2 | selection << 4 | type << 12 | dimension << 20;
}

constexpr uint32_t kTemp = 0, kInput = 1, kOutput = 2, kImmediate = 4, kSampler = 6, kResource = 7, kConstantBuffer = 8,
                   kUav = 30;
constexpr uint32_t kFourComponents = 2, kMaskMode = 0, kSwizzleMode = 1;

DxbcOperand Masked(uint32_t type, uint32_t index, uint8_t mask) {
  return {{Token(kFourComponents, kMaskMode, mask & 0xFu, type, 1), index}};
}

DxbcOperand Swizzled(uint32_t type, uint32_t index, const char* swizzle) {
  return {{Token(kFourComponents, kSwizzleMode, Swizzle(swizzle), type, 1), index}};
}

}  // namespace

DxbcBytes DxbcSignature(const std::vector<DxbcSignatureElement>& elements, bool extended) {
  const uint32_t record = extended ? 32 : 24;
  DxbcBytes out;
  PutU32(&out, uint32_t(elements.size()));
  PutU32(&out, 8);
  uint32_t names = 8 + record * uint32_t(elements.size());
  std::string strings;
  for (const DxbcSignatureElement& e : elements) {
    if (extended) PutU32(&out, 0);  // stream
    PutU32(&out, names + uint32_t(strings.size()));
    strings += e.semantic;
    strings += '\0';
    PutU32(&out, e.semantic_index);
    PutU32(&out, e.system_value);
    PutU32(&out, e.component_type);
    PutU32(&out, e.reg);
    out.push_back(e.mask);
    out.push_back(e.used);
    out.push_back(0);
    out.push_back(0);
    if (extended) PutU32(&out, 0);  // minimum precision
  }
  out.insert(out.end(), strings.begin(), strings.end());
  while (out.size() % 4 != 0) out.push_back(0xAB);  // padding, as compilers leave it
  return out;
}

DxbcBytes DxbcContainer(const std::vector<DxbcChunk>& chunks) {
  DxbcBytes out(20, 0);  // the checksum is filled last
  std::memcpy(out.data(), "DXBC", 4);
  PutU32(&out, 1);
  PutU32(&out, 0);  // total size, filled last
  PutU32(&out, uint32_t(chunks.size()));
  const size_t table = out.size();
  out.resize(table + 4 * chunks.size(), 0);
  for (size_t i = 0; i < chunks.size(); ++i) {
    SetU32(&out, table + 4 * i, uint32_t(out.size()));
    const std::string& tag = chunks[i].tag;
    for (size_t c = 0; c < 4; ++c) out.push_back(c < tag.size() ? uint8_t(tag[c]) : uint8_t(' '));
    PutU32(&out, uint32_t(chunks[i].data.size()));
    out.insert(out.end(), chunks[i].data.begin(), chunks[i].data.end());
    while (out.size() % 4 != 0) out.push_back(0);
  }
  SetU32(&out, 24, uint32_t(out.size()));
  uint32_t digest[4];
  platform::GpuDxbcChecksum(out.data(), out.size(), digest);
  for (int i = 0; i < 4; ++i) SetU32(&out, 4 + 4 * i, digest[i]);
  return out;
}

DxbcOperand DxbcTemp(uint32_t index, uint8_t mask) { return Masked(kTemp, index, mask); }
DxbcOperand DxbcOutput(uint32_t index, uint8_t mask) { return Masked(kOutput, index, mask); }
DxbcOperand DxbcInputMasked(uint32_t index, uint8_t mask) { return Masked(kInput, index, mask); }
DxbcOperand DxbcInput(uint32_t index, const char* swizzle) { return Swizzled(kInput, index, swizzle); }
DxbcOperand DxbcTempSource(uint32_t index, const char* swizzle) { return Swizzled(kTemp, index, swizzle); }
DxbcOperand DxbcResource(uint32_t index) { return Swizzled(kResource, index, "xyzw"); }
DxbcOperand DxbcSampler(uint32_t index) { return {{Token(0, 0, 0, kSampler, 1), index}}; }
DxbcOperand DxbcUav(uint32_t index, uint8_t mask) { return Masked(kUav, index, mask); }

DxbcOperand DxbcConstant(uint32_t buffer, uint32_t element, const char* swizzle) {
  return {{Token(kFourComponents, kSwizzleMode, Swizzle(swizzle), kConstantBuffer, 2), buffer, element}};
}

DxbcOperand DxbcImmediate(uint32_t value) { return {{Token(1, 0, 0, kImmediate, 0), value}}; }

DxbcOperand DxbcImmediate4(const float values[4]) {
  DxbcOperand operand{{Token(kFourComponents, 0, 0, kImmediate, 0)}};
  for (int i = 0; i < 4; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &values[i], 4);
    operand.tokens.push_back(bits);
  }
  return operand;
}

DxbcProgram& DxbcProgram::Instruction(uint32_t opcode, uint32_t controls, const std::vector<DxbcOperand>& operands,
                                      const std::vector<uint32_t>& extra) {
  size_t length = 1 + extra.size();
  for (const DxbcOperand& o : operands) length += o.tokens.size();
  tokens_.push_back(opcode | controls << 11 | uint32_t(length) << 24);
  for (const DxbcOperand& o : operands) tokens_.insert(tokens_.end(), o.tokens.begin(), o.tokens.end());
  tokens_.insert(tokens_.end(), extra.begin(), extra.end());
  return *this;
}

// Opcodes of the token format.
namespace {
constexpr uint32_t kOpMov = 54, kOpMul = 56, kOpRet = 62, kOpSample = 69, kOpDclResource = 88,
                   kOpDclConstantBuffer = 89, kOpDclSampler = 90, kOpDclInput = 95, kOpDclInputPs = 98,
                   kOpDclInputPsSiv = 100, kOpDclOutput = 101, kOpDclOutputSiv = 103, kOpDclTemps = 104,
                   kOpDclThreadGroup = 155, kOpDclUavRaw = 157, kOpStoreRaw = 166;
}  // namespace

DxbcProgram& DxbcProgram::DclConstantBuffer(uint32_t slot, uint32_t vectors) {
  // cb<slot>[vectors], immediate indexing.
  return Instruction(kOpDclConstantBuffer, 0,
                     {{{Token(kFourComponents, kSwizzleMode, Swizzle("xyzw"), kConstantBuffer, 2), slot, vectors}}});
}
DxbcProgram& DxbcProgram::DclSampler(uint32_t slot) { return Instruction(kOpDclSampler, 0, {DxbcSampler(slot)}); }
DxbcProgram& DxbcProgram::DclTexture2D(uint32_t slot) {
  return Instruction(kOpDclResource, 3, {{{Token(0, 0, 0, kResource, 1), slot}}}, {0x5555});
}
DxbcProgram& DxbcProgram::DclUavRaw(uint32_t slot) {
  return Instruction(kOpDclUavRaw, 0, {{{Token(0, 0, 0, kUav, 1), slot}}});
}
DxbcProgram& DxbcProgram::DclInput(uint32_t reg, uint8_t mask) {
  return Instruction(kOpDclInput, 0, {DxbcInputMasked(reg, mask)});
}
DxbcProgram& DxbcProgram::DclInputPs(uint32_t reg, uint8_t mask) {
  return Instruction(kOpDclInputPs, 2, {DxbcInputMasked(reg, mask)});
}
DxbcProgram& DxbcProgram::DclInputPsPosition(uint32_t reg) {
  return Instruction(kOpDclInputPsSiv, 4, {DxbcInputMasked(reg, 0xF)}, {1});
}
DxbcProgram& DxbcProgram::DclOutput(uint32_t reg, uint8_t mask) {
  return Instruction(kOpDclOutput, 0, {DxbcOutput(reg, mask)});
}
DxbcProgram& DxbcProgram::DclOutputPosition(uint32_t reg) {
  return Instruction(kOpDclOutputSiv, 0, {DxbcOutput(reg, 0xF)}, {1});
}
DxbcProgram& DxbcProgram::DclTemps(uint32_t count) { return Instruction(kOpDclTemps, 0, {}, {count}); }
DxbcProgram& DxbcProgram::DclThreadGroup(uint32_t x, uint32_t y, uint32_t z) {
  return Instruction(kOpDclThreadGroup, 0, {}, {x, y, z});
}
DxbcProgram& DxbcProgram::Mov(const DxbcOperand& dst, const DxbcOperand& src) {
  return Instruction(kOpMov, 0, {dst, src});
}
DxbcProgram& DxbcProgram::Mul(const DxbcOperand& dst, const DxbcOperand& a, const DxbcOperand& b) {
  return Instruction(kOpMul, 0, {dst, a, b});
}
DxbcProgram& DxbcProgram::Sample(const DxbcOperand& dst, const DxbcOperand& uv, const DxbcOperand& texture,
                                 const DxbcOperand& sampler) {
  return Instruction(kOpSample, 0, {dst, uv, texture, sampler});
}
DxbcProgram& DxbcProgram::StoreRaw(const DxbcOperand& uav, const DxbcOperand& offset, const DxbcOperand& value) {
  return Instruction(kOpStoreRaw, 0, {uav, offset, value});
}
DxbcProgram& DxbcProgram::Ret() { return Instruction(kOpRet, 0, {}); }

DxbcBytes DxbcProgram::Finish() const {
  DxbcBytes out;
  PutU32(&out, uint32_t(type_) << 16 | 5 << 4 | 0);
  PutU32(&out, uint32_t(tokens_.size() + 2));
  for (uint32_t token : tokens_) PutU32(&out, token);
  return out;
}

DxbcBytes DxbcPassThroughVertexShader() {
  DxbcProgram program(DxbcProgram::kVertex);
  program.DclInput(0, 0xF).DclInput(1, 0xF).DclOutputPosition(0).DclOutput(1, 0xF);
  program.Mov(DxbcOutput(0), DxbcInput(0)).Mov(DxbcOutput(1), DxbcInput(1)).Ret();
  return DxbcContainer({{"ISGN", DxbcSignature({{"POSITION", 0, 0, 3, 0, 0xF, 0xF}, {"COLOR", 0, 0, 3, 1, 0xF, 0xF}})},
                        {"OSGN", DxbcSignature({{"SV_Position", 0, 1, 3, 0, 0xF, 0}, {"COLOR", 0, 0, 3, 1, 0xF, 0}})},
                        {"SHEX", program.Finish()}});
}

DxbcBytes DxbcConstantColourPixelShader() {
  DxbcProgram program(DxbcProgram::kPixel);
  program.DclConstantBuffer(0, 1).DclOutput(0, 0xF).Mov(DxbcOutput(0), DxbcConstant(0, 0)).Ret();
  return DxbcContainer({{"ISGN", DxbcSignature({})},
                        {"OSGN", DxbcSignature({{"SV_Target", 0, 0, 3, 0, 0xF, 0}})},
                        {"SHEX", program.Finish()}});
}

DxbcBytes DxbcTexturedPixelShader(bool slots_above_zero) {
  const uint32_t texture = slots_above_zero ? 2 : 0, sampler = slots_above_zero ? 1 : 0,
                 buffer = slots_above_zero ? 1 : 0;
  DxbcProgram program(DxbcProgram::kPixel);
  program.DclConstantBuffer(buffer, 1).DclSampler(sampler).DclTexture2D(texture);
  program.DclInputPs(1, 0x3).DclOutput(0, 0xF).DclTemps(1);
  program.Sample(DxbcTemp(0), DxbcInput(1, "xyxx"), DxbcResource(texture), DxbcSampler(sampler));
  program.Mul(DxbcOutput(0), DxbcTempSource(0), DxbcConstant(buffer, 0)).Ret();
  return DxbcContainer(
      {{"ISGN", DxbcSignature({{"SV_Position", 0, 1, 3, 0, 0xF, 0}, {"TEXCOORD", 0, 0, 3, 1, 0x3, 0x3}})},
       {"OSGN", DxbcSignature({{"SV_Target", 0, 0, 3, 0, 0xF, 0}})},
       {"SHEX", program.Finish()}});
}

DxbcBytes DxbcStoreComputeShader() {
  DxbcProgram program(DxbcProgram::kCompute);
  program.DclUavRaw(2).DclThreadGroup(1, 1, 1);
  program.StoreRaw(DxbcUav(2, 0x1), DxbcImmediate(0), DxbcImmediate(7)).Ret();
  return DxbcContainer({{"ISGN", DxbcSignature({})}, {"OSGN", DxbcSignature({})}, {"SHEX", program.Finish()}});
}

}  // namespace q7test
