#include "platform/gpu/gpu_shader_module.h"

#include <cstring>

namespace platform {

// First version: SPIR-V passes through unchanged with no inputs read; the
// reflection, the binding layout and the DXBC translation replace it.

bool GpuIsSpirv(const void* byte_code, size_t size) {
  uint32_t word = 0;
  if (byte_code == nullptr || size < 20 || size % 4 != 0) return false;
  std::memcpy(&word, byte_code, 4);
  return word == 0x07230203u;
}

bool GpuIsDxbc(const void* byte_code, size_t size) {
  return byte_code != nullptr && size >= 32 && std::memcmp(byte_code, "DXBC", 4) == 0;
}

bool GpuPrepareShaderModule(const void* byte_code, size_t size, GpuShaderStage, uint32_t, GpuShaderModule* module,
                            std::string* error) {
  if (!GpuIsSpirv(byte_code, size)) {
    if (error) *error = "the shader is not SPIR-V";
    return false;
  }
  module->spirv.resize(size / 4);
  std::memcpy(module->spirv.data(), byte_code, size);
  module->inputs.clear();
  module->from_dxbc = false;
  return true;
}

bool GpuReadShaderInputs(const void* byte_code, size_t size, std::vector<GpuShaderInput>* inputs, std::string* error) {
  inputs->clear();
  if (!GpuIsSpirv(byte_code, size)) {
    if (error) *error = "the shader is not SPIR-V";
    return false;
  }
  return true;
}

}  // namespace platform
