// "vertex_shader_postprocess_screen_wide.vcg": the full-screen pass with four
// rows of four values per vertex (the same at every corner), for a pixel
// shader that needs more than four. Position in clip space (x, y; z 0, w 1);
// the coordinate and the rows pass through. The rows after the first come in
// at locations 12-14 (TEXCOORD2-4, beyond the built-in set's inputs).
#include "kt_shader_common.hlsl"

struct VertexIn {
  LOC(LOC_IN_POSITION) float2 position : POSITION0;
  LOC(LOC_IN_TEXCOORD0) float2 uv : TEXCOORD0;
  LOC(LOC_IN_TEXCOORD1) float4 values0 : TEXCOORD1;
  LOC(12) float4 values1 : TEXCOORD2;
  LOC(13) float4 values2 : TEXCOORD3;
  LOC(14) float4 values3 : TEXCOORD4;
};

struct VertexOut {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
  LOC(LOC_TEXCOORD(1)) float4 values0 : TEXCOORD1;
  LOC(LOC_TEXCOORD(2)) float4 values1 : TEXCOORD2;
  LOC(LOC_TEXCOORD(3)) float4 values2 : TEXCOORD3;
  LOC(LOC_TEXCOORD(4)) float4 values3 : TEXCOORD4;
};

VertexOut main(VertexIn i) {
  VertexOut o;
  o.position = float4(i.position, 0.0, 1.0);
  o.uv = i.uv;
  o.values0 = i.values0;
  o.values1 = i.values1;
  o.values2 = i.values2;
  o.values3 = i.values3;
  return o;
}
