// "pixel_shader_sea_copy.pcg": the refraction copy. The slot-0 texture at the
// coordinate, its rgb times the vertex colour's, alpha 1.
#include "kt_shader_common.hlsl"

Texture2D _samp0 : register(t0);
SamplerState _samp0_sampler : register(s0);

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_COLOR) float4 color : COLOR0;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
};

float4 main(PixelIn i) : SV_Target0 {
  return float4(_samp0.Sample(_samp0_sampler, i.uv).rgb * i.color.rgb, 1.0);
}
