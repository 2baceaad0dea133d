#pragma once
// vkd3d-shader in a process of its own. The library stops the process on some
// malformed byte code that no check before it catches (assertions inside it),
// so the translation runs in a helper process forked at the first
// translation and kept for the next ones: a library abort, a crash or a
// translation still running after 20 s costs that shader (one line), and the
// next translation starts a new helper. Used by gpu_shader_dxbc.cpp only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// SPIR-V for a checked DXBC container with the layer's bindings in
// `descriptor_set` (gpu_shader_dxbc.h), vkd3d-shader's status in `result`
// (negative: refused, with its first message line in `message`). False with
// a one-line error when the helper stopped, gave no answer in time or could
// not be started.
bool GpuDxbcTranslate(const void* byte_code, size_t size, uint32_t descriptor_set, int32_t* result,
                      std::vector<uint8_t>* spirv, std::string* message, std::string* error);

}  // namespace platform
