// Test vertex shader: a position moved by a constant, a colour and texture coordinates.
cbuffer Move : register(b0) { float4 move; };
struct VertexIn { float3 position : POSITION; float4 color : COLOR; float2 uv : TEXCOORD0; };
struct VertexOut { float4 position : SV_Position; float4 color : COLOR; float2 uv : TEXCOORD0; };
VertexOut main(VertexIn v) {
  VertexOut o;
  o.position = float4(v.position + move.xyz, 1.0);
  o.color = v.color;
  o.uv = v.uv;
  return o;
}
