// The built-in pixel shaders with names of their own (shader_list.txt):
//   BUMP_D1 (with BUMP_COLOR)  normal map and one directional light
//   RED_TO_ALL                 the texture's red in all four components
//   NORMAL_COLOR               (N x 0.5 + 0.5, 1) of the interpolated normal
//   FONT, FONT_ONE, FONT_FRAME, FONT_FRAME_LITE with FONT_ALPHA / FONT_GREEN /
//   FONT_RED                   glyph coverage from one channel of the glyph texture
//   MOVIE                      limited-range YCrCb (BT.601) to RGB
//   CUBEMAP (CHANNEL_R/G/B/A)  the cube texture along the interpolated normal
#include "kt_shader_common.hlsl"

#if defined(BUMP_D1)
float3 light_dir;
Texture2D samp : register(t0);
SamplerState samp_sampler : register(s0);
Texture2D bump : register(t1);
SamplerState bump_sampler : register(s1);
#elif defined(CUBEMAP)
TextureCube _samp0 : register(t0);
SamplerState _samp0_sampler : register(s0);
#elif !defined(NORMAL_COLOR)
Texture2D _samp0 : register(t0);
SamplerState _samp0_sampler : register(s0);
#endif
#if defined(FONT_ONE) || defined(FONT_FRAME) || defined(FONT_FRAME_LITE)
float4 _kt_color;
#endif

struct PixelIn {
  float4 position : SV_Position;
#if defined(BUMP_COLOR) || defined(FONT)
  LOC(LOC_COLOR) float4 color : COLOR0;
#endif
#if defined(BUMP_D1) || defined(RED_TO_ALL) || defined(FONT) || defined(MOVIE)
  LOC(LOC_TEXCOORD(0)) float2 uv0 : TEXCOORD0;
#endif
#if defined(BUMP_D1) || defined(FONT_ONE) || defined(FONT_FRAME) || defined(FONT_FRAME_LITE)
  LOC(LOC_TEXCOORD(1)) float2 uv1 : TEXCOORD1;
#endif
#if defined(FONT_FRAME) || defined(FONT_FRAME_LITE)
  LOC(LOC_TEXCOORD(2)) float2 uv2 : TEXCOORD2;
  LOC(LOC_TEXCOORD(3)) float2 uv3 : TEXCOORD3;
  LOC(LOC_TEXCOORD(4)) float2 uv4 : TEXCOORD4;
#endif
#if defined(FONT_FRAME)
  LOC(LOC_TEXCOORD(5)) float2 uv5 : TEXCOORD5;
  LOC(LOC_TEXCOORD(6)) float2 uv6 : TEXCOORD6;
  LOC(LOC_TEXCOORD(7)) float2 uv7 : TEXCOORD7;
  LOC(LOC_TEXCOORD(8)) float2 uv8 : TEXCOORD8;
#endif
#if defined(BUMP_D1) || defined(NORMAL_COLOR) || defined(CUBEMAP)
  LOC(LOC_TEXCOORD(6)) float3 normal : TEXCOORD6;
#endif
#if defined(BUMP_D1)
  LOC(LOC_TEXCOORD(7)) float3 tangent : TEXCOORD7;
#endif
};

#if defined(FONT_ALPHA)
#  define GLYPH(uv) _samp0.Sample(_samp0_sampler, uv).a
#elif defined(FONT_GREEN)
#  define GLYPH(uv) _samp0.Sample(_samp0_sampler, uv).g
#elif defined(FONT_RED)
#  define GLYPH(uv) _samp0.Sample(_samp0_sampler, uv).r
#endif

#if defined(FONT_FRAME) || defined(FONT_FRAME_LITE)
// The union of the outline samples: each covers what the others left.
float Cover(float a, float s, float ca) { return a * (1.0 - s * ca) + s * ca; }
#endif

float4 main(PixelIn i) : SV_Target0 {
#if defined(BUMP_D1)
  const float3 n0 = i.normal;
  const float3 t = normalize(i.tangent);
  const float3 b = normalize(cross(t, n0));
  const float4 map = bump.Sample(bump_sampler, i.uv1);
  const float x = 2.0 * map.g - 1.0;
  const float y = 2.0 * map.a - 1.0;
  const float z = sqrt(1.0 - x * x - y * y);
  const float3 n = normalize(x * t + y * b + z * normalize(n0));
  const float light = dot(light_dir, n);  // not clamped
  float4 c = float4(light, light, light, 1.0) * samp.Sample(samp_sampler, i.uv0);
#  if defined(BUMP_COLOR)
  c = c * i.color;
#  endif
  return c;
#elif defined(RED_TO_ALL)
  return _samp0.Sample(_samp0_sampler, i.uv0).rrrr;
#elif defined(NORMAL_COLOR)
  return float4(i.normal * 0.5 + 0.5, 1.0);
#elif defined(FONT)
  const float coverage = GLYPH(i.uv0) * i.color.a;
  if (coverage <= 0.0) discard;
  return float4(i.color.rgb, coverage);
#elif defined(FONT_ONE)
  const float coverage = GLYPH(i.uv1) * _kt_color.a;
  if (coverage <= 0.0) discard;
  return float4(_kt_color.rgb, coverage);
#elif defined(FONT_FRAME) || defined(FONT_FRAME_LITE)
  const float ca = _kt_color.a;
  float a = GLYPH(i.uv1) * ca;
  a = Cover(a, GLYPH(i.uv2), ca);
  a = Cover(a, GLYPH(i.uv3), ca);
  a = Cover(a, GLYPH(i.uv4), ca);
#  if defined(FONT_FRAME)
  a = Cover(a, GLYPH(i.uv5), ca);
  a = Cover(a, GLYPH(i.uv6), ca);
  a = Cover(a, GLYPH(i.uv7), ca);
  a = Cover(a, GLYPH(i.uv8), ca);
#  endif
  if (a <= 0.0) discard;
  return float4(_kt_color.rgb, a);
#elif defined(MOVIE)
  const float3 s = _samp0.Sample(_samp0_sampler, i.uv0).rgb;
  // BT.601, limited range (Y 16-235, chroma 16-240 about 128), as the movies are encoded.
  const float y = s.r - 16.0 / 255.0, cr = s.g - 128.0 / 255.0, cb = s.b - 128.0 / 255.0;
  return float4(1.1644 * y + 1.5960 * cr, 1.1644 * y - 0.3918 * cb - 0.8130 * cr, 1.1644 * y + 2.0172 * cb, 1.0);
#elif defined(CUBEMAP)
  const float4 s = _samp0.Sample(_samp0_sampler, i.normal);
#  if defined(CHANNEL_R)
  return float4(s.rrr, 1.0);
#  elif defined(CHANNEL_G)
  return float4(s.ggg, 1.0);
#  elif defined(CHANNEL_B)
  return float4(s.bbb, 1.0);
#  elif defined(CHANNEL_A)
  return float4(s.aaa, 1.0);
#  else
  return s;
#  endif
#endif
}
