// The Vulkan backend's drawing: the immediate context's bindings and states,
// and draws and dispatches recorded from them. Every setter only stores and
// marks what changed; a draw records just the changed parts (pipeline looked
// up by its key's hash, descriptor sets written only for stages whose
// bindings changed), so a frame of many small draws stays cheap.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "platform/gpu/vulkan/gpu_vulkan.h"

namespace platform {
namespace {

constexpr uint32_t kSamplerBase = 16, kViewBase = 32, kUavBase = 160;

VulkanTopologyClass ClassOf(GpuTopology t) {
  switch (t) {
    case GpuTopology::kPointList:
      return VulkanTopologyClass::kPoint;
    case GpuTopology::kLineList:
    case GpuTopology::kLineStrip:
      return VulkanTopologyClass::kLine;
    default:
      return VulkanTopologyClass::kTriangle;
  }
}

VkPrimitiveTopology ToVk(GpuTopology t) {
  switch (t) {
    case GpuTopology::kPointList:
      return VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
    case GpuTopology::kLineList:
      return VK_PRIMITIVE_TOPOLOGY_LINE_LIST;
    case GpuTopology::kLineStrip:
      return VK_PRIMITIVE_TOPOLOGY_LINE_STRIP;
    case GpuTopology::kTriangleStrip:
      return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    default:
      return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
  }
}

template <class T>
void Assign(GpuPtr<T>& slot, T* object, bool* changed) {
  if (slot.get() == object) return;
  slot = GpuPtr<T>::Share(object);
  *changed = true;
}

void AssignBuffer(GpuPtr<VulkanBuffer>& slot, VulkanBuffer* buffer, bool* changed) {
  if (slot.get() == buffer) return;
  if (slot) --slot->bound;
  slot = GpuPtr<VulkanBuffer>::Share(buffer);
  if (buffer) ++buffer->bound;
  *changed = true;
}

}  // namespace

template <class T>
void VulkanContext::KeepObject(T* object) {
  if (object == nullptr || object->kept == serial_) return;
  object->kept = serial_;
  slots_[current_].keep.push_back(GpuPtr<GpuObject>::Share(object));
}

void VulkanContext::EndPass() {
  if (!in_pass_) return;
  vkCmdEndRendering(slots_[current_].cmd);
  in_pass_ = false;
}

// ---------------------------------------------------------------------------
// Setters

void VulkanContext::SetBuffers(StageBindings& stage, uint32_t start, uint32_t count, GpuBuffer* const* buffers) {
  for (uint32_t i = 0; i < count && start + i < kGpuConstantBufferSlots; ++i)
    AssignBuffer(stage.constant_buffers[start + i], Own(buffers ? buffers[i] : nullptr), &stage.dirty);
}

void VulkanContext::SetViews(StageBindings& stage, uint32_t start, uint32_t count,
                             GpuShaderResourceView* const* views) {
  for (uint32_t i = 0; i < count && start + i < kGpuShaderResourceSlots; ++i) {
    GpuShaderResourceView* view = views ? views[i] : nullptr;
    if (stage.views[start + i].get() == view) continue;
    auto* own = dynamic_cast<VulkanShaderResourceView*>(view);
    Assign(stage.views[start + i], own && own->core.get() == core_ ? view : nullptr, &stage.dirty);
  }
}

void VulkanContext::SetSamplers(StageBindings& stage, uint32_t start, uint32_t count,
                                GpuSamplerState* const* samplers) {
  for (uint32_t i = 0; i < count && start + i < kGpuSamplerSlots; ++i) {
    GpuSamplerState* sampler = samplers ? samplers[i] : nullptr;
    if (stage.samplers[start + i].get() == sampler) continue;
    auto* own = dynamic_cast<VulkanSamplerState*>(sampler);
    Assign(stage.samplers[start + i], own && own->core.get() == core_ ? sampler : nullptr, &stage.dirty);
  }
}

void VulkanContext::PSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) {
  SetViews(stages_[1], start, count, views);
}
void VulkanContext::PSSetSamplers(uint32_t start, uint32_t count, GpuSamplerState* const* samplers) {
  SetSamplers(stages_[1], start, count, samplers);
}
GpuShaderResourceView* VulkanContext::PSGetShaderResource(uint32_t slot) {
  return slot < kGpuShaderResourceSlots ? stages_[1].views[slot].get() : nullptr;
}
GpuSamplerState* VulkanContext::PSGetSampler(uint32_t slot) {
  return slot < kGpuSamplerSlots ? stages_[1].samplers[slot].get() : nullptr;
}
void VulkanContext::VSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) {
  SetBuffers(stages_[0], start, count, buffers);
}
void VulkanContext::VSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) {
  SetViews(stages_[0], start, count, views);
}
void VulkanContext::VSSetSamplers(uint32_t start, uint32_t count, GpuSamplerState* const* samplers) {
  SetSamplers(stages_[0], start, count, samplers);
}
void VulkanContext::PSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) {
  SetBuffers(stages_[1], start, count, buffers);
}
void VulkanContext::CSSetConstantBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers) {
  SetBuffers(stages_[2], start, count, buffers);
}
void VulkanContext::CSSetShaderResources(uint32_t start, uint32_t count, GpuShaderResourceView* const* views) {
  SetViews(stages_[2], start, count, views);
}
void VulkanContext::CSSetUnorderedAccessViews(uint32_t start, uint32_t count, GpuUnorderedAccessView* const* views) {
  for (uint32_t i = 0; i < count && start + i < kGpuUnorderedAccessSlots; ++i) {
    GpuUnorderedAccessView* view = views ? views[i] : nullptr;
    if (view && view->buffer()->device_tag() != core_) view = nullptr;
    Assign(uavs_[start + i], view, &stages_[2].dirty);
  }
}

void VulkanContext::VSSetShader(GpuVertexShader* shader) {
  if (shader && shader->device_tag() != core_) shader = nullptr;
  bool changed = false;
  Assign(vertex_shader_, shader, &changed);
  if (changed) dirty_ |= kDirtyPipeline;
}

void VulkanContext::PSSetShader(GpuPixelShader* shader) {
  if (shader && shader->device_tag() != core_) shader = nullptr;
  bool changed = false;
  Assign(pixel_shader_, shader, &changed);
  if (changed) dirty_ |= kDirtyPipeline;
}

void VulkanContext::CSSetShader(GpuComputeShader* shader) {
  if (shader && shader->device_tag() != core_) shader = nullptr;
  bool changed = false;
  Assign(compute_shader_, shader, &changed);
  if (changed) compute_dirty_ = true;
}

void VulkanContext::IASetInputLayout(GpuInputLayout* layout) {
  if (input_layout_.get() == layout) return;
  if (layout && dynamic_cast<VulkanInputLayout*>(layout) == nullptr) layout = nullptr;
  input_layout_ = GpuPtr<GpuInputLayout>::Share(layout);
  dirty_ |= kDirtyPipeline;
}

void VulkanContext::IASetVertexBuffers(uint32_t start, uint32_t count, GpuBuffer* const* buffers,
                                       const uint32_t* strides, const uint32_t* offsets) {
  bool changed = false;
  for (uint32_t i = 0; i < count && start + i < kGpuVertexBufferSlots; ++i) {
    const uint32_t slot = start + i;
    AssignBuffer(vertex_buffers_[slot], Own(buffers ? buffers[i] : nullptr), &changed);
    const uint32_t stride = strides ? strides[i] : 0, offset = offsets ? offsets[i] : 0;
    if (stride != vertex_strides_[slot]) {
      vertex_strides_[slot] = stride;
      dirty_ |= kDirtyPipeline;
    }
    if (offset != vertex_offsets_[slot]) {
      vertex_offsets_[slot] = offset;
      changed = true;
    }
  }
  if (changed) dirty_ |= kDirtyVertexBuffers;
}

void VulkanContext::IASetIndexBuffer(GpuBuffer* buffer, GpuIndexFormat format, uint32_t offset) {
  bool changed = format != index_format_ || offset != index_offset_;
  AssignBuffer(index_buffer_, Own(buffer), &changed);
  index_format_ = format;
  index_offset_ = offset;
  if (changed) dirty_ |= kDirtyIndexBuffer;
}

void VulkanContext::IASetPrimitiveTopology(GpuTopology topology) {
  if (topology == topology_) return;
  if (ClassOf(topology) != ClassOf(topology_)) dirty_ |= kDirtyPipeline;
  topology_ = topology;
  dirty_ |= kDirtyTopology;
}

void VulkanContext::RSSetState(GpuRasterizerState* state) {
  if (raster_.get() == state) return;
  raster_ = GpuPtr<GpuRasterizerState>::Share(state);
  dirty_ |= kDirtyPipeline | kDirtyScissor;
}

namespace {

// Without the multiViewport feature only the first viewport and scissor are used.
uint32_t UsableViewports(uint32_t count, uint32_t max) {
  if (count <= max) return count;
  static std::atomic<bool> said{false};
  if (!said.exchange(true))
    std::fprintf(stderr, "q7: warning: %u viewports or scissor rectangles set; the Vulkan device takes %u\n", count,
                 max);
  return max;
}

}  // namespace

void VulkanContext::RSSetViewports(uint32_t count, const GpuViewport* viewports) {
  if (viewports == nullptr) count = 0;
  count = UsableViewports(std::min(count, kVulkanMaxViewports), core_->max_viewports);
  // The same viewports again record nothing.
  if (count == viewport_count_ && (count == 0 || std::memcmp(viewports_, viewports, count * sizeof(GpuViewport)) == 0))
    return;
  if (count > 0) std::copy(viewports, viewports + count, viewports_);
  viewport_count_ = count;
  dirty_ |= kDirtyViewport;
}

void VulkanContext::RSSetScissorRects(uint32_t count, const GpuRect* rects) {
  if (rects == nullptr) count = 0;
  count = UsableViewports(std::min(count, kVulkanMaxViewports), core_->max_viewports);
  if (count == scissor_count_ && (count == 0 || std::memcmp(scissors_, rects, count * sizeof(GpuRect)) == 0)) return;
  if (count > 0) std::copy(rects, rects + count, scissors_);
  scissor_count_ = count;
  dirty_ |= kDirtyScissor;
}

void VulkanContext::OMSetBlendState(GpuBlendState* state, const float factor[4], uint32_t sample_mask) {
  // Targets have one sample: its bit decides whether draws write anything.
  sample_mask_ = sample_mask;
  if (blend_.get() != state) {
    blend_ = GpuPtr<GpuBlendState>::Share(state);
    dirty_ |= kDirtyPipeline;
  }
  const float one[4] = {1, 1, 1, 1};
  if (factor == nullptr) factor = one;
  if (std::memcmp(factor, blend_factor_, sizeof(blend_factor_)) != 0) {
    std::memcpy(blend_factor_, factor, sizeof(blend_factor_));
    dirty_ |= kDirtyBlendFactor;
  }
}

void VulkanContext::OMSetDepthStencilState(GpuDepthStencilState* state, uint32_t stencil_ref) {
  if (depth_.get() != state) {
    depth_ = GpuPtr<GpuDepthStencilState>::Share(state);
    dirty_ |= kDirtyPipeline;
  }
  if (stencil_ref != stencil_ref_) {
    stencil_ref_ = stencil_ref;
    dirty_ |= kDirtyStencilRef;
  }
}

void VulkanContext::OMSetRenderTargets(uint32_t count, GpuRenderTargetView* const* views, GpuDepthStencilView* depth) {
  bool changed = false;
  count = std::min(count, kGpuRenderTargetSlots);
  for (uint32_t i = 0; i < kGpuRenderTargetSlots; ++i) {
    GpuRenderTargetView* view = i < count && views ? views[i] : nullptr;
    if (view && !Own(view->texture())) view = nullptr;
    Assign(targets_[i], view, &changed);
  }
  if (depth && !Own(depth->texture())) depth = nullptr;
  Assign(depth_target_, depth, &changed);
  while (count > 0 && !targets_[count - 1]) --count;
  if (count != target_count_) changed = true;
  target_count_ = count;
  if (changed) dirty_ |= kDirtyTargets | kDirtyPipeline | kDirtyViewport | kDirtyScissor;
}

void VulkanContext::ClearState() {
  for (StageBindings& stage : stages_) {
    bool changed = false;
    for (auto& cb : stage.constant_buffers) AssignBuffer(cb, nullptr, &changed);
    for (auto& view : stage.views) view.reset();
    for (auto& sampler : stage.samplers) sampler.reset();
    stage.dirty = true;
  }
  bool changed = false;
  for (auto& vb : vertex_buffers_) AssignBuffer(vb, nullptr, &changed);
  AssignBuffer(index_buffer_, nullptr, &changed);
  std::fill(std::begin(vertex_strides_), std::end(vertex_strides_), 0);
  std::fill(std::begin(vertex_offsets_), std::end(vertex_offsets_), 0);
  for (auto& uav : uavs_) uav.reset();
  for (auto& target : targets_) target.reset();
  depth_target_.reset();
  target_count_ = 0;
  vertex_shader_.reset();
  pixel_shader_.reset();
  compute_shader_.reset();
  input_layout_.reset();
  raster_.reset();
  blend_.reset();
  depth_.reset();
  index_format_ = GpuIndexFormat::kUint16;
  index_offset_ = 0;
  topology_ = GpuTopology::kUndefined;
  std::fill(std::begin(blend_factor_), std::end(blend_factor_), 1.0f);
  stencil_ref_ = 0;
  viewport_count_ = 0;
  scissor_count_ = 0;
  sample_mask_ = 0xFFFFFFFFu;
  dirty_ = kDirtyAll;
  compute_dirty_ = true;
}

// ---------------------------------------------------------------------------
// Drawing

uint32_t VulkanContext::TargetSize(uint32_t* width, uint32_t* height) const {
  uint32_t w = UINT32_MAX, h = UINT32_MAX, n = 0;
  auto take = [&](GpuTexture2D* t) {
    w = std::min(w, t->desc().width);
    h = std::min(h, t->desc().height);
    ++n;
  };
  for (uint32_t i = 0; i < target_count_; ++i)
    if (targets_[i]) take(targets_[i]->texture());
  if (depth_target_) take(depth_target_->texture());
  *width = n ? w : 0;
  *height = n ? h : 0;
  return n;
}

bool VulkanContext::BeginPass(VkCommandBuffer cmd) {
  if (TargetSize(&pass_width_, &pass_height_) == 0) return false;
  auto view_of = [&](VulkanTexture* t) {
    if (t->target_view == VK_NULL_HANDLE) {
      auto info = VkStruct<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
      info.image = t->image;
      info.viewType = VK_IMAGE_VIEW_TYPE_2D;
      info.format = t->format;
      info.subresourceRange = {t->aspect(), 0, 1, 0, 1};
      if (!core_->Check(vkCreateImageView(core_->device, &info, nullptr, &t->target_view)))
        t->target_view = VK_NULL_HANDLE;
    }
    return t->target_view;
  };
  VkRenderingAttachmentInfo colors[kGpuRenderTargetSlots];
  for (uint32_t i = 0; i < target_count_; ++i) {
    colors[i] = VkStruct<VkRenderingAttachmentInfo>(VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO);
    VulkanTexture* t = targets_[i] ? Own(targets_[i]->texture()) : nullptr;
    if (t == nullptr) continue;  // an empty slot
    Transition(cmd, t, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
    colors[i].imageView = view_of(t);
    colors[i].imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    colors[i].loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
    colors[i].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    KeepObject(t);
  }
  auto depth = VkStruct<VkRenderingAttachmentInfo>(VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO);
  VulkanTexture* d = depth_target_ ? Own(depth_target_->texture()) : nullptr;
  if (d && depth_target_->read_only()) {
    // Tested, not written: in the layout the shaders read it in, so the
    // pass may sample it too, and not counted as a write.
    if (d->layout != d->read_layout()) Transition(cmd, d, d->read_layout());
    depth.imageView = view_of(d);
    depth.imageLayout = d->read_layout();
    depth.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
    depth.storeOp = VK_ATTACHMENT_STORE_OP_NONE;
    KeepObject(d);
  } else if (d) {
    Transition(cmd, d, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL);
    depth.imageView = view_of(d);
    depth.imageLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    depth.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
    depth.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    KeepObject(d);
  }
  auto info = VkStruct<VkRenderingInfo>(VK_STRUCTURE_TYPE_RENDERING_INFO);
  info.renderArea = {{0, 0}, {pass_width_, pass_height_}};
  info.layerCount = 1;
  info.colorAttachmentCount = target_count_;
  info.pColorAttachments = colors;
  info.pDepthAttachment = d ? &depth : nullptr;
  info.pStencilAttachment = d && (d->aspect() & VK_IMAGE_ASPECT_STENCIL_BIT) ? &depth : nullptr;
  vkCmdBeginRendering(cmd, &info);
  in_pass_ = true;
  return true;
}

// Textures a stage reads must be in their shader-read layout before the pass starts.
bool VulkanContext::PrepareViews(VkCommandBuffer cmd, const VulkanShaderStage* stage, const StageBindings& bindings) {
  if (stage == nullptr) return true;
  const VulkanShaderSignature& s = stage->signature;
  for (uint32_t word = 0; word < 2; ++word) {
    for (uint64_t bits = s.views[word]; bits != 0; bits &= bits - 1) {
      const uint32_t slot = word * 64 + static_cast<uint32_t>(__builtin_ctzll(bits));
      if (s.buffer_views[word] & (uint64_t{1} << (slot % 64))) continue;
      GpuShaderResourceView* view = bindings.views[slot] ? bindings.views[slot].get() : device_->dummy_view();
      if (view->texture() == nullptr) view = device_->dummy_view();  // a buffer where the shader samples a texture
      auto* t = static_cast<VulkanTexture*>(view->texture());
      if (t->layout == t->read_layout()) continue;
      EndPass();
      Transition(cmd, t, t->read_layout());
    }
  }
  return true;
}

VkDescriptorSet VulkanContext::AllocateSet(VkDescriptorSetLayout layout) {
  Slot& slot = slots_[current_];
  for (;;) {
    if (slot.pool == slot.pools.size()) {
      const VkDescriptorPoolSize sizes[] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1024},
                                            {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 4096},
                                            {VK_DESCRIPTOR_TYPE_SAMPLER, 4096},
                                            {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 8192},
                                            {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 1024}};
      auto info = VkStruct<VkDescriptorPoolCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO);
      info.maxSets = 2048;
      info.poolSizeCount = static_cast<uint32_t>(std::size(sizes));
      info.pPoolSizes = sizes;
      VkDescriptorPool pool = VK_NULL_HANDLE;
      if (!core_->Check(vkCreateDescriptorPool(core_->device, &info, nullptr, &pool))) return VK_NULL_HANDLE;
      slot.pools.push_back(pool);
    }
    auto alloc = VkStruct<VkDescriptorSetAllocateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO);
    alloc.descriptorPool = slot.pools[slot.pool];
    alloc.descriptorSetCount = 1;
    alloc.pSetLayouts = &layout;
    VkDescriptorSet set = VK_NULL_HANDLE;
    VkResult r = vkAllocateDescriptorSets(core_->device, &alloc, &set);
    if (r == VK_SUCCESS) return set;
    if (r != VK_ERROR_OUT_OF_POOL_MEMORY && r != VK_ERROR_FRAGMENTED_POOL) {
      core_->Check(r);
      return VK_NULL_HANDLE;
    }
    ++slot.pool;  // full: the next pool
  }
}

size_t VulkanContext::SetKeyHash::operator()(const SetKey& key) const {
  uint64_t h = reinterpret_cast<uintptr_t>(key.layout) * 0x9E3779B97F4A7C15ull;
  for (uint32_t i = 0; i < key.count; ++i) h = (h ^ key.words[i]) * 0x100000001B3ull + (h >> 29);
  return static_cast<size_t>(h ^ (h >> 32));
}

bool VulkanContext::ResolveSet(const VulkanShaderStage& stage, StageBindings& bindings) {
  bindings.dirty = bindings.renamed = false;
  bindings.set = VK_NULL_HANDLE;
  bindings.offset_count = 0;
  const VulkanShaderSignature& s = stage.signature;
  if (s.empty()) return true;
  // One pass gathers what the set holds (the writes, still without their set)
  // and its key; the writes are used only when no set of this command buffer
  // has the same contents.
  writes_.clear();
  buffer_infos_.clear();
  image_infos_.clear();
  SetKey key;
  key.layout = stage.set_layout;
  bool keyed = true;
  auto word = [&](uint64_t value) {
    if (key.count < kSetKeyWords)
      key.words[key.count++] = value;
    else
      keyed = false;
  };
  auto handle = [](auto h) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h)); };
  auto write = [&](uint32_t binding, VkDescriptorType type) {
    auto w = VkStruct<VkWriteDescriptorSet>(VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET);
    w.dstBinding = binding;
    w.descriptorCount = 1;
    w.descriptorType = type;
    writes_.push_back(w);
  };
  uint32_t dynamic_count = 0;
  for (uint32_t bits = s.constant_buffers; bits != 0; bits &= bits - 1) {
    const uint32_t slot = static_cast<uint32_t>(__builtin_ctz(bits));
    VulkanBuffer* b = bindings.constant_buffers[slot] ? bindings.constant_buffers[slot].get() : device_->dummy_buffer();
    KeepObject(b);
    const VkDeviceSize range = std::min<VkDeviceSize>(b->desc().size, core_->max_uniform_range);
    word(handle(b->current));
    if (slot < core_->dynamic_slots) {
      // The offset goes with the bind, so a renamed buffer in the same memory keeps this set.
      word(range);
      buffer_infos_.push_back({b->current, 0, range});
      write(slot, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC);
      bindings.set_buffers[slot] = b->current;
      bindings.offsets[dynamic_count++] = static_cast<uint32_t>(b->current_offset);
    } else {
      word(range | (b->current_offset << 32));
      buffer_infos_.push_back({b->current, b->current_offset, range});
      write(slot, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER);
    }
    writes_.back().pBufferInfo = &buffer_infos_.back();
  }
  for (uint32_t bits = s.uavs; bits != 0; bits &= bits - 1) {
    const uint32_t slot = static_cast<uint32_t>(__builtin_ctz(bits));
    auto* uav = static_cast<VulkanUnorderedAccessView*>(uavs_[slot].get());
    if (uav) {
      auto* b = static_cast<VulkanBuffer*>(uav->buffer());
      KeepObject(b);
      buffer_infos_.push_back({b->current, b->current_offset + uav->offset, uav->range});
    } else {
      VulkanBuffer* b = device_->dummy_buffer();
      buffer_infos_.push_back({b->current, 0, b->desc().size});
    }
    const VkDescriptorBufferInfo& info = buffer_infos_.back();
    word(handle(info.buffer));
    word(info.offset);
    word(info.range);
    write(kUavBase + slot, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER);
    writes_.back().pBufferInfo = &info;
  }
  for (uint32_t bits = s.samplers; bits != 0; bits &= bits - 1) {
    const uint32_t slot = static_cast<uint32_t>(__builtin_ctz(bits));
    auto* sampler = static_cast<VulkanSamplerState*>(bindings.samplers[slot] ? bindings.samplers[slot].get()
                                                                              : device_->dummy_sampler());
    KeepObject(sampler);
    word(handle(sampler->sampler));
    image_infos_.push_back({sampler->sampler, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED});
    write(kSamplerBase + slot, VK_DESCRIPTOR_TYPE_SAMPLER);
    writes_.back().pImageInfo = &image_infos_.back();
  }
  for (uint32_t w = 0; w < 2; ++w) {
    for (uint64_t bits = s.views[w]; bits != 0; bits &= bits - 1) {
      const uint32_t slot = w * 64 + static_cast<uint32_t>(__builtin_ctzll(bits));
      auto* view = static_cast<VulkanShaderResourceView*>(bindings.views[slot] ? bindings.views[slot].get()
                                                                                : device_->dummy_view());
      if (s.buffer_views[w] & (uint64_t{1} << (slot % 64))) {
        // A structured or raw buffer: a storage buffer (the dummy buffer when
        // nothing, or a texture, is bound there).
        if (view->buffer() != nullptr) {
          KeepObject(view);
          auto* b = static_cast<VulkanBuffer*>(view->buffer());
          KeepObject(b);
          buffer_infos_.push_back({b->current, b->current_offset + view->offset, view->range});
        } else {
          VulkanBuffer* b = device_->dummy_buffer();
          buffer_infos_.push_back({b->current, 0, b->desc().size});
        }
        const VkDescriptorBufferInfo& info = buffer_infos_.back();
        word(handle(info.buffer));
        word(info.offset);
        word(info.range);
        write(kViewBase + slot, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER);
        writes_.back().pBufferInfo = &info;
        continue;
      }
      if (view->texture() == nullptr) view = static_cast<VulkanShaderResourceView*>(device_->dummy_view());
      KeepObject(view);
      word(handle(view->view));
      image_infos_.push_back(
          {VK_NULL_HANDLE, view->view, static_cast<const VulkanTexture*>(view->texture())->read_layout()});
      write(kViewBase + slot, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE);
      writes_.back().pImageInfo = &image_infos_.back();
    }
  }
  bindings.offset_count = dynamic_count;
  // Every object a set names is kept by this command buffer, so no handle in a
  // key can be reused for another object while the set lives.
  std::unordered_map<SetKey, VkDescriptorSet, SetKeyHash>& cache = slots_[current_].sets;
  if (keyed) {
    auto found = cache.find(key);
    if (found != cache.end()) {
      bindings.set = found->second;
      return true;
    }
  }
  VkDescriptorSet descriptors = AllocateSet(stage.set_layout);
  if (descriptors == VK_NULL_HANDLE) return false;
  for (VkWriteDescriptorSet& w : writes_) w.dstSet = descriptors;
  vkUpdateDescriptorSets(core_->device, static_cast<uint32_t>(writes_.size()), writes_.data(), 0, nullptr);
  if (keyed) cache.emplace(key, descriptors);
  bindings.set = descriptors;
  return true;
}

bool VulkanContext::RefreshSet(const VulkanShaderStage& stage, StageBindings& bindings) {
  const uint32_t slots = stage.signature.constant_buffers;
  if (bindings.set == VK_NULL_HANDLE || (slots >> core_->dynamic_slots) != 0) return ResolveSet(stage, bindings);
  uint32_t count = 0;
  for (uint32_t bits = slots; bits != 0; bits &= bits - 1) {
    const uint32_t slot = static_cast<uint32_t>(__builtin_ctz(bits));
    VulkanBuffer* b = bindings.constant_buffers[slot] ? bindings.constant_buffers[slot].get() : device_->dummy_buffer();
    if (b->current != bindings.set_buffers[slot]) return ResolveSet(stage, bindings);
    bindings.offsets[count++] = static_cast<uint32_t>(b->current_offset);
  }
  bindings.renamed = false;
  bindings.offset_count = count;
  return true;
}

bool VulkanContext::UpdateStage(const VulkanShaderStage& stage, StageBindings& bindings) {
  if (bindings.dirty) return ResolveSet(stage, bindings);
  if (bindings.renamed) return RefreshSet(stage, bindings);
  return true;
}

void VulkanContext::BindSets(VkCommandBuffer cmd, VkPipelineBindPoint point, VkPipelineLayout layout, uint32_t first,
                             StageBindings* const* stages, uint32_t count) {
  auto bound = [](const StageBindings& b) {
    return b.set == VK_NULL_HANDLE ||
           (b.set == b.bound && b.offset_count == b.bound_count &&
            std::memcmp(b.offsets, b.bound_offsets, b.offset_count * sizeof(uint32_t)) == 0);
  };
  // Runs of neighbouring sets that need binding go in one call.
  for (uint32_t i = 0; i < count;) {
    if (bound(*stages[i])) {
      ++i;
      continue;
    }
    uint32_t end = i + 1;
    while (end < count && !bound(*stages[end])) ++end;
    VkDescriptorSet sets[kStages];
    uint32_t offsets[kStages * kGpuConstantBufferSlots];
    uint32_t offset_count = 0;
    for (uint32_t j = i; j < end; ++j) {
      StageBindings& b = *stages[j];
      sets[j - i] = b.set;
      std::memcpy(offsets + offset_count, b.offsets, b.offset_count * sizeof(uint32_t));
      offset_count += b.offset_count;
      b.bound = b.set;
      b.bound_count = b.offset_count;
      std::memcpy(b.bound_offsets, b.offsets, b.offset_count * sizeof(uint32_t));
    }
    vkCmdBindDescriptorSets(cmd, point, layout, first + i, end - i, sets, offset_count, offsets);
    i = end;
  }
}

namespace {

// A pipeline or pipeline layout the driver refused leaves every draw that
// needs it out; the first draw of each such failure says so on one line.
std::mutex g_failure_lock;
std::unordered_set<VulkanPipelineKey, VulkanPipelineKeyHash> g_failed_pipelines;
std::unordered_set<uint64_t> g_failed_layouts;

void LogPipelineFailure(const VulkanPipelineKey& key) {
  {
    const std::lock_guard<std::mutex> hold(g_failure_lock);
    if (!g_failed_pipelines.insert(key).second) return;
  }
  std::fprintf(stderr,
               "q7: error: the Vulkan driver refused a graphics pipeline (vertex shader %llu, pixel shader %llu, "
               "input layout %llu, %u targets); its draws are left out\n",
               static_cast<unsigned long long>(key.vertex), static_cast<unsigned long long>(key.pixel),
               static_cast<unsigned long long>(key.layout), static_cast<unsigned>(key.color_count));
}

void LogPipelineLayoutFailure(uint64_t vertex, uint64_t pixel) {
  {
    const std::lock_guard<std::mutex> hold(g_failure_lock);
    if (!g_failed_layouts.insert(vertex * 0x9E3779B97F4A7C15ull ^ pixel).second) return;
  }
  std::fprintf(stderr,
               "q7: error: the Vulkan driver refused the pipeline layout of vertex shader %llu and pixel shader "
               "%llu; their draws are left out\n",
               static_cast<unsigned long long>(vertex), static_cast<unsigned long long>(pixel));
}

}  // namespace

bool VulkanContext::PrepareDraw() {
  if (!core_->drawing || !vertex_shader_ || topology_ == GpuTopology::kUndefined) return false;
  auto* vs = &static_cast<VulkanVertexShader*>(vertex_shader_.get())->stage;
  const VulkanShaderStage* ps = pixel_shader_ ? &static_cast<VulkanPixelShader*>(pixel_shader_.get())->stage : nullptr;
  if (vs->module == VK_NULL_HANDLE || (ps && ps->module == VK_NULL_HANDLE)) return false;
  VkCommandBuffer cmd = Begin();
  if (cmd == VK_NULL_HANDLE) return false;

  if (viewport_count_ > 0 && (viewports_[0].width <= 0.0f || viewports_[0].height <= 0.0f))
    return false;  // nothing to draw into
  // Direct3D's sample mask with one sample per pixel: bit 0 clear covers nothing
  // (no colour, depth or stencil is written), so the draw is left out.
  if ((sample_mask_ & 1u) == 0) return false;
  // Checked on every draw, bindings changed or not: a bound texture may have
  // been drawn into, copied or cleared since (a few compares).
  PrepareViews(cmd, vs, stages_[0]);
  PrepareViews(cmd, ps, stages_[1]);
  if (!in_pass_ || (dirty_ & kDirtyTargets)) {
    EndPass();
    if (!BeginPass(cmd)) return false;
    dirty_ = (dirty_ & ~kDirtyTargets) | kDirtyViewport | kDirtyScissor;
  }

  if (dirty_ & kDirtyPipeline) {
    auto* layout = static_cast<VulkanInputLayout*>(input_layout_.get());
    auto* blend = dynamic_cast<VulkanBlendState*>(blend_.get());
    auto* depth = dynamic_cast<VulkanDepthStencilState*>(depth_.get());
    auto* raster = dynamic_cast<VulkanRasterizerState*>(raster_.get());
    VulkanPipelineParts parts{vs,
                              ps,
                              layout,
                              blend ? blend : device_->default_blend(),
                              depth ? depth : device_->default_depth(),
                              raster ? raster : device_->default_raster()};
    VulkanPipelineKey& key = key_;
    key = VulkanPipelineKey{};
    key.vertex = vs->id;
    key.pixel = ps ? ps->id : 0;
    key.layout = layout ? layout->id : 0;
    key.blend = parts.blend->id;
    key.depth = parts.depth->id;
    key.raster = parts.raster->id;
    key.color_count = static_cast<uint8_t>(target_count_);
    for (uint32_t i = 0; i < target_count_; ++i)
      key.color_formats[i] = targets_[i] ? static_cast<VulkanTexture*>(targets_[i]->texture())->format : 0;
    key.depth_format = depth_target_ ? static_cast<VulkanTexture*>(depth_target_->texture())->format : 0;
    key.depth_read_only = depth_target_ && depth_target_->read_only() ? 1 : 0;
    if (layout)
      for (uint32_t slot = 0; slot < kGpuVertexBufferSlots; ++slot)
        if (layout->slots & (1u << slot)) key.strides[slot] = static_cast<uint16_t>(vertex_strides_[slot]);
    key.topology = static_cast<uint8_t>(ClassOf(topology_));
    VkPipelineLayout pipeline_layout = device_->pipelines().Layout(
        vs->set_layout, ps ? ps->set_layout : device_->pipelines().empty_layout());
    if (pipeline_layout == VK_NULL_HANDLE) {
      LogPipelineLayoutFailure(vs->id, ps ? ps->id : 0);
      return false;
    }
    VkPipeline pipeline = device_->pipelines().Graphics(key, parts, pipeline_layout);
    if (pipeline == VK_NULL_HANDLE) {
      LogPipelineFailure(key);
      return false;
    }
    if (pipeline != bound_pipeline_) {
      vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
      bound_pipeline_ = pipeline;
    }
    if (vertex_shift_ != 0) {
      // Another layout or stride may read the slots differently: bound afresh.
      bound_vertex_count_ = 0;
      dirty_ |= kDirtyVertexBuffers;
    }
    if (pipeline_layout != pipeline_layout_) {
      // Sets bound under another layout may be disturbed: both are bound again.
      pipeline_layout_ = pipeline_layout;
      stages_[0].dirty = stages_[1].dirty = true;
      stages_[0].bound = stages_[1].bound = VK_NULL_HANDLE;
    }
    dirty_ &= ~kDirtyPipeline;
  }

  if (dirty_ & (kDirtyViewport | kDirtyScissor)) {
    // Viewports and scissors go together: their counts must agree. Direct3D's
    // viewport i uses scissor i; one not set is empty.
    const uint32_t count = std::max<uint32_t>(1, viewport_count_);
    const bool scissor = raster_ && raster_->desc().scissor;
    VkViewport v[kVulkanMaxViewports];
    VkRect2D r[kVulkanMaxViewports];
    const auto width = static_cast<int32_t>(pass_width_), height = static_cast<int32_t>(pass_height_);
    for (uint32_t i = 0; i < count; ++i) {
      GpuViewport p{0, 0, static_cast<float>(pass_width_), static_cast<float>(pass_height_), 0, 1};
      if (i < viewport_count_) p = viewports_[i];
      r[i] = {{0, 0}, {pass_width_, pass_height_}};
      if (p.width <= 0.0f || p.height <= 0.0f) {
        // Vulkan needs a size: a pixel that the empty scissor below hides.
        p.width = p.height = 1.0f;
        r[i] = {{0, 0}, {0, 0}};
      } else if (scissor) {
        const GpuRect s = i < scissor_count_ ? scissors_[i] : GpuRect{};
        const int32_t left = std::clamp(s.left, 0, width), top = std::clamp(s.top, 0, height);
        const int32_t right = std::clamp(s.right, left, width), bottom = std::clamp(s.bottom, top, height);
        r[i] = {{left, top}, {static_cast<uint32_t>(right - left), static_cast<uint32_t>(bottom - top)}};
      }
      // A negative height: y down in pixels, as Direct3D draws.
      v[i] = {p.x, p.y + p.height, p.width, -p.height, p.min_depth, p.max_depth};
    }
    vkCmdSetViewportWithCount(cmd, count, v);
    vkCmdSetScissorWithCount(cmd, count, r);
  }
  if (dirty_ & kDirtyBlendFactor) vkCmdSetBlendConstants(cmd, blend_factor_);
  if (dirty_ & kDirtyStencilRef) vkCmdSetStencilReference(cmd, VK_STENCIL_FACE_FRONT_AND_BACK, stencil_ref_ & 0xff);
  if (dirty_ & kDirtyTopology) {
    vkCmdSetPrimitiveTopology(cmd, ToVk(topology_));
    // Direct3D always cuts strips at the all-ones index; lists never cut.
    vkCmdSetPrimitiveRestartEnable(
        cmd, topology_ == GpuTopology::kLineStrip || topology_ == GpuTopology::kTriangleStrip ? VK_TRUE : VK_FALSE);
  }
  if (dirty_ & kDirtyVertexBuffers) {
    VkBuffer buffers[kGpuVertexBufferSlots];
    VkDeviceSize offsets[kGpuVertexBufferSlots];
    uint32_t count = 0;
    for (uint32_t i = 0; i < kGpuVertexBufferSlots; ++i)
      if (vertex_buffers_[i]) count = i + 1;
    for (uint32_t i = 0; i < count; ++i) {
      VulkanBuffer* b = vertex_buffers_[i] ? vertex_buffers_[i].get() : device_->dummy_buffer();
      KeepObject(b);
      buffers[i] = b->current;
      offsets[i] = b->current_offset + (vertex_buffers_[i] ? vertex_offsets_[i] : 0);
    }
    // A frame of small uploads moves one vertex slot along the ring draw after
    // draw: when that slot moved by whole vertices and nothing else changed, the
    // draws add the vertices to their vertex offset instead of binding again
    // (not for shaders that read SV_VertexID, which would see the shift).
    const auto* layout = static_cast<const VulkanInputLayout*>(input_layout_.get());
    const uint32_t read = layout ? layout->slots : 0;
    bool shifted = count > 0 && count == bound_vertex_count_ && !vs->signature.vertex_index && read != 0 &&
                   (read & (read - 1)) == 0 && (layout->per_instance & read) == 0;
    int64_t shift = 0;
    for (uint32_t i = 0; shifted && i < count; ++i) {
      if (buffers[i] != bound_vertex_buffers_[i]) {
        shifted = false;
      } else if ((read >> i) & 1) {
        const uint32_t stride = vertex_strides_[i];
        const int64_t delta = static_cast<int64_t>(offsets[i]) - static_cast<int64_t>(bound_vertex_offsets_[i]);
        shifted = stride > 0 && delta >= 0 && delta % stride == 0 && delta / stride <= INT32_MAX / 2;
        shift = shifted ? delta / stride : 0;
      } else {
        shifted = offsets[i] == bound_vertex_offsets_[i];
      }
    }
    if (shifted) {
      vertex_shift_ = static_cast<int32_t>(shift);
    } else if (count) {
      vkCmdBindVertexBuffers(cmd, 0, count, buffers, offsets);
      std::copy(buffers, buffers + count, bound_vertex_buffers_);
      std::copy(offsets, offsets + count, bound_vertex_offsets_);
      bound_vertex_count_ = count;
      vertex_shift_ = 0;
    }
  }
  dirty_ &= kDirtyIndexBuffer;  // the index buffer is bound by indexed draws only

  if (!UpdateStage(*vs, stages_[0])) return false;
  if (ps && !UpdateStage(*ps, stages_[1])) return false;
  StageBindings* const graphics[2] = {&stages_[0], &stages_[1]};
  BindSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline_layout_, 0, graphics, ps ? 2 : 1);
  return true;
}

void VulkanContext::Draw(uint32_t vertex_count, uint32_t start_vertex) {
  DrawInstanced(vertex_count, 1, start_vertex, 0);
}

void VulkanContext::DrawInstanced(uint32_t vertex_count, uint32_t instance_count, uint32_t start_vertex,
                                  uint32_t start_instance) {
  if (vertex_count == 0 || instance_count == 0 || !PrepareDraw()) return;
  vkCmdDraw(slots_[current_].cmd, vertex_count, instance_count, start_vertex + static_cast<uint32_t>(vertex_shift_),
            start_instance);
}

void VulkanContext::DrawIndexed(uint32_t index_count, uint32_t start_index, int32_t base_vertex) {
  DrawIndexedInstanced(index_count, 1, start_index, base_vertex, 0);
}

void VulkanContext::DrawIndexedInstanced(uint32_t index_count, uint32_t instance_count, uint32_t start_index,
                                         int32_t base_vertex, uint32_t start_instance) {
  if (index_count == 0 || instance_count == 0 || !index_buffer_ || !PrepareDraw()) return;
  VkCommandBuffer cmd = slots_[current_].cmd;
  if (dirty_ & kDirtyIndexBuffer) {
    VulkanBuffer* b = index_buffer_.get();
    KeepObject(b);
    vkCmdBindIndexBuffer(cmd, b->current, b->current_offset + index_offset_,
                         index_format_ == GpuIndexFormat::kUint16 ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32);
    dirty_ &= ~kDirtyIndexBuffer;
  }
  vkCmdDrawIndexed(cmd, index_count, instance_count, start_index, base_vertex + vertex_shift_, start_instance);
}

void VulkanContext::Dispatch(uint32_t x, uint32_t y, uint32_t z) {
  if (!compute_shader_ || x == 0 || y == 0 || z == 0) return;
  const VulkanShaderStage& cs = static_cast<VulkanComputeShader*>(compute_shader_.get())->stage;
  if (cs.module == VK_NULL_HANDLE) return;
  VkCommandBuffer cmd = Begin();
  if (cmd == VK_NULL_HANDLE) return;
  EndPass();
  PrepareViews(cmd, &cs, stages_[2]);
  VulkanPipelines& pipelines = device_->pipelines();
  VkPipelineLayout layout = pipelines.Layout(cs.set_layout, VK_NULL_HANDLE);
  VkPipeline pipeline = layout ? pipelines.Compute(cs, layout) : VK_NULL_HANDLE;
  if (pipeline == VK_NULL_HANDLE) return;
  if (compute_dirty_ || pipeline != compute_pipeline_) {
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_COMPUTE, pipeline);
    compute_pipeline_ = pipeline;
    compute_dirty_ = false;
    stages_[2].dirty = true;
    stages_[2].bound = VK_NULL_HANDLE;
  }
  if (!UpdateStage(cs, stages_[2])) return;
  for (const GpuPtr<GpuUnorderedAccessView>& uav : uavs_)
    if (uav) static_cast<VulkanBuffer*>(uav->buffer())->written = VulkanWriteStamp();
  StageBindings* const compute[1] = {&stages_[2]};
  BindSets(cmd, VK_PIPELINE_BIND_POINT_COMPUTE, layout, 0, compute, 1);
  // Earlier draws and copies may have written what it reads.
  VulkanGlobalBarrier(cmd);
  vkCmdDispatch(cmd, x, y, z);
  VulkanGlobalBarrier(cmd);
}

// ---------------------------------------------------------------------------
// Queries

void VulkanContext::End(GpuQuery* query) {
  auto* q = dynamic_cast<VulkanQuery*>(query);
  if (q == nullptr) return;
  q->serial = Begin() != VK_NULL_HANDLE ? serial_ : 0;
  if (q->serial == 0) q->serial = UINT64_MAX;  // a lost device: counts as passed
}

bool VulkanContext::GetQueryData(GpuQuery* query, bool* done) {
  auto* q = dynamic_cast<VulkanQuery*>(query);
  if (done) *done = false;
  if (q == nullptr || q->serial == 0) return false;
  if (q->serial == UINT64_MAX || core_->lost.load(std::memory_order_acquire)) {
    if (done) *done = true;
    return true;
  }
  if (recording_ && q->serial == serial_) Submit(VK_NULL_HANDLE, VK_NULL_HANDLE);
  bool passed = q->serial <= completed_;
  for (const Slot& slot : slots_)
    if (!passed && slot.pending && slot.serial == q->serial)
      passed = vkGetFenceStatus(core_->device, slot.fence) == VK_SUCCESS;
  if (!passed) {
    // Not pending any more and not recording: it finished when its slot was retired.
    bool pending = false;
    for (const Slot& slot : slots_) pending = pending || (slot.pending && slot.serial == q->serial);
    passed = !pending && !(recording_ && q->serial == serial_);
  }
  if (done) *done = passed;
  return true;
}

}  // namespace platform
