// A model shader pair of the test's own that shows the hemisphere light: the
// vertex shader hands on the world normal, the pixel shader mixes the ground
// and sky colours by how far the normal points up.
#include "kt_shader_common.hlsl"

#if defined(VERTEX)
row_major float4x4 _kt_world_view_matrix;
row_major float4x4 _kt_world_view_projection_matrix;

struct VertexIn {
  LOC(LOC_IN_POSITION) float4 position : POSITION0;
  LOC(LOC_IN_NORMAL) float3 normal : NORMAL0;
};
struct VertexOut {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float3 normal : TEXCOORD0;
};
VertexOut main(VertexIn i) {
  VertexOut o;
  o.position = mul(i.position, _kt_world_view_projection_matrix);
  o.normal = mul(i.normal, (float3x3)_kt_world_view_matrix);
  return o;
}
#else
float4 hemisphereLightSkyColor;
float4 hemisphereLightGroundColor;

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float3 normal : TEXCOORD0;
};
float4 main(PixelIn i) : SV_Target0 {
  const float up = normalize(i.normal).y * 0.5 + 0.5;
  return float4(lerp(hemisphereLightGroundColor.rgb, hemisphereLightSkyColor.rgb, up), 1.0);
}
#endif
