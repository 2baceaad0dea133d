#pragma once
// vkd3d-shader in a process of its own. The library stops the process on some
// malformed byte code that no check before it catches (assertions inside it),
// so the translation runs in a helper process forked at the first
// translation and kept for the next ones: a library abort, a crash or a
// translation still running after 20 s costs that shader (one line), and the
// next translation starts a new helper (as it does for a helper that ended
// while idle, such as with the thread that forked it). Used by
// gpu_shader_dxbc.cpp and the tests of its faults.
#include <chrono>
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

// For the tests of the helper's faults: its process id (0 while none runs);
// a fault in the next translation, once the helper has taken the shader
// (killed: SIGKILL ends it there; stalled: it gives no answer, as a
// translation stuck in the library would, until the game ends it); the time
// the game waits for an answer (20 s unless set; zero or less puts that back).
enum class GpuDxbcFault : uint32_t { kNone = 0, kKilled = 1, kStalled = 2 };
int32_t GpuDxbcHelperProcess();
void GpuDxbcFaultNextTranslation(GpuDxbcFault fault);
void GpuDxbcSetAnswerTime(std::chrono::milliseconds time);

}  // namespace platform
