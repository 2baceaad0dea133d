// "pixel_shader_sea.pcg": the sea surface. Two scrolling normal maps give the
// view-space normal P; the reflection and refraction targets are read at the
// screen point moved by P; a Fresnel term mixes them; the water colour tints
// the mix and a specular highlight of the light direction g_vSpecDir (view
// space) is added. Targets hold the engine's HDR encoding (rgb / m, alpha
// 0.25 / m): they are decoded on reading and the result is encoded again.
#include "kt_shader_common.hlsl"

float g_fBlend;
float g_fDistStr;
float g_fFresnelPower;
float g_fReflectAmount;
float g_fSpecPower;
float2 g_vAnim;
float2 g_vAnim2;
float4 g_vSpecColor;
float3 g_vSpecDir;
float2 g_vTiling;
float2 g_vTiling2;
float4 g_vWaterColor;

Texture2D g_TexReflect : register(t0);
SamplerState g_TexReflect_sampler : register(s0);
Texture2D g_TexRefract : register(t1);
SamplerState g_TexRefract_sampler : register(s1);
Texture2D g_TexNorm : register(t2);
SamplerState g_TexNorm_sampler : register(s2);
Texture2D g_TexNorm2 : register(t3);
SamplerState g_TexNorm2_sampler : register(s3);

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_COLOR) float4 color : COLOR0;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
  LOC(LOC_TEXCOORD(1)) float3 to_eye : TEXCOORD1;
  LOC(LOC_TEXCOORD(2)) float4 clip : TEXCOORD2;
  LOC(LOC_TEXCOORD(3)) float3 tangent : TEXCOORD3;
  LOC(LOC_TEXCOORD(4)) float3 binormal : TEXCOORD4;
  LOC(LOC_TEXCOORD(5)) float3 normal : TEXCOORD5;
};

float3 Perturbed(float3 q, PixelIn i) {
  return normalize(q.x * i.tangent + q.y * i.binormal + q.z * i.normal);
}

// A target's encoded colour back to linear. An empty texel (alpha 0, a target
// cleared to transparent black) reads as black instead of 0 / 0.
float3 Decode(float4 texel) {
  return texel.rgb / max(texel.a, 1.0 / 255.0) * 0.25;
}

float4 main(PixelIn i) : SV_Target0 {
  const float3 q1 = g_TexNorm.Sample(g_TexNorm_sampler, i.uv * g_vTiling + g_vAnim).rgb * 2.0 - 1.0;
  const float3 q2 = g_TexNorm2.Sample(g_TexNorm2_sampler, i.uv * g_vTiling2 + g_vAnim2).rgb * 2.0 - 1.0;
  const float3 n1 = Perturbed(q1, i);
  const float3 n2 = Perturbed(q2, i);
  const float3 p = normalize(n1 + g_fBlend * (n2 - n1));

  float2 s = float2(i.clip.x, -i.clip.y) / (i.clip.w + 1e-7) * 0.5 + 0.5;
  s = s + float2(p.x, p.z) * g_fDistStr;
  const float3 reflected = Decode(g_TexReflect.Sample(g_TexReflect_sampler, s));
  const float3 refracted = Decode(g_TexRefract.Sample(g_TexRefract_sampler, s));

  const float3 v = normalize(i.to_eye);
  float k = pow(1.0 - saturate(dot(normalize(i.normal), v)), g_fFresnelPower);
  k = k * (1.0 - g_fReflectAmount) + g_fReflectAmount;
  k = k * i.color.a;
  const float3 water = refracted + k * (reflected - refracted);

  const float3 r = reflect(-g_vSpecDir, p);
  const float3 specular = pow(saturate(dot(r, v)), g_fSpecPower) * g_vSpecColor.rgb;
  const float3 colour = g_vWaterColor.rgb * water + specular;

  const float m = min(max(max(colour.r, max(colour.g, colour.b)), 0.25), 63.75);
  return float4(colour, 0.25) / m;
}
