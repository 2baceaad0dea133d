// The vertex shader the input-layout tests match layouts against: it reads a
// position, a colour and a second texture coordinate.
struct VertexIn {
  float3 position : POSITION;
  float4 color : COLOR0;
  float2 uv : TEXCOORD1;
};

struct VertexOut {
  float4 position : SV_Position;
  float4 color : COLOR0;
};

VertexOut main(VertexIn input) {
  VertexOut output;
  output.position = float4(input.position + float3(input.uv, 0.0), 1.0);
  output.color = input.color;
  return output;
}
