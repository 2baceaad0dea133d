#include <atomic>

#include "platform/gpu/gpu_context.h"
#include "platform/gpu/gpu_limits.h"
#include "platform/gpu/vulkan/gpu_vulkan.h"

// The limits live with the Vulkan backend, the one backend that reports its own.
namespace platform {

namespace {

constexpr uint32_t kDirect3DConstantBufferBytes = 4096 * 16;
std::atomic<uint32_t> g_limit{0};

}  // namespace

uint32_t GpuMaxConstantBufferBytes(const GpuDevice* device) {
  uint32_t bytes = kDirect3DConstantBufferBytes;
  if (device != nullptr && device->kind() == GpuBackendKind::kVulkan) {
    // core() is not const, but only reads the limit the device was made with.
    bytes = static_cast<VulkanDevice*>(const_cast<GpuDevice*>(device))->core()->max_uniform_range;
  }
  const uint32_t limit = g_limit.load(std::memory_order_relaxed);
  return limit != 0 && limit < bytes ? limit : bytes;
}

void GpuLimitConstantBufferBytes(uint32_t bytes) { g_limit.store(bytes, std::memory_order_relaxed); }

}  // namespace platform
