// The dig grid's piece-mask pixel shader 16: the mask transition between two
// colour tiles. texture0 is the old tile, texture1 the new one, texture2 the
// mask of the transition's step; each channel mixes on its own mask channel:
// out = (old x mask + new x (1 - mask)) x _kt_color.
#include "kt_shader_common.hlsl"

float4 _kt_color;
Texture2D texture0 : register(t0);
SamplerState texture0_sampler : register(s0);
Texture2D texture1 : register(t1);
SamplerState texture1_sampler : register(s1);
Texture2D texture2 : register(t2);
SamplerState texture2_sampler : register(s2);

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
};

float4 main(PixelIn i) : SV_Target0 {
  const float4 old_tile = texture0.Sample(texture0_sampler, i.uv);
  const float4 new_tile = texture1.Sample(texture1_sampler, i.uv);
  const float4 mask = texture2.Sample(texture2_sampler, i.uv);
  return (old_tile * mask + new_tile * (1.0 - mask)) * _kt_color;
}
