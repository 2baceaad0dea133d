#pragma once
// Direct3D shader-model-5 byte code ("DXBC" containers) for the GPU layer: the
// vertex inputs from the container's input signature, and the translation to
// SPIR-V with vkd3d-shader in this layer's binding model (gpu.h). Used by
// gpu_shader_module.cpp; the rest of the engine goes through that header.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/gpu_shader_module.h"

namespace platform {

// The inputs of the input signature ("ISGN" or "ISG1"): system values left
// out, semantic upper-cased, location = the element's register.
bool GpuReadDxbcInputs(const void* byte_code, size_t size, std::vector<GpuShaderInput>* inputs, std::string* error);

// SPIR-V for `stage` with constant buffer n at binding n, sampler n at 16 + n,
// shader resource n at 32 + n and UAV n at 160 + n, all in `descriptor_set`;
// plus the inputs of the signature (vertex shaders). False with a one-line
// error for a malformed container or one vkd3d-shader refuses.
bool GpuTranslateDxbc(const void* byte_code, size_t size, GpuShaderStage stage, uint32_t descriptor_set,
                      std::vector<uint32_t>* spirv, std::vector<GpuShaderInput>* inputs, std::string* error);

}  // namespace platform
