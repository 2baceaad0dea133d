#pragma once
// A texture's first subresource read back through a staging copy on the
// immediate context: packed rows of 4-byte pixels, empty when the copy or the
// map is refused.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gpu/gpu_context.h"

namespace q7test {

inline std::vector<uint8_t> ReadBackTexture(platform::GpuDevice* device, platform::GpuTexture2D* texture) {
  platform::GpuTextureDesc desc = texture->desc();
  desc.usage = platform::GpuUsage::kStaging;
  desc.bind = 0;
  platform::GpuPtr<platform::GpuTexture2D> staging = device->CreateTexture2D(desc, nullptr);
  if (!staging) return {};
  platform::GpuContext* context = device->GetImmediateContext();
  context->CopyResource(staging.get(), texture);
  platform::GpuMappedTexture mapped;
  if (!context->Map(staging.get(), platform::GpuMapMode::kRead, &mapped)) return {};
  std::vector<uint8_t> rows(size_t{desc.width} * desc.height * 4);
  for (uint32_t y = 0; y < desc.height; ++y)
    std::memcpy(&rows[size_t{y} * desc.width * 4], static_cast<const uint8_t*>(mapped.data) + size_t{y} * mapped.row_pitch,
                size_t{desc.width} * 4);
  context->Unmap(staging.get());
  return rows;
}

}  // namespace q7test
