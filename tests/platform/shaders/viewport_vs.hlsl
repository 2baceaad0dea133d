// Test vertex shader: instance n is drawn through viewport n.
struct VertexIn { float3 position : POSITION; float4 color : COLOR; float2 uv : TEXCOORD0; uint instance : SV_InstanceID; };
struct VertexOut {
  float4 position : SV_Position;
  float4 color : COLOR;
  float2 uv : TEXCOORD0;
  uint viewport : SV_ViewportArrayIndex;
};
VertexOut main(VertexIn v) {
  VertexOut o;
  o.position = float4(v.position, 1.0);
  o.color = v.color;
  o.uv = v.uv;
  o.viewport = v.instance;
  return o;
}
