// The Vulkan backend's swap chain. Frames are drawn into a back-buffer texture
// of the requested size; Present stretches it into the acquired image of a
// Vulkan swap chain on the window's surface, so the window's size and the
// buffer's size never have to agree. Without a surface (no window, SDL's
// offscreen driver, no surface extensions) Present only sends the frame's work
// and the back buffer is the picture.

#include <algorithm>

#include "platform/gpu/vulkan/gpu_vulkan.h"
#include "platform/sdl_library.h"
#include "platform/window.h"

namespace platform {
namespace {

class VulkanSwapChain final : public GpuSwapChain {
 public:
  VulkanSwapChain(VulkanDevice* device, const GpuSwapChainDesc& desc)
      : device_(device), core_(device->core()), window_(desc.window), desc_(desc) {}
  ~VulkanSwapChain() override;
  bool Init();

  GpuPtr<GpuTexture2D> GetBuffer() override { return buffer_; }
  const GpuSwapChainDesc& desc() const override { return desc_; }
  bool ResizeBuffers(uint32_t count, uint32_t width, uint32_t height, GpuFormat format) override;
  bool ResizeTarget(uint32_t width, uint32_t height) override { return window_.ResizeTarget(width, height); }
  bool SetFullscreenState(bool on, int32_t output) override {
    bool ok = window_.SetFullscreenState(on, output);
    stale_ = true;
    return ok;
  }
  bool GetFullscreenState() override { return window_.GetFullscreenState(); }
  int32_t GetContainingOutput() override { return window_.GetContainingOutput(); }
  int32_t Present(uint32_t sync_interval, uint32_t flags) override;
  bool HasSurface() const override { return surface_ != VK_NULL_HANDLE; }

 private:
  enum class Rebuild { kOk, kZeroSize, kFailed };
  bool MakeBuffer();
  Rebuild Recreate(VkPresentModeKHR mode);
  void DestroyChain();
  VkPresentModeKHR ChooseMode(uint32_t sync_interval);
  int32_t PresentToSurface(uint32_t sync_interval);
  int32_t Finish(int32_t result) {
    // Whatever happened, the frame's work is sent.
    device_->immediate()->Submit(VK_NULL_HANDLE, VK_NULL_HANDLE);
    return core_->lost.load(std::memory_order_acquire) ? kGpuPresentDeviceLost : result;
  }

  VulkanDevice* device_;
  VulkanCore* core_;
  GpuSwapChainWindow window_;
  GpuSwapChainDesc desc_;
  GpuPtr<GpuTexture2D> buffer_;

  VkSurfaceKHR surface_ = VK_NULL_HANDLE;
  VkSwapchainKHR chain_ = VK_NULL_HANDLE;
  VkPresentModeKHR mode_ = VK_PRESENT_MODE_FIFO_KHR;
  VkExtent2D extent_{0, 0};
  std::vector<VkImage> images_;
  std::vector<VkImageLayout> layouts_;
  std::vector<VkSemaphore> rendered_;                          // one per image: the blit into it is done
  std::array<VkSemaphore, VulkanContext::kSlots> acquired_{};  // one per command-buffer slot
  bool stale_ = false;                                         // re-create before the next present
};

VulkanSwapChain::~VulkanSwapChain() {
  device_->immediate()->Submit(VK_NULL_HANDLE, VK_NULL_HANDLE);
  device_->immediate()->WaitIdle();
  core_->WaitIdle();
  DestroyChain();
  for (VkSemaphore& s : acquired_)
    if (s) vkDestroySemaphore(core_->device, s, nullptr);
  if (surface_) vkDestroySurfaceKHR(core_->instance, surface_, nullptr);
}

bool VulkanSwapChain::Init() {
  window_.ApplyDefaults(&desc_);
  if (!MakeBuffer()) return false;

  Window* window = window_.window();
  auto* sdl_window = window ? static_cast<SDL_Window*>(window->NativeHandle()) : nullptr;
  if (sdl_window == nullptr || !core_->surface_support) return true;  // offscreen
  if (!Sdl().SDL_Vulkan_CreateSurface(sdl_window, core_->instance, &surface_)) {
    surface_ = VK_NULL_HANDLE;
    return true;
  }
  VkBool32 supported = VK_FALSE;
  vkGetPhysicalDeviceSurfaceSupportKHR(core_->physical, core_->queue_family, surface_, &supported);
  VkSurfaceCapabilitiesKHR caps;
  bool usable = supported &&
                vkGetPhysicalDeviceSurfaceCapabilitiesKHR(core_->physical, surface_, &caps) == VK_SUCCESS &&
                (caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_DST_BIT);
  if (!usable) {
    vkDestroySurfaceKHR(core_->instance, surface_, nullptr);
    surface_ = VK_NULL_HANDLE;
    return true;
  }
  for (VkSemaphore& s : acquired_) {
    auto info = VkStruct<VkSemaphoreCreateInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO);
    if (!core_->Check(vkCreateSemaphore(core_->device, &info, nullptr, &s))) return false;
  }
  stale_ = true;
  return true;
}

bool VulkanSwapChain::MakeBuffer() {
  GpuPtr<GpuTexture2D> texture = device_->CreateTexture2D(GpuBackBufferDesc(desc_), nullptr);
  if (!texture) return false;
  buffer_ = texture;
  return true;
}

bool VulkanSwapChain::ResizeBuffers(uint32_t count, uint32_t width, uint32_t height, GpuFormat format) {
  GpuSwapChainDesc old = desc_;
  window_.ApplyResize(&desc_, count, width, height, format);
  GpuPtr<GpuTexture2D> previous = buffer_;
  if (!MakeBuffer()) {
    desc_ = old;
    buffer_ = previous;
    return false;
  }
  stale_ = true;
  return true;
}

void VulkanSwapChain::DestroyChain() {
  for (VkSemaphore s : rendered_) vkDestroySemaphore(core_->device, s, nullptr);
  rendered_.clear();
  images_.clear();
  layouts_.clear();
  if (chain_) vkDestroySwapchainKHR(core_->device, chain_, nullptr);
  chain_ = VK_NULL_HANDLE;
}

VkPresentModeKHR VulkanSwapChain::ChooseMode(uint32_t sync_interval) {
  // FIFO is always there. The window asks for it when the game paces its
  // frames to the refresh: the present then waits instead of a sleep.
  const Window* window = window_.window();
  if (sync_interval >= 1 || (window != nullptr && window->GetVerticalSync())) return VK_PRESENT_MODE_FIFO_KHR;
  uint32_t count = 0;
  vkGetPhysicalDeviceSurfacePresentModesKHR(core_->physical, surface_, &count, nullptr);
  std::vector<VkPresentModeKHR> modes(count);
  vkGetPhysicalDeviceSurfacePresentModesKHR(core_->physical, surface_, &count, modes.data());
  for (VkPresentModeKHR wanted : {VK_PRESENT_MODE_IMMEDIATE_KHR, VK_PRESENT_MODE_MAILBOX_KHR})
    if (std::find(modes.begin(), modes.end(), wanted) != modes.end()) return wanted;
  return VK_PRESENT_MODE_FIFO_KHR;
}

VulkanSwapChain::Rebuild VulkanSwapChain::Recreate(VkPresentModeKHR mode) {
  // The old images may still be in use: let the queue drain first.
  device_->immediate()->Submit(VK_NULL_HANDLE, VK_NULL_HANDLE);
  device_->immediate()->WaitIdle();
  core_->WaitIdle();

  VkSurfaceCapabilitiesKHR caps;
  if (!core_->Check(vkGetPhysicalDeviceSurfaceCapabilitiesKHR(core_->physical, surface_, &caps)))
    return Rebuild::kFailed;
  VkExtent2D extent = caps.currentExtent;
  if (extent.width == UINT32_MAX) {
    extent.width = std::clamp(desc_.width, caps.minImageExtent.width, caps.maxImageExtent.width);
    extent.height = std::clamp(desc_.height, caps.minImageExtent.height, caps.maxImageExtent.height);
  }
  if (extent.width == 0 || extent.height == 0) return Rebuild::kZeroSize;  // minimised

  uint32_t count = 0;
  vkGetPhysicalDeviceSurfaceFormatsKHR(core_->physical, surface_, &count, nullptr);
  std::vector<VkSurfaceFormatKHR> formats(count);
  vkGetPhysicalDeviceSurfaceFormatsKHR(core_->physical, surface_, &count, formats.data());
  if (formats.empty()) return Rebuild::kFailed;
  // Plain UNORM, so that the buffer's values reach the screen unchanged.
  VkSurfaceFormatKHR format = formats[0];
  for (VkFormat wanted : {VK_FORMAT_B8G8R8A8_UNORM, VK_FORMAT_R8G8B8A8_UNORM}) {
    auto it = std::find_if(formats.begin(), formats.end(), [&](const VkSurfaceFormatKHR& f) {
      return f.format == wanted && f.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    });
    if (it != formats.end()) {
      format = *it;
      break;
    }
  }

  uint32_t images = std::max(caps.minImageCount, desc_.buffer_count);
  if (caps.maxImageCount != 0) images = std::min(images, caps.maxImageCount);
  VkCompositeAlphaFlagBitsKHR alpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
  if (!(caps.supportedCompositeAlpha & alpha)) {
    for (uint32_t bit = 1; bit != 0; bit <<= 1) {
      if (caps.supportedCompositeAlpha & bit) {
        alpha = static_cast<VkCompositeAlphaFlagBitsKHR>(bit);
        break;
      }
    }
  }

  auto info = VkStruct<VkSwapchainCreateInfoKHR>(VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR);
  info.surface = surface_;
  info.minImageCount = images;
  info.imageFormat = format.format;
  info.imageColorSpace = format.colorSpace;
  info.imageExtent = extent;
  info.imageArrayLayers = 1;
  info.imageUsage = VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
  info.preTransform = caps.currentTransform;
  info.compositeAlpha = alpha;
  info.presentMode = mode;
  info.clipped = VK_TRUE;
  info.oldSwapchain = chain_;
  VkSwapchainKHR chain = VK_NULL_HANDLE;
  VkResult r = vkCreateSwapchainKHR(core_->device, &info, nullptr, &chain);
  DestroyChain();
  if (!core_->Check(r)) return Rebuild::kFailed;
  chain_ = chain;
  mode_ = mode;
  extent_ = extent;

  vkGetSwapchainImagesKHR(core_->device, chain_, &count, nullptr);
  images_.resize(count);
  vkGetSwapchainImagesKHR(core_->device, chain_, &count, images_.data());
  layouts_.assign(count, VK_IMAGE_LAYOUT_UNDEFINED);
  rendered_.assign(count, VK_NULL_HANDLE);
  for (VkSemaphore& s : rendered_) {
    auto semaphore = VkStruct<VkSemaphoreCreateInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO);
    if (!core_->Check(vkCreateSemaphore(core_->device, &semaphore, nullptr, &s))) {
      s = VK_NULL_HANDLE;
      DestroyChain();
      return Rebuild::kFailed;
    }
  }
  stale_ = false;
  return Rebuild::kOk;
}

int32_t VulkanSwapChain::Present(uint32_t sync_interval, uint32_t flags) {
  if (core_->lost.load(std::memory_order_acquire)) return kGpuPresentDeviceLost;
  // A test shows nothing, but the frame's work still goes out (it would pile up otherwise).
  if (flags & kGpuPresentTest) return Finish(window_.IsOccluded() ? kGpuPresentOccluded : kGpuPresentOk);
  if (window_.IsOccluded()) return Finish(kGpuPresentOccluded);
  if (surface_ == VK_NULL_HANDLE) return Finish(kGpuPresentOk);
  return PresentToSurface(sync_interval);
}

int32_t VulkanSwapChain::PresentToSurface(uint32_t sync_interval) {
  VulkanContext* context = device_->immediate();
  VkPresentModeKHR mode = ChooseMode(sync_interval);
  if (chain_ == VK_NULL_HANDLE || stale_ || mode != mode_) {
    Rebuild rebuilt = Recreate(mode);
    if (rebuilt == Rebuild::kZeroSize) return Finish(kGpuPresentOccluded);
    if (rebuilt == Rebuild::kFailed) return Finish(kGpuPresentFailed);
  }

  // The slot's command buffer is begun first: that waits for the slot's last
  // submission, which also frees the slot's acquire semaphore.
  if (context->Begin() == VK_NULL_HANDLE) return Finish(kGpuPresentDeviceLost);
  VkSemaphore acquired = acquired_[context->current_slot()];
  uint32_t index = 0;
  VkResult r = vkAcquireNextImageKHR(core_->device, chain_, UINT64_MAX, acquired, VK_NULL_HANDLE, &index);
  if (r == VK_ERROR_OUT_OF_DATE_KHR) {
    Rebuild rebuilt = Recreate(mode);
    if (rebuilt != Rebuild::kOk) return Finish(rebuilt == Rebuild::kZeroSize ? kGpuPresentOccluded : kGpuPresentFailed);
    if (context->Begin() == VK_NULL_HANDLE) return Finish(kGpuPresentDeviceLost);
    acquired = acquired_[context->current_slot()];
    r = vkAcquireNextImageKHR(core_->device, chain_, UINT64_MAX, acquired, VK_NULL_HANDLE, &index);
  }
  if (r == VK_SUBOPTIMAL_KHR) {
    stale_ = true;
  } else if (r != VK_SUCCESS) {
    core_->Check(r);
    if (r == VK_ERROR_OUT_OF_DATE_KHR) stale_ = true;
    return Finish(kGpuPresentFailed);
  }

  VkCommandBuffer cmd = context->Begin();
  auto* back = static_cast<VulkanTexture*>(buffer_.get());
  context->Transition(cmd, back, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
  auto barrier = VkStruct<VkImageMemoryBarrier>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER);
  barrier.srcAccessMask = 0;
  barrier.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
  barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;  // the whole image is drawn over
  barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
  barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.image = images_[index];
  barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                       nullptr, 1, &barrier);
  VkImageBlit blit{};
  blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  blit.srcOffsets[1] = {static_cast<int32_t>(desc_.width), static_cast<int32_t>(desc_.height), 1};
  blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  blit.dstOffsets[1] = {static_cast<int32_t>(extent_.width), static_cast<int32_t>(extent_.height), 1};
  vkCmdBlitImage(cmd, back->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, images_[index],
                 VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &blit, VK_FILTER_LINEAR);
  barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
  barrier.dstAccessMask = 0;
  barrier.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
  barrier.newLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
  vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0, nullptr, 0,
                       nullptr, 1, &barrier);
  layouts_[index] = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
  context->Keep(back);
  if (!context->Submit(acquired, rendered_[index])) return Finish(kGpuPresentFailed);

  auto info = VkStruct<VkPresentInfoKHR>(VK_STRUCTURE_TYPE_PRESENT_INFO_KHR);
  info.waitSemaphoreCount = 1;
  info.pWaitSemaphores = &rendered_[index];
  info.swapchainCount = 1;
  info.pSwapchains = &chain_;
  info.pImageIndices = &index;
  {
    std::lock_guard<std::mutex> lock(core_->queue_mutex);
    r = vkQueuePresentKHR(core_->queue, &info);
  }
  if (r == VK_ERROR_OUT_OF_DATE_KHR || r == VK_SUBOPTIMAL_KHR) {
    stale_ = true;
    return kGpuPresentOk;
  }
  if (!core_->Check(r)) return core_->lost.load() ? kGpuPresentDeviceLost : kGpuPresentFailed;
  return kGpuPresentOk;
}

}  // namespace

GpuPtr<GpuSwapChain> CreateVulkanSwapChain(VulkanDevice* device, const GpuSwapChainDesc& desc) {
  auto* chain = new VulkanSwapChain(device, desc);
  if (chain == nullptr) return nullptr;
  auto held = GpuPtr<GpuSwapChain>::Adopt(chain);
  if (!chain->Init()) return nullptr;
  return held;
}

}  // namespace platform
