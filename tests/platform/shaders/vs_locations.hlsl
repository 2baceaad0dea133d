// Vertex inputs with fixed locations only; compiled without the semantic
// decorations, so the module falls back on the built-in shaders' locations
// (and location 9 has none).
struct VertexIn {
  [[vk::location(0)]] float4 position : POSITION0;
  [[vk::location(2)]] float2 uv : TEXCOORD0;
  [[vk::location(4)]] float3 normal : NORMAL0;
  [[vk::location(9)]] float weight : BLENDWEIGHT0;
};

float4 main(VertexIn v) : SV_Position {
  return v.position + float4(v.normal * v.weight, v.uv.x);
}
