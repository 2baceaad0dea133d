// "pixel_shader_postprocess_fade.pcg": the full-screen fade laid over the
// finished frame. texture0 is the frame's picture, texture1 the cross-fade's
// still (the picture again for the plain fades). The pass's values carry the
// cover: rgb its colour, w its coverage; a negative w takes the still, tinted
// by adding the colour, at coverage -w:
// out = picture x (1 - c) + cover x c.
#include "kt_shader_common.hlsl"

Texture2D texture0 : register(t0);
SamplerState texture0_sampler : register(s0);
Texture2D texture1 : register(t1);
SamplerState texture1_sampler : register(s1);

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
  LOC(LOC_TEXCOORD(1)) float4 values : TEXCOORD1;
};

float4 main(PixelIn i) : SV_Target0 {
  const float4 picture = texture0.Sample(texture0_sampler, i.uv);
  const bool still = i.values.w < 0.0;
  const float coverage = saturate(abs(i.values.w));
  const float3 cover = still ? saturate(texture1.Sample(texture1_sampler, i.uv).rgb + i.values.rgb) : i.values.rgb;
  return float4(lerp(picture.rgb, cover, coverage), picture.a);
}
