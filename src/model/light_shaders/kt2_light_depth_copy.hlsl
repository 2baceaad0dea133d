// "kt2_pixel_shader_light_depth_copy.pcg": writes the geometry buffer's depth
// (slot 15) as the pixel's depth, so the light pass's depth and stencil
// tests run against the same surface its shaders read.
#include "kt_shader_common.hlsl"

Texture2D _kt_sampler_gbuffer_depth : register(t15);
SamplerState _kt_sampler_gbuffer_depth_sampler : register(s15);

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
  LOC(LOC_TEXCOORD(1)) float2 device : TEXCOORD1;
};

struct PixelOut {
  float4 colour : SV_Target0;
  float depth : SV_Depth;
};

PixelOut main(PixelIn i) {
  PixelOut o;
  o.colour = float4(0.0, 0.0, 0.0, 0.0);
  o.depth = _kt_sampler_gbuffer_depth.Sample(_kt_sampler_gbuffer_depth_sampler, i.uv).r;
  return o;
}
