// The render manager's screen passes (README.md):
//   VERTEX   "vertex_shader_screen.vcg": the position as given, one coordinate;
//   COPY     "pixel_shader_screen_copy.pcg": the slot-0 texture as it is;
//   COMBINE  "pixel_shader_screen_combine.pcg": the slot-1 texture laid over
//            the slot-0 one by its alpha (where the second picture has nothing,
//            the first shows through), alpha 1.
#include "kt_shader_common.hlsl"

#if defined(VERTEX)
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
  o.position = float4(i.position.xyz, 1.0);
  o.uv = i.uv;
  return o;
}
#else
Texture2D _samp0 : register(t0);
SamplerState _samp0_sampler : register(s0);
#  if defined(COMBINE)
Texture2D _samp1 : register(t1);
SamplerState _samp1_sampler : register(s1);
#  endif

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
};

float4 main(PixelIn i) : SV_Target0 {
  const float4 first = _samp0.Sample(_samp0_sampler, i.uv);
#  if defined(COMBINE)
  const float4 second = _samp1.Sample(_samp1_sampler, i.uv);
  return float4(lerp(first.rgb, second.rgb, second.a), 1.0);
#  else
  return first;
#  endif
}
#endif
