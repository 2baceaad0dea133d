// Test pixel shader: two colour targets in one draw, the vertex colour and its complement.
struct PixelOut {
  float4 first : SV_Target0;
  float4 second : SV_Target1;
};
PixelOut main(float4 position : SV_Position, float4 color : COLOR, float2 uv : TEXCOORD0) {
  PixelOut o;
  o.first = color;
  o.second = float4(1.0 - color.rgb, 1.0);
  return o;
}
