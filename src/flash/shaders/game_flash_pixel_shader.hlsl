// The flash pixel shaders 0-7. c = texture x vertex colour + _kt_color (the
// colour add term), or vertex colour + _kt_color without SRC_TEX. Switches:
//   GRAY           rgb = saturate((r + g + b) x 0.3)
//   ALPHA_TEST     discarded when the alpha is below _kt_alpha (drawn under a mask)
//   ALPHA_REPLACE  the texture's alpha is ignored: alpha = vertex alpha
//                  (with GRAY: _kt_color's alpha)
//   AT_MASK        the mask-texture technique: discarded outside the mask's
//                  screen rectangle mask_position0-3 (pixels); alpha x the mask
//                  texture's alpha at TEXCOORD1; then the alpha test
#include "kt_shader_common.hlsl"

float4 _kt_color;
#if defined(ALPHA_TEST) || defined(AT_MASK)
float _kt_alpha;
#endif
#if defined(AT_MASK)
float2 mask_position0;
float2 mask_position1;
float2 mask_position2;
float2 mask_position3;
#endif
#if defined(SRC_TEX)
Texture2D _samp0 : register(t0);
SamplerState _samp0_sampler : register(s0);
#endif
#if defined(AT_MASK)
Texture2D _samp1 : register(t1);
SamplerState _samp1_sampler : register(s1);
#endif

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_COLOR) float4 color : COLOR0;
#if defined(SRC_TEX)
  LOC(LOC_TEXCOORD(0)) float2 uv0 : TEXCOORD0;
#endif
#if defined(AT_MASK)
  LOC(LOC_TEXCOORD(1)) float2 uv1 : TEXCOORD1;
#endif
};

float4 main(PixelIn i) : SV_Target0 {
#if defined(SRC_TEX)
  const float4 t = _samp0.Sample(_samp0_sampler, i.uv0);
#else
  const float4 t = float4(1.0, 1.0, 1.0, 1.0);
#endif
  float4 c = t * i.color + _kt_color;
#if defined(ALPHA_REPLACE)
  c.rgb = t.rgb * i.color.rgb + _kt_color.rgb;
#  if defined(GRAY)
  c.a = _kt_color.a;
#  else
  c.a = i.color.a;
#  endif
#endif
#if defined(GRAY)
  c.rgb = saturate((c.r + c.g + c.b) * 0.3).xxx;
#endif
#if defined(AT_MASK)
  const float2 low = min(min(mask_position0, mask_position1), min(mask_position2, mask_position3));
  const float2 high = max(max(mask_position0, mask_position1), max(mask_position2, mask_position3));
  if (any(i.position.xy < low) || any(i.position.xy > high)) discard;
  c.a = c.a * _samp1.Sample(_samp1_sampler, i.uv1).a;
#endif
#if defined(ALPHA_TEST) || defined(AT_MASK)
  if (c.a < _kt_alpha) discard;
#endif
  return c;
}
