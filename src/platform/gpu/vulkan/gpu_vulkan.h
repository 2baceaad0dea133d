#pragma once
// The Vulkan GPU backend's own types; only its .cpp files include this.
//
// One graphics queue does everything. The immediate context records into a
// ring of command buffers, each with a fence and the references of the
// textures it uses (released once the fence has passed). Image layouts are
// tracked on the CPU: recording order is execution order on one queue, and
// every operation starts with a full barrier, which keeps this simple and
// correct. Default textures are images; staging textures are host-visible
// buffers kept mapped.
#include <vulkan/vulkan.h>

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gpu/gpu.h"
#include "platform/gpu/gpu_backend.h"

namespace platform {

// A zeroed Vulkan structure of the given type.
template <class T>
T VkStruct(VkStructureType type) {
  T value{};
  value.sType = type;
  return value;
}

// What the device and everything it made share; the last holder destroys the
// Vulkan device and instance.
class VulkanCore final : public GpuObject {
 public:
  VkInstance instance = VK_NULL_HANDLE;
  VkPhysicalDevice physical = VK_NULL_HANDLE;
  VkDevice device = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;
  uint32_t queue_family = 0;
  VkPhysicalDeviceMemoryProperties memory{};
  bool surface_support = false;                  // surface and swap-chain extensions are on
  VkFormat d24s8 = VK_FORMAT_D24_UNORM_S8_UINT;  // or the nearest format the device has
  bool block_compression = false;                // BC formats can be sampled; else they are decoded on upload
  bool anisotropy = false;                       // the sampler anisotropy feature is on
  float max_anisotropy = 1.0f;
  float max_lod_bias = 0.0f;
  GpuAdapterDesc adapter;
  std::mutex queue_mutex;  // vkQueueSubmit / vkQueuePresentKHR / vkQueueWaitIdle
  std::atomic<bool> lost{false};

  // Upload of initial texture data, from any thread.
  std::mutex upload_mutex;
  VkCommandPool upload_pool = VK_NULL_HANDLE;
  VkFence upload_fence = VK_NULL_HANDLE;

  ~VulkanCore() override;
  // True for success codes; a lost device is remembered.
  bool Check(VkResult result) {
    if (result == VK_ERROR_DEVICE_LOST) lost.store(true, std::memory_order_release);
    return result >= 0;
  }
  // A memory type with all `required` flags (and `preferred` ones if possible); -1 when none.
  int32_t FindMemoryType(uint32_t type_bits, VkMemoryPropertyFlags required, VkMemoryPropertyFlags preferred) const;
  VkFormat ToVk(GpuFormat format) const;
  // What an image of `format` holds on this device: the format itself, or
  // RGBA8 for block-compressed formats the device cannot sample.
  GpuFormat Storage(GpuFormat format) const;
  // The device can make an optimal-tiling 2D image of that kind.
  bool CanMake(VkFormat format, VkImageUsageFlags usage, VkImageCreateFlags flags, const GpuTextureDesc& desc) const;
  // Submits under the queue lock.
  VkResult Submit(const VkSubmitInfo& info, VkFence fence);
  // Waits until the queue has nothing left.
  void WaitIdle();
};

class VulkanTexture final : public GpuTexture2D {
 public:
  VulkanTexture(const GpuTextureDesc& desc, VulkanCore* core);
  ~VulkanTexture() override;

  bool is_buffer() const { return buffer != VK_NULL_HANDLE; }
  // The aspects of the whole image (barriers), and the one copies name.
  VkImageAspectFlags aspect() const;
  VkImageAspectFlags copy_aspect() const;
  // Every subresource of the image.
  VkImageSubresourceRange whole() const { return {aspect(), 0, desc().mip_levels, 0, desc().array_size}; }

  GpuPtr<VulkanCore> core;
  VkImage image = VK_NULL_HANDLE;
  VkBuffer buffer = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  VkFormat format = VK_FORMAT_UNDEFINED;
  GpuFormat storage = GpuFormat::kUnknown;  // the pixels' format in memory (see VulkanCore::Storage)
  void* mapped = nullptr;                   // staging textures
  // Staging textures: where each subresource starts in the buffer, packed rows; and the whole size.
  std::vector<VkDeviceSize> offsets;
  VkDeviceSize size = 0;
  VkImageLayout layout = VK_IMAGE_LAYOUT_UNDEFINED;
};

class VulkanShaderResourceView final : public GpuShaderResourceView {
 public:
  VulkanShaderResourceView(GpuTexture2D* texture, const GpuShaderResourceViewDesc& desc, VulkanCore* core)
      : GpuShaderResourceView(texture, desc), core(GpuPtr<VulkanCore>::Share(core)) {}
  ~VulkanShaderResourceView() override;
  GpuPtr<VulkanCore> core;
  VkImageView view = VK_NULL_HANDLE;
};

class VulkanSamplerState final : public GpuSamplerState {
 public:
  VulkanSamplerState(const GpuSamplerDesc& desc, VulkanCore* core)
      : GpuSamplerState(desc), core(GpuPtr<VulkanCore>::Share(core)) {}
  ~VulkanSamplerState() override;
  GpuPtr<VulkanCore> core;
  VkSampler sampler = VK_NULL_HANDLE;
};

// The subresource layout of a staging buffer of that description: packed rows
// of `storage`, each subresource starting on a 16-byte boundary.
VkDeviceSize VulkanStagingLayout(const GpuTextureDesc& desc, GpuFormat storage, std::vector<VkDeviceSize>* offsets);

class VulkanDevice;

class VulkanContext final : public GpuContext {
 public:
  static constexpr int kSlots = 3;

  explicit VulkanContext(VulkanCore* core) : core_(core) {}
  ~VulkanContext() override;
  bool Init();

  bool IsDeferred() const override { return false; }
  void ClearRenderTargetView(GpuRenderTargetView* view, const float rgba[4]) override;
  void ClearDepthStencilView(GpuDepthStencilView* view, uint32_t flags, float depth, uint8_t stencil) override;
  void CopyResource(GpuTexture2D* destination, GpuTexture2D* source) override;
  void BlitTexture(GpuTexture2D* destination, const GpuRect& destination_rect, GpuTexture2D* source,
                   const GpuRect& source_rect, GpuFilter filter) override;
  GpuPtr<GpuCommandList> FinishCommandList(bool restore_state) override {
    (void)restore_state;
    return nullptr;
  }
  void ExecuteCommandList(GpuCommandList* list, bool restore_state) override;
  bool MapSubresource(GpuTexture2D* staging, uint32_t subresource, GpuMapMode mode, GpuMappedTexture* mapped) override;
  void Unmap(GpuTexture2D* staging) override;
  void Flush() override { Submit(VK_NULL_HANDLE, VK_NULL_HANDLE); }
  void PSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) override {
    bindings_.SetShaderResources(start, count, views);
  }
  void PSSetSamplers(uint32_t start, uint32_t count, GpuSamplerState* const* samplers) override {
    bindings_.SetSamplers(start, count, samplers);
  }
  GpuShaderResourceView* PSGetShaderResource(uint32_t slot) override { return bindings_.View(slot); }
  GpuSamplerState* PSGetSampler(uint32_t slot) override { return bindings_.Sampler(slot); }

  // For the swap chain. The command buffer being recorded (begun when needed);
  // null when the device is lost.
  VkCommandBuffer Begin();
  int current_slot() const { return current_; }
  // Ends and submits what was recorded, waiting for / signalling the given
  // semaphores (either may be null). Nothing happens when nothing was recorded
  // and no semaphore is given.
  bool Submit(VkSemaphore wait, VkSemaphore signal);
  // Waits for every submission.
  void WaitIdle();
  // Barrier, then the image is in `layout` (a new image is zeroed first).
  void Transition(VkCommandBuffer cmd, VulkanTexture* texture, VkImageLayout layout);
  void Keep(GpuTexture2D* texture);

 private:
  struct Slot {
    VkCommandBuffer cmd = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;
    bool pending = false;  // submitted, fence not yet waited
    std::vector<GpuPtr<GpuTexture2D>> keep;
  };
  VulkanTexture* Own(GpuTexture2D* texture) const;
  void Barrier(VkCommandBuffer cmd, VulkanTexture* texture, VkImageLayout layout);
  void Retire(Slot& slot);

  VulkanCore* core_;
  GpuPixelStageBindings bindings_;
  VkCommandPool pool_ = VK_NULL_HANDLE;
  std::array<Slot, kSlots> slots_;
  int current_ = 0;
  bool recording_ = false;
};

class VulkanDevice final : public GpuDevice {
 public:
  explicit VulkanDevice(VulkanCore* core) : core_(GpuPtr<VulkanCore>::Share(core)), immediate_(core) {}
  ~VulkanDevice() override;
  bool Init() { return immediate_.Init(); }

  GpuBackendKind kind() const override { return GpuBackendKind::kVulkan; }
  const GpuAdapterDesc& adapter() const override { return core_->adapter; }
  GpuPtr<GpuTexture2D> CreateTexture2D(const GpuTextureDesc& desc, const GpuInitialData* initial) override;
  GpuPtr<GpuRenderTargetView> CreateRenderTargetView(GpuTexture2D* texture) override;
  GpuPtr<GpuDepthStencilView> CreateDepthStencilView(GpuTexture2D* texture) override;
  GpuPtr<GpuShaderResourceView> CreateShaderResourceView(GpuTexture2D* texture,
                                                         const GpuShaderResourceViewDesc* desc) override;
  GpuPtr<GpuSamplerState> CreateSamplerState(const GpuSamplerDesc& desc) override;
  GpuPtr<GpuPixelShader> CreatePixelShader(const void* byte_code, size_t size) override;
  GpuPtr<GpuVertexShader> CreateVertexShader(const void* byte_code, size_t size) override;
  GpuPtr<GpuContext> CreateDeferredContext() override {
    return GpuPtr<GpuContext>::Adopt(new GpuDeferredContext(nullptr, "deferred"));
  }
  GpuContext* GetImmediateContext() override { return &immediate_; }
  GpuPtr<GpuSwapChain> CreateSwapChain(const GpuSwapChainDesc& desc) override;
  bool IsDeviceLost() override { return core_->lost.load(std::memory_order_acquire); }
  void SimulateDeviceLost() override { core_->lost.store(true, std::memory_order_release); }

  VulkanCore* core() { return core_.get(); }
  VulkanContext* immediate() { return &immediate_; }

 private:
  // A texture of that description holding `storage` pixels: an image, or a mapped buffer for staging.
  GpuPtr<VulkanTexture> Make(const GpuTextureDesc& desc, GpuFormat storage);
  bool Upload(VulkanTexture* texture, const GpuInitialData* initial);

  GpuPtr<VulkanCore> core_;
  VulkanContext immediate_;
};

// Makes the swap chain of the device (gpu_vulkan_swap_chain.cpp).
GpuPtr<GpuSwapChain> CreateVulkanSwapChain(VulkanDevice* device, const GpuSwapChainDesc& desc);

}  // namespace platform
