// "kt2_pixel_shader_shadow_receive.pcg": how a shadow map falls on the
// geometry buffer's surface. The surface point (slot 15's depth through the
// projection inverse) goes back to world space, through "shadow_matrix0" into
// the map in slot 7, and is compared there: the surface's colour (slot 12)
// where nothing lies nearer the light, a third of it where something does;
// black where the buffer holds nothing.
#include "kt_shader_common.hlsl"

row_major float4x4 _kt_projection_inverse_matrix;
row_major float4x4 _kt_view_inverse_matrix;
row_major float4x4 shadow_matrix0;

Texture2D _kt_sampler_gbuffer_color0 : register(t12);
SamplerState _kt_sampler_gbuffer_color0_sampler : register(s12);
Texture2D _kt_sampler_gbuffer_depth : register(t15);
SamplerState _kt_sampler_gbuffer_depth_sampler : register(s15);
Texture2D<float> shadowMap0 : register(t7);
SamplerComparisonState shadowMap0_sampler : register(s7);

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
  LOC(LOC_TEXCOORD(1)) float2 device : TEXCOORD1;
};

float4 main(PixelIn i) : SV_Target0 {
  const float depth = _kt_sampler_gbuffer_depth.Sample(_kt_sampler_gbuffer_depth_sampler, i.uv).r;
  if (depth >= 1.0) return float4(0.0, 0.0, 0.0, 1.0);
  const float4 ph = mul(float4(i.device, depth, 1.0), _kt_projection_inverse_matrix);
  const float4 world = mul(float4(ph.xyz / ph.w, 1.0), _kt_view_inverse_matrix);
  const float4 light = mul(world, shadow_matrix0);
  const float3 p = light.xyz / light.w;
  const float2 uv = float2(0.5 + 0.5 * p.x, 0.5 - 0.5 * p.y);
  // A small bias keeps a surface from shading itself.
  const float lit = shadowMap0.SampleCmpLevelZero(shadowMap0_sampler, uv, p.z - 0.004);
  const float3 surface = _kt_sampler_gbuffer_color0.Sample(_kt_sampler_gbuffer_color0_sampler, i.uv).rgb;
  return float4(surface * lerp(0.3, 1.0, lit), 1.0);
}
