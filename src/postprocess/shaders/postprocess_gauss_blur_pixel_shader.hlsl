// "pixel_shader_postprocess_gauss_blur.pcg": one direction of the Gauss blur.
// The slot-0 texture is blurred along `step` (one tap, in texture
// coordinates) with the weights exp(-i^2 / (2 d^2)) for the taps -r..r, where
// d is the dispersion and r = min(ceil(3 d), 12), divided by their sum (the
// program's KtGaussBlurKernel gives the same numbers); a dispersion of 0 or
// less leaves the picture as it is. The result is mixed over the slot-1
// texture (the picture before the blur) by the intensity:
// lerp(slot 1, blurred, intensity). Values: (step x, step y, dispersion,
// intensity).
#include "kt_shader_common.hlsl"

Texture2D _samp0 : register(t0);
SamplerState _samp0_sampler : register(s0);
Texture2D _samp1 : register(t1);
SamplerState _samp1_sampler : register(s1);

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
  LOC(LOC_TEXCOORD(1)) float4 values : TEXCOORD1;
};

static const int kMaxRadius = 12;

float4 main(PixelIn i) : SV_Target0 {
  const float2 step = i.values.xy;
  const float dispersion = i.values.z;
  const float intensity = saturate(i.values.w);
  const float4 before = _samp1.SampleLevel(_samp1_sampler, i.uv, 0.0);
  float4 sum = _samp0.SampleLevel(_samp0_sampler, i.uv, 0.0);
  float total = 1.0;
  if (dispersion > 0.0) {
    const int radius = min(int(ceil(3.0 * dispersion)), kMaxRadius);
    const float falloff = -1.0 / (2.0 * dispersion * dispersion);
    for (int tap = 1; tap <= kMaxRadius; ++tap) {
      if (tap > radius) break;
      const float weight = exp(float(tap * tap) * falloff);
      sum += weight * (_samp0.SampleLevel(_samp0_sampler, i.uv + float(tap) * step, 0.0) +
                       _samp0.SampleLevel(_samp0_sampler, i.uv - float(tap) * step, 0.0));
      total += 2.0 * weight;
    }
  }
  return lerp(before, sum / total, intensity);
}
