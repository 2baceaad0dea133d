// "kt2_pixel_shader_light_sun.pcg": how much of the sun reaches each surface
// of a view with shadow maps, once a pixel for both apply draws (a software
// rasteriser runs both cascades' filtered lookups on every pixel of a draw
// that reads them). The surface point (slot 15's depth, back to view space)
// through "shadow_matrix0" (the view's inverse times cascade 0's light view
// and projection) into cascade 0 (slot 7) when it falls inside that map,
// else through "shadow_matrix1" into cascade 1 (slot 8), compared there:
// 1 lit, 0 hidden, filtered between; 1 outside both; -1 where the buffer
// holds no surface (depth 1).
#include "kt_shader_common.hlsl"

row_major float4x4 _kt_projection_inverse_matrix;
row_major float4x4 shadow_matrix0;
row_major float4x4 shadow_matrix1;

Texture2D _kt_sampler_gbuffer_depth : register(t15);
SamplerState _kt_sampler_gbuffer_depth_sampler : register(s15);
Texture2D<float> shadowMap0 : register(t7);
SamplerComparisonState shadowMap0_sampler : register(s7);
Texture2D<float> shadowMap1 : register(t8);
SamplerComparisonState shadowMap1_sampler : register(s8);

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
  LOC(LOC_TEXCOORD(1)) float2 device : TEXCOORD1;
};

// A small bias keeps a surface from shading itself.
static const float kBias = 0.003;

bool Inside(float3 p) { return all(abs(p.xy) < 0.98) && p.z > 0.0 && p.z < 1.0; }

float Sun(float3 view) {
  const float4 c0 = mul(float4(view, 1.0), shadow_matrix0);
  const float3 p0 = c0.xyz / c0.w;
  if (Inside(p0))
    return shadowMap0.SampleCmpLevelZero(shadowMap0_sampler, float2(0.5 + 0.5 * p0.x, 0.5 - 0.5 * p0.y), p0.z - kBias);
  const float4 c1 = mul(float4(view, 1.0), shadow_matrix1);
  const float3 p1 = c1.xyz / c1.w;
  if (Inside(p1))
    return shadowMap1.SampleCmpLevelZero(shadowMap1_sampler, float2(0.5 + 0.5 * p1.x, 0.5 - 0.5 * p1.y), p1.z - kBias);
  return 1.0;
}

float4 main(PixelIn i) : SV_Target0 {
  const float depth = _kt_sampler_gbuffer_depth.SampleLevel(_kt_sampler_gbuffer_depth_sampler, i.uv, 0).r;
  if (depth >= 1.0) return float4(-1.0, 0.0, 0.0, 1.0);
  const float4 ph = mul(float4(i.device, depth, 1.0), _kt_projection_inverse_matrix);
  return float4(Sun(ph.xyz / ph.w), 0.0, 0.0, 1.0);
}
