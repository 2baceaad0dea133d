// A swaying plant: "vertex_shader_sway.vcg" moves each vertex by the node's
// "windPower" (its wind and push displacement in the node's own space) times
// its height above the node's origin, so the root stays and the tip bends
// most; "pixel_shader_sway.pcg" draws the material's colour map.
#include "kt_shader_common.hlsl"

#if defined(VERTEX)
row_major float4x4 _kt_world_view_projection_matrix;
float4 windPower;

float4 Lean(float4 p) {
  p.xyz += windPower.xyz * max(p.y, 0.0);
  return mul(p, _kt_world_view_projection_matrix);
}

#if defined(SHADOW)
// The shadow caster's depth: the same lean through the light's camera, so a
// leaning plant casts a leaning shadow.
struct VertexIn {
  LOC(LOC_IN_POSITION) float4 position : POSITION0;
};
float4 main(VertexIn i) : SV_Position { return Lean(float4(i.position.xyz, 1.0)); }
#elif defined(TOUCH)
struct VertexIn {
  LOC(LOC_IN_POSITION) float4 position : POSITION0;
};
struct VertexOut {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float4 clip : TEXCOORD0;
};
VertexOut main(VertexIn i) {
  VertexOut o;
  o.position = Lean(i.position);
  o.clip = o.position;
  o.position.z -= 0.0001;
  return o;
}
#else
struct VertexIn {
  LOC(LOC_IN_POSITION) float4 position : POSITION0;
  LOC(LOC_IN_TEXCOORD0) float2 uv : TEXCOORD0;
};
struct VertexOut {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
};
VertexOut main(VertexIn i) {
  VertexOut o;
  o.position = Lean(i.position);
  o.uv = i.uv;
  return o;
}
#endif
#else
Texture2D COLORMAP0 : register(t0);
SamplerState COLORMAP0_sampler : register(s0);

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
};
float4 main(PixelIn i) : SV_Target0 { return COLORMAP0.Sample(COLORMAP0_sampler, i.uv); }
#endif
