// Prepares arbitrary bytes as a shader module. Input: one selector byte, then
// the byte code. Selector % 3: the stage (vertex, pixel, compute); bit 2: a
// DXBC container gets its checksum rewritten first (so the fuzzer reaches the
// chunks and the translator behind it); bits 3-7: the descriptor set. A module
// either is refused with a one-line error, or is SPIR-V that prepares again
// to itself, with every descriptor set the one asked for; a vertex shader's
// inputs are the ones GpuReadShaderInputs reads. Seeds: the seed writer
// gpu_shader_module_seeds (fuzz/seeds).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gpu/gpu_shader_dxbc.h"
#include "platform/gpu/gpu_shader_module.h"
#include "fuzz_check.h"

namespace {

bool SameInputs(const std::vector<platform::GpuShaderInput>& a, const std::vector<platform::GpuShaderInput>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].semantic != b[i].semantic || a[i].semantic_index != b[i].semantic_index || a[i].location != b[i].location)
      return false;
  }
  return true;
}

void CheckSets(const std::vector<uint32_t>& words, uint32_t set) {
  for (size_t at = 5; at < words.size(); at += words[at] >> 16) {
    Check((words[at] >> 16) != 0);
    if ((words[at] & 0xFFFF) == 71 && (words[at] >> 16) >= 4 && words[at + 2] == 34) Check(words[at + 3] == set);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto stage = static_cast<platform::GpuShaderStage>(data[0] % 3);
  const bool reseal = (data[0] & 4) != 0;
  const uint32_t set = data[0] >> 3;
  std::vector<uint8_t> code(data + 1, data + size);
  if (reseal && code.size() >= 32 && std::memcmp(code.data(), "DXBC", 4) == 0) {
    uint32_t claimed;
    std::memcpy(&claimed, &code[24], 4);
    uint32_t digest[4];
    platform::GpuDxbcChecksum(code.data(), claimed >= 20 && claimed <= code.size() ? claimed : code.size(), digest);
    std::memcpy(&code[4], digest, sizeof(digest));
  }
  platform::GpuShaderModule module;
  std::string error;
  const bool made =
      platform::GpuPrepareShaderModule(code.empty() ? nullptr : code.data(), code.size(), stage, set, &module, &error);
  if (!made) {
    Check(!error.empty() && error.find('\n') == std::string::npos);
    return 0;
  }
  Check(!module.spirv.empty() && module.spirv[0] == 0x07230203u);
  CheckSets(module.spirv, set);
  platform::GpuShaderModule again;
  Check(platform::GpuPrepareShaderModule(module.spirv.data(), module.spirv.size() * 4, stage, set, &again, &error));
  Check(again.spirv == module.spirv && again.entry_point == module.entry_point);
  if (stage == platform::GpuShaderStage::kVertex) {
    std::vector<platform::GpuShaderInput> inputs;
    Check(platform::GpuReadShaderInputs(code.data(), code.size(), &inputs, &error));
    Check(SameInputs(inputs, module.inputs));
  }
  return 0;
}
