// The font sprites' pixel shader ("game_fontsprite_pixel_shader_n_c_ct_1.pcg"):
// the vertex colour with its alpha times the glyph's coverage and the
// sprite's overall alpha (_kt_alpha). The coverage is one channel of the
// slot-0 texture, picked by _g_font_channel: red for one-channel and BC4
// glyphs, green for BC1 glyphs (grey in every colour channel), alpha for
// RGBA pictures such as the bar and progress-line textures.
#include "kt_shader_common.hlsl"

float _kt_alpha;
float4 _g_font_channel;
Texture2D _samp0 : register(t0);
SamplerState _samp0_sampler : register(s0);

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_COLOR) float4 color : COLOR0;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
};

float4 main(PixelIn i) : SV_Target0 {
  const float coverage = dot(_samp0.Sample(_samp0_sampler, i.uv), _g_font_channel);
  const float a = i.color.a * coverage * _kt_alpha;
  if (a <= 0.0) discard;
  return float4(i.color.rgb, a);
}
