// Vertex inputs named by semantics (one lower-case, one with an index, one
// system value) and resources in three register spaces, for the module tests.
cbuffer Globals : register(b1) {
  float4 tint;
  row_major float4x4 world_view_projection;
};
Texture2D height_map : register(t2);
SamplerState height_sampler : register(s3);

struct VertexIn {
  float4 position : POSITION;
  float4 color : COLOR0;
  float2 uv : TEXCOORD1;
  float3 normal : normal;
  uint vertex_id : SV_VertexID;
};

struct VertexOut {
  float4 position : SV_Position;
  float4 color : COLOR0;
  float2 uv : TEXCOORD0;
};

VertexOut main(VertexIn v) {
  VertexOut o;
  const float height = height_map.SampleLevel(height_sampler, v.uv, 0).r;
  o.position = mul(v.position + float4(v.normal * height, 0), world_view_projection);
  o.color = v.color * tint + float(v.vertex_id & 1);
  o.uv = v.uv;
  return o;
}
