// "vertex_shader_postprocess_screen_param.vcg": a full-screen pass whose
// vertices also carry the pass's four values (the same at every corner), so
// a pass needs no constant buffer of its own. Position in clip space (x, y;
// z 0, w 1); the coordinate and the values pass through.
#include "kt_shader_common.hlsl"

struct VertexIn {
  LOC(LOC_IN_POSITION) float2 position : POSITION0;
  LOC(LOC_IN_TEXCOORD0) float2 uv : TEXCOORD0;
  LOC(LOC_IN_TEXCOORD1) float4 values : TEXCOORD1;
};

struct VertexOut {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
  LOC(LOC_TEXCOORD(1)) float4 values : TEXCOORD1;
};

VertexOut main(VertexIn i) {
  VertexOut o;
  o.position = float4(i.position, 0.0, 1.0);
  o.uv = i.uv;
  o.values = i.values;
  return o;
}
