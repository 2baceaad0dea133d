// "pixel_shader_postprocess_touch_filter.pcg": the touch filter laid over the
// picture. texture0 is the picture, texture1 the touch filter's target (the
// stage pass wrote the touch image's ink into its red channel, black where no
// stage is); the picture is darkened by the ink times the pass's first value:
// out = (rgb x (1 - ink x v.x), alpha).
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
  const float ink = saturate(texture1.Sample(texture1_sampler, i.uv).r * i.values.x);
  return float4(picture.rgb * (1.0 - ink), picture.a);
}
