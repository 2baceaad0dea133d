// The model renderer's default shaders, drawn when a material names none:
// vertex shaders 0 and 2 carry a texture coordinate, 1 only the position;
// pixel shaders 0 and 2 sample "COLORMAP0", 1 writes the primitive colour.
#include "kt_shader_common.hlsl"

cbuffer Globals : register(b0) {
#ifdef KT_VERTEX
  row_major float4x4 _kt_world_view_projection_matrix;
#endif
#ifdef KT_COLOR
  float4 _kt_color;
#endif
};

#ifdef KT_VERTEX
struct VertexIn {
  LOC(LOC_IN_POSITION) float3 position : POSITION0;
#ifdef KT_TEXCOORD
  LOC(LOC_IN_TEXCOORD0) float2 uv : TEXCOORD0;
#endif
};
struct VertexOut {
  float4 position : SV_Position;
#ifdef KT_TEXCOORD
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
#endif
};
VertexOut main(VertexIn v) {
  VertexOut o;
  o.position = mul(float4(v.position, 1.0), _kt_world_view_projection_matrix);
#ifdef KT_TEXCOORD
  o.uv = v.uv;
#endif
  return o;
}
#else
#ifdef KT_TEXCOORD
Texture2D COLORMAP0 : register(t0);
SamplerState _samp : register(s0);
struct PixelIn {
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
};
float4 main(PixelIn i) : SV_Target0 { return COLORMAP0.Sample(_samp, i.uv); }
#else
float4 main() : SV_Target0 { return _kt_color; }
#endif
#endif
