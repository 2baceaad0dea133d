#pragma once
// Limits of a device that callers above the GPU layer check before they make
// objects that need more.
#include <cstdint>

namespace platform {

class GpuDevice;

// The largest constant buffer a shader may read, in bytes: Vulkan's
// maxUniformBufferRange; Direct3D 11's 4,096 vectors of 16 bytes (64 KB) on
// the null backend and without a device.
uint32_t GpuMaxConstantBufferBytes(const GpuDevice* device);

// Test hook: every device reports at most `bytes` from now on (0: its own).
void GpuLimitConstantBufferBytes(uint32_t bytes);

}  // namespace platform
