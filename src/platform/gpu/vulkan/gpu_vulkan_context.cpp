// The Vulkan backend's immediate context: clears, copies and scaled copies
// recorded into a ring of command buffers.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gpu/gpu_context_state.h"
#include "platform/gpu/vulkan/gpu_vulkan.h"

namespace platform {
namespace {

bool RectInside(const GpuRect& r, const GpuTextureDesc& d) {
  return r.left >= 0 && r.top >= 0 && r.right > r.left && r.bottom > r.top &&
         r.right <= static_cast<int32_t>(d.width) && r.bottom <= static_cast<int32_t>(d.height);
}

// The formats scaled copies work on.
bool IsColor(GpuFormat f) { return f == GpuFormat::kRgba8Unorm || f == GpuFormat::kBgra8Unorm; }

// Copies into staging buffers are read by the CPU after the fence.
void HostReadBarrier(VkCommandBuffer cmd) {
  auto barrier = VkStruct<VkMemoryBarrier>(VK_STRUCTURE_TYPE_MEMORY_BARRIER);
  barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
  barrier.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
  vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &barrier, 0, nullptr, 0,
                       nullptr);
}

}  // namespace

void VulkanGlobalBarrier(VkCommandBuffer cmd) {
  auto barrier = VkStruct<VkMemoryBarrier>(VK_STRUCTURE_TYPE_MEMORY_BARRIER);
  barrier.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
  barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
  vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 1, &barrier, 0,
                       nullptr, 0, nullptr);
}


VulkanContext::~VulkanContext() {
  Submit(VK_NULL_HANDLE, VK_NULL_HANDLE);
  WaitIdle();
  repeated_.Forget();  // the last list's objects go while the slots still stand
  ClearState();
  for (Slot& slot : slots_) {
    slot.keep.clear();
    if (slot.fence) vkDestroyFence(core_->device, slot.fence, nullptr);
    for (RingChunk& chunk : slot.ring) {
      vkDestroyBuffer(core_->device, chunk.buffer, nullptr);
      core_->allocator.Free(&chunk.memory);
    }
    for (VkDescriptorPool pool : slot.pools) vkDestroyDescriptorPool(core_->device, pool, nullptr);
    if (slot.pool_object) vkDestroyCommandPool(core_->device, slot.pool_object, slot.arena->callbacks());
  }
}

bool VulkanContext::Init() {
  // Descriptor writes of one stage at most (no allocation while drawing).
  writes_.reserve(kGpuConstantBufferSlots + kGpuSamplerSlots + kGpuShaderResourceSlots + kGpuUnorderedAccessSlots);
  // Writes point into it: it must never grow while a set is gathered.
  buffer_infos_.reserve(kGpuConstantBufferSlots + kGpuUnorderedAccessSlots + kGpuShaderResourceSlots);
  image_infos_.reserve(kGpuSamplerSlots + kGpuShaderResourceSlots);
  for (Slot& slot : slots_) {
    slot.arena = std::make_unique<VulkanCommandArena>();
    auto pool = VkStruct<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
    pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    pool.queueFamilyIndex = core_->queue_family;
    if (!core_->Check(vkCreateCommandPool(core_->device, &pool, slot.arena->callbacks(), &slot.pool_object))) {
      slot.pool_object = VK_NULL_HANDLE;
      return false;
    }
    auto alloc = VkStruct<VkCommandBufferAllocateInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO);
    alloc.commandPool = slot.pool_object;
    alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    alloc.commandBufferCount = 1;
    if (!core_->Check(vkAllocateCommandBuffers(core_->device, &alloc, &slot.cmd))) return false;
    slot.arena->Pin();
    auto fence = VkStruct<VkFenceCreateInfo>(VK_STRUCTURE_TYPE_FENCE_CREATE_INFO);
    if (!core_->Check(vkCreateFence(core_->device, &fence, nullptr, &slot.fence))) return false;
  }
  return true;
}

VulkanTexture* VulkanContext::Own(GpuTexture2D* texture) const {
  if (texture == nullptr || texture->device_tag() != core_) return nullptr;
  return static_cast<VulkanTexture*>(texture);
}

void VulkanContext::Retire(Slot& slot) {
  if (slot.pending) {
    core_->Check(vkWaitForFences(core_->device, 1, &slot.fence, VK_TRUE, UINT64_MAX));
    vkResetFences(core_->device, 1, &slot.fence);
    slot.pending = false;
    completed_ = std::max(completed_, slot.serial);
  }
  slot.keep.clear();
  for (RingChunk& chunk : slot.ring) chunk.used = 0;
  for (VkDescriptorPool pool : slot.pools) vkResetDescriptorPool(core_->device, pool, 0);
  slot.pool = 0;
  slot.sets.clear();
}

VkCommandBuffer VulkanContext::Begin() {
  if (core_->lost.load(std::memory_order_acquire)) return VK_NULL_HANDLE;
  Slot& slot = slots_[current_];
  if (!recording_) {
    Retire(slot);
    vkResetCommandBuffer(slot.cmd, 0);
    slot.arena->Rewind();
    auto begin = VkStruct<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    if (!core_->Check(vkBeginCommandBuffer(slot.cmd, &begin))) return VK_NULL_HANDLE;
    recording_ = true;
    slot.serial = ++serial_;
    // A new command buffer has nothing bound.
    dirty_ = kDirtyAll;
    for (StageBindings& stage : stages_) {
      stage.dirty = true;
      stage.bound = VK_NULL_HANDLE;
    }
    compute_dirty_ = true;
    bound_pipeline_ = VK_NULL_HANDLE;
    pipeline_layout_ = VK_NULL_HANDLE;
    bound_vertex_count_ = 0;
    vertex_shift_ = 0;
    in_pass_ = false;
  }
  return slot.cmd;
}

bool VulkanContext::Submit(VkSemaphore wait, VkSemaphore signal) {
  if (!recording_ && wait == VK_NULL_HANDLE && signal == VK_NULL_HANDLE) return true;
  VkCommandBuffer cmd = Begin();
  if (cmd == VK_NULL_HANDLE) {
    // A lost device records nothing: renamed buffers fall back to their home copies.
    for (const GpuPtr<VulkanBuffer>& b : renamed_) {
      b->current = b->buffer;
      b->current_offset = 0;
      b->current_mapped = static_cast<uint8_t*>(b->memory.mapped);
      b->renamed = 0;
    }
    renamed_.clear();
    return false;
  }
  EndPass();
  Settle(cmd);
  Slot& slot = slots_[current_];
  recording_ = false;
  current_ = (current_ + 1) % kSlots;
  if (!core_->Check(vkEndCommandBuffer(cmd))) {
    slot.keep.clear();
    return false;
  }
  const VkPipelineStageFlags wait_stage = VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
  auto info = VkStruct<VkSubmitInfo>(VK_STRUCTURE_TYPE_SUBMIT_INFO);
  info.waitSemaphoreCount = wait ? 1 : 0;
  info.pWaitSemaphores = &wait;
  info.pWaitDstStageMask = &wait_stage;
  info.commandBufferCount = 1;
  info.pCommandBuffers = &cmd;
  info.signalSemaphoreCount = signal ? 1 : 0;
  info.pSignalSemaphores = &signal;
  if (!core_->Check(core_->Submit(info, slot.fence))) {
    slot.keep.clear();
    return false;
  }
  slot.pending = true;
  return true;
}

void VulkanContext::WaitIdle() {
  for (Slot& slot : slots_)
    if (slot.pending) Retire(slot);
}

void VulkanContext::Keep(GpuTexture2D* texture) {
  VulkanTexture* t = Own(texture);
  if (t == nullptr || t->kept == serial_) return;
  t->kept = serial_;
  slots_[current_].keep.push_back(GpuPtr<GpuObject>::Share(t));
}

void VulkanContext::Transition(VkCommandBuffer cmd, VulkanTexture* texture, VkImageLayout layout) {
  EndPass();  // barriers on images belong outside a render pass
  // Every write of an image goes through here: copies, clears and updates
  // into it, and each render pass drawing into it.
  if (layout == VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL || layout == VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL ||
      layout == VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL || layout == VK_IMAGE_LAYOUT_GENERAL ||
      texture->layout == VK_IMAGE_LAYOUT_UNDEFINED)
    texture->written = VulkanWriteStamp();
  if (texture->layout == VK_IMAGE_LAYOUT_UNDEFINED && !GpuFormatIsCompressed(texture->storage)) {
    // A new texture starts out zeroed, like the null backend's (and never shows stale memory).
    // Block-compressed images cannot be cleared; they get their pixels when they are made.
    Barrier(cmd, texture, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    VkImageSubresourceRange range = texture->whole();
    if (texture->aspect() != VK_IMAGE_ASPECT_COLOR_BIT) {
      VkClearDepthStencilValue zero{0.0f, 0};
      vkCmdClearDepthStencilImage(cmd, texture->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1, &range);
    } else {
      VkClearColorValue zero{};
      vkCmdClearColorImage(cmd, texture->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1, &range);
    }
  }
  Barrier(cmd, texture, layout);
}

void VulkanContext::Barrier(VkCommandBuffer cmd, VulkanTexture* texture, VkImageLayout layout) {
  auto barrier = VkStruct<VkImageMemoryBarrier>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER);
  barrier.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
  barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
  barrier.oldLayout = texture->layout;
  barrier.newLayout = layout;
  barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.image = texture->image;
  barrier.subresourceRange = texture->whole();
  vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 0, nullptr, 0,
                       nullptr, 1, &barrier);
  texture->layout = layout;
}

void VulkanContext::ClearRenderTargetView(GpuRenderTargetView* view, const float rgba[4]) {
  VulkanTexture* t = view ? Own(view->texture()) : nullptr;
  if (t == nullptr || t->is_buffer() || t->aspect() != VK_IMAGE_ASPECT_COLOR_BIT) return;
  VkCommandBuffer cmd = Begin();
  if (cmd == VK_NULL_HANDLE) return;
  EndPass();
  Transition(cmd, t, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
  VkClearColorValue color;
  std::memcpy(color.float32, rgba, sizeof(color.float32));
  VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  vkCmdClearColorImage(cmd, t->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &color, 1, &range);
  Keep(t);
}

void VulkanContext::ClearDepthStencilView(GpuDepthStencilView* view, uint32_t flags, float depth, uint8_t stencil) {
  VulkanTexture* t = view ? Own(view->texture()) : nullptr;
  if (t == nullptr || t->is_buffer()) return;
  VkImageAspectFlags aspect = 0;
  if (flags & kGpuClearDepth) aspect |= VK_IMAGE_ASPECT_DEPTH_BIT;
  if ((flags & kGpuClearStencil) && (t->aspect() & VK_IMAGE_ASPECT_STENCIL_BIT)) aspect |= VK_IMAGE_ASPECT_STENCIL_BIT;
  if (!(t->aspect() & VK_IMAGE_ASPECT_DEPTH_BIT)) return;
  if (aspect == 0) return;
  VkCommandBuffer cmd = Begin();
  if (cmd == VK_NULL_HANDLE) return;
  EndPass();
  Transition(cmd, t, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
  VkClearDepthStencilValue value{depth < 0.0f ? 0.0f : depth > 1.0f ? 1.0f : depth, stencil};
  VkImageSubresourceRange range{aspect, 0, 1, 0, 1};
  vkCmdClearDepthStencilImage(cmd, t->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &value, 1, &range);
  Keep(t);
}

void VulkanContext::CopyResource(GpuTexture2D* destination, GpuTexture2D* source) {
  VulkanTexture* dst = Own(destination);
  VulkanTexture* src = Own(source);
  if (dst == nullptr || src == nullptr || dst == src) return;
  const GpuTextureDesc& dd = dst->desc();
  const GpuTextureDesc& sd = src->desc();
  if (dd.width != sd.width || dd.height != sd.height || dd.format != sd.format || dd.mip_levels != sd.mip_levels ||
      dd.array_size != sd.array_size)
    return;
  // A texture decoded on upload cannot meet a staging copy of its own format.
  if (dst->storage != src->storage) return;
  if ((dst->is_buffer() || src->is_buffer()) && ((dst->aspect() | src->aspect()) & VK_IMAGE_ASPECT_STENCIL_BIT) != 0)
    return;  // packed depth-stencil: no staging path
  // The same copy again, neither side written since: it holds those pixels
  // (the frame captures copy an unchanged final picture every frame).
  if (dst->copied_from == src && dst->copied_source_write == src->written && dst->copied_write == dst->written)
    return;
  VkCommandBuffer cmd = Begin();
  if (cmd == VK_NULL_HANDLE) return;
  EndPass();
  const uint32_t count = dd.mip_levels * dd.array_size;
  auto buffer_regions = [&](VulkanTexture* image, VulkanTexture* buffer) {
    std::vector<VkBufferImageCopy> regions(count);
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t mip = i % dd.mip_levels, slice = i / dd.mip_levels;
      regions[i] = {};
      regions[i].bufferOffset = buffer->offsets[i];
      regions[i].imageSubresource = {image->copy_aspect(), mip, slice, 1};
      regions[i].imageExtent = {GpuMipSize(dd.width, mip), GpuMipSize(dd.height, mip), 1};
    }
    return regions;
  };
  if (!dst->is_buffer() && !src->is_buffer()) {
    Transition(cmd, src, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    Transition(cmd, dst, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    std::vector<VkImageCopy> copies(dd.mip_levels);
    for (uint32_t mip = 0; mip < dd.mip_levels; ++mip) {
      copies[mip] = {};
      copies[mip].srcSubresource = {src->copy_aspect(), mip, 0, dd.array_size};
      copies[mip].dstSubresource = {dst->copy_aspect(), mip, 0, dd.array_size};
      copies[mip].extent = {GpuMipSize(dd.width, mip), GpuMipSize(dd.height, mip), 1};
    }
    vkCmdCopyImage(cmd, src->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, dst->image,
                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, dd.mip_levels, copies.data());
    dst->copied_from = src;
    dst->copied_source_write = src->written;
    dst->copied_write = dst->written;
  } else if (dst->is_buffer() && !src->is_buffer()) {
    VulkanGlobalBarrier(cmd);
    Transition(cmd, src, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    std::vector<VkBufferImageCopy> regions = buffer_regions(src, dst);
    vkCmdCopyImageToBuffer(cmd, src->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, dst->buffer, count, regions.data());
    HostReadBarrier(cmd);
  } else if (!dst->is_buffer() && src->is_buffer()) {
    VulkanGlobalBarrier(cmd);
    Transition(cmd, dst, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    std::vector<VkBufferImageCopy> regions = buffer_regions(dst, src);
    vkCmdCopyBufferToImage(cmd, src->buffer, dst->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, count, regions.data());
  } else {
    VulkanGlobalBarrier(cmd);
    VkBufferCopy copy{0, 0, dst->size};
    vkCmdCopyBuffer(cmd, src->buffer, dst->buffer, 1, &copy);
    HostReadBarrier(cmd);
  }
  Keep(dst);
  Keep(src);
}

void VulkanContext::BlitTexture(GpuTexture2D* destination, const GpuRect& dr, GpuTexture2D* source, const GpuRect& sr,
                                GpuFilter filter) {
  VulkanTexture* dst = Own(destination);
  VulkanTexture* src = Own(source);
  if (dst == nullptr || src == nullptr || dst == src || dst->is_buffer() || src->is_buffer()) return;
  // Block-compressed sources are read as the GPU samples them (decoded ones are RGBA8 already).
  if (!IsColor(dst->desc().format) || !(IsColor(src->desc().format) || GpuFormatIsCompressed(src->desc().format)))
    return;
  if (!RectInside(dr, dst->desc()) || !RectInside(sr, src->desc())) return;
  VkCommandBuffer cmd = Begin();
  if (cmd == VK_NULL_HANDLE) return;
  EndPass();
  Transition(cmd, src, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
  Transition(cmd, dst, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
  VkImageBlit blit{};
  blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  blit.srcOffsets[0] = {sr.left, sr.top, 0};
  blit.srcOffsets[1] = {sr.right, sr.bottom, 1};
  blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  blit.dstOffsets[0] = {dr.left, dr.top, 0};
  blit.dstOffsets[1] = {dr.right, dr.bottom, 1};
  vkCmdBlitImage(cmd, src->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, dst->image,
                 VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &blit,
                 filter == GpuFilter::kLinear ? VK_FILTER_LINEAR : VK_FILTER_NEAREST);
  Keep(dst);
  Keep(src);
}

void VulkanContext::ExecuteCommandList(GpuCommandList* list, bool restore_state) {
  if (list == nullptr) return;
  // As Direct3D 11: the list inherits nothing, and afterwards the context has
  // its state from before (restore_state, bound again through the setters so
  // that the draw state is marked dirty) or the defaults.
  GpuContextState before;
  if (restore_state) {
    GpuStageState* saved[kStages] = {&before.vs, &before.ps, &before.cs};
    for (int i = 0; i < kStages; ++i) {
      for (uint32_t slot = 0; slot < kGpuConstantBufferSlots; ++slot)
        saved[i]->constant_buffers[slot] = GpuPtr<GpuBuffer>::Share(stages_[i].constant_buffers[slot].get());
      std::copy(std::begin(stages_[i].views), std::end(stages_[i].views), std::begin(saved[i]->views));
      std::copy(std::begin(stages_[i].samplers), std::end(stages_[i].samplers), std::begin(saved[i]->samplers));
    }
    before.vertex_shader = vertex_shader_;
    before.pixel_shader = pixel_shader_;
    before.compute_shader = compute_shader_;
    std::copy(std::begin(uavs_), std::end(uavs_), std::begin(before.unordered_access_views));
    before.input_layout = input_layout_;
    for (uint32_t slot = 0; slot < kGpuVertexBufferSlots; ++slot) {
      before.vertex_buffers[slot] = GpuPtr<GpuBuffer>::Share(vertex_buffers_[slot].get());
      before.strides[slot] = vertex_strides_[slot];
      before.offsets[slot] = vertex_offsets_[slot];
    }
    before.index_buffer = GpuPtr<GpuBuffer>::Share(index_buffer_.get());
    before.index_format = index_format_;
    before.index_offset = index_offset_;
    before.topology = topology_;
    before.rasterizer = raster_;
    before.viewport_count = std::min<uint32_t>(viewport_count_, kGpuViewportSlots);
    std::copy_n(viewports_, before.viewport_count, before.viewports);
    before.scissor_count = std::min<uint32_t>(scissor_count_, kGpuViewportSlots);
    std::copy_n(scissors_, before.scissor_count, before.scissors);
    before.blend = blend_;
    std::copy(std::begin(blend_factor_), std::end(blend_factor_), std::begin(before.blend_factor));
    before.depth_stencil = depth_;
    before.stencil_ref = stencil_ref_;
    std::copy(std::begin(targets_), std::end(targets_), std::begin(before.render_targets));
    before.depth_target = depth_target_;
  }
  ClearState();
  if (executing_ > 0) {
    GpuReplayCommandList(list, this);  // a nested list: part of the outer one
  } else if (!core_->lost.load(std::memory_order_acquire) && repeated_.Repeats(list)) {
    ++repeated_lists_;  // its targets hold what it would draw
  } else {
    // The passes end with the list, so that a draw after it begins a new one
    // and counts as a write of its targets (Transition).
    EndPass();
    repeated_.Starting(list);
    const uint64_t start = VulkanWriteStamp();
    ++executing_;
    GpuReplayCommandList(list, this);
    --executing_;
    EndPass();
    if (core_->lost.load(std::memory_order_acquire))
      repeated_.Forget();
    else
      repeated_.Ran(list, start, VulkanWriteStamp());
  }
  ClearState();
  before.ApplyTo(this);
}

bool VulkanContext::MapSubresource(GpuTexture2D* staging, uint32_t subresource, GpuMapMode mode,
                                   GpuMappedTexture* mapped) {
  (void)mode;
  VulkanTexture* t = Own(staging);
  if (mapped) *mapped = {};
  if (t == nullptr || !t->is_buffer() || mapped == nullptr || subresource >= t->offsets.size()) return false;
  // Work that writes the texture may still be pending: send it and wait.
  Submit(VK_NULL_HANDLE, VK_NULL_HANDLE);
  WaitIdle();
  if (core_->lost.load(std::memory_order_acquire)) return false;
  mapped->data = static_cast<uint8_t*>(t->mapped) + t->offsets[subresource];
  mapped->row_pitch = GpuFormatRowPitch(t->storage, GpuMipSize(t->desc().width, subresource % t->desc().mip_levels));
  return true;
}

void VulkanContext::Unmap(GpuTexture2D* staging) { (void)staging; }

}  // namespace platform
