// The null GPU backend: the device, textures and views.
#include "platform/gpu/null/gpu_null.h"

#include <cstring>
#include <string>
#include <vector>

namespace platform {

GpuPtr<GpuTexture2D> NullDevice::CreateTexture2D(const GpuTextureDesc& desc, const GpuInitialData* initial) {
  const char* problem = GpuValidateTextureDesc(desc, kNullMaxTextureSize);
  if (problem != nullptr) {
    trace_.AddF("CreateTexture2D %s %ux%u %s refused: %s", desc.name.c_str(), desc.width, desc.height,
                GpuFormatName(desc.format), problem);
    return nullptr;
  }
  auto* texture = new NullTexture(desc, this);
  if (texture == nullptr) return nullptr;
  if (initial != nullptr) {
    for (size_t i = 0; i < texture->subresource_count(); ++i) {
      if (initial[i].data == nullptr) continue;
      const uint32_t row = texture->pitch(static_cast<uint32_t>(i));
      const uint32_t pitch = initial[i].row_pitch ? initial[i].row_pitch : row;
      const uint32_t rows = GpuFormatRowCount(desc.format, GpuMipSize(desc.height, uint32_t(i) % desc.mip_levels));
      for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(texture->Bytes(uint32_t(i)) + size_t(y) * row,
                    static_cast<const uint8_t*>(initial[i].data) + size_t(y) * pitch, row);
    }
  }
  std::string shape;
  if (desc.mip_levels > 1) shape += " mips " + std::to_string(desc.mip_levels);
  if (desc.array_size > 1) shape += " array " + std::to_string(desc.array_size);
  if (desc.misc & kGpuMiscTextureCube) shape += " cube";
  const char* usage = desc.usage == GpuUsage::kStaging   ? "staging"
                      : desc.usage == GpuUsage::kDynamic ? "dynamic"
                                                         : "default";
  trace_.AddF("CreateTexture2D %s %ux%u %s%s %s%s%s%s%s", GpuTraceName(texture).c_str(), desc.width, desc.height,
              GpuFormatName(desc.format), shape.c_str(), usage, desc.bind & kGpuBindRenderTarget ? " rt" : "",
              desc.bind & kGpuBindDepthStencil ? " ds" : "", desc.bind & kGpuBindShaderResource ? " sr" : "",
              initial && initial->data ? " data" : "");
  return GpuPtr<GpuTexture2D>::Adopt(texture);
}

GpuPtr<GpuShaderResourceView> NullDevice::CreateShaderResourceView(GpuTexture2D* texture,
                                                                   const GpuShaderResourceViewDesc* desc) {
  const char* problem = "texture";
  GpuShaderResourceViewDesc view;
  if (texture != nullptr && texture->device_tag() == this) {
    view = GpuResolveViewDesc(texture->desc(), desc);
    problem = GpuValidateViewDesc(texture->desc(), view);
  }
  if (problem != nullptr) {
    trace_.AddF("CreateShaderResourceView %s refused: %s", GpuTraceName(texture).c_str(), problem);
    return nullptr;
  }
  static const char* const kDimensions[] = {"2d", "2d_array", "cube"};
  trace_.AddF("CreateShaderResourceView %s %s %s mips %u-%u", GpuTraceName(texture).c_str(), GpuFormatName(view.format),
              kDimensions[static_cast<int>(view.dimension)], view.most_detailed_mip,
              view.most_detailed_mip + view.mip_levels - 1);
  return GpuPtr<GpuShaderResourceView>::Adopt(new NullShaderResourceView(texture, view));
}

GpuPtr<GpuSamplerState> NullDevice::CreateSamplerState(const GpuSamplerDesc& desc) {
  const char kFilters[] = "pl";
  char filter[4] = {kFilters[int(desc.min_filter)], kFilters[int(desc.mag_filter)], kFilters[int(desc.mip_filter)], 0};
  trace_.AddF("CreateSamplerState %s %s %s %s bias %g aniso %u lod %g %g border %g %g %g %g",
              desc.anisotropic ? "aniso" : filter, GpuAddressName(desc.address_u), GpuAddressName(desc.address_v),
              GpuAddressName(desc.address_w), desc.mip_lod_bias, desc.max_anisotropy, desc.min_lod, desc.max_lod,
              desc.border_color[0], desc.border_color[1], desc.border_color[2], desc.border_color[3]);
  return GpuPtr<GpuSamplerState>::Adopt(new NullSamplerState(desc));
}

GpuPtr<GpuRenderTargetView> NullDevice::CreateRenderTargetView(GpuTexture2D* texture) {
  if (texture == nullptr || texture->device_tag() != this || !(texture->desc().bind & kGpuBindRenderTarget)) {
    trace_.AddF("CreateRenderTargetView %s refused", GpuTraceName(texture).c_str());
    return nullptr;
  }
  trace_.AddF("CreateRenderTargetView %s", GpuTraceName(texture).c_str());
  return GpuPtr<GpuRenderTargetView>::Adopt(new GpuRenderTargetView(texture));
}

GpuPtr<GpuDepthStencilView> NullDevice::_DepthStencilView(GpuTexture2D* texture, bool read_only) {
  const char* kind = read_only ? " read-only" : "";
  if (texture == nullptr || texture->device_tag() != this || !(texture->desc().bind & kGpuBindDepthStencil)) {
    trace_.AddF("CreateDepthStencilView %s%s refused", GpuTraceName(texture).c_str(), kind);
    return nullptr;
  }
  trace_.AddF("CreateDepthStencilView %s%s", GpuTraceName(texture).c_str(), kind);
  return GpuPtr<GpuDepthStencilView>::Adopt(new GpuDepthStencilView(texture, read_only));
}

GpuPtr<GpuDepthStencilView> NullDevice::CreateDepthStencilView(GpuTexture2D* texture) {
  return _DepthStencilView(texture, false);
}

// Draws write no pixels here, so a read-only view binds as any depth target does.
GpuPtr<GpuDepthStencilView> NullDevice::CreateReadOnlyDepthStencilView(GpuTexture2D* texture) {
  return _DepthStencilView(texture, true);
}

GpuPtr<GpuContext> NullDevice::CreateDeferredContext() {
  int32_t n = deferred_count_.fetch_add(1, std::memory_order_relaxed);
  std::string name = n == 0 ? "deferred" : "deferred" + std::to_string(n);
  trace_.AddF("CreateDeferredContext %s", name.c_str());
  return GpuPtr<GpuContext>::Adopt(new GpuDeferredContext(trace_.enabled() ? &trace_ : nullptr, name));
}

GpuPtr<GpuDevice> CreateNullGpuDevice(const GpuDeviceOptions& options, std::string* error) {
  (void)error;
  return GpuPtr<GpuDevice>::Adopt(new NullDevice(options));
}

bool EnumerateNullGpuAdapters(std::vector<GpuAdapterDesc>* adapters) {
  GpuAdapterDesc desc;
  desc.name = "Null GPU";
  desc.software = true;
  adapters->push_back(desc);
  return true;
}

}  // namespace platform
