// The engine lights' pixel shaders (README.md): one source, a switch per kind
// (AMBIENT, DIRECTIONAL, POINT, SPOT, CYLINDER, PROJECTOR, RADIAL) and two
// modifiers (SMOOTH: the range's smooth fall-off; EDGE: the cylinder's
// end cosines). Input: the geometry buffer's texture coordinate and the
// pixel's device coordinates from the light vertex shaders. Output: half the
// diffuse light in target 0, half the specular light in target 1, both
// accumulated by the pass's additive blend.
#include "kt_shader_common.hlsl"

// Every light shader carries the whole constant list, so one upload order serves them all.
float4 _kt_light_color;
float4 _kt_light_direction;
float4 _kt_light_position;
float4 _kt_light_position2;
float4 _kt_light_attenuation;
float4 _kt_light_cone_angle;
float4 _kt_light_cosines;
float4 _kt_light_normal;
float _kt_light_range;
float _kt_light_diffusion;
row_major float4x4 _kt_projection_inverse_matrix;
row_major float4x4 _kt_view_inverse_matrix;
row_major float4x4 _kt_view_projection_texture_matrix;

Texture2D _kt_sampler_gbuffer_color0 : register(t12);
SamplerState _kt_sampler_gbuffer_color0_sampler : register(s12);
Texture2D _kt_sampler_gbuffer_depth : register(t15);
SamplerState _kt_sampler_gbuffer_depth_sampler : register(s15);
#if defined(PROJECTOR)
Texture2D _kt_sampler_projector : register(t0);
SamplerState _kt_sampler_projector_sampler : register(s0);
#endif

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
  LOC(LOC_TEXCOORD(1)) float2 device : TEXCOORD1;
};

struct PixelOut {
  float4 diffuse : SV_Target0;
  float4 specular : SV_Target1;
};

float Smooth(float u) { return u * u * (3.0 - 2.0 * u); }

float Attenuation(float d) {
  float a = 1.0 / (_kt_light_attenuation.x + _kt_light_attenuation.y * d + _kt_light_attenuation.z * d * d);
#if defined(SMOOTH)
  const float f = saturate((_kt_light_range - d) / _kt_light_range);
  a *= pow(Smooth(f), _kt_light_attenuation.w);
#endif
  return a;
}

PixelOut main(PixelIn i) {
  PixelOut o;
#if defined(AMBIENT)
  o.diffuse = float4(0.5 * _kt_light_color.xyz, 1.0);
  o.specular = float4(0.0, 0.0, 0.0, 0.0);
#else
  const float depth = _kt_sampler_gbuffer_depth.Sample(_kt_sampler_gbuffer_depth_sampler, i.uv).r;
  const float4 ph = mul(float4(i.device, depth, 1.0), _kt_projection_inverse_matrix);
  const float3 p = ph.xyz / ph.w;
  const float4 g = _kt_sampler_gbuffer_color0.Sample(_kt_sampler_gbuffer_color0_sampler, i.uv);
  const float2 nxy = 2.0 * g.xy - 1.0;
  const float3 n = normalize(float3(nxy, -sqrt(saturate(1.0 - dot(nxy, nxy)))));
  float3 colour = _kt_light_color.xyz;
  float3 l;
  float a = 1.0;
  float3 eye = -p / length(p);
#  if defined(DIRECTIONAL)
  l = _kt_light_direction.xyz;
  eye = -normalize(ph.xyz);
#  elif defined(POINT) || defined(SPOT) || defined(PROJECTOR)
  const float3 v = p - _kt_light_position.xyz;
  const float d = length(v);
  l = v / d;
  a = Attenuation(d);
#    if defined(SPOT) || defined(PROJECTOR)
  const float c0 = _kt_light_cone_angle.x, c1 = _kt_light_cone_angle.y;
  a *= Smooth(saturate((dot(l, _kt_light_direction.xyz) - c0) / (c1 - c0)));
#    endif
#    if defined(PROJECTOR)
  const float4 pw = mul(ph, _kt_view_inverse_matrix);
  const float4 t = mul(pw, _kt_view_projection_texture_matrix);
  colour *= _kt_sampler_projector.Sample(_kt_sampler_projector_sampler, t.xy / t.w).rgb;
#    endif
#  elif defined(CYLINDER)
  const float3 e0 = _kt_light_position.xyz, e1 = _kt_light_position2.xyz;
  const float3 axis = e1 - e0;
  const float s = saturate(dot(p - e0, axis) / dot(axis, axis));
  const float3 v = p - (e0 + s * axis);
  const float d = length(v);
  l = v / d;
  a = Attenuation(d);
#    if defined(EDGE)
  const float3 ahat = normalize(axis);
  const float c0 = _kt_light_cosines.x, c1 = _kt_light_cosines.y;
  const float eb = Smooth(saturate((dot(normalize(p - e1), -ahat) - c0) / (c1 - c0)));
  const float ea = Smooth(saturate((dot(normalize(p - e0), ahat) - c0) / (c1 - c0)));
  a *= eb * ea;
#    endif
#  elif defined(RADIAL)
  const float3 axis_n = _kt_light_normal.xyz;
  const float3 e0 = _kt_light_position.xyz;
  const float t = dot(axis_n, p) - dot(axis_n, e0);
  const float3 f = p - t * axis_n;
  const float rho = length(f - e0);
  const float3 v = p - f;
  const float d = length(v);
  l = v / d;
  const float inner = _kt_light_range * _kt_light_diffusion;
  const float radial = 1.0 - Smooth(saturate((rho - inner) / (_kt_light_range - inner)));
  a = radial / (_kt_light_attenuation.x + _kt_light_attenuation.y * d + _kt_light_attenuation.z * d * d);
#    if defined(SMOOTH)
  a *= pow(Smooth(saturate((_kt_light_range - d) / _kt_light_range)), _kt_light_attenuation.w);
#    endif
#  endif
  const float3 diffuse = saturate(dot(n, -l)) * colour * a;
  const float3 h = normalize(eye - l);
  const float3 specular = pow(saturate(dot(n, h)), exp2(10.5 * g.z)) * g.w * colour * a;
  o.diffuse = float4(0.5 * diffuse, 1.0);
  o.specular = float4(0.5 * specular, 1.0);
#endif
  return o;
}
