// Test pixel shader: a depth texture read through a comparison sampler; white
// where the reference passes. params.x shifts u (past 1: the border), params.y
// is the reference.
Texture2D<float> depth_map : register(t0);
SamplerComparisonState depth_sampler : register(s0);
cbuffer Params : register(b0) { float4 params; };
float4 main(float4 position : SV_Position, float4 color : COLOR, float2 uv : TEXCOORD0) : SV_Target {
  const float lit = depth_map.SampleCmpLevelZero(depth_sampler, float2(uv.x + params.x, uv.y), params.y);
  return float4(lit, lit, lit, 1.0);
}
