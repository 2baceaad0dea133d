// Test vertex shader: every instance moved by its own offset.
struct VertexIn { float3 position : POSITION; float4 color : COLOR; float2 offset : TEXCOORD0; };
struct VertexOut { float4 position : SV_Position; float4 color : COLOR; float2 uv : TEXCOORD0; };
VertexOut main(VertexIn v) {
  VertexOut o;
  o.position = float4(v.position.xy + v.offset, v.position.z, 1.0);
  o.color = v.color;
  o.uv = float2(0.0, 0.0);
  return o;
}
