// The flash vertex shaders. The position is already in clip space; colour and
// texture coordinate pass through. Switches (shader_list.txt):
//   BINARY_AA  also writes the coordinate's eight neighbours at +-_kt_offset in
//              x, y and both (TEXCOORD1-8), for the level filter of the
//              binary_aa pixel shaders
//   AT_MASK    also writes where the position lies in the mask's rectangle
//              (TEXCOORD1): (position - mask_position_ex0) / (ex3 - ex0)
#include "kt_shader_common.hlsl"

#if defined(BINARY_AA)
float2 _kt_offset;
#endif
#if defined(AT_MASK)
float2 mask_position_ex0;
float2 mask_position_ex3;
#endif

struct VertexIn {
  LOC(LOC_IN_POSITION) float4 position : POSITION0;
  LOC(LOC_IN_COLOR) float4 color : COLOR0;
  LOC(LOC_IN_TEXCOORD0) float2 uv : TEXCOORD0;
};

struct VertexOut {
  float4 position : SV_Position;
  LOC(LOC_COLOR) float4 color : COLOR0;
  LOC(LOC_TEXCOORD(0)) float2 uv0 : TEXCOORD0;
#if defined(BINARY_AA) || defined(AT_MASK)
  LOC(LOC_TEXCOORD(1)) float2 uv1 : TEXCOORD1;
#endif
#if defined(BINARY_AA)
  LOC(LOC_TEXCOORD(2)) float2 uv2 : TEXCOORD2;
  LOC(LOC_TEXCOORD(3)) float2 uv3 : TEXCOORD3;
  LOC(LOC_TEXCOORD(4)) float2 uv4 : TEXCOORD4;
  LOC(LOC_TEXCOORD(5)) float2 uv5 : TEXCOORD5;
  LOC(LOC_TEXCOORD(6)) float2 uv6 : TEXCOORD6;
  LOC(LOC_TEXCOORD(7)) float2 uv7 : TEXCOORD7;
  LOC(LOC_TEXCOORD(8)) float2 uv8 : TEXCOORD8;
#endif
};

VertexOut main(VertexIn i) {
  VertexOut o;
  o.position = i.position;
  o.color = i.color;
  o.uv0 = i.uv;
#if defined(BINARY_AA)
  const float2 d = _kt_offset;
  o.uv1 = i.uv + float2(-d.x, 0.0);
  o.uv2 = i.uv + float2(d.x, 0.0);
  o.uv3 = i.uv + float2(0.0, -d.y);
  o.uv4 = i.uv + float2(0.0, d.y);
  o.uv5 = i.uv + float2(-d.x, -d.y);
  o.uv6 = i.uv + float2(d.x, -d.y);
  o.uv7 = i.uv + float2(-d.x, d.y);
  o.uv8 = i.uv + float2(d.x, d.y);
#elif defined(AT_MASK)
  o.uv1 = (i.position.xy - mask_position_ex0) / (mask_position_ex3 - mask_position_ex0);
#endif
  return o;
}
