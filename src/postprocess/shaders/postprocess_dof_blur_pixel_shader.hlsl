// "pixel_shader_postprocess_dof_blur.pcg": one blur level of the depth of
// field: the slot-0 picture averaged over a disc, sixteen taps on a spiral
// (tap k at the radius x sqrt((k + 0.5) / 16), turned by the golden angle
// from the one before, so that no stripe of the picture lines up with the
// taps), all weighing alike. Values: (radius x, radius y) in texture
// coordinates; a radius of 0 takes the centre alone (a plain scaled copy).
#include "kt_shader_common.hlsl"

Texture2D _samp0 : register(t0);
SamplerState _samp0_sampler : register(s0);

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
  LOC(LOC_TEXCOORD(1)) float4 values : TEXCOORD1;
};

static const int kTaps = 16;
static const float kGoldenAngle = 2.39996323;

float4 main(PixelIn i) : SV_Target0 {
  const float2 radius = i.values.xy;
  if (radius.x <= 0.0 && radius.y <= 0.0) return _samp0.SampleLevel(_samp0_sampler, i.uv, 0.0);
  float4 sum = float4(0.0, 0.0, 0.0, 0.0);
  for (int tap = 0; tap < kTaps; ++tap) {
    const float angle = float(tap) * kGoldenAngle;
    const float reach = sqrt((float(tap) + 0.5) / float(kTaps));
    sum += _samp0.SampleLevel(_samp0_sampler, i.uv + float2(cos(angle), sin(angle)) * radius * reach, 0.0);
  }
  return sum / float(kTaps);
}
