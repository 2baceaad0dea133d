// The projection-map vertex shaders 11 and 12: a texture thrown onto the model
// from a projector. TEXCOORD0 = (p.x, p.y) / p.w with p = position x
// texture_matrix (only its columns x, y and w matter); the clip z is pulled
// 0.0001 towards the eye so the map wins the depth test against the surface it
// lies on. TEX: the model's own texture coordinate goes on as TEXCOORD1 (the
// mask of pixel shader 15).
#include "kt_shader_common.hlsl"

row_major float4x4 _kt_world_view_projection_matrix;
row_major float4x4 texture_matrix;

struct VertexIn {
  LOC(LOC_IN_POSITION) float4 position : POSITION0;
#if defined(TEX)
  LOC(LOC_IN_TEXCOORD0) float2 uv : TEXCOORD0;
#endif
};

struct VertexOut {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 projected : TEXCOORD0;
#if defined(TEX)
  LOC(LOC_TEXCOORD(1)) float2 uv : TEXCOORD1;
#endif
};

VertexOut main(VertexIn i) {
  VertexOut o;
  o.position = mul(i.position, _kt_world_view_projection_matrix);
  o.position.z -= 0.0001;
  const float4 p = mul(i.position, texture_matrix);
  o.projected = p.xy / p.w;
#if defined(TEX)
  o.uv = i.uv;
#endif
  return o;
}
