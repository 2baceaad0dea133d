#pragma once
// Direct3D shader-model-5 byte code ("DXBC" containers) for the GPU layer: the
// vertex inputs from the container's input signature, and the translation to
// SPIR-V with vkd3d-shader in this layer's binding model (gpu.h). Used by
// gpu_shader_module.cpp, and by shader items to refuse a broken container when
// it is loaded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/gpu_shader_module.h"

namespace platform {

// Sets `error` (when given) to the formatted line, control characters replaced
// by '?' (names and tags come from the byte code), and returns false.
bool GpuShaderFail(std::string* error, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The container's checksum over its first `size` bytes (at least 20): MD5 over
// everything after the checksum field, with the bit count placed at the start
// of the last block and (bits >> 2) | 1 in its last word; four words as the
// header stores them.
void GpuDxbcChecksum(const uint8_t* container, size_t size, uint32_t digest[4]);

// True when the container reads (checksum, chunks inside it, the input
// signature's records and names inside the signature) and holds a shader for
// `stage`: what can be told without translating it.
bool GpuCheckDxbc(const void* byte_code, size_t size, GpuShaderStage stage, std::string* error);

// The inputs of the input signature ("ISGN" or "ISG1"): system values left
// out, semantic upper-cased, location = the element's register.
bool GpuReadDxbcInputs(const void* byte_code, size_t size, std::vector<GpuShaderInput>* inputs, std::string* error);

// SPIR-V for `stage` with constant buffer n at binding n, sampler n at 16 + n,
// shader resource n at 32 + n and UAV n at 160 + n, all in `descriptor_set`;
// plus the inputs of the signature (vertex shaders). False with a one-line
// error for a malformed container, one vkd3d-shader refuses, or one it stops
// on (it runs in a helper process: gpu_dxbc_translator.h).
bool GpuTranslateDxbc(const void* byte_code, size_t size, GpuShaderStage stage, uint32_t descriptor_set,
                      std::vector<uint32_t>* spirv, std::vector<GpuShaderInput>* inputs, std::string* error);

}  // namespace platform
