// The Vulkan GPU backend: instance, adapter choice, device, textures.
#include "platform/gpu/vulkan/gpu_vulkan.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/bc_decoder.h"
#include "platform/sdl_library.h"
#include "platform/window.h"

namespace platform {
namespace {

constexpr uint32_t kMaxTextureSize = 16384;

bool HasExtension(const std::vector<VkExtensionProperties>& list, const char* name) {
  for (const VkExtensionProperties& e : list)
    if (std::strcmp(e.extensionName, name) == 0) return true;
  return false;
}

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// One instance serves the adapter listing and the device made after it
// (making an instance loads and probes every driver, most of the start-up's
// time on lavapipe). A listing before any device keeps its instance (made
// without a window's extensions) as the spare; the next device takes it when
// it needs no more extensions, and destroys it otherwise. While a device lives,
// a listing uses its instance.
std::mutex g_instance_lock;
VkInstance g_spare_instance = VK_NULL_HANDLE;
VkInstance g_live_instance = VK_NULL_HANDLE;
std::atomic<uint32_t> g_instances_created{0};

// The instance extensions a window surface needs, when the window can have one.
bool SurfaceExtensions(Window* window, std::vector<const char*>* names) {
  auto* sdl_window = window ? static_cast<SDL_Window*>(window->NativeHandle()) : nullptr;
  if (sdl_window == nullptr || !(Sdl().SDL_GetWindowFlags(sdl_window) & SDL_WINDOW_VULKAN)) return false;
  unsigned count = 0;
  if (!Sdl().SDL_Vulkan_GetInstanceExtensions(sdl_window, &count, nullptr) || count == 0) return false;
  std::vector<const char*> list(count);
  if (!Sdl().SDL_Vulkan_GetInstanceExtensions(sdl_window, &count, list.data())) return false;
  list.resize(count);
  *names = list;
  return true;
}

VkInstance CreateInstance(const std::vector<const char*>& extensions, std::string* error) {
  auto app = VkStruct<VkApplicationInfo>(VK_STRUCTURE_TYPE_APPLICATION_INFO);
  app.pApplicationName = "q7";
  app.pEngineName = "q7";
  // 1.3 for drawing: dynamic rendering, dynamic topology, negative viewport
  // heights (Direct3D's y-down viewports); older drivers still clear and copy.
  app.apiVersion = VK_API_VERSION_1_3;
  auto info = VkStruct<VkInstanceCreateInfo>(VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO);
  info.pApplicationInfo = &app;
  info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
  info.ppEnabledExtensionNames = extensions.data();
  VkInstance instance = VK_NULL_HANDLE;
  VkResult r = vkCreateInstance(&info, nullptr, &instance);
  if (r != VK_SUCCESS) {
    SetError(error, "vkCreateInstance failed (" + std::to_string(r) + ")");
    return VK_NULL_HANDLE;
  }
  g_instances_created.fetch_add(1, std::memory_order_relaxed);
  return instance;
}

std::vector<VkPhysicalDevice> PhysicalDevices(VkInstance instance) {
  uint32_t count = 0;
  if (vkEnumeratePhysicalDevices(instance, &count, nullptr) < 0 || count == 0) return {};
  std::vector<VkPhysicalDevice> list(count);
  if (vkEnumeratePhysicalDevices(instance, &count, list.data()) < 0) return {};
  list.resize(count);
  return list;
}

// The first queue family that can draw (drawing queues can also copy); -1 when none.
int32_t GraphicsFamily(VkPhysicalDevice physical) {
  uint32_t count = 0;
  vkGetPhysicalDeviceQueueFamilyProperties(physical, &count, nullptr);
  std::vector<VkQueueFamilyProperties> families(count);
  vkGetPhysicalDeviceQueueFamilyProperties(physical, &count, families.data());
  for (uint32_t i = 0; i < count; ++i)
    if ((families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) && families[i].queueCount > 0) return static_cast<int32_t>(i);
  return -1;
}

GpuAdapterDesc Describe(VkPhysicalDevice physical) {
  VkPhysicalDeviceProperties p;
  vkGetPhysicalDeviceProperties(physical, &p);
  VkPhysicalDeviceMemoryProperties m;
  vkGetPhysicalDeviceMemoryProperties(physical, &m);
  GpuAdapterDesc desc;
  desc.name = p.deviceName;
  desc.vendor_id = p.vendorID;
  desc.device_id = p.deviceID;
  desc.software = p.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU;
  for (uint32_t i = 0; i < m.memoryHeapCount; ++i)
    if (m.memoryHeaps[i].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) desc.dedicated_memory += m.memoryHeaps[i].size;
  return desc;
}

// Default choice: a real GPU before a CPU implementation, else the system's order.
int32_t Rank(VkPhysicalDevice physical) {
  VkPhysicalDeviceProperties p;
  vkGetPhysicalDeviceProperties(physical, &p);
  switch (p.deviceType) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU:
      return 0;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU:
      return 1;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU:
      return 2;
    case VK_PHYSICAL_DEVICE_TYPE_CPU:
      return 3;
    default:
      return 4;
  }
}

bool FormatHas(VkPhysicalDevice physical, VkFormat format, VkFormatFeatureFlags features) {
  VkFormatProperties p;
  vkGetPhysicalDeviceFormatProperties(physical, format, &p);
  return (p.optimalTilingFeatures & features) == features;
}

// A CPU implementation (Mesa's lavapipe) stores a copy of its ~33 KB fragment
// state in the frame's bin memory for every draw that changes a texture or a
// constant (tens of megabytes a frame), mallocs that memory per frame on its
// own threads and frees it after. glibc hands freed heap tops back to the
// kernel (madvise) past its trim threshold, so in some runs (depending on how
// the heaps lie) every frame faults all that memory in again: 100-500 ms frames
// instead of 10. Keeping freed memory in the process (up to a bound) removes the
// faults; the mmap threshold is fixed at glibc's own upper value, because
// setting the trim threshold stops glibc from raising it by itself.
void KeepFreedHeapMemory() {
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
  });
}

}  // namespace

// ---------------------------------------------------------------------------
// Core

VulkanCore::~VulkanCore() {
  if (device != VK_NULL_HANDLE) {
    vkDeviceWaitIdle(device);
    if (upload_fence) vkDestroyFence(device, upload_fence, nullptr);
    if (upload_pool) vkDestroyCommandPool(device, upload_pool, nullptr);
    allocator.Destroy();
    vkDestroyDevice(device, nullptr);
  }
  if (instance != VK_NULL_HANDLE) {
    std::lock_guard<std::mutex> hold(g_instance_lock);
    if (g_live_instance == instance) g_live_instance = VK_NULL_HANDLE;
    vkDestroyInstance(instance, nullptr);
  }
}

int32_t VulkanCore::FindMemoryType(uint32_t type_bits, VkMemoryPropertyFlags required,
                                   VkMemoryPropertyFlags preferred) const {
  int32_t fallback = -1;
  for (uint32_t i = 0; i < memory.memoryTypeCount; ++i) {
    if (!(type_bits & (1u << i))) continue;
    VkMemoryPropertyFlags flags = memory.memoryTypes[i].propertyFlags;
    if ((flags & required) != required) continue;
    if ((flags & preferred) == preferred) return static_cast<int32_t>(i);
    if (fallback < 0) fallback = static_cast<int32_t>(i);
  }
  return fallback;
}

VkFormat VulkanCore::ToVk(GpuFormat format) const {
  switch (format) {
    case GpuFormat::kRgba8Unorm:
      return VK_FORMAT_R8G8B8A8_UNORM;
    case GpuFormat::kBgra8Unorm:
      return VK_FORMAT_B8G8R8A8_UNORM;
    case GpuFormat::kD24UnormS8Uint:
      return d24s8;
    case GpuFormat::kD32Float:
      return VK_FORMAT_D32_SFLOAT;
    case GpuFormat::kRgba8UnormSrgb:
      return VK_FORMAT_R8G8B8A8_SRGB;
    case GpuFormat::kBgra8UnormSrgb:
      return VK_FORMAT_B8G8R8A8_SRGB;
    case GpuFormat::kB5G6R5Unorm:  // red in the top bits in both namings
      return VK_FORMAT_R5G6B5_UNORM_PACK16;
    case GpuFormat::kB5G5R5A1Unorm:
      return VK_FORMAT_A1R5G5B5_UNORM_PACK16;
    case GpuFormat::kR24UnormX8:
      return VK_FORMAT_X8_D24_UNORM_PACK32;
    case GpuFormat::kR8Unorm:
      return VK_FORMAT_R8_UNORM;
    case GpuFormat::kR16Unorm:
      return VK_FORMAT_R16_UNORM;
    case GpuFormat::kD16Unorm:
      return VK_FORMAT_D16_UNORM;
    case GpuFormat::kR32Float:
      return VK_FORMAT_R32_SFLOAT;
    case GpuFormat::kRgba16Float:
      return VK_FORMAT_R16G16B16A16_SFLOAT;
    case GpuFormat::kRgba32Float:
      return VK_FORMAT_R32G32B32A32_SFLOAT;
    case GpuFormat::kRg8Unorm:
      return VK_FORMAT_R8G8_UNORM;
    case GpuFormat::kBc1Unorm:  // with its one-bit alpha
      return VK_FORMAT_BC1_RGBA_UNORM_BLOCK;
    case GpuFormat::kBc1UnormSrgb:
      return VK_FORMAT_BC1_RGBA_SRGB_BLOCK;
    case GpuFormat::kBc2Unorm:
      return VK_FORMAT_BC2_UNORM_BLOCK;
    case GpuFormat::kBc2UnormSrgb:
      return VK_FORMAT_BC2_SRGB_BLOCK;
    case GpuFormat::kBc3Unorm:
      return VK_FORMAT_BC3_UNORM_BLOCK;
    case GpuFormat::kBc3UnormSrgb:
      return VK_FORMAT_BC3_SRGB_BLOCK;
    case GpuFormat::kBc4Unorm:
      return VK_FORMAT_BC4_UNORM_BLOCK;
    case GpuFormat::kBc5Unorm:
      return VK_FORMAT_BC5_UNORM_BLOCK;
    case GpuFormat::kBc7Unorm:
      return VK_FORMAT_BC7_UNORM_BLOCK;
    case GpuFormat::kBc7UnormSrgb:
      return VK_FORMAT_BC7_SRGB_BLOCK;
    case GpuFormat::kUnknown:
    case GpuFormat::kCount:
      break;
  }
  return VK_FORMAT_UNDEFINED;
}

GpuFormat VulkanCore::Storage(GpuFormat format) const {
  if (!GpuFormatIsCompressed(format) || block_compression) return format;
  return GpuFormatIsSrgb(format) ? GpuFormat::kRgba8UnormSrgb : GpuFormat::kRgba8Unorm;
}

bool VulkanCore::CanMake(VkFormat format, VkImageUsageFlags usage, VkImageCreateFlags flags,
                         const GpuTextureDesc& desc) const {
  VkImageFormatProperties p;
  if (vkGetPhysicalDeviceImageFormatProperties(physical, format, VK_IMAGE_TYPE_2D, VK_IMAGE_TILING_OPTIMAL, usage,
                                               flags, &p) != VK_SUCCESS)
    return false;
  return desc.width <= p.maxExtent.width && desc.height <= p.maxExtent.height && desc.mip_levels <= p.maxMipLevels &&
         desc.array_size <= p.maxArrayLayers;
}

VkResult VulkanCore::Submit(const VkSubmitInfo& info, VkFence fence) {
  std::lock_guard<std::mutex> lock(queue_mutex);
  VkResult r = vkQueueSubmit(queue, 1, &info, fence);
  Check(r);
  return r;
}

void VulkanCore::WaitIdle() {
  std::lock_guard<std::mutex> lock(queue_mutex);
  Check(vkQueueWaitIdle(queue));
}

// ---------------------------------------------------------------------------
// Textures

VulkanTexture::VulkanTexture(const GpuTextureDesc& desc, VulkanCore* c)
    : GpuTexture2D(desc, c), core(GpuPtr<VulkanCore>::Share(c)) {}

VulkanTexture::~VulkanTexture() {
  VkDevice device = core->device;
  if (target_view) vkDestroyImageView(device, target_view, nullptr);
  if (image) vkDestroyImage(device, image, nullptr);
  if (buffer) vkDestroyBuffer(device, buffer, nullptr);
  core->allocator.Free(&memory);
}

VkImageAspectFlags VulkanTexture::aspect() const {
  switch (format) {
    case VK_FORMAT_D24_UNORM_S8_UINT:
    case VK_FORMAT_D32_SFLOAT_S8_UINT:
    case VK_FORMAT_D16_UNORM_S8_UINT:
      return VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;
    case VK_FORMAT_D32_SFLOAT:
    case VK_FORMAT_D16_UNORM:
    case VK_FORMAT_X8_D24_UNORM_PACK32:
      return VK_IMAGE_ASPECT_DEPTH_BIT;
    default:
      return VK_IMAGE_ASPECT_COLOR_BIT;
  }
}

VkImageAspectFlags VulkanTexture::copy_aspect() const {
  VkImageAspectFlags a = aspect();
  return (a & VK_IMAGE_ASPECT_DEPTH_BIT) ? VkImageAspectFlags{VK_IMAGE_ASPECT_DEPTH_BIT} : a;
}

VulkanShaderResourceView::~VulkanShaderResourceView() {
  if (view) vkDestroyImageView(core->device, view, nullptr);
}

VulkanSamplerState::~VulkanSamplerState() {
  if (sampler) vkDestroySampler(core->device, sampler, nullptr);
}

VkDeviceSize VulkanStagingLayout(const GpuTextureDesc& desc, GpuFormat storage, std::vector<VkDeviceSize>* offsets) {
  offsets->assign(size_t{desc.mip_levels} * desc.array_size, 0);
  VkDeviceSize total = 0;
  for (uint32_t slice = 0; slice < desc.array_size; ++slice) {
    for (uint32_t mip = 0; mip < desc.mip_levels; ++mip) {
      (*offsets)[GpuSubresource(mip, slice, desc.mip_levels)] = total;
      total += GpuFormatSubresourceSize(storage, GpuMipSize(desc.width, mip), GpuMipSize(desc.height, mip));
      total = (total + 15) & ~VkDeviceSize{15};
    }
  }
  return total;
}

// ---------------------------------------------------------------------------
// Device

VulkanDevice::~VulkanDevice() {
  // The context's kept textures go first: they still need the Vulkan device.
  immediate_.Submit(VK_NULL_HANDLE, VK_NULL_HANDLE);
  immediate_.WaitIdle();
  pipelines_.Save();
}

GpuPtr<VulkanTexture> VulkanDevice::Make(const GpuTextureDesc& desc, GpuFormat storage) {
  VulkanCore* core = core_.get();
  auto* texture = new VulkanTexture(desc, core);
  if (texture == nullptr) return nullptr;
  auto held = GpuPtr<VulkanTexture>::Adopt(texture);
  texture->storage = storage;
  texture->format = core->ToVk(storage);
  VkMemoryRequirements requirements;
  int32_t type = -1;

  if (desc.usage == GpuUsage::kStaging) {
    texture->size = VulkanStagingLayout(desc, storage, &texture->offsets);
    auto info = VkStruct<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
    info.size = texture->size;
    info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (!core->Check(vkCreateBuffer(core->device, &info, nullptr, &texture->buffer))) return nullptr;
    vkGetBufferMemoryRequirements(core->device, texture->buffer, &requirements);
    type = core->FindMemoryType(requirements.memoryTypeBits,
                                VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                                VK_MEMORY_PROPERTY_HOST_CACHED_BIT);
  } else {
    auto info = VkStruct<VkImageCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO);
    info.flags = (desc.misc & kGpuMiscTextureCube) ? VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT : 0;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = texture->format;
    info.extent = {desc.width, desc.height, 1};
    info.mipLevels = desc.mip_levels;
    info.arrayLayers = desc.array_size;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    if (desc.bind & kGpuBindRenderTarget) info.usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (desc.bind & kGpuBindDepthStencil) info.usage |= VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
    if (desc.bind & kGpuBindShaderResource) info.usage |= VK_IMAGE_USAGE_SAMPLED_BIT;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (texture->format == VK_FORMAT_UNDEFINED || !core->CanMake(texture->format, info.usage, info.flags, desc))
      return nullptr;
    if (!core->Check(vkCreateImage(core->device, &info, nullptr, &texture->image))) return nullptr;
    vkGetImageMemoryRequirements(core->device, texture->image, &requirements);
    type = core->FindMemoryType(requirements.memoryTypeBits, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
  }
  if (type < 0) return nullptr;
  if (texture->is_buffer()) {
    if (!core->allocator.Allocate(requirements,
                                  VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                                  VK_MEMORY_PROPERTY_HOST_CACHED_BIT, false, &texture->memory))
      return nullptr;
    if (!core->Check(vkBindBufferMemory(core->device, texture->buffer, texture->memory.memory,
                                        texture->memory.offset)))
      return nullptr;
    texture->mapped = texture->memory.mapped;
    std::memset(texture->mapped, 0, texture->size);
  } else {
    if (!core->allocator.Allocate(requirements, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, true, &texture->memory))
      return nullptr;
    if (!core->Check(vkBindImageMemory(core->device, texture->image, texture->memory.memory, texture->memory.offset)))
      return nullptr;
  }
  return held;
}

GpuPtr<GpuTexture2D> VulkanDevice::CreateTexture2D(const GpuTextureDesc& desc, const GpuInitialData* initial) {
  if (GpuValidateTextureDesc(desc, kMaxTextureSize) != nullptr) return nullptr;
  // Staging buffers keep any format as it is; images of block formats the device
  // cannot sample hold their pixels decoded (BC7 has no decoder here).
  GpuFormat storage = desc.usage == GpuUsage::kStaging ? desc.format : core_->Storage(desc.format);
  if (storage != desc.format && !HasBlockDecoder(desc.format)) return nullptr;
  GpuPtr<VulkanTexture> texture = Make(desc, storage);
  if (!texture) return nullptr;
  if (initial != nullptr && !Upload(texture.get(), initial)) return nullptr;
  return texture;
}

namespace {

// Writes one subresource of initial data into a staging buffer of `storage` pixels.
bool FillSubresource(const GpuTextureDesc& desc, GpuFormat storage, uint32_t mip, const GpuInitialData& initial,
                     uint8_t* out) {
  const uint32_t width = GpuMipSize(desc.width, mip), height = GpuMipSize(desc.height, mip);
  const uint32_t row = GpuFormatRowPitch(desc.format, width);
  const uint32_t pitch = initial.row_pitch ? initial.row_pitch : row;
  const auto* in = static_cast<const uint8_t*>(initial.data);
  if (in == nullptr) return true;  // stays zero
  if (storage != desc.format)
    return DecodeBlockCompressed(desc.format, in, pitch, width, height, out, GpuFormatRowPitch(storage, width));
  for (uint32_t y = 0; y < GpuFormatRowCount(desc.format, height); ++y)
    std::memcpy(out + size_t(y) * row, in + size_t(y) * pitch, row);
  return true;
}

}  // namespace

// Copies initial pixels through a temporary staging buffer and waits for it:
// the texture is complete when the device hands it out, whatever thread asked.
bool VulkanDevice::Upload(VulkanTexture* texture, const GpuInitialData* initial) {
  const GpuTextureDesc& desc = texture->desc();
  const uint32_t count = desc.mip_levels * desc.array_size;
  if (texture->is_buffer()) {
    for (uint32_t i = 0; i < count; ++i) {
      if (!FillSubresource(desc, texture->storage, i % desc.mip_levels, initial[i],
                           static_cast<uint8_t*>(texture->mapped) + texture->offsets[i]))
        return false;
    }
    return true;
  }
  // Packed depth-stencil: no upload path.
  if ((texture->aspect() & VK_IMAGE_ASPECT_STENCIL_BIT) != 0) return false;
  GpuTextureDesc staging_desc = desc;
  staging_desc.usage = GpuUsage::kStaging;
  staging_desc.bind = 0;
  staging_desc.misc = 0;
  GpuPtr<VulkanTexture> staging = Make(staging_desc, texture->storage);
  if (!staging) return false;
  std::vector<VkBufferImageCopy> regions(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t mip = i % desc.mip_levels, slice = i / desc.mip_levels;
    if (!FillSubresource(desc, texture->storage, mip, initial[i],
                         static_cast<uint8_t*>(staging->mapped) + staging->offsets[i]))
      return false;
    VkBufferImageCopy& region = regions[i];
    region = {};
    region.bufferOffset = staging->offsets[i];
    region.imageSubresource = {texture->copy_aspect(), mip, slice, 1};
    region.imageExtent = {GpuMipSize(desc.width, mip), GpuMipSize(desc.height, mip), 1};
  }

  const bool ok = RunNow([&](VkCommandBuffer cmd) {
    auto barrier = VkStruct<VkImageMemoryBarrier>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER);
    barrier.srcAccessMask = 0;
    barrier.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = texture->image;
    barrier.subresourceRange = texture->whole();
    vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                         nullptr, 1, &barrier);
    vkCmdCopyBufferToImage(cmd, staging->buffer, texture->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                           static_cast<uint32_t>(regions.size()), regions.data());
  });
  if (ok) texture->layout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
  return ok;
}

bool VulkanDevice::RunNow(const std::function<void(VkCommandBuffer)>& record) {
  VulkanCore* core = core_.get();
  std::lock_guard<std::mutex> lock(core->upload_mutex);
  if (core->upload_pool == VK_NULL_HANDLE) {
    auto pool = VkStruct<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
    pool.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
    pool.queueFamilyIndex = core->queue_family;
    if (!core->Check(vkCreateCommandPool(core->device, &pool, nullptr, &core->upload_pool))) return false;
    auto fence = VkStruct<VkFenceCreateInfo>(VK_STRUCTURE_TYPE_FENCE_CREATE_INFO);
    if (!core->Check(vkCreateFence(core->device, &fence, nullptr, &core->upload_fence))) return false;
  }
  auto alloc = VkStruct<VkCommandBufferAllocateInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO);
  alloc.commandPool = core->upload_pool;
  alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  alloc.commandBufferCount = 1;
  VkCommandBuffer cmd = VK_NULL_HANDLE;
  if (!core->Check(vkAllocateCommandBuffers(core->device, &alloc, &cmd))) return false;
  auto begin = VkStruct<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  vkBeginCommandBuffer(cmd, &begin);
  record(cmd);
  bool ok = core->Check(vkEndCommandBuffer(cmd));
  if (ok) {
    auto submit = VkStruct<VkSubmitInfo>(VK_STRUCTURE_TYPE_SUBMIT_INFO);
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &cmd;
    ok = core->Check(core->Submit(submit, core->upload_fence)) &&
         core->Check(vkWaitForFences(core->device, 1, &core->upload_fence, VK_TRUE, UINT64_MAX));
    vkResetFences(core->device, 1, &core->upload_fence);
  }
  vkFreeCommandBuffers(core->device, core->upload_pool, 1, &cmd);
  return ok;
}

GpuPtr<GpuShaderResourceView> VulkanDevice::CreateShaderResourceView(GpuTexture2D* texture,
                                                                     const GpuShaderResourceViewDesc* desc) {
  if (texture == nullptr || texture->device_tag() != core_.get()) return nullptr;
  auto* t = static_cast<VulkanTexture*>(texture);
  if (t->is_buffer()) return nullptr;
  GpuShaderResourceViewDesc view_desc = GpuResolveViewDesc(texture->desc(), desc);
  if (GpuValidateViewDesc(texture->desc(), view_desc) != nullptr) return nullptr;
  auto* view = new VulkanShaderResourceView(texture, view_desc, core_.get());
  if (view == nullptr) return nullptr;
  auto held = GpuPtr<GpuShaderResourceView>::Adopt(view);
  auto info = VkStruct<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
  info.image = t->image;
  const uint32_t slices = texture->desc().array_size;
  switch (view_desc.dimension) {
    case GpuViewDimension::kTexture2D:
      info.viewType = VK_IMAGE_VIEW_TYPE_2D;
      break;
    case GpuViewDimension::kTexture2DArray:
      info.viewType = VK_IMAGE_VIEW_TYPE_2D_ARRAY;
      break;
    case GpuViewDimension::kTextureCube:
      info.viewType = slices == 6 ? VK_IMAGE_VIEW_TYPE_CUBE : VK_IMAGE_VIEW_TYPE_CUBE_ARRAY;
      break;
  }
  info.format = t->format;
  info.components = {VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY,
                     VK_COMPONENT_SWIZZLE_IDENTITY};
  info.subresourceRange = {t->copy_aspect(), view_desc.most_detailed_mip, view_desc.mip_levels, 0,
                           view_desc.dimension == GpuViewDimension::kTexture2D ? 1 : slices};
  if (!core_->Check(vkCreateImageView(core_->device, &info, nullptr, &view->view))) return nullptr;
  return held;
}

namespace {

VkSamplerAddressMode ToVk(GpuAddressMode mode) {
  switch (mode) {
    case GpuAddressMode::kWrap:
      return VK_SAMPLER_ADDRESS_MODE_REPEAT;
    case GpuAddressMode::kMirror:
    case GpuAddressMode::kMirrorOnce:  // mirror-clamp needs an extension; the nearest mode stands in
      return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
    case GpuAddressMode::kClamp:
      return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    case GpuAddressMode::kBorder:
      return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
  }
  return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
}

// Vulkan has three fixed border colours (custom ones need an extension): the nearest.
VkBorderColor NearestBorder(const float rgba[4]) {
  if (rgba[3] < 0.5f) return VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
  return rgba[0] + rgba[1] + rgba[2] < 1.5f ? VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK : VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE;
}

}  // namespace

GpuPtr<GpuSamplerState> VulkanDevice::CreateSamplerState(const GpuSamplerDesc& desc) {
  VulkanCore* core = core_.get();
  auto* sampler = new VulkanSamplerState(desc, core);
  if (sampler == nullptr) return nullptr;
  auto held = GpuPtr<GpuSamplerState>::Adopt(sampler);
  auto info = VkStruct<VkSamplerCreateInfo>(VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO);
  const bool aniso = desc.anisotropic;
  info.magFilter = aniso || desc.mag_filter == GpuFilter::kLinear ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
  info.minFilter = aniso || desc.min_filter == GpuFilter::kLinear ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
  info.mipmapMode =
      aniso || desc.mip_filter == GpuFilter::kLinear ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
  info.addressModeU = ToVk(desc.address_u);
  info.addressModeV = ToVk(desc.address_v);
  info.addressModeW = ToVk(desc.address_w);
  info.mipLodBias = std::clamp(desc.mip_lod_bias, -core->max_lod_bias, core->max_lod_bias);
  info.anisotropyEnable = aniso && core->anisotropy ? VK_TRUE : VK_FALSE;
  info.maxAnisotropy = std::clamp(static_cast<float>(desc.max_anisotropy), 1.0f, core->max_anisotropy);
  info.compareEnable = desc.comparison != GpuComparison::kNever ? VK_TRUE : VK_FALSE;
  info.compareOp = static_cast<VkCompareOp>(desc.comparison);  // the same order
  info.minLod = desc.min_lod;
  info.maxLod = std::max(desc.min_lod, std::min(desc.max_lod, VK_LOD_CLAMP_NONE));
  info.borderColor = NearestBorder(desc.border_color);
  if (!core->Check(vkCreateSampler(core->device, &info, nullptr, &sampler->sampler))) return nullptr;
  return held;
}

GpuPtr<GpuRenderTargetView> VulkanDevice::CreateRenderTargetView(GpuTexture2D* texture) {
  if (texture == nullptr || texture->device_tag() != core_.get() || !(texture->desc().bind & kGpuBindRenderTarget))
    return nullptr;
  return GpuPtr<GpuRenderTargetView>::Adopt(new GpuRenderTargetView(texture));
}

GpuPtr<GpuDepthStencilView> VulkanDevice::_DepthStencilView(GpuTexture2D* texture, bool read_only) {
  if (texture == nullptr || texture->device_tag() != core_.get() || !(texture->desc().bind & kGpuBindDepthStencil))
    return nullptr;
  return GpuPtr<GpuDepthStencilView>::Adopt(new GpuDepthStencilView(texture, read_only));
}

GpuPtr<GpuDepthStencilView> VulkanDevice::CreateDepthStencilView(GpuTexture2D* texture) {
  return _DepthStencilView(texture, false);
}

GpuPtr<GpuDepthStencilView> VulkanDevice::CreateReadOnlyDepthStencilView(GpuTexture2D* texture) {
  return _DepthStencilView(texture, true);
}

GpuPtr<GpuSwapChain> VulkanDevice::CreateSwapChain(const GpuSwapChainDesc& desc) {
  return CreateVulkanSwapChain(this, desc);
}

// ---------------------------------------------------------------------------
// Creation

GpuPtr<GpuDevice> CreateVulkanGpuDevice(const GpuDeviceOptions& options, std::string* error) {
  auto core = GpuPtr<VulkanCore>::Adopt(new VulkanCore());
  if (!core) return nullptr;

  // Surface extensions only when the window can have a surface and the system has them.
  std::vector<const char*> extensions;
  bool surface = SurfaceExtensions(options.window, &extensions);
  if (surface) {
    uint32_t count = 0;
    vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
    std::vector<VkExtensionProperties> available(count);
    vkEnumerateInstanceExtensionProperties(nullptr, &count, available.data());
    for (const char* name : extensions) surface = surface && HasExtension(available, name);
    if (!surface) extensions.clear();
  }
  std::unique_lock<std::mutex> hold(g_instance_lock);
  if (g_spare_instance != VK_NULL_HANDLE && extensions.empty()) {
    core->instance = g_spare_instance;
  } else {
    if (g_spare_instance != VK_NULL_HANDLE) vkDestroyInstance(g_spare_instance, nullptr);
    core->instance = CreateInstance(extensions, error);
    if (core->instance == VK_NULL_HANDLE && surface) {
      // Try once more without the window's extensions: offscreen still works.
      extensions.clear();
      surface = false;
      core->instance = CreateInstance(extensions, error);
    }
  }
  g_spare_instance = VK_NULL_HANDLE;
  if (core->instance == VK_NULL_HANDLE) return nullptr;
  g_live_instance = core->instance;
  hold.unlock();

  std::vector<VkPhysicalDevice> physicals = PhysicalDevices(core->instance);
  std::vector<VkPhysicalDevice> usable;
  for (VkPhysicalDevice p : physicals)
    if (GraphicsFamily(p) >= 0) usable.push_back(p);
  if (usable.empty()) {
    SetError(error, "no Vulkan device with a graphics queue");
    return nullptr;
  }
  if (options.adapter >= 0 && options.adapter < static_cast<int32_t>(physicals.size()) &&
      GraphicsFamily(physicals[options.adapter]) >= 0) {
    core->physical = physicals[options.adapter];
  } else {
    core->physical = usable[0];
    for (VkPhysicalDevice p : usable)
      if (Rank(p) < Rank(core->physical)) core->physical = p;
  }
  core->queue_family = static_cast<uint32_t>(GraphicsFamily(core->physical));
  core->adapter = Describe(core->physical);
  if (core->adapter.software) KeepFreedHeapMemory();
  vkGetPhysicalDeviceMemoryProperties(core->physical, &core->memory);

  std::vector<const char*> device_extensions;
  uint32_t extension_count = 0;
  vkEnumerateDeviceExtensionProperties(core->physical, nullptr, &extension_count, nullptr);
  std::vector<VkExtensionProperties> available(extension_count);
  vkEnumerateDeviceExtensionProperties(core->physical, nullptr, &extension_count, available.data());
  if (surface) {
    if (HasExtension(available, VK_KHR_SWAPCHAIN_EXTENSION_NAME))
      device_extensions.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
    else
      surface = false;
  }
  core->surface_support = surface;

  VkPhysicalDeviceFeatures supported;
  vkGetPhysicalDeviceFeatures(core->physical, &supported);
  VkPhysicalDeviceProperties properties;
  vkGetPhysicalDeviceProperties(core->physical, &properties);
  VkPhysicalDeviceFeatures features{};
  features.textureCompressionBC = supported.textureCompressionBC && !options.no_block_compression;
  features.samplerAnisotropy = supported.samplerAnisotropy;
  features.fillModeNonSolid = supported.fillModeNonSolid;
  features.independentBlend = supported.independentBlend;
  features.depthBiasClamp = supported.depthBiasClamp;
  features.depthClamp = supported.depthClamp;
  features.multiViewport = supported.multiViewport;
  core->max_viewports = supported.multiViewport ? std::min<uint32_t>(properties.limits.maxViewports, kVulkanMaxViewports) : 1;
  core->wireframe = supported.fillModeNonSolid;
  core->depth_clamp = supported.depthClamp;
  core->uniform_alignment = std::max<VkDeviceSize>({properties.limits.minUniformBufferOffsetAlignment,
                                                    properties.limits.minStorageBufferOffsetAlignment, 16});
  core->max_uniform_range = properties.limits.maxUniformBufferRange;
  core->dynamic_slots = std::min<uint32_t>(kGpuConstantBufferSlots, properties.limits.maxDescriptorSetUniformBuffersDynamic / 2);
  std::memcpy(core->cache_uuid, properties.pipelineCacheUUID, VK_UUID_SIZE);

  // Drawing needs Vulkan 1.3's dynamic rendering and extended dynamic state.
  auto features13 = VkStruct<VkPhysicalDeviceVulkan13Features>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES);
  auto features12 = VkStruct<VkPhysicalDeviceVulkan12Features>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES);
  auto clip = VkStruct<VkPhysicalDeviceDepthClipEnableFeaturesEXT>(
      VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DEPTH_CLIP_ENABLE_FEATURES_EXT);
  auto divisor = VkStruct<VkPhysicalDeviceVertexAttributeDivisorFeaturesEXT>(
      VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VERTEX_ATTRIBUTE_DIVISOR_FEATURES_EXT);
  const bool has_clip = HasExtension(available, VK_EXT_DEPTH_CLIP_ENABLE_EXTENSION_NAME);
  const bool has_divisor = HasExtension(available, VK_EXT_VERTEX_ATTRIBUTE_DIVISOR_EXTENSION_NAME);
  if (properties.apiVersion >= VK_API_VERSION_1_3) {
    auto query = VkStruct<VkPhysicalDeviceFeatures2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2);
    auto supported13 =
        VkStruct<VkPhysicalDeviceVulkan13Features>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES);
    auto supported12 =
        VkStruct<VkPhysicalDeviceVulkan12Features>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES);
    auto supported_clip = VkStruct<VkPhysicalDeviceDepthClipEnableFeaturesEXT>(
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DEPTH_CLIP_ENABLE_FEATURES_EXT);
    auto supported_divisor = VkStruct<VkPhysicalDeviceVertexAttributeDivisorFeaturesEXT>(
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VERTEX_ATTRIBUTE_DIVISOR_FEATURES_EXT);
    query.pNext = &supported13;
    supported13.pNext = &supported12;
    void** tail = &supported12.pNext;
    if (has_clip) {
      *tail = &supported_clip;
      tail = &supported_clip.pNext;
    }
    if (has_divisor) *tail = &supported_divisor;
    vkGetPhysicalDeviceFeatures2(core->physical, &query);
    core->drawing = supported13.dynamicRendering;
    features13.dynamicRendering = supported13.dynamicRendering;
    // A vertex shader may pick the viewport (Direct3D's SV_ViewportArrayIndex).
    features12.shaderOutputViewportIndex = supported12.shaderOutputViewportIndex && supported.multiViewport;
    features12.shaderOutputLayer = supported12.shaderOutputLayer;
    features13.pNext = &features12;
    void** chain = &features12.pNext;
    core->depth_clip = has_clip && supported_clip.depthClipEnable;
    clip.depthClipEnable = core->depth_clip;
    if (core->depth_clip) {
      device_extensions.push_back(VK_EXT_DEPTH_CLIP_ENABLE_EXTENSION_NAME);
      *chain = &clip;
      chain = &clip.pNext;
    }
    if (has_divisor && supported_divisor.vertexAttributeInstanceRateDivisor) {
      device_extensions.push_back(VK_EXT_VERTEX_ATTRIBUTE_DIVISOR_EXTENSION_NAME);
      divisor.vertexAttributeInstanceRateDivisor = VK_TRUE;
      divisor.vertexAttributeInstanceRateZeroDivisor = supported_divisor.vertexAttributeInstanceRateZeroDivisor;
      *chain = &divisor;
      auto limits = VkStruct<VkPhysicalDeviceVertexAttributeDivisorPropertiesEXT>(
          VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VERTEX_ATTRIBUTE_DIVISOR_PROPERTIES_EXT);
      auto properties2 = VkStruct<VkPhysicalDeviceProperties2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2);
      properties2.pNext = &limits;
      vkGetPhysicalDeviceProperties2(core->physical, &properties2);
      core->max_instance_step = limits.maxVertexAttribDivisor;
      core->zero_instance_step = divisor.vertexAttributeInstanceRateZeroDivisor;
    }
  }
  core->block_compression = features.textureCompressionBC;
  core->anisotropy = features.samplerAnisotropy;
  core->max_anisotropy = features.samplerAnisotropy ? properties.limits.maxSamplerAnisotropy : 1.0f;
  core->max_lod_bias = properties.limits.maxSamplerLodBias;

  float priority = 1.0f;
  auto queue = VkStruct<VkDeviceQueueCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO);
  queue.queueFamilyIndex = core->queue_family;
  queue.queueCount = 1;
  queue.pQueuePriorities = &priority;
  auto info = VkStruct<VkDeviceCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO);
  info.queueCreateInfoCount = 1;
  info.pQueueCreateInfos = &queue;
  info.enabledExtensionCount = static_cast<uint32_t>(device_extensions.size());
  info.ppEnabledExtensionNames = device_extensions.data();
  info.pEnabledFeatures = &features;
  if (properties.apiVersion >= VK_API_VERSION_1_3) info.pNext = &features13;
  VkResult r = vkCreateDevice(core->physical, &info, nullptr, &core->device);
  if (r != VK_SUCCESS) {
    core->device = VK_NULL_HANDLE;
    SetError(error, "vkCreateDevice failed (" + std::to_string(r) + ")");
    return nullptr;
  }
  vkGetDeviceQueue(core->device, core->queue_family, 0, &core->queue);

  // Packed 24-bit depth is not everywhere; the nearest format with stencil stands in.
  if (!FormatHas(core->physical, VK_FORMAT_D24_UNORM_S8_UINT, VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT))
    core->d24s8 = VK_FORMAT_D32_SFLOAT_S8_UINT;

  auto* device = new VulkanDevice(core.get());
  if (device == nullptr) return nullptr;
  auto held = GpuPtr<GpuDevice>::Adopt(device);
  if (!device->Init()) {
    SetError(error, "command buffers could not be made");
    return nullptr;
  }
  return held;
}

uint32_t VulkanInstancesCreated() { return g_instances_created.load(std::memory_order_relaxed); }

bool EnumerateVulkanGpuAdapters(std::vector<GpuAdapterDesc>* adapters, std::string* error) {
  std::lock_guard<std::mutex> hold(g_instance_lock);
  VkInstance instance = g_live_instance != VK_NULL_HANDLE ? g_live_instance : g_spare_instance;
  if (instance == VK_NULL_HANDLE) instance = g_spare_instance = CreateInstance({}, error);
  if (instance == VK_NULL_HANDLE) return false;
  for (VkPhysicalDevice p : PhysicalDevices(instance)) adapters->push_back(Describe(p));
  return true;
}

}  // namespace platform
