#pragma once
// The Vulkan GPU backend's own types; only its .cpp files include this.
//
// One graphics queue does everything. The immediate context records into a
// ring of command buffers, each with a fence and the references of the
// textures it uses (released once the fence has passed). Image layouts are
// tracked on the CPU: recording order is execution order on one queue, and
// every operation starts with a full barrier, which keeps this simple and
// correct. Default textures are images; staging textures are host-visible
// buffers kept mapped. Drawing (gpu_vulkan_draw.cpp) uses dynamic rendering,
// pipelines cached by a hash of their state (gpu_vulkan_pipeline.cpp) and
// buffers renamed through a per-frame upload ring (gpu_vulkan_buffer.cpp); all
// memory comes from one sub-allocator (gpu_vulkan_memory.cpp).
#include <vulkan/vulkan.h>

#include <array>
#include <cstring>
#include <functional>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gpu/gpu_backend.h"
#include "platform/gpu/gpu_context.h"
#include "platform/gpu/gpu_shader_module.h"

namespace platform {

// Orders everything before against everything after (buffers included).
void VulkanGlobalBarrier(VkCommandBuffer cmd);

// A zeroed Vulkan structure of the given type.
template <class T>
T VkStruct(VkStructureType type) {
  T value{};
  value.sType = type;
  return value;
}

class VulkanCore;

// Direct3D's number of viewports and scissor rectangles.
constexpr uint32_t kVulkanMaxViewports = 16;

// A piece of device memory: a range of a shared block, or a dedicated
// allocation (block < 0) for very large resources.
struct VulkanAllocation {
  VkDeviceMemory memory = VK_NULL_HANDLE;
  VkDeviceSize offset = 0;
  VkDeviceSize size = 0;
  void* mapped = nullptr;  // host-visible memory stays mapped
  int32_t block = -1;
};

// Large blocks per memory type shared by many buffers and images, each with a
// free list (first fit, neighbours merged on free). Buffers and images live in
// blocks of their own, so the buffer-image granularity never matters. Any thread.
class VulkanAllocator {
 public:
  static constexpr VkDeviceSize kBlockSize = VkDeviceSize{32} << 20;
  static constexpr VkDeviceSize kDedicatedSize = VkDeviceSize{16} << 20;

  explicit VulkanAllocator(VulkanCore* core) : core_(core) {}
  ~VulkanAllocator() { Destroy(); }
  bool Allocate(const VkMemoryRequirements& requirements, VkMemoryPropertyFlags required,
                VkMemoryPropertyFlags preferred, bool image, VulkanAllocation* out);
  void Free(VulkanAllocation* allocation);
  void Destroy();
  // Statistics for tests: blocks and dedicated allocations made from the driver.
  uint32_t DriverAllocations();

 private:
  struct Block {
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkDeviceSize size = 0;
    VkDeviceSize used = 0;
    void* mapped = nullptr;
    uint32_t type = 0;
    bool image = false;
    std::map<VkDeviceSize, VkDeviceSize> free;  // offset -> size
  };
  bool Carve(Block& block, VkDeviceSize size, VkDeviceSize alignment, VkDeviceSize* offset);

  VulkanCore* core_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Block>> blocks_;  // null entries are free
  uint32_t dedicated_ = 0;
};

// The host memory of one command pool. The driver's own copies of recorded
// commands (a software driver makes one or more per call: a frame of 20,000
// draws makes about 100,000) are carved from large chunks and all taken back at
// once when the command buffer is reset, instead of a malloc and a free each.
// Memory still in use at a reset (something the driver keeps across resets) is
// never taken back: the arena then hands out heap memory from there on.
// Not locked: Vulkan requires every call on a pool (recording into its command
// buffers included) to be synchronized by the application, and the context
// makes them all on one thread.
class VulkanCommandArena {
 public:
  VulkanCommandArena();
  ~VulkanCommandArena();
  const VkAllocationCallbacks* callbacks() const { return &callbacks_; }
  // What was allocated until now lives as long as the pool (the command buffer itself).
  void Pin();
  // After a reset: everything since Pin is free again, when the driver freed it all.
  void Rewind();
  // Statistics for tests.
  uint64_t allocations() const { return allocations_; }
  bool heap_only() const { return heap_only_; }

 private:
  struct Header;
  void* Allocate(size_t size, size_t alignment);
  void Free(void* memory);
  void* Reallocate(void* original, size_t size, size_t alignment);

  static constexpr size_t kChunk = size_t{1} << 20;
  VkAllocationCallbacks callbacks_{};
  std::vector<uint8_t*> chunks_;
  size_t chunk_ = 0, used_ = 0;              // where the next allocation goes
  size_t pinned_chunk_ = 0, pinned_used_ = 0;  // where Rewind goes back to
  uint64_t live_ = 0;                          // arena allocations since Pin not yet freed
  uint64_t allocations_ = 0;
  bool pinned_ = false;
  bool heap_only_ = false;
};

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
  bool drawing = false;     // Vulkan 1.3 (dynamic rendering, dynamic topology): draws work
  bool depth_clip = false;  // VK_EXT_depth_clip_enable is on
  bool depth_clamp = false;  // the depthClamp feature is on (depth clip off clamps, like Direct3D)
  bool wireframe = false;   // the fillModeNonSolid feature is on
  // Viewports and scissors the context sets: several with the multiViewport
  // feature (a vertex shader picks one with SV_ViewportArrayIndex), else only the first.
  uint32_t max_viewports = 1;
  // Per-instance data stepping by other than one instance (VK_EXT_vertex_attribute_divisor):
  // the largest step, 0 when the extension is off; whether a step of 0 (never steps) works.
  uint32_t max_instance_step = 0;
  bool zero_instance_step = false;
  VkDeviceSize uniform_alignment = 256;  // offsets of ring slices
  uint32_t max_uniform_range = 65536;
  // Constant-buffer slots (from 0) bound with dynamic offsets, per stage: a
  // renamed buffer then needs only new offsets, not a new descriptor set.
  uint32_t dynamic_slots = 0;
  uint8_t cache_uuid[VK_UUID_SIZE] = {};
  GpuAdapterDesc adapter;
  VulkanAllocator allocator{this};
  std::mutex queue_mutex;  // vkQueueSubmit / vkQueuePresentKHR / vkQueueWaitIdle
  std::atomic<bool> lost{false};

  // Upload of initial texture data, from any thread.
  std::mutex upload_mutex;
  VkCommandPool upload_pool = VK_NULL_HANDLE;
  VkFence upload_fence = VK_NULL_HANDLE;

  ~VulkanCore() override;
  // A serial number for objects that pipelines are keyed by (never reused in a run).
  uint64_t NextId() { return next_id.fetch_add(1, std::memory_order_relaxed); }
  std::atomic<uint64_t> next_id{1};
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

// The write clock: every write of a texture or buffer through the immediate
// context takes the next value (and a new object one), so "unchanged since"
// is a comparison of two numbers. Process-wide, so that no two objects ever
// share a value.
uint64_t VulkanWriteStamp();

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
  // The layout shaders read it in. A depth texture's is the one a read-only
  // depth target is in too, so a pass may test against the depth it samples.
  VkImageLayout read_layout() const {
    return aspect() == VK_IMAGE_ASPECT_COLOR_BIT ? VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL
                                                 : VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL;
  }

  GpuPtr<VulkanCore> core;
  VkImage image = VK_NULL_HANDLE;
  VkBuffer buffer = VK_NULL_HANDLE;
  VulkanAllocation memory;
  uint64_t kept = 0;  // the command buffer that holds a reference already
  VkFormat format = VK_FORMAT_UNDEFINED;
  GpuFormat storage = GpuFormat::kUnknown;  // the pixels' format in memory (see VulkanCore::Storage)
  void* mapped = nullptr;                   // staging textures
  // Staging textures: where each subresource starts in the buffer, packed rows; and the whole size.
  std::vector<VkDeviceSize> offsets;
  VkDeviceSize size = 0;
  VkImageLayout layout = VK_IMAGE_LAYOUT_UNDEFINED;
  VkImageView target_view = VK_NULL_HANDLE;  // mip 0, slice 0 as a render or depth target (made when first drawn into)
  uint64_t written = VulkanWriteStamp();     // the last write (VulkanWriteStamp)
  // The last whole copy into it: from which texture, at which of its writes,
  // and this texture's write by that copy. Equal again: a new copy changes nothing.
  const GpuTexture2D* copied_from = nullptr;
  uint64_t copied_source_write = 0;
  uint64_t copied_write = 0;
};

class VulkanShaderResourceView final : public GpuShaderResourceView {
 public:
  VulkanShaderResourceView(GpuTexture2D* texture, const GpuShaderResourceViewDesc& desc, VulkanCore* core)
      : GpuShaderResourceView(texture, desc), core(GpuPtr<VulkanCore>::Share(core)) {}
  // A buffer view: bytes offset .. offset + range - 1 of the buffer.
  VulkanShaderResourceView(GpuBuffer* buffer, const GpuBufferViewDesc& desc, VkDeviceSize offset, VkDeviceSize range,
                           VulkanCore* core)
      : GpuShaderResourceView(buffer, desc), core(GpuPtr<VulkanCore>::Share(core)), offset(offset), range(range) {}
  ~VulkanShaderResourceView() override;
  GpuPtr<VulkanCore> core;
  VkImageView view = VK_NULL_HANDLE;
  VkDeviceSize offset = 0, range = 0;
  uint64_t kept = 0;
};

class VulkanSamplerState final : public GpuSamplerState {
 public:
  VulkanSamplerState(const GpuSamplerDesc& desc, VulkanCore* core)
      : GpuSamplerState(desc), core(GpuPtr<VulkanCore>::Share(core)) {}
  ~VulkanSamplerState() override;
  GpuPtr<VulkanCore> core;
  VkSampler sampler = VK_NULL_HANDLE;
  uint64_t kept = 0;
};

// The subresource layout of a staging buffer of that description: packed rows
// of `storage`, each subresource starting on a 16-byte boundary.
VkDeviceSize VulkanStagingLayout(const GpuTextureDesc& desc, GpuFormat storage, std::vector<VkDeviceSize>* offsets);

// ---------------------------------------------------------------------------
// Buffers

class VulkanBuffer final : public GpuBuffer {
 public:
  // Buffers up to this size that the CPU rewrites keep a CPU copy and are
  // renamed into the upload ring when written during a frame.
  static constexpr uint32_t kShadowLimit = 64 * 1024;

  VulkanBuffer(const GpuBufferDesc& desc, VulkanCore* core) : GpuBuffer(desc, core), core(GpuPtr<VulkanCore>::Share(core)) {}
  ~VulkanBuffer() override;

  struct Version {  // large dynamic buffers: host-visible copies handed out in turn
    VkBuffer buffer = VK_NULL_HANDLE;
    VulkanAllocation memory;
    uint64_t serial = 0;  // the last command buffer that may read it
  };

  GpuPtr<VulkanCore> core;
  VkBuffer buffer = VK_NULL_HANDLE;  // the home copy
  VulkanAllocation memory;
  // Where draws read it now: the home copy, a slice of the upload ring, or a version.
  VkBuffer current = VK_NULL_HANDLE;
  VkDeviceSize current_offset = 0;
  uint8_t* current_mapped = nullptr;  // host-visible current memory (ring slice, version, staging)
  std::vector<uint8_t> shadow;        // the CPU copy (kShadowLimit buffers the CPU writes)
  bool shadow_valid = true;           // false after the GPU wrote the home copy
  uint64_t renamed = 0;               // the command buffer whose ring holds `current`; 0 none
  uint64_t kept = 0;
  uint32_t bound = 0;  // binding points that read it (a rename re-binds only then)
  std::vector<Version> versions;
  uint32_t version = 0;
  GpuMapMode map_mode = GpuMapMode::kRead;
  uint64_t written = VulkanWriteStamp();  // the last write (VulkanWriteStamp)
  bool shadowed() const { return !shadow.empty(); }
};

class VulkanUnorderedAccessView final : public GpuUnorderedAccessView {
 public:
  VulkanUnorderedAccessView(GpuBuffer* buffer, const GpuUnorderedAccessViewDesc& desc, VkDeviceSize offset,
                            VkDeviceSize range)
      : GpuUnorderedAccessView(buffer, desc), offset(offset), range(range) {}
  VkDeviceSize offset, range;
};

// ---------------------------------------------------------------------------
// States, shaders and input layouts

class VulkanBlendState final : public GpuBlendState {
 public:
  VulkanBlendState(const GpuBlendDesc& desc, uint32_t id);
  uint32_t id;  // equal descriptions share the id (pipeline keys)
  VkPipelineColorBlendAttachmentState targets[kGpuRenderTargetSlots];
};

class VulkanDepthStencilState final : public GpuDepthStencilState {
 public:
  VulkanDepthStencilState(const GpuDepthStencilDesc& desc, uint32_t id);
  uint32_t id;
  VkPipelineDepthStencilStateCreateInfo info;
};

class VulkanRasterizerState final : public GpuRasterizerState {
 public:
  VulkanRasterizerState(const GpuRasterizerDesc& desc, uint32_t id);
  uint32_t id;
  VkPipelineRasterizationStateCreateInfo info;
};

// The resources a shader reads, by Direct3D slot.
struct VulkanShaderSignature {
  uint32_t constant_buffers = 0;  // bit per slot
  uint32_t samplers = 0;
  uint64_t views[2] = {0, 0};
  uint64_t buffer_views[2] = {0, 0};  // the views read as structured or raw buffers (storage buffers)
  uint32_t uavs = 0;
  bool vertex_index = false;  // reads SV_VertexID (not part of the set layout)
  bool operator<(const VulkanShaderSignature& o) const;
  bool empty() const { return !constant_buffers && !samplers && !views[0] && !views[1] && !uavs; }
};

// One stage's module; null `module` when the byte code could not be prepared
// (draws with it are dropped).
struct VulkanShaderStage {
  VkShaderModule module = VK_NULL_HANDLE;
  uint64_t id = 0;
  VulkanShaderSignature signature;
  VkDescriptorSetLayout set_layout = VK_NULL_HANDLE;  // owned by the device
  std::vector<GpuShaderInput> inputs;
  std::string entry_point;
};

template <class Base>
class VulkanShader final : public Base {
 public:
  VulkanShader(const void* code, size_t size, VulkanCore* core)
      : Base(code, size, core), core(GpuPtr<VulkanCore>::Share(core)) {}
  ~VulkanShader() override {
    if (stage.module) vkDestroyShaderModule(core->device, stage.module, nullptr);
  }
  GpuPtr<VulkanCore> core;
  VulkanShaderStage stage;
};
using VulkanVertexShader = VulkanShader<GpuVertexShader>;
using VulkanPixelShader = VulkanShader<GpuPixelShader>;
using VulkanComputeShader = VulkanShader<GpuComputeShader>;

class VulkanInputLayout final : public GpuInputLayout {
 public:
  VulkanInputLayout(std::vector<GpuInputElementDesc> elements, uint64_t id)
      : GpuInputLayout(std::move(elements)), id(id) {}
  uint64_t id;
  std::vector<VkVertexInputAttributeDescription> attributes;
  uint32_t slots = 0;  // bit per vertex-buffer slot read
  uint32_t per_instance = 0;
  uint32_t step[kGpuVertexBufferSlots] = {};
};

class VulkanQuery final : public GpuQuery {
 public:
  using GpuQuery::GpuQuery;
  uint64_t serial = 0;  // the command buffer the End went into; 0: never ended
};

// ---------------------------------------------------------------------------
// Pipelines

enum class VulkanTopologyClass : uint8_t { kPoint, kLine, kTriangle };

// Everything a graphics pipeline is made from; compared and hashed as bytes.
struct VulkanPipelineKey {
  uint64_t vertex = 0, pixel = 0, layout = 0;  // object ids
  uint32_t blend = 0, depth = 0, raster = 0;   // state ids
  uint32_t color_formats[kGpuRenderTargetSlots] = {};
  uint32_t depth_format = 0;
  uint16_t strides[kGpuVertexBufferSlots] = {};
  uint8_t topology = 0;
  uint8_t color_count = 0;
  uint8_t depth_read_only = 0;  // a read-only depth target: no depth or stencil writes
  uint8_t pad[5] = {};
  bool operator==(const VulkanPipelineKey& o) const;
};
struct VulkanPipelineKeyHash {
  size_t operator()(const VulkanPipelineKey& key) const;
};

// The objects a pipeline key names, for building it.
struct VulkanPipelineParts {
  const VulkanShaderStage* vertex = nullptr;
  const VulkanShaderStage* pixel = nullptr;
  const VulkanInputLayout* layout = nullptr;
  const VulkanBlendState* blend = nullptr;
  const VulkanDepthStencilState* depth = nullptr;
  const VulkanRasterizerState* raster = nullptr;
};

// Set layouts, pipeline layouts and pipelines of one device. Pipelines are
// made once per key; the driver's pipeline cache goes to a file under the
// user's cache folder so that the next run finds them.
class VulkanPipelines {
 public:
  explicit VulkanPipelines(VulkanCore* core) : core_(core) {}
  ~VulkanPipelines();
  void Init();
  // The set layout of a stage's resources (any thread).
  VkDescriptorSetLayout SetLayout(const VulkanShaderSignature& signature, VkShaderStageFlags stage);
  VkDescriptorSetLayout empty_layout() { return SetLayout(VulkanShaderSignature{}, VK_SHADER_STAGE_ALL); }
  // Graphics: set 0 vertex, set 1 pixel. Compute: set 0. Render thread.
  VkPipelineLayout Layout(VkDescriptorSetLayout set0, VkDescriptorSetLayout set1);
  VkPipeline Graphics(const VulkanPipelineKey& key, const VulkanPipelineParts& parts, VkPipelineLayout layout);
  VkPipeline Compute(const VulkanShaderStage& stage, VkPipelineLayout layout);
  // Writes the driver's cache to its file (also done when the device goes).
  void Save();
  uint64_t compiled() const { return compiled_.load(std::memory_order_relaxed); }
  size_t loaded_bytes() const { return loaded_bytes_; }
  const std::string& file() const { return file_; }

 private:
  VulkanCore* core_;
  std::mutex mutex_;  // set layouts
  std::map<std::pair<VulkanShaderSignature, VkShaderStageFlags>, VkDescriptorSetLayout> set_layouts_;
  std::map<std::pair<VkDescriptorSetLayout, VkDescriptorSetLayout>, VkPipelineLayout> layouts_;
  std::unordered_map<VulkanPipelineKey, VkPipeline, VulkanPipelineKeyHash> graphics_;
  std::unordered_map<uint64_t, VkPipeline> compute_;
  VkPipelineCache cache_ = VK_NULL_HANDLE;
  std::atomic<uint64_t> compiled_{0};
  size_t loaded_bytes_ = 0;
  std::string file_;
};

// The cache file's header before the driver's data: it belongs to this device.
bool VulkanCheckCacheFile(const std::string& bytes, const VulkanCore& core, std::string* data);
std::string VulkanMakeCacheFile(const void* data, size_t size, const VulkanCore& core);

// The SPIR-V bindings a prepared module reads (Direct3D slots by binding number).
VulkanShaderSignature VulkanReadSignature(const std::vector<uint32_t>& spirv);

class VulkanDevice;
struct GpuCommandHeader;

// A frame that would draw exactly what the last executed one drew. The last
// list is kept (so no object it names can be freed and its address reused by
// another) with its records; a list repeats it when its records are equal
// byte for byte (arguments, data and the objects named) and every resource it
// uses is unchanged since that list ran: written by nobody since it ended, and
// one it reads before writing it whole (a texture bound for sampling, a
// target drawn into without a clear, a constant buffer not rewritten whole)
// unchanged since before it began, so a target the last frame drew into and
// this one samples is an input that changed.
class VulkanRepeatedFrame {
 public:
  explicit VulkanRepeatedFrame(const void* device_tag) : device_tag_(device_tag) {}
  bool Repeats(GpuCommandList* list);
  // `list` ran completely; the write clock stood at `start` before it and `end` after.
  void Ran(GpuCommandList* list, uint64_t start, uint64_t end);
  // `list` is about to run: the CPU copies of the buffers it updates in part are kept.
  void Starting(GpuCommandList* list);
  void Forget();

 private:
  bool InputsUnchanged();
  // A texture or buffer the list uses (read first unless `whole_write`).
  bool Unchanged(const GpuObject* resource, uint64_t written, bool whole_write);
  bool TextureUnchanged(const GpuTexture2D* texture, bool whole_write);
  bool BufferUnchanged(const GpuBuffer* buffer, bool whole_write);
  // Written while the last list ran, but its bytes are those it had when that list began.
  bool AsItBegan(const GpuBuffer* buffer);
  // An update of part of a buffer (a draw's constants in a larger buffer).
  bool PartUpdateUnchanged(const GpuBuffer* buffer, uint32_t offset, uint32_t size);
  // The buffer was let through by PartUpdateUnchanged in this walk: any other write to it stops the repeat.
  bool InPlace(const GpuBuffer* buffer) const;

  const void* device_tag_;
  GpuPtr<GpuCommandList> last_;
  std::vector<const GpuCommandHeader*> records_;
  uint64_t start_ = 0, end_ = 0;
  std::vector<const GpuObject*> written_;  // written whole before any read, in the walk
  struct InPlaceUpdate {
    const GpuBuffer* buffer;
    uint32_t offset, size;
  };
  std::vector<InPlaceUpdate> in_place_;  // buffers first met as a part update written during the last list
  struct Snapshot {
    const VulkanBuffer* buffer;
    std::vector<uint8_t> bytes;
  };
  std::vector<Snapshot> starting_;   // of the list now running
  std::vector<Snapshot> snapshots_;  // of the last list, as it began
};

class VulkanContext final : public GpuContext {
 public:
  static constexpr int kSlots = 3;

  VulkanContext(VulkanCore* core, VulkanDevice* device) : core_(core), device_(device), repeated_(core) {}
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
  void PSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) override;
  void PSSetSamplers(uint32_t start, uint32_t count, GpuSamplerState* const* samplers) override;
  GpuShaderResourceView* PSGetShaderResource(uint32_t slot) override;
  GpuSamplerState* PSGetSampler(uint32_t slot) override;

  void ClearState() override;
  void UpdateBuffer(GpuBuffer* buffer, uint32_t offset, uint32_t size, const void* data) override;
  void UpdateTexture(GpuTexture2D* texture, uint32_t subresource, const GpuRect* rect, const void* data,
                     uint32_t row_pitch) override;
  bool MapBuffer(GpuBuffer* buffer, GpuMapMode mode, void** data) override;
  void UnmapBuffer(GpuBuffer* buffer) override;
  void CopyBuffer(GpuBuffer* destination, GpuBuffer* source) override;
  void IASetInputLayout(GpuInputLayout* layout) override;
  void IASetVertexBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers, const uint32_t* strides,
                          const uint32_t* offsets) override;
  void IASetIndexBuffer(GpuBuffer* buffer, GpuIndexFormat format, uint32_t offset) override;
  void IASetPrimitiveTopology(GpuTopology topology) override;
  void VSSetShader(GpuVertexShader* shader) override;
  void VSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) override;
  void VSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) override;
  void VSSetSamplers(uint32_t start, uint32_t count, GpuSamplerState* const* samplers) override;
  void PSSetShader(GpuPixelShader* shader) override;
  void PSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) override;
  void RSSetState(GpuRasterizerState* state) override;
  void RSSetViewports(uint32_t count, const GpuViewport* viewports) override;
  void RSSetScissorRects(uint32_t count, const GpuRect* rects) override;
  void OMSetBlendState(GpuBlendState* state, const float factor[4], uint32_t sample_mask) override;
  void OMSetDepthStencilState(GpuDepthStencilState* state, uint32_t stencil_ref) override;
  void OMSetRenderTargets(uint32_t count, GpuRenderTargetView* const* views, GpuDepthStencilView* depth) override;
  void Draw(uint32_t vertex_count, uint32_t start_vertex) override;
  void DrawIndexed(uint32_t index_count, uint32_t start_index, int32_t base_vertex) override;
  void DrawInstanced(uint32_t vertex_count, uint32_t instance_count, uint32_t start_vertex,
                     uint32_t start_instance) override;
  void DrawIndexedInstanced(uint32_t index_count, uint32_t instance_count, uint32_t start_index, int32_t base_vertex,
                            uint32_t start_instance) override;
  void CSSetShader(GpuComputeShader* shader) override;
  void CSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) override;
  void CSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) override;
  void CSSetUnorderedAccessViews(uint32_t start, uint32_t count, GpuUnorderedAccessView* const* views) override;
  void Dispatch(uint32_t x, uint32_t y, uint32_t z) override;
  void End(GpuQuery* query) override;
  bool GetQueryData(GpuQuery* query, bool* done) override;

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
  // Ends the render pass being recorded, if any (copies and clears happen outside).
  void EndPass();
  // Command lists left unexecuted because they repeated the last one.
  uint64_t repeated_lists() const { return repeated_lists_; }

 private:
  enum class Stage : uint8_t { kVertex, kPixel, kCompute };
  static constexpr int kStages = 3;
  struct StageBindings {
    GpuPtr<VulkanBuffer> constant_buffers[kGpuConstantBufferSlots];
    GpuPtr<GpuShaderResourceView> views[kGpuShaderResourceSlots];
    GpuPtr<GpuSamplerState> samplers[kGpuSamplerSlots];
    bool dirty = true;    // the set must be looked up again
    bool renamed = false;  // a bound constant buffer moved: new offsets may do
    VkDescriptorSet set = VK_NULL_HANDLE;  // the set for the bindings, and what its dynamic slots hold
    VkBuffer set_buffers[kGpuConstantBufferSlots] = {};
    uint32_t offsets[kGpuConstantBufferSlots] = {};
    uint32_t offset_count = 0;
    // What the command buffer has bound at this stage's set index.
    VkDescriptorSet bound = VK_NULL_HANDLE;
    uint32_t bound_offsets[kGpuConstantBufferSlots] = {};
    uint32_t bound_count = 0;
  };
  // A descriptor set's contents: its layout and, binding by binding, the
  // handles (and ranges) it was written with. Sets with more words than this
  // are not shared.
  static constexpr uint32_t kSetKeyWords = 40;
  struct SetKey {
    VkDescriptorSetLayout layout = VK_NULL_HANDLE;
    uint32_t count = 0;
    uint64_t words[kSetKeyWords];
    bool operator==(const SetKey& o) const {
      return layout == o.layout && count == o.count && std::memcmp(words, o.words, count * sizeof(uint64_t)) == 0;
    }
  };
  struct SetKeyHash {
    size_t operator()(const SetKey& key) const;
  };
  struct RingChunk {
    VkBuffer buffer = VK_NULL_HANDLE;
    VulkanAllocation memory;
    VkDeviceSize used = 0;
  };
  struct Slot {
    VkCommandPool pool_object = VK_NULL_HANDLE;  // one pool per slot: its arena is rewound with the buffer
    std::unique_ptr<VulkanCommandArena> arena;
    VkCommandBuffer cmd = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;
    bool pending = false;  // submitted, fence not yet waited
    uint64_t serial = 0;
    std::vector<GpuPtr<GpuObject>> keep;
    std::vector<RingChunk> ring;
    std::vector<VkDescriptorPool> pools;
    size_t pool = 0;  // the pool sets come from now
    // Sets written for this command buffer, by contents: a frame that takes
    // turns with a few textures writes each combination once.
    std::unordered_map<SetKey, VkDescriptorSet, SetKeyHash> sets;
  };
  // Dirty bits of the drawing state.
  enum : uint32_t {
    kDirtyPipeline = 1,
    kDirtyVertexBuffers = 2,
    kDirtyIndexBuffer = 4,
    kDirtyViewport = 8,
    kDirtyScissor = 16,
    kDirtyBlendFactor = 32,
    kDirtyStencilRef = 64,
    kDirtyTopology = 128,
    kDirtyTargets = 256,
    kDirtyAll = 511,
  };

  VulkanTexture* Own(GpuTexture2D* texture) const;
  VulkanBuffer* Own(GpuBuffer* buffer) const;
  void Barrier(VkCommandBuffer cmd, VulkanTexture* texture, VkImageLayout layout);
  void Retire(Slot& slot);
  template <class T>
  void KeepObject(T* object);
  // A slice of this frame's upload ring; false when no memory is left.
  bool RingAllocate(VkDeviceSize size, VkBuffer* buffer, VkDeviceSize* offset, uint8_t** mapped);
  // A slice for a vertex buffer bound at `slot`: when it can, in the bound chunk a
  // whole number of vertices after the bound slice, so that the draw reaches it
  // through its vertex offset instead of a new binding.
  bool RingAllocateVertices(uint32_t slot, VkDeviceSize size, VkBuffer* buffer, VkDeviceSize* offset,
                            uint8_t** mapped);
  // Points the buffer at a fresh ring slice holding its CPU copy.
  bool Rename(VulkanBuffer* buffer);
  // Copies renamed buffers' last slices home before the command buffer ends.
  void Settle(VkCommandBuffer cmd);
  void MarkBufferRebound(VulkanBuffer* buffer);
  // Writes bytes into a buffer's home copy from the command buffer (outside a render pass).
  bool WriteHome(VulkanBuffer* buffer, VkDeviceSize offset, VkDeviceSize size, const void* data);
  bool ReadShadowBack(VulkanBuffer* buffer);
  void SetBuffers(StageBindings& stage, uint32_t start, uint32_t count, GpuBuffer* const* buffers);
  void SetViews(StageBindings& stage, uint32_t start, uint32_t count, GpuShaderResourceView* const* views);
  void SetSamplers(StageBindings& stage, uint32_t start, uint32_t count, GpuSamplerState* const* samplers);
  // Everything a draw needs recorded; false when it cannot happen.
  bool PrepareDraw();
  bool BeginPass(VkCommandBuffer cmd);
  bool PrepareViews(VkCommandBuffer cmd, const VulkanShaderStage* stage, const StageBindings& bindings);
  // The stage's set for its bindings (`bindings.set`, null for a shader that
  // reads nothing) and dynamic offsets: one written earlier in this command
  // buffer with the same contents, else a new one.
  bool ResolveSet(const VulkanShaderStage& stage, StageBindings& bindings);
  // After a rename: the same set with new offsets when its buffers stayed, else ResolveSet.
  bool RefreshSet(const VulkanShaderStage& stage, StageBindings& bindings);
  // Looks the stage's set up again when its bindings changed or moved.
  bool UpdateStage(const VulkanShaderStage& stage, StageBindings& bindings);
  // Binds the sets of `count` stages from set index `first` in one call; stages
  // whose set and offsets are bound already are left out.
  void BindSets(VkCommandBuffer cmd, VkPipelineBindPoint point, VkPipelineLayout layout, uint32_t first,
                StageBindings* const* stages, uint32_t count);
  VkDescriptorSet AllocateSet(VkDescriptorSetLayout layout);
  uint32_t TargetSize(uint32_t* width, uint32_t* height) const;

  VulkanCore* core_;
  VulkanDevice* device_;
  std::array<Slot, kSlots> slots_;
  int current_ = 0;
  bool recording_ = false;
  uint64_t serial_ = 0;     // the command buffer being recorded (or the next one)
  uint64_t completed_ = 0;  // every command buffer up to this one has finished
  std::vector<GpuPtr<VulkanBuffer>> renamed_;

  // Drawing state.
  StageBindings stages_[kStages];
  GpuPtr<GpuVertexShader> vertex_shader_;
  GpuPtr<GpuPixelShader> pixel_shader_;
  GpuPtr<GpuComputeShader> compute_shader_;
  GpuPtr<GpuInputLayout> input_layout_;
  GpuPtr<VulkanBuffer> vertex_buffers_[kGpuVertexBufferSlots];
  uint32_t vertex_strides_[kGpuVertexBufferSlots] = {};
  uint32_t vertex_offsets_[kGpuVertexBufferSlots] = {};
  GpuPtr<VulkanBuffer> index_buffer_;
  GpuIndexFormat index_format_ = GpuIndexFormat::kUint16;
  uint32_t index_offset_ = 0;
  GpuTopology topology_ = GpuTopology::kUndefined;
  GpuPtr<GpuRasterizerState> raster_;
  GpuPtr<GpuBlendState> blend_;
  GpuPtr<GpuDepthStencilState> depth_;
  float blend_factor_[4] = {1, 1, 1, 1};
  uint32_t stencil_ref_ = 0;
  GpuViewport viewports_[kVulkanMaxViewports];
  uint32_t viewport_count_ = 0;  // 0: the whole target
  GpuRect scissors_[kVulkanMaxViewports];
  uint32_t scissor_count_ = 0;
  uint32_t sample_mask_ = 0xFFFFFFFFu;
  GpuPtr<GpuRenderTargetView> targets_[kGpuRenderTargetSlots];
  uint32_t target_count_ = 0;
  GpuPtr<GpuDepthStencilView> depth_target_;
  GpuPtr<GpuUnorderedAccessView> uavs_[kGpuUnorderedAccessSlots];
  uint32_t dirty_ = kDirtyAll;

  // What the command buffer has now.
  VkBuffer bound_vertex_buffers_[kGpuVertexBufferSlots] = {};
  VkDeviceSize bound_vertex_offsets_[kGpuVertexBufferSlots] = {};
  uint32_t bound_vertex_count_ = 0;  // 0: nothing bound (bind before the next draw)
  // Vertices the draws add to their first vertex (or vertex offset): the one
  // vertex slot moved by this many whole vertices since it was bound.
  int32_t vertex_shift_ = 0;
  bool in_pass_ = false;
  VkPipeline bound_pipeline_ = VK_NULL_HANDLE;
  VkPipelineLayout bound_layout_ = VK_NULL_HANDLE;
  VkPipelineLayout pipeline_layout_ = VK_NULL_HANDLE;  // of the current graphics pipeline
  VkPipeline compute_pipeline_ = VK_NULL_HANDLE;
  bool compute_dirty_ = true;
  VulkanPipelineKey key_;
  uint32_t pass_width_ = 0, pass_height_ = 0;
  VulkanRepeatedFrame repeated_;
  uint64_t repeated_lists_ = 0;
  int executing_ = 0;  // command lists being replayed (nested ones count too)
  // Scratch for descriptor writes (no allocation per draw).
  std::vector<VkWriteDescriptorSet> writes_;
  std::vector<VkDescriptorBufferInfo> buffer_infos_;
  std::vector<VkDescriptorImageInfo> image_infos_;
};

class VulkanDevice final : public GpuDevice {
 public:
  explicit VulkanDevice(VulkanCore* core)
      : core_(GpuPtr<VulkanCore>::Share(core)), pipelines_(core), immediate_(core, this) {}
  ~VulkanDevice() override;
  bool Init();

  GpuBackendKind kind() const override { return GpuBackendKind::kVulkan; }
  const GpuAdapterDesc& adapter() const override { return core_->adapter; }
  GpuPtr<GpuTexture2D> CreateTexture2D(const GpuTextureDesc& desc, const GpuInitialData* initial) override;
  GpuPtr<GpuRenderTargetView> CreateRenderTargetView(GpuTexture2D* texture) override;
  GpuPtr<GpuDepthStencilView> CreateDepthStencilView(GpuTexture2D* texture) override;
  GpuPtr<GpuDepthStencilView> CreateReadOnlyDepthStencilView(GpuTexture2D* texture) override;
  GpuPtr<GpuShaderResourceView> CreateShaderResourceView(GpuTexture2D* texture,
                                                         const GpuShaderResourceViewDesc* desc) override;
  GpuPtr<GpuSamplerState> CreateSamplerState(const GpuSamplerDesc& desc) override;
  GpuPtr<GpuPixelShader> CreatePixelShader(const void* byte_code, size_t size) override;
  GpuPtr<GpuVertexShader> CreateVertexShader(const void* byte_code, size_t size) override;
  GpuPtr<GpuBuffer> CreateBuffer(const GpuBufferDesc& desc, const GpuInitialData* initial) override;
  GpuPtr<GpuUnorderedAccessView> CreateUnorderedAccessView(GpuBuffer* buffer,
                                                           const GpuUnorderedAccessViewDesc& desc) override;
  GpuPtr<GpuShaderResourceView> CreateBufferShaderResourceView(GpuBuffer* buffer,
                                                               const GpuBufferViewDesc& desc) override;
  GpuPtr<GpuComputeShader> CreateComputeShader(const void* byte_code, size_t size) override;
  GpuPtr<GpuInputLayout> CreateInputLayout(const GpuInputElementDesc* elements, uint32_t count,
                                           const void* vertex_shader_byte_code, size_t size) override;
  GpuPtr<GpuBlendState> CreateBlendState(const GpuBlendDesc& desc) override;
  GpuPtr<GpuDepthStencilState> CreateDepthStencilState(const GpuDepthStencilDesc& desc) override;
  GpuPtr<GpuRasterizerState> CreateRasterizerState(const GpuRasterizerDesc& desc) override;
  GpuPtr<GpuQuery> CreateQuery(GpuQueryType type) override;
  GpuPtr<GpuContext> CreateDeferredContext() override {
    return GpuPtr<GpuContext>::Adopt(new GpuDeferredContext(nullptr, "deferred"));
  }
  GpuContext* GetImmediateContext() override { return &immediate_; }
  GpuPtr<GpuSwapChain> CreateSwapChain(const GpuSwapChainDesc& desc) override;
  bool IsDeviceLost() override { return core_->lost.load(std::memory_order_acquire); }
  void SimulateDeviceLost() override { core_->lost.store(true, std::memory_order_release); }
  uint64_t GetPipelineCompileCount() override { return pipelines_.compiled(); }

  VulkanCore* core() { return core_.get(); }
  VulkanContext* immediate() { return &immediate_; }
  VulkanPipelines& pipelines() { return pipelines_; }
  // The states null stands for (Direct3D's defaults).
  VulkanBlendState* default_blend() { return default_blend_.get(); }
  VulkanDepthStencilState* default_depth() { return default_depth_.get(); }
  VulkanRasterizerState* default_raster() { return default_raster_.get(); }
  // Bound in place of empty slots a shader reads.
  VulkanBuffer* dummy_buffer() { return dummy_buffer_.get(); }
  GpuShaderResourceView* dummy_view() const { return dummy_view_.get(); }
  GpuSamplerState* dummy_sampler() const { return dummy_sampler_.get(); }
  // Runs a one-off command buffer now and waits for it (initial data, read-back).
  bool RunNow(const std::function<void(VkCommandBuffer)>& record);
  bool MakeBufferMemory(VkDeviceSize size, VkBufferUsageFlags usage, bool host, VkBuffer* buffer,
                        VulkanAllocation* memory);

 private:
  // Both kinds of depth view, after the same checks.
  GpuPtr<GpuDepthStencilView> _DepthStencilView(GpuTexture2D* texture, bool read_only);
  // A texture of that description holding `storage` pixels: an image, or a mapped buffer for staging.
  GpuPtr<VulkanTexture> Make(const GpuTextureDesc& desc, GpuFormat storage);
  bool Upload(VulkanTexture* texture, const GpuInitialData* initial);
  // Runs a one-off command buffer now and waits for it (initial data).
  bool PrepareStage(const void* byte_code, size_t size, GpuShaderStage stage, VulkanShaderStage* out);
  uint32_t Intern(const void* bytes, size_t size);

  GpuPtr<VulkanCore> core_;
  VulkanPipelines pipelines_;
  VulkanContext immediate_;
  GpuPtr<VulkanBlendState> default_blend_;
  GpuPtr<VulkanDepthStencilState> default_depth_;
  GpuPtr<VulkanRasterizerState> default_raster_;
  GpuPtr<VulkanBuffer> dummy_buffer_;
  GpuPtr<GpuTexture2D> dummy_texture_;
  GpuPtr<GpuShaderResourceView> dummy_view_;
  GpuPtr<GpuSamplerState> dummy_sampler_;
  std::mutex intern_mutex_;
  std::map<std::string, uint32_t> interned_;
};

// Makes the swap chain of the device (gpu_vulkan_swap_chain.cpp).
GpuPtr<GpuSwapChain> CreateVulkanSwapChain(VulkanDevice* device, const GpuSwapChainDesc& desc);

}  // namespace platform
