// Pixel shader 10, the concentration view: the model in concentrationColor
// with a line that moves through depth as concentrationAnimeCount grows, a
// bright start line at depth concentrationStartCount that leaves what lies
// behind it at half strength, all lit by an ambient, a directional and one
// point light. z is the pixel's depth (0 near, 1 far).
#include "kt_shader_common.hlsl"

float4 concentrationColor;
float4 concentrationAnimeLineColor;
float4 concentrationStartLineColor;
float concentrationAnimeCount;
float concentrationStartCount;
float3 ambientLightColor;
float3 directionalLightDirection;
float3 directionalLightColor;
float3 pointLight0Position;
float4 pointLight0Attenuation;
float3 pointLight0Color;

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(5)) float3 to_eye : TEXCOORD5;
  LOC(LOC_TEXCOORD(6)) float3 normal : TEXCOORD6;
};

// The fraction with the sign of x (frac would wrap negatives to 0..1).
float SignedFraction(float x) { return x - trunc(x); }

float4 main(PixelIn i) : SV_Target0 {
  const float z = i.position.z;

  // The moving line: one band per 0.001 of depth, where the depth's fraction
  // meets the count's.
  const float t = SignedFraction(z * 1000.0);
  const float u = SignedFraction(concentrationAnimeCount * 0.01);
  const float d = abs(t * 0.001 - u * 0.001);
  const float w = d < 0.00002 ? (0.00002 - d) * 10000.0 : 0.0;
  float4 c = concentrationColor + w * concentrationAnimeLineColor;

  // The start line: a ramp up to full strength over 0.002 in front of s, a
  // quick fall over 0.0005 behind it, and half strength beyond.
  const float s = concentrationStartCount;
  const float4 line_color = concentrationStartLineColor;
  if (s < 1.0) {
    if (z <= s - 0.002) {
    } else if (z <= s) {
      c = c + line_color * (1.0 - (s - z) * 500.0);
    } else if (z <= s + 0.0005) {
      c = c * 0.5 + line_color * (1.0 - (z - s) * 2000.0);
    } else {
      c = c * 0.5;
    }
  }

  const float3 n = normalize(i.normal);
  float3 light = ambientLightColor + directionalLightColor * saturate(dot(n, -directionalLightDirection));
  const float3 v = i.to_eye + pointLight0Position;
  const float r = length(v);
  light += pointLight0Color * saturate(dot(n, v / r)) / dot(pointLight0Attenuation.xyz, float3(1.0, r, r * r));
  return float4(c.rgb * light, c.a);
}
