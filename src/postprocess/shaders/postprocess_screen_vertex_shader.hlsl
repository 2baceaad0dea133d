// "vertex_shader_postprocess_screen.vcg": a full-screen pass. The position is
// already in clip space (x, y; z 0, w 1); the coordinate passes through.
#include "kt_shader_common.hlsl"

struct VertexIn {
  LOC(LOC_IN_POSITION) float2 position : POSITION0;
  LOC(LOC_IN_TEXCOORD0) float2 uv : TEXCOORD0;
};

struct VertexOut {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
};

VertexOut main(VertexIn i) {
  VertexOut o;
  o.position = float4(i.position, 0.0, 1.0);
  o.uv = i.uv;
  return o;
}
