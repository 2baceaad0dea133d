// The built-in pixel shaders named kt_pixel_shader_<encoding>_<modulation>_<source>_1,
// compiled once per shader with the switches its name gives (shader_list.txt):
//   SRC_COLOR      the interpolated colour (COLOR0); with SRC_TEX the colour x the sample
//   SRC_TEX        the slot-0 texture at TEXCOORD0, or at the point-sprite
//                  coordinate with SRC_POINT; SRC_DIV_ALPHA divides the sample by
//                  its alpha; CHANNEL_R/G/B/A gives (c, c, c, 1) of one channel
//   (neither)      the source is (1, 1, 1, 1)
//   MOD_C          the source x _kt_color (red, green, blue only with ENC_H)
//   ENC_H          HDR encoding: rgb / m and alpha 0.25 / m, m = max(r, g, b) in [0.25, 63.75]
#include "kt_shader_common.hlsl"

#if defined(MOD_C)
float4 _kt_color;
#endif
#if defined(SRC_TEX)
Texture2D _samp0 : register(t0);
SamplerState _samp0_sampler : register(s0);
#endif

struct PixelIn {
  float4 position : SV_Position;
#if defined(SRC_COLOR)
  LOC(LOC_COLOR) float4 color : COLOR0;
#endif
#if defined(SRC_TEX) && defined(SRC_POINT)
  LOC(LOC_POINT_COORD) float2 uv : KT_S_POINT_COORD0;
#elif defined(SRC_TEX)
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
#endif
};

float4 main(PixelIn i) : SV_Target0 {
  float4 s = float4(1.0, 1.0, 1.0, 1.0);
#if defined(SRC_TEX)
  s = _samp0.Sample(_samp0_sampler, i.uv);
#  if defined(SRC_DIV_ALPHA)
  s = s / s.a;
#  endif
#  if defined(CHANNEL_R)
  s = float4(s.rrr, 1.0);
#  elif defined(CHANNEL_G)
  s = float4(s.ggg, 1.0);
#  elif defined(CHANNEL_B)
  s = float4(s.bbb, 1.0);
#  elif defined(CHANNEL_A)
  s = float4(s.aaa, 1.0);
#  endif
#endif
#if defined(SRC_COLOR)
  s = i.color * s;
#endif
#if defined(MOD_C) && defined(ENC_H)
  s.rgb = s.rgb * _kt_color.rgb;
#elif defined(MOD_C)
  s = s * _kt_color;
#endif
#if defined(ENC_H)
  const float m = clamp(max(s.r, max(s.g, s.b)), 0.25, 63.75);
  s = float4(s.rgb / m, 0.25 / m);
#endif
  return s;
}
