// Ice laid over a model by the ability effect: "vertex_shader_ability_ice.vcg"
// and "pixel_shader_ability_ice.pcg". The vertex shader hands on the point in
// the decal's texture space (position x _kt_world_decal_matrix: the node's
// world matrix times the effect's decal matrix); the pixel shader reads the
// effect's mask there (slot 13, transparent black outside the box), and where
// the mask passes the threshold abilityIceParam.x draws the ice texture (slot
// 6, tiled by fTiling) mixed with the model's own colour by vColorRatio.z,
// with a rim of abilityIceParamRim towards the silhouette (strength
// abilityIceParam.y) and a fringe of abilityEffectBorderColor along the edge.
#include "kt_shader_common.hlsl"

#if defined(VERTEX)
row_major float4x4 _kt_world_view_matrix;
row_major float4x4 _kt_world_view_projection_matrix;
row_major float4x4 _kt_world_decal_matrix;

struct VertexIn {
  LOC(LOC_IN_POSITION) float4 position : POSITION0;
  LOC(LOC_IN_TEXCOORD0) float2 uv : TEXCOORD0;
  LOC(LOC_IN_NORMAL) float3 normal : NORMAL0;
};
struct VertexOut {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
  LOC(LOC_TEXCOORD(1)) float3 normal : TEXCOORD1;
  LOC(LOC_TEXCOORD(2)) float4 decal : TEXCOORD2;
};
VertexOut main(VertexIn i) {
  VertexOut o;
  o.position = mul(i.position, _kt_world_view_projection_matrix);
  o.uv = i.uv;
  o.normal = mul(i.normal, (float3x3)_kt_world_view_matrix);
  o.decal = mul(i.position, _kt_world_decal_matrix);
  return o;
}
#else
float4 abilityIceParam;
float4 abilityIceParamRim;
float4 abilityEffectBorderColor;
float4 vColorRatio;
float fTiling;

Texture2D COLORMAP0 : register(t0);
SamplerState COLORMAP0_sampler : register(s0);
Texture2D g_TexIce : register(t6);
SamplerState g_TexIce_sampler : register(s6);
Texture2D g_TexMask : register(t13);
SamplerState g_TexMask_sampler : register(s13);

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
  LOC(LOC_TEXCOORD(1)) float3 normal : TEXCOORD1;
  LOC(LOC_TEXCOORD(2)) float4 decal : TEXCOORD2;
};
float4 main(PixelIn i) : SV_Target0 {
  const float4 base = COLORMAP0.Sample(COLORMAP0_sampler, i.uv);
  const float mask = g_TexMask.Sample(g_TexMask_sampler, i.decal.xy / i.decal.w).r;
  const float3 ice = g_TexIce.Sample(g_TexIce_sampler, i.uv * fTiling).rgb;
  const float3 n = normalize(i.normal);
  const float rim = pow(1.0 - saturate(abs(n.z)), 2.0) * abilityIceParam.y;
  const float3 frozen = lerp(ice, base.rgb, vColorRatio.z) + abilityIceParamRim.rgb * rim;
  const float threshold = abilityIceParam.x;
  const float cover = smoothstep(threshold - 0.02, threshold + 0.02, mask);
  const float fringe = saturate(1.0 - abs(mask - threshold) * 8.0);
  float3 colour = lerp(base.rgb, frozen, cover);
  colour = lerp(colour, abilityEffectBorderColor.rgb, fringe * abilityEffectBorderColor.a);
  return float4(colour, base.a);
}
#endif
