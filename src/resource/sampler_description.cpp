#include "resource/sampler_description.h"

#include <algorithm>

#include "graphics/d3d_resource.h"
#include "platform/gpu/gpu_context.h"
#include "resource/texture.h"

namespace {

constexpr float kBorderColors[kKtSamplerBorderColorCount][4] = {
    {0.0f, 0.0f, 0.0f, 0.0f},  // transparent black
    {0.0f, 0.0f, 0.0f, 1.0f},  // opaque black
    {1.0f, 1.0f, 1.0f, 1.0f},  // opaque white
};

platform::GpuAddressMode AddressMode(uint8_t code) {
  switch (code) {
    case kKtSamplerWrap:
      return platform::GpuAddressMode::kWrap;
    case kKtSamplerBorder:
      return platform::GpuAddressMode::kBorder;
    case kKtSamplerMirror:
      return platform::GpuAddressMode::kMirror;
    default:  // kKtSamplerClamp, and codes the table does not hold
      return platform::GpuAddressMode::kClamp;
  }
}

platform::GpuFilter Filter(uint8_t value) {
  return value != kKtSamplerPoint ? platform::GpuFilter::kLinear : platform::GpuFilter::kPoint;
}

}  // namespace

const float* KtSamplerBorderColor(uint32_t index) {
  return kBorderColors[index < kKtSamplerBorderColorCount ? index : 0];
}

platform::GpuSamplerDesc KtConvertSamplerDescription(uint32_t mipCount, const KtSamplerDescription& description) {
  platform::GpuSamplerDesc d;
  d.address_u = AddressMode(description.address[0]);
  d.address_v = AddressMode(description.address[1]);
  d.address_w = AddressMode(description.address[2]);
  d.min_filter = Filter(description.filter[0]);
  d.mag_filter = Filter(description.filter[1]);
  d.mip_filter = Filter(description.filter[2]);
  d.anisotropic = description.max_anisotropy >= 2;
  const float bias = description.mip_lod_bias;
  d.mip_lod_bias = bias != bias ? 0.0f : std::clamp(bias, -16.0f, 15.96875f);  // NaN: no bias
  d.max_anisotropy = description.max_anisotropy;
  d.comparison = platform::GpuComparison::kNever;
  std::copy_n(KtSamplerBorderColor(description.border_color), 4, d.border_color);
  const float last = mipCount > 0 ? static_cast<float>(mipCount - 1) : 0.0f;
  d.min_lod = std::min(static_cast<float>(description.min_lod), last);
  d.max_lod = std::min(static_cast<float>(description.max_lod), last);
  return d;
}

platform::GpuSamplerDesc KtConvertSamplerDescription(const Kt2Texture* texture,
                                                     const KtSamplerDescription& description) {
  return KtConvertSamplerDescription(texture != nullptr ? texture->GetMipCount() : 1, description);
}

void BindTextureWithSampler(uint32_t slot, const KtTextureBinding* binding) {
  if (binding == nullptr || binding->texture == nullptr) return;
  platform::GpuContext* context = KtD3DGetImmediateContext();
  if (context == nullptr) return;
  platform::GpuPtr<platform::GpuSamplerState> sampler;
  if (binding->holder != nullptr && binding->holder->sampler) {
    sampler = binding->holder->sampler;
  } else {
    sampler = KtD3DCreateSamplerState(KtConvertSamplerDescription(binding->texture, binding->sampler));
  }
  KtD3DResourceShaderResourceView* view = binding->texture->GetView();
  platform::GpuShaderResourceView* native = view != nullptr ? view->GetView() : nullptr;
  platform::GpuSamplerState* state = sampler.get();
  context->PSSetShaderResources(slot, 1, &native);
  context->PSSetSamplers(slot, 1, &state);
  // A temporary sampler goes with `sampler`; the context keeps its own reference while bound.
}

void UnbindPixelShaderResources() {
  platform::GpuContext* context = KtD3DGetImmediateContext();
  if (context == nullptr) return;
  platform::GpuShaderResourceView* none[16] = {};
  context->PSSetShaderResources(0, 16, none);
}
