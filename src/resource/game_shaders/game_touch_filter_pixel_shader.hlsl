// The touch filter's pixel shader 21: where the stage is drawn, the ink of
// the touch image. s = the screen point (0, 0) top left to (1, 1) bottom
// right; the image is read at (s.x, s.y, 1) . touchFilterU and
// (s.x, s.y, 1) . touchFilterV (the columns x and y of the filter's
// transform, a point scaled, turned, then moved), wrapped; ink = (1 - its
// luminance) x its alpha x touchFilterStrength, written to all three
// channels, alpha 1. The target is cleared to black (no ink) where no stage
// is drawn; the postprocess step darkens the picture by the ink.
#include "kt_shader_common.hlsl"

float4 touchFilterU;
float4 touchFilterV;
float touchFilterStrength;
Texture2D texture0 : register(t0);
SamplerState texture0_sampler : register(s0);

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float4 clip : TEXCOORD0;
};

float4 main(PixelIn i) : SV_Target0 {
  const float2 ndc = i.clip.xy / i.clip.w;
  const float3 s = float3(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5, 1.0);
  const float2 uv = float2(dot(s, touchFilterU.xyz), dot(s, touchFilterV.xyz));
  const float4 t = texture0.Sample(texture0_sampler, uv);
  const float ink = saturate((1.0 - dot(t.rgb, float3(0.299, 0.587, 0.114))) * t.a * touchFilterStrength);
  return float4(ink, ink, ink, 1.0);
}
