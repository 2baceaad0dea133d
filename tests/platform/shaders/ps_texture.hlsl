// A pixel shader with a constant buffer, a texture and its sampler at slot 0:
// bindings 0, 32 and 16 in the layer's model.
cbuffer Material : register(b0) {
  float4 diffuse;
};
Texture2D albedo : register(t0);
SamplerState albedo_sampler : register(s0);

float4 main(float4 position : SV_Position, float2 uv : TEXCOORD0) : SV_Target {
  return albedo.Sample(albedo_sampler, uv) * diffuse;
}
