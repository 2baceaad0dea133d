// The catch minigames' pixel shaders 16-19. The screen coordinate of a pixel
// is (pixel position + 0.5) / the real screen size; TEXCOORD0 is the quad's.
//   BG (16), the animated background: B = base x (1 - c) + overlay x c with
//     c = _kt_color (textures 1 and 2), M = the mask (texture 3) at the screen
//     coordinate, out = texture 0 x M + B x (1 - M): the lit picture where the
//     mask is white, the animated one where it is black.
//   ITEM (17), a letter's bubble: m = the stage (texture 2) at the screen
//     coordinate, out = (look x m + hit mask x (1 - m)) x _kt_color, the look
//     (texture 0) where the stage is lit, the hit mask (texture 1) where dark.
//   FONT (18), a letter on the stage: m = the stage (texture 1) at the screen
//     coordinate, g = the glyph (texture 0); out = m x (g.r, g.r, g.r, g.a):
//     invisible on a black stage.
//   FONT_NOMASK (19), a flying letter: (g.r, g.r, g.r, g.a).
#include "kt_shader_common.hlsl"

#if defined(BG) || defined(ITEM) || defined(FONT)
float4 _kt_system_real_screen_param;
#endif
#if defined(BG) || defined(ITEM)
float4 _kt_color;
#endif
Texture2D texture0 : register(t0);
SamplerState texture0_sampler : register(s0);
#if defined(BG) || defined(ITEM) || defined(FONT)
Texture2D texture1 : register(t1);
SamplerState texture1_sampler : register(s1);
#endif
#if defined(BG) || defined(ITEM)
Texture2D texture2 : register(t2);
SamplerState texture2_sampler : register(s2);
#endif
#if defined(BG)
Texture2D texture3 : register(t3);
SamplerState texture3_sampler : register(s3);
#endif

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
};

#if defined(BG) || defined(ITEM) || defined(FONT)
float2 ScreenUv(float4 position) {
  return (floor(position.xy) + 0.5) / _kt_system_real_screen_param.xy;
}
#endif

float4 main(PixelIn i) : SV_Target0 {
#if defined(BG)
  const float4 base = texture1.Sample(texture1_sampler, i.uv);
  const float4 overlay = texture2.Sample(texture2_sampler, i.uv);
  const float4 b = base * (1.0 - _kt_color) + overlay * _kt_color;
  const float4 m = texture3.Sample(texture3_sampler, ScreenUv(i.position));
  return texture0.Sample(texture0_sampler, i.uv) * m + b * (1.0 - m);
#elif defined(ITEM)
  const float4 m = texture2.Sample(texture2_sampler, ScreenUv(i.position));
  const float4 a = texture1.Sample(texture1_sampler, i.uv);
  const float4 b = texture0.Sample(texture0_sampler, i.uv);
  return (b * m + (1.0 - m) * a) * _kt_color;
#elif defined(FONT)
  const float4 m = texture1.Sample(texture1_sampler, ScreenUv(i.position));
  const float4 g = texture0.Sample(texture0_sampler, i.uv);
  return m * float4(g.r, g.r, g.r, g.a);
#else
  const float4 g = texture0.Sample(texture0_sampler, i.uv);
  return float4(g.r, g.r, g.r, g.a);
#endif
}
