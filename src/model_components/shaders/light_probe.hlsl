// A model lit by the light probe that follows it: "vertex_shader_light_probe.vcg"
// hands on the normal turned into the world (by _kt_world_matrix) and the
// colour map's coordinate; "pixel_shader_light_probe.pcg" reads the probe
// texture (slot 12: 8 x 8 directions, rows the angle from straight up (+y) in
// seven steps of pi / 7, columns the turn about it from -pi in eight steps of
// pi / 4, measured from +x towards +z) in the normal's direction, linearly
// between the four nearest directions (the columns wrap). A texel holds the
// light scaled down into its alpha (value = rgb / a), so light above 1 keeps
// its colour. The colour map is multiplied by it, lightProbeFactor of the way
// from no probe light (1) to the full probe light.
#include "kt_shader_common.hlsl"

#if defined(VERTEX)
row_major float4x4 _kt_world_matrix;
row_major float4x4 _kt_world_view_projection_matrix;

struct VertexIn {
  LOC(LOC_IN_POSITION) float4 position : POSITION0;
  LOC(LOC_IN_TEXCOORD0) float2 uv : TEXCOORD0;
  LOC(LOC_IN_NORMAL) float3 normal : NORMAL0;
};
struct VertexOut {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
  LOC(LOC_TEXCOORD(1)) float3 normal : TEXCOORD1;
};
VertexOut main(VertexIn i) {
  VertexOut o;
  o.position = mul(i.position, _kt_world_view_projection_matrix);
  o.uv = i.uv;
  o.normal = mul(i.normal, (float3x3)_kt_world_matrix);
  return o;
}
#else
float lightProbeFactor;

Texture2D COLORMAP0 : register(t0);
SamplerState COLORMAP0_sampler : register(s0);
Texture2D lightProbeTexture : register(t12);
SamplerState lightProbeTexture_sampler : register(s12);

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
  LOC(LOC_TEXCOORD(1)) float3 normal : TEXCOORD1;
};

static const float kPi = 3.14159265;

// The probe texel's light: the texel scaled back up by its alpha.
float3 ProbeTexel(int2 at) {
  const float4 t = lightProbeTexture.Load(int3(at, 0));
  return t.a > 0.0 ? t.rgb / t.a : float3(0.0, 0.0, 0.0);
}

float3 ProbeLight(float3 n) {
  const float l = length(n);
  n = l > 0.0 ? n / l : float3(0.0, 1.0, 0.0);
  // Row i at the angle i x pi / 7 from +y; column j at the turn j x pi / 4 - pi.
  const float row = acos(clamp(n.y, -1.0, 1.0)) / kPi * 7.0;
  const float column = (atan2(n.z, n.x) + kPi) / (2.0 * kPi) * 8.0;
  const int r0 = min(int(floor(row)), 6);
  const int c0 = int(floor(column));
  const float fr = saturate(row - float(r0));
  const float fc = column - float(c0);
  const int ca = c0 & 7, cb = (c0 + 1) & 7;
  const float3 top = lerp(ProbeTexel(int2(ca, r0)), ProbeTexel(int2(cb, r0)), fc);
  const float3 bottom = lerp(ProbeTexel(int2(ca, r0 + 1)), ProbeTexel(int2(cb, r0 + 1)), fc);
  return lerp(top, bottom, fr);
}

float4 main(PixelIn i) : SV_Target0 {
  const float4 base = COLORMAP0.Sample(COLORMAP0_sampler, i.uv);
  const float3 light = lerp(float3(1.0, 1.0, 1.0), ProbeLight(i.normal), lightProbeFactor);
  return float4(base.rgb * light, base.a);
}
#endif
