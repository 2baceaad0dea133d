// Pixel shader 6, the brightness option of the postprocess: the picture's
// colour, clamped to 0..1, raised to the power _kt_gamma; alpha unchanged.
#include "kt_shader_common.hlsl"

float _kt_gamma;
Texture2D texture0 : register(t0);
SamplerState texture0_sampler : register(s0);

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
};

float4 main(PixelIn i) : SV_Target0 {
  const float4 s = texture0.Sample(texture0_sampler, i.uv);
  return float4(pow(saturate(s.rgb), _kt_gamma), s.a);
}
