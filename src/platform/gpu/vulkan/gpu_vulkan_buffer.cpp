// The Vulkan backend's buffers and how the CPU rewrites them.
//
// Direct3D lets a buffer be rewritten between two draws of one pass; Vulkan
// cannot copy inside a render pass. Small buffers the CPU writes (up to
// VulkanBuffer::kShadowLimit) therefore keep a CPU copy: a write inside a
// frame updates the copy and points the buffer at a fresh slice of this
// frame's upload ring, which later draws read; before the command buffer ends
// the last slice is copied home. Larger default buffers end the render pass
// and copy; larger dynamic buffers hand out host-visible versions in turn
// (a discard takes one the GPU has finished with).
#include <algorithm>
#include <cstring>

#include "platform/bc_decoder.h"
#include "platform/gpu/gpu_object_validation.h"
#include "platform/gpu/vulkan/gpu_vulkan.h"

namespace platform {
namespace {

constexpr VkDeviceSize kRingChunk = VkDeviceSize{4} << 20;
constexpr uint32_t kMaxBufferSize = 128u << 20;  // the null backend's limit too

VkDeviceSize AlignUp(VkDeviceSize value, VkDeviceSize alignment) { return (value + alignment - 1) / alignment * alignment; }

void HostReadBarrier(VkCommandBuffer cmd) {
  auto barrier = VkStruct<VkMemoryBarrier>(VK_STRUCTURE_TYPE_MEMORY_BARRIER);
  barrier.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
  barrier.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
  vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &barrier, 0, nullptr,
                       0, nullptr);
}

VkBufferUsageFlags UsageOf(const GpuBufferDesc& desc) {
  VkBufferUsageFlags usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
  if (desc.bind & kGpuBindVertexBuffer) usage |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
  if (desc.bind & kGpuBindIndexBuffer) usage |= VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
  if (desc.bind & kGpuBindConstantBuffer) usage |= VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
  if (desc.bind & (kGpuBindShaderResource | kGpuBindUnorderedAccess | kGpuBindStreamOutput))
    usage |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
  return usage;
}

}  // namespace

VulkanBuffer::~VulkanBuffer() {
  VkDevice device = core->device;
  if (buffer) vkDestroyBuffer(device, buffer, nullptr);
  core->allocator.Free(&memory);
  for (Version& v : versions) {
    if (v.buffer) vkDestroyBuffer(device, v.buffer, nullptr);
    core->allocator.Free(&v.memory);
  }
}

bool VulkanDevice::MakeBufferMemory(VkDeviceSize size, VkBufferUsageFlags usage, bool host, VkBuffer* buffer,
                                    VulkanAllocation* memory) {
  VulkanCore* core = core_.get();
  auto info = VkStruct<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
  info.size = size;
  info.usage = usage;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  if (!core->Check(vkCreateBuffer(core->device, &info, nullptr, buffer))) {
    *buffer = VK_NULL_HANDLE;
    return false;
  }
  VkMemoryRequirements requirements;
  vkGetBufferMemoryRequirements(core->device, *buffer, &requirements);
  const VkMemoryPropertyFlags required =
      host ? VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT : 0;
  const VkMemoryPropertyFlags preferred = host ? 0 : VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
  if (!core->allocator.Allocate(requirements, required, preferred, false, memory) ||
      !core->Check(vkBindBufferMemory(core->device, *buffer, memory->memory, memory->offset))) {
    vkDestroyBuffer(core->device, *buffer, nullptr);
    *buffer = VK_NULL_HANDLE;
    core->allocator.Free(memory);
    return false;
  }
  return true;
}

GpuPtr<GpuBuffer> VulkanDevice::CreateBuffer(const GpuBufferDesc& desc, const GpuInitialData* initial) {
  const bool has_data = initial != nullptr && initial->data != nullptr;
  if (GpuValidateBufferDesc(desc, kMaxBufferSize) != nullptr || (desc.usage == GpuUsage::kImmutable && !has_data))
    return nullptr;
  auto held = GpuPtr<VulkanBuffer>::Adopt(new VulkanBuffer(desc, core_.get()));
  VulkanBuffer* b = held.get();
  const VkBufferUsageFlags usage = UsageOf(desc);
  const bool gpu_writes = (desc.bind & (kGpuBindUnorderedAccess | kGpuBindStreamOutput)) != 0;
  const bool cpu_writes = desc.usage == GpuUsage::kDefault || desc.usage == GpuUsage::kDynamic;

  if (desc.usage == GpuUsage::kDynamic && desc.size > VulkanBuffer::kShadowLimit) {
    b->versions.emplace_back();
    VulkanBuffer::Version& v = b->versions.back();
    if (!MakeBufferMemory(desc.size, usage, true, &v.buffer, &v.memory)) return nullptr;
    std::memset(v.memory.mapped, 0, desc.size);
    if (has_data) std::memcpy(v.memory.mapped, initial->data, desc.size);
    b->current = v.buffer;
    b->current_mapped = static_cast<uint8_t*>(v.memory.mapped);
    return held;
  }
  const bool host = desc.usage == GpuUsage::kStaging;
  if (!MakeBufferMemory(desc.size, usage, host, &b->buffer, &b->memory)) return nullptr;
  b->current = b->buffer;
  b->current_mapped = static_cast<uint8_t*>(b->memory.mapped);
  if (cpu_writes && !gpu_writes && desc.size <= VulkanBuffer::kShadowLimit) {
    b->shadow.assign(desc.size, 0);
    if (has_data) std::memcpy(b->shadow.data(), initial->data, desc.size);
  }
  if (host) {
    std::memset(b->memory.mapped, 0, desc.size);
    if (has_data) std::memcpy(b->memory.mapped, initial->data, desc.size);
    return held;
  }
  // The home copy starts with the data (or zeroes): written directly when the
  // memory is host-visible, else through a temporary buffer.
  if (b->memory.mapped) {
    if (has_data)
      std::memcpy(b->memory.mapped, initial->data, desc.size);
    else
      std::memset(b->memory.mapped, 0, desc.size);
    return held;
  }
  VkBuffer temporary = VK_NULL_HANDLE;
  VulkanAllocation temporary_memory;
  if (!MakeBufferMemory(desc.size, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true, &temporary, &temporary_memory))
    return nullptr;
  if (has_data)
    std::memcpy(temporary_memory.mapped, initial->data, desc.size);
  else
    std::memset(temporary_memory.mapped, 0, desc.size);
  const bool ok = RunNow([&](VkCommandBuffer cmd) {
    VkBufferCopy copy{0, 0, desc.size};
    vkCmdCopyBuffer(cmd, temporary, b->buffer, 1, &copy);
  });
  vkDestroyBuffer(core_->device, temporary, nullptr);
  core_->allocator.Free(&temporary_memory);
  return ok ? GpuPtr<GpuBuffer>(held) : nullptr;
}

GpuPtr<GpuShaderResourceView> VulkanDevice::CreateBufferShaderResourceView(GpuBuffer* buffer,
                                                                           const GpuBufferViewDesc& desc) {
  if (buffer == nullptr || buffer->device_tag() != core_.get()) return nullptr;
  uint32_t first = 0, count = 0, bytes = 0;
  if (GpuValidateBufferShaderResourceViewDesc(buffer->desc(), desc, &first, &count, &bytes) != nullptr) return nullptr;
  return GpuPtr<GpuShaderResourceView>::Adopt(new VulkanShaderResourceView(
      buffer, desc, VkDeviceSize{first} * bytes, VkDeviceSize{count} * bytes, core_.get()));
}

GpuPtr<GpuUnorderedAccessView> VulkanDevice::CreateUnorderedAccessView(GpuBuffer* buffer,
                                                                       const GpuUnorderedAccessViewDesc& desc) {
  if (buffer == nullptr || buffer->device_tag() != core_.get() || !(buffer->desc().bind & kGpuBindUnorderedAccess))
    return nullptr;
  uint32_t first = 0, count = 0, bytes = 0;
  if (GpuValidateUnorderedAccessViewDesc(buffer->desc(), desc, &first, &count, &bytes) != nullptr) return nullptr;
  return GpuPtr<GpuUnorderedAccessView>::Adopt(new VulkanUnorderedAccessView(
      buffer, desc, VkDeviceSize{first} * bytes, VkDeviceSize{count} * bytes));
}

// ---------------------------------------------------------------------------
// Context: the upload ring and renaming

VulkanBuffer* VulkanContext::Own(GpuBuffer* buffer) const {
  if (buffer == nullptr || buffer->device_tag() != core_) return nullptr;
  return static_cast<VulkanBuffer*>(buffer);
}

bool VulkanContext::RingAllocate(VkDeviceSize size, VkBuffer* buffer, VkDeviceSize* offset, uint8_t** mapped) {
  if (Begin() == VK_NULL_HANDLE) return false;  // the slot's earlier work is done once it is begun
  Slot& slot = slots_[current_];
  const VkDeviceSize alignment = core_->uniform_alignment;
  for (RingChunk& chunk : slot.ring) {
    const VkDeviceSize start = AlignUp(chunk.used, alignment);
    if (start + size > chunk.memory.size) continue;
    chunk.used = start + size;
    *buffer = chunk.buffer;
    *offset = start;
    *mapped = static_cast<uint8_t*>(chunk.memory.mapped) + start;
    return true;
  }
  RingChunk chunk;
  const VkBufferUsageFlags usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_VERTEX_BUFFER_BIT |
                                   VK_BUFFER_USAGE_INDEX_BUFFER_BIT | VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT |
                                   VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
  if (!device_->MakeBufferMemory(std::max(kRingChunk, AlignUp(size, alignment)), usage, true, &chunk.buffer,
                                 &chunk.memory))
    return false;
  chunk.used = size;
  *buffer = chunk.buffer;
  *offset = 0;
  *mapped = static_cast<uint8_t*>(chunk.memory.mapped);
  slot.ring.push_back(chunk);
  return true;
}

void VulkanContext::MarkBufferRebound(VulkanBuffer* buffer) {
  if (buffer->bound == 0) return;
  for (const auto& vb : vertex_buffers_)
    if (vb.get() == buffer) dirty_ |= kDirtyVertexBuffers;
  if (index_buffer_.get() == buffer) dirty_ |= kDirtyIndexBuffer;
  for (StageBindings& stage : stages_)
    for (const auto& cb : stage.constant_buffers)
      if (cb.get() == buffer) stage.renamed = true;
}

bool VulkanContext::RingAllocateVertices(uint32_t slot, VkDeviceSize size, VkBuffer* buffer, VkDeviceSize* offset,
                                         uint8_t** mapped) {
  const VkDeviceSize stride = vertex_strides_[slot];
  if (Begin() != VK_NULL_HANDLE && slot < bound_vertex_count_ && stride > 0 && stride % 4 == 0) {
    for (RingChunk& chunk : slots_[current_].ring) {
      if (chunk.buffer != bound_vertex_buffers_[slot]) continue;
      // The bound slice starts at `home`; the new one a whole number of vertices later.
      const VkDeviceSize home = bound_vertex_offsets_[slot] - vertex_offsets_[slot];
      if (bound_vertex_offsets_[slot] < vertex_offsets_[slot] || chunk.used < home) break;
      const VkDeviceSize start = home + (chunk.used - home + stride - 1) / stride * stride;
      if (start + size > chunk.memory.size) break;
      chunk.used = start + size;
      *buffer = chunk.buffer;
      *offset = start;
      *mapped = static_cast<uint8_t*>(chunk.memory.mapped) + start;
      return true;
    }
  }
  return RingAllocate(size, buffer, offset, mapped);
}

bool VulkanContext::Rename(VulkanBuffer* buffer) {
  VkBuffer slice = VK_NULL_HANDLE;
  VkDeviceSize offset = 0;
  uint8_t* mapped = nullptr;
  const uint32_t size = buffer->desc().size;
  // A buffer only ever bound for vertices (the draw code's upload buffers) and
  // bound now: its slices follow each other in whole vertices.
  uint32_t vertex_slot = kGpuVertexBufferSlots;
  if (buffer->desc().bind == kGpuBindVertexBuffer && buffer->bound != 0)
    for (uint32_t i = 0; i < kGpuVertexBufferSlots && vertex_slot == kGpuVertexBufferSlots; ++i)
      if (vertex_buffers_[i].get() == buffer) vertex_slot = i;
  const bool ok = vertex_slot < kGpuVertexBufferSlots ? RingAllocateVertices(vertex_slot, size, &slice, &offset, &mapped)
                                                      : RingAllocate(size, &slice, &offset, &mapped);
  if (!ok) return false;
  std::memcpy(mapped, buffer->shadow.data(), size);
  if (buffer->renamed != serial_) renamed_.push_back(GpuPtr<VulkanBuffer>::Share(buffer));
  buffer->current = slice;
  buffer->current_offset = offset;
  buffer->current_mapped = mapped;
  buffer->renamed = serial_;
  MarkBufferRebound(buffer);
  return true;
}

void VulkanContext::Settle(VkCommandBuffer cmd) {
  if (renamed_.empty()) return;
  bool barrier = false;
  for (const GpuPtr<VulkanBuffer>& b : renamed_) {
    if (b->renamed != serial_) continue;
    if (!barrier) VulkanGlobalBarrier(cmd);
    barrier = true;
    VkBufferCopy copy{b->current_offset, 0, b->desc().size};
    vkCmdCopyBuffer(cmd, b->current, b->buffer, 1, &copy);
    KeepObject(b.get());
  }
  if (barrier) VulkanGlobalBarrier(cmd);
  for (const GpuPtr<VulkanBuffer>& b : renamed_) {
    if (b->renamed != serial_) continue;
    b->current = b->buffer;
    b->current_offset = 0;
    b->current_mapped = static_cast<uint8_t*>(b->memory.mapped);
    b->renamed = 0;
  }
  renamed_.clear();
}

bool VulkanContext::WriteHome(VulkanBuffer* buffer, VkDeviceSize offset, VkDeviceSize size, const void* data) {
  VkBuffer slice = VK_NULL_HANDLE;
  VkDeviceSize slice_offset = 0;
  uint8_t* mapped = nullptr;
  if (!RingAllocate(size, &slice, &slice_offset, &mapped)) return false;
  std::memcpy(mapped, data, size);
  VkCommandBuffer cmd = Begin();
  EndPass();
  VulkanGlobalBarrier(cmd);
  VkBufferCopy copy{slice_offset, offset, size};
  vkCmdCopyBuffer(cmd, slice, buffer->buffer, 1, &copy);
  VulkanGlobalBarrier(cmd);
  KeepObject(buffer);
  return true;
}

// The GPU wrote the home copy (a copy destination): the CPU copy is brought back.
bool VulkanContext::ReadShadowBack(VulkanBuffer* buffer) {
  Submit(VK_NULL_HANDLE, VK_NULL_HANDLE);
  WaitIdle();
  if (core_->lost.load(std::memory_order_acquire)) return false;
  const VkDeviceSize size = buffer->desc().size;
  if (buffer->memory.mapped) {
    std::memcpy(buffer->shadow.data(), buffer->memory.mapped, size);
  } else {
    VkBuffer temporary = VK_NULL_HANDLE;
    VulkanAllocation memory;
    if (!device_->MakeBufferMemory(size, VK_BUFFER_USAGE_TRANSFER_DST_BIT, true, &temporary, &memory)) return false;
    const bool ok = device_->RunNow([&](VkCommandBuffer cmd) {
      VkBufferCopy copy{0, 0, size};
      vkCmdCopyBuffer(cmd, buffer->buffer, temporary, 1, &copy);
      HostReadBarrier(cmd);
    });
    if (ok) std::memcpy(buffer->shadow.data(), memory.mapped, size);
    vkDestroyBuffer(core_->device, temporary, nullptr);
    core_->allocator.Free(&memory);
    if (!ok) return false;
  }
  buffer->shadow_valid = true;
  return true;
}

// ---------------------------------------------------------------------------
// Context: buffer calls

void VulkanContext::UpdateBuffer(GpuBuffer* buffer, uint32_t offset, uint32_t size, const void* data) {
  VulkanBuffer* b = Own(buffer);
  if (b == nullptr || data == nullptr || size == 0 || b->desc().usage != GpuUsage::kDefault) return;
  if (offset > b->desc().size || size > b->desc().size - offset) return;
  // Rewriting the bytes it holds is no change for the write clock (an idle
  // frame sets its constants to the same values every frame).
  if (!b->shadowed() || !b->shadow_valid || std::memcmp(b->shadow.data() + offset, data, size) != 0)
    b->written = VulkanWriteStamp();
  if (b->shadowed()) {
    const bool whole = offset == 0 && size == b->desc().size;
    if (!b->shadow_valid && !whole && !ReadShadowBack(b)) return;
    std::memcpy(b->shadow.data() + offset, data, size);
    b->shadow_valid = true;
    if (in_pass_ || b->renamed == serial_) {
      if (Rename(b)) return;
    }
    if (b->renamed == serial_) return;  // no ring memory: the copy waits for the next rename
    WriteHome(b, offset, size, data);
    return;
  }
  WriteHome(b, offset, size, data);
}

bool VulkanContext::MapBuffer(GpuBuffer* buffer, GpuMapMode mode, void** data) {
  VulkanBuffer* b = Own(buffer);
  if (data) *data = nullptr;
  if (b == nullptr || data == nullptr) return false;
  b->written = VulkanWriteStamp();
  const GpuUsage usage = b->desc().usage;
  if (usage == GpuUsage::kStaging) {
    if (mode != GpuMapMode::kRead && mode != GpuMapMode::kWrite && mode != GpuMapMode::kReadWrite) return false;
    Submit(VK_NULL_HANDLE, VK_NULL_HANDLE);
    WaitIdle();
    if (core_->lost.load(std::memory_order_acquire)) return false;
    *data = b->memory.mapped;
    return true;
  }
  if (usage != GpuUsage::kDynamic || (mode != GpuMapMode::kWriteDiscard && mode != GpuMapMode::kWriteNoOverwrite))
    return false;
  b->map_mode = mode;
  if (b->shadowed()) {
    if (mode == GpuMapMode::kWriteNoOverwrite && !b->shadow_valid && !ReadShadowBack(b)) return false;
    *data = b->shadow.data();
    return true;
  }
  if (mode == GpuMapMode::kWriteDiscard) {
    // The version in use may still be read by the GPU: take one that is free.
    b->versions[b->version].serial = serial_;
    uint32_t pick = UINT32_MAX;
    for (uint32_t i = 0; i < b->versions.size(); ++i)
      if (i != b->version && b->versions[i].serial <= completed_) pick = i;
    if (pick == UINT32_MAX) {
      VulkanBuffer::Version v;
      if (device_->MakeBufferMemory(b->desc().size, UsageOf(b->desc()), true, &v.buffer, &v.memory)) {
        b->versions.push_back(v);
        pick = static_cast<uint32_t>(b->versions.size() - 1);
      } else {
        pick = b->version;  // no memory: the old one is overwritten
      }
    }
    b->version = pick;
    b->current = b->versions[pick].buffer;
    b->current_mapped = static_cast<uint8_t*>(b->versions[pick].memory.mapped);
    MarkBufferRebound(b);
  }
  *data = b->current_mapped;
  return true;
}

void VulkanContext::UnmapBuffer(GpuBuffer* buffer) {
  VulkanBuffer* b = Own(buffer);
  if (b == nullptr || b->desc().usage != GpuUsage::kDynamic || !b->shadowed()) return;
  b->shadow_valid = true;
  // A slice this command buffer has not been submitted with yet can take the
  // new bytes in place when the caller promised not to overwrite what draws read.
  if (b->map_mode == GpuMapMode::kWriteNoOverwrite && b->renamed == serial_ && recording_) {
    std::memcpy(b->current_mapped, b->shadow.data(), b->desc().size);
    return;
  }
  if (!Rename(b)) {
    // No command buffer (a lost device): keep the home copy in step where it can be reached.
    if (b->memory.mapped && core_->lost.load(std::memory_order_acquire))
      std::memcpy(b->memory.mapped, b->shadow.data(), b->desc().size);
  }
}

void VulkanContext::CopyBuffer(GpuBuffer* destination, GpuBuffer* source) {
  VulkanBuffer* dst = Own(destination);
  VulkanBuffer* src = Own(source);
  if (dst == nullptr || src == nullptr || dst == src || dst->desc().size != src->desc().size) return;
  if (dst->desc().usage == GpuUsage::kImmutable) return;
  dst->written = VulkanWriteStamp();
  const uint32_t size = dst->desc().size;
  if (dst->shadowed() && src->shadowed() && src->shadow_valid) {
    // Both copies are on the CPU: no need to leave the render pass.
    std::memcpy(dst->shadow.data(), src->shadow.data(), size);
    dst->shadow_valid = true;
    if ((in_pass_ || dst->renamed == serial_) && Rename(dst)) return;
    WriteHome(dst, 0, size, dst->shadow.data());
    return;
  }
  VkCommandBuffer cmd = Begin();
  if (cmd == VK_NULL_HANDLE) return;
  EndPass();
  VkBuffer target = dst->current;
  VkDeviceSize target_offset = dst->current_offset;
  if (dst->shadowed()) {
    target = dst->buffer;
    target_offset = 0;
    if (dst->renamed == serial_) {
      dst->renamed = 0;  // the copy is the newest contents; the slice is dropped
      dst->current = dst->buffer;
      dst->current_offset = 0;
      dst->current_mapped = static_cast<uint8_t*>(dst->memory.mapped);
      MarkBufferRebound(dst);
    }
    dst->shadow_valid = false;
  }
  VulkanGlobalBarrier(cmd);
  VkBufferCopy copy{src->current_offset, target_offset, size};
  vkCmdCopyBuffer(cmd, src->current, target, 1, &copy);
  VulkanGlobalBarrier(cmd);
  if (dst->desc().usage == GpuUsage::kStaging) HostReadBarrier(cmd);
  KeepObject(dst);
  KeepObject(src);
}

void VulkanContext::UpdateTexture(GpuTexture2D* texture, uint32_t subresource, const GpuRect* rect, const void* data,
                                  uint32_t row_pitch) {
  VulkanTexture* t = Own(texture);
  if (t == nullptr || data == nullptr || t->is_buffer() || t->desc().usage != GpuUsage::kDefault) return;
  const GpuTextureDesc& desc = t->desc();
  if (subresource >= desc.mip_levels * desc.array_size) return;
  if ((t->aspect() & VK_IMAGE_ASPECT_STENCIL_BIT) != 0) return;  // packed depth-stencil: no upload path
  const uint32_t mip = subresource % desc.mip_levels, slice = subresource / desc.mip_levels;
  const uint32_t mip_width = GpuMipSize(desc.width, mip), mip_height = GpuMipSize(desc.height, mip);
  GpuRect r{0, 0, static_cast<int32_t>(mip_width), static_cast<int32_t>(mip_height)};
  if (rect != nullptr) r = *rect;
  if (r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top || r.right > static_cast<int32_t>(mip_width) ||
      r.bottom > static_cast<int32_t>(mip_height))
    return;
  const bool compressed = GpuFormatIsCompressed(desc.format);
  if (compressed) {
    // Whole blocks only (a block may hang over the level's edge).
    auto aligned = [](int32_t v, uint32_t size) { return v % 4 == 0 || static_cast<uint32_t>(v) == size; };
    if (r.left % 4 || r.top % 4 || !aligned(r.right, mip_width) || !aligned(r.bottom, mip_height)) return;
  }
  const uint32_t width = static_cast<uint32_t>(r.Width()), height = static_cast<uint32_t>(r.Height());
  const uint32_t in_row = GpuFormatRowPitch(desc.format, width);
  const uint32_t rows = GpuFormatRowCount(desc.format, height);
  const uint32_t pitch = row_pitch ? row_pitch : in_row;
  if (pitch < in_row) return;
  const uint32_t out_row = GpuFormatRowPitch(t->storage, width);
  const VkDeviceSize bytes = VkDeviceSize{out_row} * GpuFormatRowCount(t->storage, height);
  VkBuffer ring = VK_NULL_HANDLE;
  VkDeviceSize offset = 0;
  uint8_t* mapped = nullptr;
  if (!RingAllocate(bytes, &ring, &offset, &mapped)) return;
  const auto* in = static_cast<const uint8_t*>(data);
  if (t->storage != desc.format) {
    if (!DecodeBlockCompressed(desc.format, in, pitch, width, height, mapped, out_row)) return;
  } else {
    for (uint32_t y = 0; y < rows; ++y) std::memcpy(mapped + size_t{y} * out_row, in + size_t{y} * pitch, in_row);
  }
  VkCommandBuffer cmd = Begin();
  EndPass();
  Transition(cmd, t, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
  VkBufferImageCopy region{};
  region.bufferOffset = offset;
  region.imageSubresource = {t->copy_aspect(), mip, slice, 1};
  region.imageOffset = {r.left, r.top, 0};
  region.imageExtent = {width, height, 1};
  vkCmdCopyBufferToImage(cmd, ring, t->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
  Keep(t);
}

}  // namespace platform
