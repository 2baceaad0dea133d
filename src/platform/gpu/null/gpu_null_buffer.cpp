// The null GPU backend: buffers, unordered-access views, updates, maps and copies.
#include <cstring>
#include <string>
#include <utility>

#include "platform/gpu/null/gpu_null.h"

namespace platform {
namespace {

std::string BufferDescName(const GpuBufferDesc& desc) {
  return desc.name.empty() ? "buffer" + std::to_string(desc.size) : desc.name;
}
}  // namespace

GpuPtr<GpuBuffer> NullDevice::CreateBuffer(const GpuBufferDesc& desc, const GpuInitialData* initial) {
  const bool has_data = initial != nullptr && initial->data != nullptr;
  const char* problem = GpuValidateBufferDesc(desc, kNullMaxBufferSize);
  if (problem == nullptr && desc.usage == GpuUsage::kImmutable && !has_data) problem = "immutable without data";
  if (problem != nullptr) {
    trace_.AddF("CreateBuffer %s %u refused: %s", BufferDescName(desc).c_str(), desc.size, problem);
    return nullptr;
  }
  auto* buffer = has_data ? new NullBuffer(desc, this, initial->data) : new NullBuffer(desc, this);
  if (trace_.enabled()) {
    std::string flags;
    static const std::pair<uint32_t, const char*> kBinds[] = {
        {kGpuBindVertexBuffer, " vb"},   {kGpuBindIndexBuffer, " ib"},      {kGpuBindConstantBuffer, " cb"},
        {kGpuBindShaderResource, " sr"}, {kGpuBindUnorderedAccess, " uav"}, {kGpuBindStreamOutput, " so"}};
    for (const auto& [bit, text] : kBinds)
      if (desc.bind & bit) flags += text;
    if (desc.misc & kGpuMiscBufferAllowRawViews) flags += " raw";
    if (desc.misc & kGpuMiscBufferStructured) flags += " structured " + std::to_string(desc.stride);
    trace_.AddF("CreateBuffer %s %u %s%s%s", BufferDescName(desc).c_str(), desc.size, GpuUsageName(desc.usage),
                flags.c_str(), has_data ? " data" : "");
  }
  return GpuPtr<GpuBuffer>::Adopt(buffer);
}

GpuPtr<GpuUnorderedAccessView> NullDevice::CreateUnorderedAccessView(GpuBuffer* buffer,
                                                                     const GpuUnorderedAccessViewDesc& desc) {
  const char* problem = "buffer";
  uint32_t first = 0, count = 0, bytes = 0;
  if (buffer != nullptr && buffer->device_tag() == this)
    problem = GpuValidateUnorderedAccessViewDesc(buffer->desc(), desc, &first, &count, &bytes);
  if (problem != nullptr) {
    trace_.AddF("CreateUnorderedAccessView %s refused: %s", GpuTraceName(buffer).c_str(), problem);
    return nullptr;
  }
  trace_.AddF("CreateUnorderedAccessView %s %u %u%s", GpuTraceName(buffer).c_str(), first, count,
              desc.raw ? " raw" : "");
  return GpuPtr<GpuUnorderedAccessView>::Adopt(new NullUnorderedAccessView(buffer, desc));
}

GpuPtr<GpuShaderResourceView> NullDevice::CreateBufferShaderResourceView(GpuBuffer* buffer,
                                                                         const GpuBufferViewDesc& desc) {
  const char* problem = "buffer";
  uint32_t first = 0, count = 0, bytes = 0;
  if (buffer != nullptr && buffer->device_tag() == this)
    problem = GpuValidateBufferShaderResourceViewDesc(buffer->desc(), desc, &first, &count, &bytes);
  if (problem != nullptr) {
    trace_.AddF("CreateBufferShaderResourceView %s refused: %s", GpuTraceName(buffer).c_str(), problem);
    return nullptr;
  }
  trace_.AddF("CreateBufferShaderResourceView %s %u %u%s", GpuTraceName(buffer).c_str(), first, count,
              desc.raw ? " raw" : "");
  return GpuPtr<GpuShaderResourceView>::Adopt(new NullShaderResourceView(buffer, desc));
}

NullBuffer* NullImmediateContext::OwnBuffer(GpuBuffer* buffer) const {
  if (buffer == nullptr || buffer->device_tag() != device_) return nullptr;
  return static_cast<NullBuffer*>(buffer);
}

void NullImmediateContext::UpdateBuffer(GpuBuffer* buffer, uint32_t offset, uint32_t size, const void* data) {
  NullBuffer* b = OwnBuffer(buffer);
  const bool ok = b != nullptr && data != nullptr && size != 0 && b->desc().usage == GpuUsage::kDefault &&
                  offset <= b->desc().size && size <= b->desc().size - offset;
  GpuTraceCall(trace_, name_, "UpdateBuffer", buffer, offset, size, ok ? "" : "refused");
  if (!ok || device_->IsDeviceLost()) return;
  std::memcpy(b->bytes.data() + offset, data, size);
}

void NullImmediateContext::UpdateTexture(GpuTexture2D* texture, uint32_t subresource, const GpuRect* rect,
                                         const void* data, uint32_t row_pitch) {
  NullTexture* t = Own(texture);
  GpuTextureRegion region;
  const bool ok =
      t != nullptr && data != nullptr && GpuResolveTextureRegion(t->desc(), subresource, rect, &region) == nullptr;
  GpuTraceCall(trace_, name_, "UpdateTexture", texture, subresource, GpuTraceRect{rect}, ok ? "" : "refused");
  if (!ok || device_->IsDeviceLost()) return;
  const uint32_t pitch = row_pitch ? row_pitch : region.row_bytes;
  uint8_t* out = t->Bytes(subresource) + region.offset;
  for (uint32_t y = 0; y < region.rows; ++y) {
    std::memcpy(out + size_t{y} * region.pitch, static_cast<const uint8_t*>(data) + size_t{y} * pitch,
                region.row_bytes);
  }
}

bool NullImmediateContext::MapBuffer(GpuBuffer* buffer, GpuMapMode mode, void** data) {
  NullBuffer* b = OwnBuffer(buffer);
  bool ok = b != nullptr && data != nullptr && !b->mapped;
  if (ok) {
    const GpuUsage usage = b->desc().usage;
    const bool write_only = mode == GpuMapMode::kWriteDiscard || mode == GpuMapMode::kWriteNoOverwrite;
    const bool staging_mode = mode == GpuMapMode::kRead || mode == GpuMapMode::kWrite || mode == GpuMapMode::kReadWrite;
    ok = (usage == GpuUsage::kDynamic && write_only) || (usage == GpuUsage::kStaging && staging_mode);
  }
  GpuTraceCall(trace_, name_, "MapBuffer", buffer, mode, ok ? "" : "refused");
  if (data != nullptr) *data = ok ? b->bytes.data() : nullptr;
  if (ok) b->mapped = true;
  return ok;
}

void NullImmediateContext::UnmapBuffer(GpuBuffer* buffer) {
  NullBuffer* b = OwnBuffer(buffer);
  const bool ok = b != nullptr && b->mapped;
  GpuTraceCall(trace_, name_, "UnmapBuffer", buffer, ok ? "" : "refused");
  if (ok) b->mapped = false;
}

void NullImmediateContext::CopyBuffer(GpuBuffer* destination, GpuBuffer* source) {
  NullBuffer* dst = OwnBuffer(destination);
  NullBuffer* src = OwnBuffer(source);
  const bool ok = dst != nullptr && src != nullptr && dst != src && dst->desc().size == src->desc().size &&
                  dst->desc().usage != GpuUsage::kImmutable && !dst->mapped && !src->mapped;
  GpuTraceCall(trace_, name_, "CopyBuffer", destination, source, ok ? "" : "refused");
  if (!ok || device_->IsDeviceLost()) return;
  dst->bytes = src->bytes;
}

}  // namespace platform
