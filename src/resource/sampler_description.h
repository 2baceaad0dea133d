#pragma once
// The 16-byte sampler description that travels with a texture binding, its
// conversion into a GPU sampler description, and the binding of a texture item
// with its sampler to the pixel stage.
#include <cstdint>
#include <cstring>

#include "platform/gpu/gpu_objects.h"

class Kt2Texture;

// Address codes (bytes 6 to 8) and filter values (bytes 9 to 11).
enum : uint8_t {
  kKtSamplerWrap = 0,
  kKtSamplerBorder = 1,
  kKtSamplerClamp = 2,
  kKtSamplerMirror = 3,
  kKtSamplerPoint = 0,
  kKtSamplerLinear = 1,
};

struct KtSamplerDescription {
  float mip_lod_bias;      // 0
  uint8_t min_lod;         // 4
  uint8_t max_lod;         // 5
  uint8_t address[3];      // 6-8: U, V, W
  uint8_t filter[3];       // 9-11: minification, magnification, mip
  uint8_t max_anisotropy;  // 12: 2 or more selects anisotropic filtering
  uint8_t reserved;        // 13: 0
  uint8_t border_color;    // 14: index into the border colours
  uint8_t flag;            // 15: stored, not interpreted here

  KtSamplerDescription() : KtSamplerDescription(kKtSamplerWrap, kKtSamplerPoint) {}
  // One address code for U, V and W and one filter for all three; bias 0, LODs 0, anisotropy 1, flag 1.
  KtSamplerDescription(uint8_t addressCode, uint8_t filterValue)
      : KtSamplerDescription(addressCode, filterValue, 0.0f, 0, 0, 1, 0, 1) {}
  KtSamplerDescription(uint8_t addressCode, uint8_t filterValue, float bias, uint8_t minLod, uint8_t maxLod,
                       uint8_t anisotropy, uint8_t borderIndex, uint8_t flagByte)
      : mip_lod_bias(bias),
        min_lod(minLod),
        max_lod(maxLod),
        address{addressCode, addressCode, addressCode},
        filter{filterValue, filterValue, filterValue},
        max_anisotropy(anisotropy),
        reserved(0),
        border_color(borderIndex),
        flag(flagByte) {}

  bool operator==(const KtSamplerDescription& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
  bool operator!=(const KtSamplerDescription& other) const { return !(*this == other); }
};
static_assert(sizeof(KtSamplerDescription) == 16, "the description is a 16-byte record");

// The border colours the description's index selects (RGBA); indices past the table take entry 0.
constexpr uint32_t kKtSamplerBorderColorCount = 3;
const float* KtSamplerBorderColor(uint32_t index);

// The GPU sampler for `description` on a texture with `mipCount` levels: address codes to modes (unknown
// codes clamp), the filter bytes to the three filters (anisotropy 2 or more: anisotropic), bias clamped to
// -16 .. 15.96875, comparison never, minimum and maximum LOD clamped to mipCount - 1.
platform::GpuSamplerDesc KtConvertSamplerDescription(uint32_t mipCount, const KtSamplerDescription& description);
// The same with the texture's mip count (1 without a texture).
platform::GpuSamplerDesc KtConvertSamplerDescription(const Kt2Texture* texture,
                                                     const KtSamplerDescription& description);

// A sampler state made once and kept for a binding.
struct KtSamplerHolder {
  platform::GpuPtr<platform::GpuSamplerState> sampler;
};

struct KtTextureBinding {
  Kt2Texture* texture = nullptr;
  KtSamplerDescription sampler;
  KtSamplerHolder* holder = nullptr;  // null: a sampler state is made for this binding and let go after it
};

// Binds the texture's view and its sampler to pixel-stage slot `slot` of the immediate context. Nothing
// happens for a null binding or texture, or without a device.
void BindTextureWithSampler(uint32_t slot, const KtTextureBinding* binding);
// Unbinds pixel-stage resource slots 0 to 15.
void UnbindPixelShaderResources();
