// Magma laid over a model by the ability effect: "vertex_shader_ability_magma.vcg"
// and "pixel_shader_ability_magma.pcg". The vertex shader hands on the point
// in the decal's texture space, as the ice's does. Where the effect's mask
// (slot 13, black outside the box) passes one half, the model turns to a
// crust (the effect's colour, slot 6, tiled by fTiling) that its glow
// (incandescence, slot 9) breaks through the more, the fuller the mask; the
// silhouette burns in abilityMagmaParamRim (w: how tight the rim is) by
// abilityMagmaParamRimIntensiy; along the mask's edge a hot seam of
// abilityEffectBorderColor with a scorched band of abilityEffectBorderColor2
// just outside it.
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
float4 abilityMagmaParamRim;
float abilityMagmaParamRimIntensiy;
float4 abilityEffectBorderColor;
float4 abilityEffectBorderColor2;
float fTiling;

Texture2D COLORMAP0 : register(t0);
SamplerState COLORMAP0_sampler : register(s0);
Texture2D g_TexCrust : register(t6);
SamplerState g_TexCrust_sampler : register(s6);
Texture2D g_TexGlow : register(t9);
SamplerState g_TexGlow_sampler : register(s9);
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
  const float2 tiled = i.uv * fTiling;
  const float3 crust = g_TexCrust.Sample(g_TexCrust_sampler, tiled).rgb;
  const float3 glow = g_TexGlow.Sample(g_TexGlow_sampler, tiled).rgb;
  const float heat = saturate((mask - 0.5) * 2.0);
  const float3 n = normalize(i.normal);
  const float rim = pow(1.0 - saturate(abs(n.z)), max(abilityMagmaParamRim.w, 1.0)) * abilityMagmaParamRimIntensiy;
  const float3 molten = crust + glow * heat + abilityMagmaParamRim.rgb * rim;
  const float cover = smoothstep(0.48, 0.52, mask);
  const float seam = saturate(1.0 - abs(mask - 0.5) * 12.0);
  const float scorch = saturate(1.0 - abs(mask - 0.38) * 8.0) * (1.0 - cover);
  float3 colour = lerp(base.rgb, molten, cover);
  colour = lerp(colour, abilityEffectBorderColor2.rgb, scorch * abilityEffectBorderColor2.a);
  colour = lerp(colour, abilityEffectBorderColor.rgb, seam * abilityEffectBorderColor.a);
  return float4(saturate(colour), base.a);
}
#endif
