// Compute skinning: each thread skins one vertex by up to four weighted bone
// matrices. KT_INFLUENCES (1-4) is the number of influences a vertex has,
// KT_ELEMENTS (1-7) the number of four-float elements it has to skin: the
// first is the position (a point), the rest normals, tangents and binormals
// (directions). Only x, y and z are written: the fourth components were
// copied when the output buffer was made.
cbuffer SkinningInfo : register(b0) {
  uint _kt_vertex_count;
  uint _kt_bone_count;
};

// The bone matrices (row-vector: a point p goes to p x M), at most 1,024: a
// constant buffer's 64 KB. A constant buffer rather than a structured one:
// the software rasteriser reads a storage buffer lane by lane with a bounds
// check each, which was most of the skinning's time; a constant buffer it
// reads as one gather. Only the mesh's bone count of them is bound, so an
// index is clamped to the last bone before it reads.
cbuffer SkinningBones : register(b1) {
  row_major float4x4 _kt_bones[1024];
};

// One vertex's influences as the vertex buffer's second stream holds them.
struct Influence {
  float4 weights;
  uint4 indices;
};
StructuredBuffer<Influence> influences : register(t0);
StructuredBuffer<float4> verticesIn : register(t2);
RWByteAddressBuffer verticesOut : register(u0);

float4x4 BoneMatrix(uint index, uint count) { return _kt_bones[min(index, count - 1)]; }

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
  const uint v = id.x;
  if (v >= _kt_vertex_count) return;
  const uint bones = min(_kt_bone_count, 1024u);
  if (bones == 0) return;
  const Influence influence = influences[v];
  float4x4 m = influence.weights.x * BoneMatrix(influence.indices.x, bones);
#if KT_INFLUENCES > 1
  m += influence.weights.y * BoneMatrix(influence.indices.y, bones);
#endif
#if KT_INFLUENCES > 2
  m += influence.weights.z * BoneMatrix(influence.indices.z, bones);
#endif
#if KT_INFLUENCES > 3
  m += influence.weights.w * BoneMatrix(influence.indices.w, bones);
#endif
  [unroll] for (uint e = 0; e < KT_ELEMENTS; ++e) {
    const uint at = v * KT_ELEMENTS + e;
    const float4 source = verticesIn[at];
    const float3 skinned = mul(float4(source.xyz, e == 0 ? 1.0 : 0.0), m).xyz;
    verticesOut.Store3(at * 16, asuint(skinned));
  }
}
