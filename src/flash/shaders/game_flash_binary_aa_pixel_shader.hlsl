// The flash pixel shaders 8-11, used by the 2D sprites and the bonus modes'
// screens with vertex shader 0 (the texture coordinate and its eight
// neighbours). Each of the nine samples of texture 0 counts as a level: 0 when
// its grey (saturate((r + g + b) x 0.3333)) is below _kt_weight0, 0.5 below
// _kt_weight1, else 1; L = the sum of the levels, f = (L / 9) x vertex.rgb +
// _kt_color.rgb, or 0 when L is 0. t = texture 0 at the centre, s = texture 1.
// Switches:
//   (none)         rgb = f; alpha = vertex.a x t.a + _kt_color.a, discarded when 0
//   ALPHA_REPLACE  rgb = Mb(t.rgb, f, _kt_power); alpha = vertex.a + _kt_color.a
//   MUL            rgb = M(t.rgb, f, _kt_power) (Mb with ALPHA_REPLACE), then
//                  mixed with s by Ma(., s, _kt_blend) when _kt_blend > 0
// The mix M(a, b, w): a at w = 0, fading to a x b at w = 0.5, to b at w = 1.
// Mb gives b and Ma gives a for w >= 1.
#include "kt_shader_common.hlsl"

float4 _kt_color;
float _kt_weight0;
float _kt_weight1;
#if defined(ALPHA_REPLACE) || defined(MUL)
float _kt_power;
#endif
#if defined(MUL)
float _kt_blend;
#endif
Texture2D _samp0 : register(t0);
SamplerState _samp0_sampler : register(s0);
#if defined(MUL)
Texture2D _samp1 : register(t1);
SamplerState _samp1_sampler : register(s1);
#endif

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_COLOR) float4 color : COLOR0;
  LOC(LOC_TEXCOORD(0)) float2 uv0 : TEXCOORD0;
  LOC(LOC_TEXCOORD(1)) float2 uv1 : TEXCOORD1;
  LOC(LOC_TEXCOORD(2)) float2 uv2 : TEXCOORD2;
  LOC(LOC_TEXCOORD(3)) float2 uv3 : TEXCOORD3;
  LOC(LOC_TEXCOORD(4)) float2 uv4 : TEXCOORD4;
  LOC(LOC_TEXCOORD(5)) float2 uv5 : TEXCOORD5;
  LOC(LOC_TEXCOORD(6)) float2 uv6 : TEXCOORD6;
  LOC(LOC_TEXCOORD(7)) float2 uv7 : TEXCOORD7;
  LOC(LOC_TEXCOORD(8)) float2 uv8 : TEXCOORD8;
};

float Level(float2 uv) {
  const float3 s = _samp0.Sample(_samp0_sampler, uv).rgb;
  const float grey = saturate((s.r + s.g + s.b) * 0.3333);
  return grey < _kt_weight0 ? 0.0 : (grey < _kt_weight1 ? 0.5 : 1.0);
}

// M(a, b, w); `cap` 1 makes it Mb (b for w >= 1), 2 Ma (a for w >= 1).
float3 Mix(float3 a, float3 b, float w, int cap) {
  if (w <= 0.0) return a;
  if (w < 0.5) return a * (1.0 - 2.0 * w) + a * b * (2.0 * w);
  if (w == 0.5) return a * b;
  if (w >= 1.0 && cap == 1) return b;
  if (w >= 1.0 && cap == 2) return a;
  return a * b * (2.0 - 2.0 * w) + b * (2.0 * w - 1.0);
}

float4 main(PixelIn i) : SV_Target0 {
  const float4 t = _samp0.Sample(_samp0_sampler, i.uv0);
  const float levels = Level(i.uv0) + Level(i.uv1) + Level(i.uv2) + Level(i.uv3) + Level(i.uv4) +
                       Level(i.uv5) + Level(i.uv6) + Level(i.uv7) + Level(i.uv8);
  const float3 f = levels > 0.0 ? (levels / 9.0) * i.color.rgb + _kt_color.rgb : float3(0.0, 0.0, 0.0);
  float4 c;
#if defined(ALPHA_REPLACE)
  c.rgb = Mix(t.rgb, f, _kt_power, 1);
  c.a = i.color.a + _kt_color.a;
#else
#  if defined(MUL)
  c.rgb = Mix(t.rgb, f, _kt_power, 0);
#  else
  c.rgb = f;
#  endif
  c.a = i.color.a * t.a + _kt_color.a;
  if (c.a == 0.0) discard;
#endif
#if defined(MUL)
  if (_kt_blend > 0.0) c.rgb = Mix(c.rgb, _samp1.Sample(_samp1_sampler, i.uv0).rgb, _kt_blend, 2);
#endif
  return c;
}
