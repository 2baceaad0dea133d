// The projection-map pixel shaders 14 and 15. s = the projected texture at
// TEXCOORD0; discarded where its alpha is below alpha_test; out (s.rgb,
// alpha x _kt_alpha). MASK (15): the model's mask texture at TEXCOORD1 first
// cuts where its alpha is below 0.5, whatever the projected texture holds,
// and multiplies the alpha that is tested and written.
#include "kt_shader_common.hlsl"

float alpha_test;
float _kt_alpha;
Texture2D texture0 : register(t0);
SamplerState texture0_sampler : register(s0);
#if defined(MASK)
Texture2D texture1 : register(t1);
SamplerState texture1_sampler : register(s1);
#endif

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 projected : TEXCOORD0;
#if defined(MASK)
  LOC(LOC_TEXCOORD(1)) float2 uv : TEXCOORD1;
#endif
};

float4 main(PixelIn i) : SV_Target0 {
#if defined(MASK)
  const float m = texture1.Sample(texture1_sampler, i.uv).a;
  if (m < 0.5) discard;
#else
  const float m = 1.0;
#endif
  const float4 s = texture0.Sample(texture0_sampler, i.projected);
  const float a = m * s.a;
  if (a < alpha_test) discard;
  return float4(s.rgb, a * _kt_alpha);
}
