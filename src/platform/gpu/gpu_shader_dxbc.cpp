#include "platform/gpu/gpu_shader_dxbc.h"

namespace platform {

bool GpuReadDxbcInputs(const void*, size_t, std::vector<GpuShaderInput>* inputs, std::string* error) {
  inputs->clear();
  if (error != nullptr) *error = "DXBC byte code is not translated yet";
  return false;
}

bool GpuTranslateDxbc(const void*, size_t, GpuShaderStage, uint32_t, std::vector<uint32_t>*,
                      std::vector<GpuShaderInput>*, std::string* error) {
  if (error != nullptr) *error = "DXBC byte code is not translated yet";
  return false;
}

}  // namespace platform
