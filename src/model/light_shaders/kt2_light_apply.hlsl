// The light pass's result laid over the scene's colour, with the sun's
// shadow on the receiving surfaces. Two shaders of one source:
// "kt2_pixel_shader_light_apply_diffuse.pcg" reads the summed diffuse light
// (slot 0, stored at half) for a blend that doubles source x destination, so
// the scene's colour is multiplied by the light; "..._specular.pcg" reads the
// summed specular light (slot 1, at half) doubled for an additive blend.
// Both run only where the buffer holds a surface (the pass draws them at the
// far plane's depth, tested against the scene's), and leave the rest as it is.
// The shadow: how much of the sun reaches each surface, as "..._sun.pcg"
// wrote it (slot 2: 1 lit, 0 hidden); where less reaches it the light is
// scaled towards "shadowColor" (its rgb). Reading it, not the cascades, keeps
// the maps' filtered lookups to one a pixel: the rasteriser of a software
// device runs both cascades' lookups on every pixel of a draw that reads
// them. With UNSHADOWED (the "_unshadowed" pair, for a view without maps) the
// light is laid on as it is.
#include "kt_shader_common.hlsl"

#if !defined(UNSHADOWED)
float4 shadowColor;
#endif

#if defined(SPECULAR)
Texture2D _kt_sampler_light_specular : register(t1);
SamplerState _kt_sampler_light_specular_sampler : register(s1);
#else
Texture2D _kt_sampler_light_diffuse : register(t0);
SamplerState _kt_sampler_light_diffuse_sampler : register(s0);
#endif
#if !defined(UNSHADOWED)
Texture2D<float> _kt_sampler_light_sun : register(t2);
SamplerState _kt_sampler_light_sun_sampler : register(s2);
#endif

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
};

float4 main(PixelIn i) : SV_Target0 {
#if defined(UNSHADOWED)
  const float3 shade = float3(1.0, 1.0, 1.0);
#else
  const float sun = _kt_sampler_light_sun.SampleLevel(_kt_sampler_light_sun_sampler, i.uv, 0);
  const float3 shade = lerp(shadowColor.rgb, float3(1.0, 1.0, 1.0), sun);
#endif
#if defined(SPECULAR)
  const float3 s = _kt_sampler_light_specular.SampleLevel(_kt_sampler_light_specular_sampler, i.uv, 0).rgb;
  return float4(2.0 * s * shade, 0.0);
#else
  const float3 d = _kt_sampler_light_diffuse.SampleLevel(_kt_sampler_light_diffuse_sampler, i.uv, 0).rgb;
  return float4(d * shade, 0.5);
#endif
}
