#pragma once
// A SPIR-V module made by hand, instruction by instruction, for the shader
// tests and the shader-module fuzz seeds: small enough to patch word by word.
#include <cstdint>
#include <cstring>
#include <vector>

namespace q7test {

// Header (magic, version 1.0, generator 0, id bound 100, schema 0), then instructions.
struct SpirvModule {
  std::vector<uint32_t> words{0x07230203u, 0x00010000u, 0, 100, 0};

  // Appends `opcode` with `operands`, then `text` as a nul-terminated literal
  // string, then `after`.
  SpirvModule& Op(uint32_t opcode, std::vector<uint32_t> operands, const char* text = nullptr,
                  std::vector<uint32_t> after = {}) {
    std::vector<uint32_t> packed;
    if (text != nullptr) {
      packed.resize(std::strlen(text) / 4 + 1);
      std::memcpy(packed.data(), text, std::strlen(text));
    }
    words.push_back(uint32_t(1 + operands.size() + packed.size() + after.size()) << 16 | opcode);
    words.insert(words.end(), operands.begin(), operands.end());
    words.insert(words.end(), packed.begin(), packed.end());
    words.insert(words.end(), after.begin(), after.end());
    return *this;
  }
};

// A vertex entry point with one input at location 0 whose semantic is `semantic`.
inline SpirvModule MinimalSpirvModule(const char* semantic = "TEXCOORD7") {
  SpirvModule m;
  m.Op(17, {1})                                  // OpCapability Shader
      .Op(10, {}, "SPV_GOOGLE_decorate_string")  // OpExtension
      .Op(14, {0, 1})                            // OpMemoryModel
      .Op(15, {0, 4}, "vs", {9})                 // OpEntryPoint Vertex %4 "vs" %9
      .Op(71, {9, 30, 0})                        // OpDecorate %9 Location 0
      .Op(71, {9, 34, 0})                        // OpDecorate %9 DescriptorSet 0 (odd, but counted)
      .Op(5632, {9, 5635}, semantic)             // OpDecorateString %9 UserSemantic
      .Op(59, {8, 9, 1});                        // OpVariable %8 %9 Input
  return m;
}

}  // namespace q7test
