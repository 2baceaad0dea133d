// "vertex_shader_sea.vcg": the sea surface in view space for the surface pixel
// shader. Row vectors (p x M), as everywhere in the engine.
//   SV_Position, TEXCOORD2  clip position c = position x _kt_world_view_projection_matrix
//   COLOR0                  the vertex colour (its alpha scales the reflection)
//   TEXCOORD0               the texture coordinate
//   TEXCOORD1               the point to the eye, view space: -(position x _kt_world_view_matrix).xyz
//   TEXCOORD3, 5            tangent T and normal N times the upper 3 x 3 of _kt_world_view_matrix
//   TEXCOORD4               B = T x N
#include "kt_shader_common.hlsl"

row_major float4x4 _kt_world_view_matrix;
row_major float4x4 _kt_world_view_projection_matrix;

struct VertexIn {
  LOC(LOC_IN_POSITION) float4 position : POSITION0;
  LOC(LOC_IN_COLOR) float4 color : COLOR0;
  LOC(LOC_IN_TEXCOORD0) float2 uv : TEXCOORD0;
  LOC(LOC_IN_NORMAL) float3 normal : NORMAL0;
  LOC(LOC_IN_TANGENT) float3 tangent : TANGENT0;
};

struct VertexOut {
  float4 position : SV_Position;
  LOC(LOC_COLOR) float4 color : COLOR0;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
  LOC(LOC_TEXCOORD(1)) float3 to_eye : TEXCOORD1;
  LOC(LOC_TEXCOORD(2)) float4 clip : TEXCOORD2;
  LOC(LOC_TEXCOORD(3)) float3 tangent : TEXCOORD3;
  LOC(LOC_TEXCOORD(4)) float3 binormal : TEXCOORD4;
  LOC(LOC_TEXCOORD(5)) float3 normal : TEXCOORD5;
};

VertexOut main(VertexIn i) {
  VertexOut o;
  const float4 p = float4(i.position.xyz, 1.0);
  const float4 c = mul(p, _kt_world_view_projection_matrix);
  o.position = c;
  o.clip = c;
  o.color = i.color;
  o.uv = i.uv;
  o.to_eye = -mul(p, _kt_world_view_matrix).xyz;
  const float3x3 rotation = (float3x3)_kt_world_view_matrix;
  o.tangent = mul(i.tangent, rotation);
  o.normal = mul(i.normal, rotation);
  o.binormal = cross(o.tangent, o.normal);
  return o;
}
