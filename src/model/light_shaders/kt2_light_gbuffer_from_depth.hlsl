// "kt2_pixel_shader_light_gbuffer_from_depth.pcg": the geometry buffer of a
// frame whose models drew only colour and depth. The scene's depth (slot 15)
// goes back to view space; the surface's normal is the cross product of the
// steps to its right and lower neighbours, each taken on the side whose depth
// lies nearer (so an edge does not bend the normal of the face in front).
// Target 0: the normal's x and y as 0.5 n + 0.5, a fixed gloss and specular
// strength; target 1: the depth as it was, for the light shaders to read
// while the depth target itself holds the stencil of the volume lights.
#include "kt_shader_common.hlsl"

row_major float4x4 _kt_projection_inverse_matrix;

Texture2D _kt_sampler_gbuffer_depth : register(t15);
SamplerState _kt_sampler_gbuffer_depth_sampler : register(s15);

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
  LOC(LOC_TEXCOORD(1)) float2 device : TEXCOORD1;
};

struct PixelOut {
  float4 normal : SV_Target0;
  float4 depth : SV_Target1;
};

// The stage's surfaces: a low gloss, a faint highlight.
static const float kGloss = 0.35;
static const float kSpecular = 0.25;

float3 ViewPosition(float2 device, float depth) {
  const float4 ph = mul(float4(device, depth, 1.0), _kt_projection_inverse_matrix);
  return ph.xyz / ph.w;
}

float DepthAt(float2 uv) { return _kt_sampler_gbuffer_depth.SampleLevel(_kt_sampler_gbuffer_depth_sampler, uv, 0).r; }

PixelOut main(PixelIn i) {
  PixelOut o;
  const float depth = DepthAt(i.uv);
  o.depth = float4(depth, 0.0, 0.0, 1.0);
  if (depth >= 1.0) {
    o.normal = float4(0.5, 0.5, kGloss, kSpecular);
    return o;
  }
  const float2 du = ddx(i.uv), dv = ddy(i.uv);
  const float2 ddev = ddx(i.device), dddev = ddy(i.device);
  const float3 p = ViewPosition(i.device, depth);
  const float3 right = ViewPosition(i.device + ddev, DepthAt(i.uv + du)) - p;
  const float3 left = p - ViewPosition(i.device - ddev, DepthAt(i.uv - du));
  const float3 down = ViewPosition(i.device + dddev, DepthAt(i.uv + dv)) - p;
  const float3 up = p - ViewPosition(i.device - dddev, DepthAt(i.uv - dv));
  const float3 sx = abs(right.z) < abs(left.z) ? right : left;
  const float3 sy = abs(down.z) < abs(up.z) ? down : up;
  float3 n = normalize(cross(sx, sy));
  // Facing the eye, which sits at the view-space origin.
  if (dot(n, p) > 0.0) n = -n;
  o.normal = float4(0.5 * n.xy + 0.5, kGloss, kSpecular);
  return o;
}
