// Writes the seeds of the shader-module fuzz target into
// CORPUS_FOLDER/gpu_shader_module_fuzz: a selector byte (stage, bit 2 reseal,
// set << 3), then the byte code. The SPIR-V seeds are the shader tests' own
// shaders (tests/platform/shaders, compiled by the build) and the hand-made
// minimal module; the DXBC seeds come from the tests' container writer.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "seed_writer.h"
#include "support/dxbc_writer.h"
#include "support/spirv_module.h"

int main(int argc, char** argv) {
  SeedWriter seeds("gpu_shader_module_seeds");
  const auto seed = [&](const std::string& name, uint8_t selector, const void* code, size_t size) {
    std::vector<uint8_t> bytes{selector};
    bytes.insert(bytes.end(), static_cast<const uint8_t*>(code), static_cast<const uint8_t*>(code) + size);
    seeds.Add("gpu_shader_module_fuzz", name, std::move(bytes));
  };
  const struct {
    const char* name;
    uint8_t selector;
  } shaders[] = {{"vs_semantics", 0 | 3 << 3}, {"vs_locations", 0}, {"ps_texture", 1 | 1 << 3}, {"cs_fill", 2}};
  for (const auto& s : shaders) {
    const std::string path = std::string(Q7_TEST_SHADER_DIR) + "/" + s.name + ".spv";
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> code((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (code.empty() || code.size() % 4 != 0) {
      seeds.Fail("cannot read the SPIR-V words of " + path);
      continue;
    }
    seed(std::string(s.name) + ".bin", s.selector, code.data(), code.size());
  }
  const std::vector<uint32_t> minimal = q7test::MinimalSpirvModule().words;
  seed("minimal.bin", 0, minimal.data(), minimal.size() * 4);
  const struct {
    const char* name;
    q7test::DxbcBytes code;
    uint8_t selector;
  } containers[] = {{"dxbc_pass_through.bin", q7test::DxbcPassThroughVertexShader(), 0 | 4},
                    {"dxbc_constant_colour.bin", q7test::DxbcConstantColourPixelShader(), 1 | 4 | 2 << 3},
                    {"dxbc_textured.bin", q7test::DxbcTexturedPixelShader(true), 1 | 4},
                    {"dxbc_compute.bin", q7test::DxbcStoreComputeShader(), 2 | 4}};
  for (const auto& c : containers) seed(c.name, c.selector, c.code.data(), c.code.size());
  return seeds.Run(argc, argv);
}
