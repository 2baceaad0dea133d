// "pixel_shader_postprocess_dof.pcg": the depth of field's picture. Slot 0 is
// the sharp picture, slot 1 the scene's depth (sampled without filtering),
// slots 2-4 the small, medium and large blur levels. The distance of a pixel
// is z = a / (b - depth) (the projection's depth undone: a = near x far /
// (far - near), b = far / (far - near)). Its blur b in [0, 1]:
// - the ranges (type 0, 1): the larger of near degree x saturate(near k x z
//   + near m) and far degree x saturate(far k x z + far m), the ramps from
//   each range's start to its end;
// - the lens (type 2): k x |z - plane| / z, the circle of confusion over the
//   circle of full blur.
// The blur picks the picture between the levels: 0 sharp, the small ratio
// the small level, the medium ratio the medium, the large ratio and above
// the large, mixed linearly between them. Values: (type, a, b, -), near (k,
// m, degree, -) or the lens (plane, k, -, -), far (k, m, degree, -), the
// ratios (small, medium, large, -), increasing.
#include "kt_shader_common.hlsl"

Texture2D _samp0 : register(t0);
SamplerState _samp0_sampler : register(s0);
Texture2D _samp1 : register(t1);
SamplerState _samp1_sampler : register(s1);
Texture2D _samp2 : register(t2);
SamplerState _samp2_sampler : register(s2);
Texture2D _samp3 : register(t3);
SamplerState _samp3_sampler : register(s3);
Texture2D _samp4 : register(t4);
SamplerState _samp4_sampler : register(s4);

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
  LOC(LOC_TEXCOORD(1)) float4 values0 : TEXCOORD1;
  LOC(LOC_TEXCOORD(2)) float4 values1 : TEXCOORD2;
  LOC(LOC_TEXCOORD(3)) float4 values2 : TEXCOORD3;
  LOC(LOC_TEXCOORD(4)) float4 values3 : TEXCOORD4;
};

float4 main(PixelIn i) : SV_Target0 {
  const float4 sharp = _samp0.SampleLevel(_samp0_sampler, i.uv, 0.0);
  const float depth = _samp1.SampleLevel(_samp1_sampler, i.uv, 0.0).r;
  const float z = i.values0.y / max(i.values0.z - depth, 1e-7);
  float blur;
  if (i.values0.x > 1.5) {
    blur = i.values1.y * abs(z - i.values1.x) / max(z, 1e-4);
  } else {
    const float near_blur = i.values1.z * saturate(i.values1.x * z + i.values1.y);
    const float far_blur = i.values2.z * saturate(i.values2.x * z + i.values2.y);
    blur = max(near_blur, far_blur);
  }
  blur = saturate(blur);
  const float3 ratios = i.values3.xyz;
  const float4 small = _samp2.SampleLevel(_samp2_sampler, i.uv, 0.0);
  const float4 medium = _samp3.SampleLevel(_samp3_sampler, i.uv, 0.0);
  const float4 large = _samp4.SampleLevel(_samp4_sampler, i.uv, 0.0);
  float3 colour;
  if (blur <= ratios.x) {
    colour = lerp(sharp.rgb, small.rgb, blur / ratios.x);
  } else if (blur <= ratios.y) {
    colour = lerp(small.rgb, medium.rgb, (blur - ratios.x) / (ratios.y - ratios.x));
  } else if (blur <= ratios.z) {
    colour = lerp(medium.rgb, large.rgb, (blur - ratios.y) / (ratios.z - ratios.y));
  } else {
    colour = large.rgb;
  }
  return float4(colour, sharp.a);
}
