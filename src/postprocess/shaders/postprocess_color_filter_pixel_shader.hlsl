// "pixel_shader_postprocess_color_filter*.pcg": the colour filter over the
// picture. texture0 is the picture; the pass's values are the filter's colour
// (rgb) and how much of the filtered picture is mixed over it (w). By the
// filter's type (the switch): the picture times the colour (none), its
// luminance times the colour (COLOR_FILTER_MONO: grey, sepia), or its
// negative times the colour (COLOR_FILTER_NEGATIVE):
// out = (lerp(rgb, f(rgb) x v.rgb, v.w), alpha).
// The blend colour filter (COLOR_FILTER_BLEND, with either switch above)
// adds the filtered colour over the picture kept by 1 - v.w instead:
// out = (rgb x (1 - v.w) + f(rgb) x v.rgb, alpha).
#include "kt_shader_common.hlsl"

Texture2D texture0 : register(t0);
SamplerState texture0_sampler : register(s0);

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
  LOC(LOC_TEXCOORD(1)) float4 values : TEXCOORD1;
};

float4 main(PixelIn i) : SV_Target0 {
  const float4 picture = texture0.Sample(texture0_sampler, i.uv);
#if defined(COLOR_FILTER_MONO)
  const float3 base = dot(picture.rgb, float3(0.299, 0.587, 0.114)).xxx;
#elif defined(COLOR_FILTER_NEGATIVE)
  const float3 base = 1.0 - picture.rgb;
#else
  const float3 base = picture.rgb;
#endif
#if defined(COLOR_FILTER_BLEND)
  return float4(saturate(picture.rgb * (1.0 - saturate(i.values.w)) + base * i.values.rgb), picture.a);
#else
  const float3 filtered = saturate(base * i.values.rgb);
  return float4(lerp(picture.rgb, filtered, saturate(i.values.w)), picture.a);
#endif
}
