// A model shader pair of the tests' own that shows a node's light map: the
// vertex shader hands on the first texture coordinate, the pixel shader lays
// the map bound in slot 6 over a light grey surface.
#include "kt_shader_common.hlsl"

#if defined(VERTEX)
row_major float4x4 _kt_world_view_projection_matrix;

struct VertexIn {
  LOC(LOC_IN_POSITION) float4 position : POSITION0;
  LOC(LOC_IN_TEXCOORD0) float2 uv : TEXCOORD0;
};
struct VertexOut {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
};
VertexOut main(VertexIn i) {
  VertexOut o;
  o.position = mul(i.position, _kt_world_view_projection_matrix);
  o.uv = i.uv;
  return o;
}
#else
Texture2D lightMapTexture : register(t6);
SamplerState lightMapTexture_sampler : register(s6);

struct PixelIn {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
};
float4 main(PixelIn i) : SV_Target0 {
  const float3 light = lightMapTexture.Sample(lightMapTexture_sampler, i.uv).rgb;
  return float4(0.9 * light, 1.0);
}
#endif
