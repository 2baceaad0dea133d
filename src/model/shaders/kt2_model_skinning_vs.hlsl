// Stream-output skinning: the vertex stage skins one vertex by up to four
// weighted bone matrices and its outputs are written to the skinned vertex
// buffer. KT_INFLUENCES (1-4); KT_NORMAL, KT_TANGENTS (0-2) and KT_BINORMALS
// (0-2) give the layout ("p" to "pnttbb"). Positions are points, the rest
// directions; every output is four floats with the source's fourth component.
#define LOC(n) [[vk::location(n)]]

struct Bone {
  row_major float4x4 m;
};
StructuredBuffer<Bone> matrices : register(t0);

struct VertexIn {
  LOC(0) float4 position : POSITION0;
#if KT_NORMAL
  LOC(4) float4 normal : NORMAL0;
#endif
#if KT_TANGENTS > 0
  LOC(5) float4 tangent0 : TANGENT0;
#endif
#if KT_TANGENTS > 1
  LOC(11) float4 tangent1 : TANGENT1;
#endif
#if KT_BINORMALS > 0
  LOC(8) float4 binormal0 : BINORMAL0;
#endif
#if KT_BINORMALS > 1
  LOC(9) float4 binormal1 : BINORMAL1;
#endif
  LOC(7) float4 weights : BLENDWEIGHT0;
  LOC(10) uint4 indices : BLENDINDICES0;
};

struct VertexOut {
  float4 position : SV_Position;
#if KT_NORMAL
  LOC(12) float4 normal : NORMAL0;
#endif
#if KT_TANGENTS > 0
  LOC(13) float4 tangent0 : TANGENT0;
#endif
#if KT_TANGENTS > 1
  LOC(14) float4 tangent1 : TANGENT1;
#endif
#if KT_BINORMALS > 0
  LOC(15) float4 binormal0 : BINORMAL0;
#endif
#if KT_BINORMALS > 1
  LOC(16) float4 binormal1 : BINORMAL1;
#endif
};

float4x4 BoneMatrix(uint index, uint count) { return matrices[min(index, count - 1)].m; }
float4 Direction(float4 d, float4x4 m) { return float4(mul(float4(d.xyz, 0.0), m).xyz, d.w); }

VertexOut main(VertexIn v) {
  uint bones, stride;
  matrices.GetDimensions(bones, stride);
  float4x4 m = v.weights.x * BoneMatrix(v.indices.x, max(bones, 1u));
#if KT_INFLUENCES > 1
  m += v.weights.y * BoneMatrix(v.indices.y, max(bones, 1u));
#endif
#if KT_INFLUENCES > 2
  m += v.weights.z * BoneMatrix(v.indices.z, max(bones, 1u));
#endif
#if KT_INFLUENCES > 3
  m += v.weights.w * BoneMatrix(v.indices.w, max(bones, 1u));
#endif
  VertexOut o;
  o.position = float4(mul(float4(v.position.xyz, 1.0), m).xyz, v.position.w);
#if KT_NORMAL
  o.normal = Direction(v.normal, m);
#endif
#if KT_TANGENTS > 0
  o.tangent0 = Direction(v.tangent0, m);
#endif
#if KT_TANGENTS > 1
  o.tangent1 = Direction(v.tangent1, m);
#endif
#if KT_BINORMALS > 0
  o.binormal0 = Direction(v.binormal0, m);
#endif
#if KT_BINORMALS > 1
  o.binormal1 = Direction(v.binormal1, m);
#endif
  return o;
}
