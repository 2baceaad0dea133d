// Test pixel shader: a texture sample.
Texture2D picture : register(t0);
SamplerState point_sampler : register(s0);
float4 main(float4 position : SV_Position, float4 color : COLOR, float2 uv : TEXCOORD0) : SV_Target {
  return picture.Sample(point_sampler, uv);
}
