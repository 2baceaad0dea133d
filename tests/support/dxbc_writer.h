#pragma once
// A minimal writer of Direct3D shader-model-5 byte code for the tests: the
// "DXBC" container (header with its checksum, chunk table), input and output
// signature chunks, and a "SHEX" token stream put together from a handful of
// declarations and instructions. Enough for small vertex, pixel and compute
// shaders whose translation the GPU layer's tests check; every byte is made
// here.
#include <cstdint>
#include <string>
#include <vector>

namespace q7test {

using DxbcBytes = std::vector<uint8_t>;

// Signature element (24 bytes in "ISGN"/"OSGN", 32 in "ISG1"/"OSG1").
struct DxbcSignatureElement {
  std::string semantic;
  uint32_t semantic_index = 0;
  uint32_t system_value = 0;    // 0 none, 1 position, 6 vertex id, ...
  uint32_t component_type = 3;  // 1 uint, 2 int, 3 float
  uint32_t reg = 0;
  uint8_t mask = 0xF;
  uint8_t used = 0xF;  // inputs: components read; outputs: components never written
};

// The data of a signature chunk; `extended` gives the "ISG1" layout (stream
// first, minimum precision last).
DxbcBytes DxbcSignature(const std::vector<DxbcSignatureElement>& elements, bool extended = false);

struct DxbcChunk {
  std::string tag;  // four characters
  DxbcBytes data;
};

// "DXBC", checksum (platform::GpuDxbcChecksum), version 1, total size, chunk
// count, chunk offsets, chunks.
DxbcBytes DxbcContainer(const std::vector<DxbcChunk>& chunks);

// Operands of the token stream. Registers: r temp, v input, o output,
// cb constant buffer, t resource, s sampler, u UAV, l immediate.
struct DxbcOperand {
  std::vector<uint32_t> tokens;
};
DxbcOperand DxbcTemp(uint32_t index, uint8_t mask = 0xF);
DxbcOperand DxbcOutput(uint32_t index, uint8_t mask = 0xF);
DxbcOperand DxbcInputMasked(uint32_t index, uint8_t mask = 0xF);  // declarations
DxbcOperand DxbcInput(uint32_t index, const char* swizzle = "xyzw");
DxbcOperand DxbcTempSource(uint32_t index, const char* swizzle = "xyzw");
DxbcOperand DxbcConstant(uint32_t buffer, uint32_t element, const char* swizzle = "xyzw");
DxbcOperand DxbcResource(uint32_t index);
DxbcOperand DxbcSampler(uint32_t index);
DxbcOperand DxbcUav(uint32_t index, uint8_t mask = 0xF);
DxbcOperand DxbcImmediate(uint32_t value);  // one component
DxbcOperand DxbcImmediate4(const float values[4]);

// A shader-model-5 program: declarations and instructions in order.
class DxbcProgram {
 public:
  enum Type : uint32_t { kPixel = 0, kVertex = 1, kCompute = 5 };
  explicit DxbcProgram(Type type) : type_(type) {}

  DxbcProgram& DclConstantBuffer(uint32_t slot, uint32_t vectors);
  DxbcProgram& DclSampler(uint32_t slot);
  DxbcProgram& DclTexture2D(uint32_t slot);  // float4 return type
  DxbcProgram& DclUavRaw(uint32_t slot);
  DxbcProgram& DclInput(uint32_t reg, uint8_t mask);
  DxbcProgram& DclInputPs(uint32_t reg, uint8_t mask);  // linear interpolation
  DxbcProgram& DclInputPsPosition(uint32_t reg);        // SV_Position, noperspective
  DxbcProgram& DclOutput(uint32_t reg, uint8_t mask);
  DxbcProgram& DclOutputPosition(uint32_t reg);  // SV_Position
  DxbcProgram& DclTemps(uint32_t count);
  DxbcProgram& DclThreadGroup(uint32_t x, uint32_t y, uint32_t z);
  DxbcProgram& Mov(const DxbcOperand& dst, const DxbcOperand& src);
  DxbcProgram& Mul(const DxbcOperand& dst, const DxbcOperand& a, const DxbcOperand& b);
  DxbcProgram& Sample(const DxbcOperand& dst, const DxbcOperand& uv, const DxbcOperand& texture,
                      const DxbcOperand& sampler);
  DxbcProgram& StoreRaw(const DxbcOperand& uav, const DxbcOperand& offset, const DxbcOperand& value);
  DxbcProgram& Ret();
  // Any instruction: the opcode token gets `opcode`, `controls` (bits 11-23) and the length.
  DxbcProgram& Instruction(uint32_t opcode, uint32_t controls, const std::vector<DxbcOperand>& operands,
                           const std::vector<uint32_t>& extra = {});

  // The "SHEX" chunk data: version token (shader model 5.0), length, tokens.
  DxbcBytes Finish() const;

 private:
  Type type_;
  std::vector<uint32_t> tokens_;
};

// Ready-made shaders (whole containers):
// POSITION (v0) and COLOR (v1) in, SV_Position (o0) and COLOR (o1) out.
DxbcBytes DxbcPassThroughVertexShader();
// SV_Target = cb0[0]; the constant buffer of one vector.
DxbcBytes DxbcConstantColourPixelShader();
// SV_Target = t0.Sample(s0, TEXCOORD0) * cb1[0] (texture 2, sampler 1 and buffer 1 when `slots_above_zero`).
DxbcBytes DxbcTexturedPixelShader(bool slots_above_zero = false);
// Writes 7 to byte 0 of the raw UAV u2.
DxbcBytes DxbcStoreComputeShader();

}  // namespace q7test
