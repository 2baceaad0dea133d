// Frames that repeat the last one: an idle scene records the same commands
// over the same unchanged resources every frame, and running them again would
// draw the same pixels into the same targets, so the immediate context leaves
// such a list out (see VulkanRepeatedFrame in gpu_vulkan.h).
#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/gpu/gpu_deferred_context.h"
#include "platform/gpu/vulkan/gpu_vulkan.h"

namespace platform {
namespace {

std::atomic<uint64_t> g_write_clock{0};

template <class T>
const T& As(const GpuCommandHeader& header) {
  return reinterpret_cast<const T&>(header);
}

bool OneSubresource(const GpuTexture2D* texture) {
  return texture->desc().mip_levels == 1 && texture->desc().array_size == 1;
}

}  // namespace

uint64_t VulkanWriteStamp() { return g_write_clock.fetch_add(1, std::memory_order_relaxed) + 1; }

void VulkanRepeatedFrame::Forget() {
  last_.reset();
  records_.clear();
  snapshots_.clear();
}

void VulkanRepeatedFrame::Starting(GpuCommandList* list) {
  starting_.clear();
  auto* recorded = dynamic_cast<GpuRecordedCommandList*>(list);
  if (recorded == nullptr) return;
  recorded->stream().ForEach([this](const GpuCommandHeader& header) {
    if (header.id != GpuCommandId::kUpdateBuffer) return;
    const auto& c = As<GpuCmdUpdateBuffer>(header);
    if (c.buffer == nullptr || c.buffer->device_tag() != device_tag_) return;
    const auto* buffer = static_cast<const VulkanBuffer*>(c.buffer);
    if (!buffer->shadowed() || !buffer->shadow_valid) return;
    for (const Snapshot& taken : starting_)
      if (taken.buffer == buffer) return;
    starting_.push_back({buffer, buffer->shadow});
  });
}

void VulkanRepeatedFrame::Ran(GpuCommandList* list, uint64_t start, uint64_t end) {
  Forget();
  snapshots_.swap(starting_);
  starting_.clear();
  auto* recorded = dynamic_cast<GpuRecordedCommandList*>(list);
  if (recorded == nullptr) return;
  last_ = GpuPtr<GpuCommandList>::Share(list);
  records_.reserve(recorded->OperationCount());
  recorded->stream().ForEach([this](const GpuCommandHeader& header) { records_.push_back(&header); });
  start_ = start;
  end_ = end;
}

bool VulkanRepeatedFrame::Repeats(GpuCommandList* list) {
  auto* recorded = dynamic_cast<GpuRecordedCommandList*>(list);
  if (recorded == nullptr || !last_ || recorded->OperationCount() != records_.size()) return false;
  if (list != last_.get()) {
    size_t at = 0;
    bool same = true;
    recorded->stream().ForEach([&](const GpuCommandHeader& header) {
      if (!same) return;
      const GpuCommandHeader* old = records_[at++];
      // Records are zeroed before they are filled in, padding included.
      same = header.size == old->size && std::memcmp(&header, old, header.size) == 0;
    });
    if (!same) return false;
  }
  return InputsUnchanged();
}

bool VulkanRepeatedFrame::Unchanged(const GpuObject* resource, uint64_t written, bool whole_write) {
  if (written >= end_) return false;  // written after the last list ended
  if (whole_write) {
    written_.push_back(resource);
    return true;
  }
  return written < start_ || std::find(written_.begin(), written_.end(), resource) != written_.end();
}

bool VulkanRepeatedFrame::TextureUnchanged(const GpuTexture2D* texture, bool whole_write) {
  if (texture == nullptr) return true;
  if (texture->device_tag() != device_tag_) return false;
  return Unchanged(texture, static_cast<const VulkanTexture*>(texture)->written, whole_write);
}

bool VulkanRepeatedFrame::BufferUnchanged(const GpuBuffer* buffer, bool whole_write) {
  if (buffer == nullptr) return true;
  if (buffer->device_tag() != device_tag_) return false;
  const uint64_t written = static_cast<const VulkanBuffer*>(buffer)->written;
  return Unchanged(buffer, written, whole_write) || (written < end_ && AsItBegan(buffer));
}

bool VulkanRepeatedFrame::AsItBegan(const GpuBuffer* buffer) {
  // Holding again what it held when the last list began (its CPU copy says
  // so): the list's writes and reads of it go as they went then.
  const auto* vulkan = static_cast<const VulkanBuffer*>(buffer);
  for (const Snapshot& taken : snapshots_)
    if (taken.buffer == vulkan && vulkan->shadow_valid && taken.bytes == vulkan->shadow) {
      written_.push_back(buffer);
      return true;
    }
  return false;
}

bool VulkanRepeatedFrame::InPlace(const GpuBuffer* buffer) const {
  return buffer != nullptr && std::any_of(in_place_.begin(), in_place_.end(),
                                          [buffer](const InPlaceUpdate& u) { return u.buffer == buffer; });
}

bool VulkanRepeatedFrame::PartUpdateUnchanged(const GpuBuffer* buffer, uint32_t offset, uint32_t size) {
  if (buffer == nullptr) return true;
  if (buffer->device_tag() != device_tag_) return false;
  for (const InPlaceUpdate& u : in_place_)
    if (u.buffer == buffer) return u.offset == offset && u.size == size;
  const uint64_t written = static_cast<const VulkanBuffer*>(buffer)->written;
  if (written >= end_) return false;
  if (written < start_ || std::find(written_.begin(), written_.end(), buffer) != written_.end()) return true;
  if (AsItBegan(buffer)) return true;
  // Written while the last list ran, and met here first (a read before would
  // have failed): the list's own updates of this range wrote it, with the
  // bytes this one writes again. Every read of it after this one sees what it
  // saw last time, as long as nothing else in the list writes the buffer.
  in_place_.push_back({buffer, offset, size});
  written_.push_back(buffer);
  return true;
}

bool VulkanRepeatedFrame::InputsUnchanged() {
  written_.clear();
  in_place_.clear();
  GpuRenderTargetView* targets[kGpuRenderTargetSlots] = {};
  uint32_t target_count = 0;
  GpuDepthStencilView* depth = nullptr;
  auto views = [&](const auto& c) {
    for (uint32_t i = 0; i < c.count; ++i)
      if (c.Items()[i] && (!TextureUnchanged(c.Items()[i]->texture(), false) ||
                           !BufferUnchanged(c.Items()[i]->buffer(), false)))
        return false;
    return true;
  };
  auto buffers = [&](uint32_t count, GpuBuffer* const* items) {
    for (uint32_t i = 0; i < count; ++i)
      if (!BufferUnchanged(items[i], false)) return false;
    return true;
  };
  for (const GpuCommandHeader* header : records_) {
    bool ok = true;
    switch (header->id) {
      case GpuCommandId::kClearRenderTargetView: {
        const auto& c = As<GpuCmdClearRenderTargetView>(*header);
        GpuTexture2D* t = c.view ? c.view->texture() : nullptr;
        ok = TextureUnchanged(t, t && OneSubresource(t));
        break;
      }
      case GpuCommandId::kClearDepthStencilView: {
        const auto& c = As<GpuCmdClearDepthStencilView>(*header);
        GpuTexture2D* t = c.view ? c.view->texture() : nullptr;
        const uint32_t both = kGpuClearDepth | kGpuClearStencil;
        ok = TextureUnchanged(t, t && OneSubresource(t) && (c.flags & both) == both);
        break;
      }
      case GpuCommandId::kCopyResource: {
        const auto& c = As<GpuCmdCopyResource>(*header);
        const bool whole = c.destination && c.source && c.destination != c.source &&
                           c.destination->desc().width == c.source->desc().width &&
                           c.destination->desc().height == c.source->desc().height &&
                           c.destination->desc().format == c.source->desc().format &&
                           c.destination->desc().mip_levels == c.source->desc().mip_levels &&
                           c.destination->desc().array_size == c.source->desc().array_size;
        ok = TextureUnchanged(c.source, false) && TextureUnchanged(c.destination, whole);
        break;
      }
      case GpuCommandId::kBlitTexture: {
        const auto& c = As<GpuCmdBlitTexture>(*header);
        ok = TextureUnchanged(c.source, false) && TextureUnchanged(c.destination, false);
        break;
      }
      case GpuCommandId::kPSSetShaderResources:
      case GpuCommandId::kVSSetShaderResources:
      case GpuCommandId::kCSSetShaderResources:
        ok = views(As<GpuCmdSetObjects<GpuShaderResourceView>>(*header));
        break;
      case GpuCommandId::kUpdateBuffer: {
        const auto& c = As<GpuCmdUpdateBuffer>(*header);
        if (c.buffer && c.offset == 0 && c.size == c.buffer->desc().size)
          ok = !InPlace(c.buffer) && BufferUnchanged(c.buffer, true);
        else
          ok = PartUpdateUnchanged(c.buffer, c.offset, c.size);
        break;
      }
      case GpuCommandId::kUpdateTexture:
        ok = TextureUnchanged(As<GpuCmdUpdateTexture>(*header).texture, false);
        break;
      case GpuCommandId::kMapBuffer: {
        const auto& c = As<GpuCmdMapBuffer>(*header);
        ok = !InPlace(c.buffer) && BufferUnchanged(c.buffer, c.mode == GpuMapMode::kWriteDiscard);
        break;
      }
      case GpuCommandId::kCopyBuffer: {
        const auto& c = As<GpuCmdCopyBuffer>(*header);
        const bool whole = c.destination && c.source && c.destination != c.source &&
                           c.destination->desc().size == c.source->desc().size &&
                           c.destination->desc().usage != GpuUsage::kImmutable;
        ok = BufferUnchanged(c.source, false) && !InPlace(c.destination) && BufferUnchanged(c.destination, whole);
        break;
      }
      case GpuCommandId::kIASetVertexBuffers: {
        const auto& c = As<GpuCmdIASetVertexBuffers>(*header);
        ok = buffers(c.count, c.Buffers());
        break;
      }
      case GpuCommandId::kIASetIndexBuffer:
        ok = BufferUnchanged(As<GpuCmdIASetIndexBuffer>(*header).buffer, false);
        break;
      case GpuCommandId::kVSSetConstantBuffers:
      case GpuCommandId::kPSSetConstantBuffers:
      case GpuCommandId::kCSSetConstantBuffers: {
        const auto& c = As<GpuCmdSetObjects<GpuBuffer>>(*header);
        ok = buffers(c.count, c.Items());
        break;
      }
      case GpuCommandId::kCSSetUnorderedAccessViews: {
        const auto& c = As<GpuCmdSetObjects<GpuUnorderedAccessView>>(*header);
        for (uint32_t i = 0; i < c.count && ok; ++i)
          ok = c.Items()[i] == nullptr || (!InPlace(c.Items()[i]->buffer()) && BufferUnchanged(c.Items()[i]->buffer(), false));
        break;
      }
      case GpuCommandId::kOMSetRenderTargets: {
        const auto& c = As<GpuCmdOMSetRenderTargets>(*header);
        target_count = std::min(c.count, kGpuRenderTargetSlots);
        std::copy_n(c.Views(), target_count, targets);
        depth = c.depth;
        break;
      }
      case GpuCommandId::kDraw:
      case GpuCommandId::kDrawIndexed:
      case GpuCommandId::kDrawInstanced:
      case GpuCommandId::kDrawIndexedInstanced:
        // A draw blends into (or depth-tests against) what its targets hold.
        for (uint32_t i = 0; i < target_count && ok; ++i)
          ok = targets[i] == nullptr || TextureUnchanged(targets[i]->texture(), false);
        if (ok && depth) ok = TextureUnchanged(depth->texture(), false);
        break;
      case GpuCommandId::kClearState:
        target_count = 0;
        depth = nullptr;
        break;
      case GpuCommandId::kPSSetSamplers:
      case GpuCommandId::kVSSetSamplers:
      case GpuCommandId::kIASetInputLayout:
      case GpuCommandId::kIASetPrimitiveTopology:
      case GpuCommandId::kVSSetShader:
      case GpuCommandId::kPSSetShader:
      case GpuCommandId::kCSSetShader:
      case GpuCommandId::kRSSetState:
      case GpuCommandId::kRSSetViewports:
      case GpuCommandId::kRSSetScissorRects:
      case GpuCommandId::kOMSetBlendState:
      case GpuCommandId::kOMSetDepthStencilState:
      case GpuCommandId::kDispatch:
        break;
      // A nested list, or a query that has to be ended: always run.
      case GpuCommandId::kExecuteCommandList:
      case GpuCommandId::kEnd:
      default:
        ok = false;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

}  // namespace platform
