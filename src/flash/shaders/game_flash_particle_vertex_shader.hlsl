// The particles' vertex shader: one instance record a particle (its place in
// the root's space, its size and packed colour) and the four corners of the
// draw (the camera-facing direction of each corner, scaled by nothing yet, and
// its texture coordinate). Each corner lands where the CPU used to write it:
// place + size x corner, then the world-view-projection matrix.
#include "kt_shader_common.hlsl"

row_major float4x4 _kt_world_view_projection_matrix;

struct VertexIn {
  LOC(LOC_IN_POSITION) float3 position : POSITION0;  // per instance
  LOC(LOC_IN_PSIZE) float size : PSIZE0;              // per instance
  LOC(LOC_IN_COLOR) float4 color : COLOR0;            // per instance
  LOC(LOC_IN_NORMAL) float3 corner : NORMAL0;         // per vertex: (+-right x, +-1, +-right z)
  LOC(LOC_IN_TEXCOORD0) float2 uv : TEXCOORD0;        // per vertex
};

struct VertexOut {
  float4 position : SV_Position;
  LOC(LOC_COLOR) float4 color : COLOR0;
  LOC(LOC_TEXCOORD(0)) float2 uv0 : TEXCOORD0;
};

VertexOut main(VertexIn i) {
  VertexOut o;
  const float3 at = i.position + i.size * i.corner;
  o.position = mul(float4(at, 1.0), _kt_world_view_projection_matrix);
  o.color = i.color;
  o.uv0 = i.uv;
  return o;
}
