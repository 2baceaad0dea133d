// A hole burned into a model by the ability effect (the hole-open family: fire
// and sand draw with it too): "vertex_shader_ability_hole_open.vcg" and
// "pixel_shader_ability_hole_open.pcg". The vertex shader hands on the point
// in the decal's texture space, as the ice's does. The pixel shader reads the
// effect's mask (slot 9, black outside the box) at that point shifted by the
// distortion texture (slot 10, its middle grey the rest), which scrolls by
// abilityEffectDistortionParam.xy and shifts by .z; where the mask passes one
// half the model is gone (discarded), and the edge burns from
// abilityEffectBorderColor at the hole into abilityEffectBorderColor2 over a
// band .w wide.
#include "kt_shader_common.hlsl"

#if defined(VERTEX)
row_major float4x4 _kt_world_view_projection_matrix;
row_major float4x4 _kt_world_decal_matrix;

struct VertexIn {
  LOC(LOC_IN_POSITION) float4 position : POSITION0;
  LOC(LOC_IN_TEXCOORD0) float2 uv : TEXCOORD0;
};
struct VertexOut {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
  LOC(LOC_TEXCOORD(2)) float4 decal : TEXCOORD2;
};
VertexOut main(VertexIn i) {
  VertexOut o;
  o.position = mul(i.position, _kt_world_view_projection_matrix);
  o.uv = i.uv;
  o.decal = mul(i.position, _kt_world_decal_matrix);
  return o;
}
#else
float4 abilityEffectBorderColor;
float4 abilityEffectBorderColor2;
float4 abilityEffectDistortionParam;
float fTiling;

Texture2D COLORMAP0 : register(t0);
SamplerState COLORMAP0_sampler : register(s0);
Texture2D g_TexMask : register(t9);
SamplerState g_TexMask_sampler : register(s9);
Texture2D g_TexDistortion : register(t10);
SamplerState g_TexDistortion_sampler : register(s10);

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
  LOC(LOC_TEXCOORD(2)) float4 decal : TEXCOORD2;
};
float4 main(PixelIn i) : SV_Target0 {
  const float4 base = COLORMAP0.Sample(COLORMAP0_sampler, i.uv);
  const float2 at = i.decal.xy / i.decal.w;
  const float2 wobble = g_TexDistortion.Sample(g_TexDistortion_sampler, at * fTiling + abilityEffectDistortionParam.xy).rg - 0.5;
  const float mask = g_TexMask.Sample(g_TexMask_sampler, at + wobble * abilityEffectDistortionParam.z * 0.05).r;
  clip(0.5 - mask);
  const float band = max(abilityEffectDistortionParam.w, 0.01) * 0.25;
  const float burn = saturate((mask - (0.5 - band)) / band);
  const float3 edge = lerp(abilityEffectBorderColor2.rgb, abilityEffectBorderColor.rgb, burn * burn);
  const float3 colour = lerp(base.rgb, edge, saturate(burn * 1.5) * abilityEffectBorderColor2.a);
  return float4(colour, base.a);
}
#endif
