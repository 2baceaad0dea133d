// The light pass's result laid over the scene's colour, with the sun's
// shadow on the receiving surfaces. Two shaders of one source:
// "kt2_pixel_shader_light_apply_diffuse.pcg" reads the summed diffuse light
// (slot 0, stored at half) for a blend that doubles source x destination, so
// the scene's colour is multiplied by the light; "..._specular.pcg" reads the
// summed specular light (slot 1, at half) doubled for an additive blend.
// Where the buffer holds no surface (depth 1) both leave the colour as it is.
// The shadow: the surface point (slot 15's depth) in view space, through
// "shadow_matrix0" (the view's inverse times cascade 0's light view and
// projection) into cascade 0 (slot 7) when it falls inside that map, else
// through "shadow_matrix1" into cascade 1 (slot 8); where something lies
// nearer the sun the light is scaled by "shadowColor" (its rgb). With
// UNSHADOWED (the "_unshadowed" pair, for a view without maps) the light is
// laid on as it is: the rasteriser of a software device runs both cascades'
// filtered lookups on every pixel even when neither map covers it.
#include "kt_shader_common.hlsl"

#if !defined(UNSHADOWED)
row_major float4x4 _kt_projection_inverse_matrix;
row_major float4x4 shadow_matrix0;
row_major float4x4 shadow_matrix1;
float4 shadowColor;
#endif

#if defined(SPECULAR)
Texture2D _kt_sampler_light_specular : register(t1);
SamplerState _kt_sampler_light_specular_sampler : register(s1);
#else
Texture2D _kt_sampler_light_diffuse : register(t0);
SamplerState _kt_sampler_light_diffuse_sampler : register(s0);
#endif
Texture2D _kt_sampler_gbuffer_depth : register(t15);
SamplerState _kt_sampler_gbuffer_depth_sampler : register(s15);
#if !defined(UNSHADOWED)
Texture2D<float> shadowMap0 : register(t7);
SamplerComparisonState shadowMap0_sampler : register(s7);
Texture2D<float> shadowMap1 : register(t8);
SamplerComparisonState shadowMap1_sampler : register(s8);
#endif

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
  LOC(LOC_TEXCOORD(1)) float2 device : TEXCOORD1;
};

#if !defined(UNSHADOWED)
// A small bias keeps a surface from shading itself.
static const float kBias = 0.003;

bool Inside(float3 p) { return all(abs(p.xy) < 0.98) && p.z > 0.0 && p.z < 1.0; }

float Shadow(float3 view) {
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
#endif

float4 main(PixelIn i) : SV_Target0 {
  const float depth = _kt_sampler_gbuffer_depth.SampleLevel(_kt_sampler_gbuffer_depth_sampler, i.uv, 0).r;
#if defined(SPECULAR)
  if (depth >= 1.0) return float4(0.0, 0.0, 0.0, 0.0);
#else
  if (depth >= 1.0) return float4(0.5, 0.5, 0.5, 0.5);
#endif
#if defined(UNSHADOWED)
  const float3 shade = float3(1.0, 1.0, 1.0);
#else
  const float4 ph = mul(float4(i.device, depth, 1.0), _kt_projection_inverse_matrix);
  const float3 shade = lerp(shadowColor.rgb, float3(1.0, 1.0, 1.0), Shadow(ph.xyz / ph.w));
#endif
#if defined(SPECULAR)
  const float3 s = _kt_sampler_light_specular.SampleLevel(_kt_sampler_light_specular_sampler, i.uv, 0).rgb;
  return float4(2.0 * s * shade, 0.0);
#else
  const float3 d = _kt_sampler_light_diffuse.SampleLevel(_kt_sampler_light_diffuse_sampler, i.uv, 0).rgb;
  return float4(d * shade, 0.5);
#endif
}
