// The game's model vertex shaders 0-10 (shader_list.txt). Every one writes the
// clip position; row vectors, so a point is transformed as mul(p, M).
// Switches:
//   EDGE         outline grown in world space: (world xyz + normalize(normal x
//                world 3x3) x _g_edge_size, world w) x _kt_view_projection_matrix
//   EDGE_SCALE   outline grown in model space: (xyz + normal x _g_edge_size, w) x WVP
//   NORMAL_IN    the normal is declared and not read (foot prints share the
//                model's layout); the compiler drops it from the byte code, so
//                the list marks it "unused"
//   OFFSCREEN    offecreenOffset added to the clip z (picking draws sit in
//                front of or behind the model they pick)
//   TEX          the texture coordinate copied to TEXCOORD0
//   CONCENTRATION_TEX  also the view-space normal (TEXCOORD6, not normalised)
//                and the vector from the point to the eye (TEXCOORD5) for the
//                concentration view's light
#include "kt_shader_common.hlsl"

#if defined(EDGE)
row_major float4x4 _kt_world_matrix;
row_major float4x4 _kt_view_projection_matrix;
#else
row_major float4x4 _kt_world_view_projection_matrix;
#endif
#if defined(EDGE) || defined(EDGE_SCALE)
float _g_edge_size;
#endif
#if defined(OFFSCREEN)
float offecreenOffset;
#endif
#if defined(CONCENTRATION_TEX)
row_major float4x4 _kt_world_view_matrix;
#endif
#if defined(EDGE) || defined(EDGE_SCALE) || defined(NORMAL_IN) || defined(CONCENTRATION_TEX)
#  define HAS_NORMAL
#endif
#if defined(TEX) || defined(CONCENTRATION_TEX)
#  define HAS_TEX
#endif

struct VertexIn {
  LOC(LOC_IN_POSITION) float4 position : POSITION0;
#if defined(HAS_TEX)
  LOC(LOC_IN_TEXCOORD0) float2 uv : TEXCOORD0;
#endif
#if defined(HAS_NORMAL)
  LOC(LOC_IN_NORMAL) float3 normal : NORMAL0;
#endif
};

struct VertexOut {
  float4 position : SV_Position;
#if defined(HAS_TEX)
  LOC(LOC_TEXCOORD(0)) float2 uv : TEXCOORD0;
#endif
#if defined(CONCENTRATION_TEX)
  LOC(LOC_TEXCOORD(5)) float3 to_eye : TEXCOORD5;
  LOC(LOC_TEXCOORD(6)) float3 normal : TEXCOORD6;
#endif
};

VertexOut main(VertexIn i) {
  VertexOut o;
#if defined(EDGE)
  const float4 world = mul(i.position, _kt_world_matrix);
  const float3 n = normalize(mul(i.normal, (float3x3)_kt_world_matrix));
  o.position = mul(float4(world.xyz + n * _g_edge_size, world.w), _kt_view_projection_matrix);
#elif defined(EDGE_SCALE)
  o.position = mul(float4(i.position.xyz + i.normal * _g_edge_size, i.position.w), _kt_world_view_projection_matrix);
#else
  o.position = mul(i.position, _kt_world_view_projection_matrix);
#endif
#if defined(OFFSCREEN)
  o.position.z += offecreenOffset;
#endif
#if defined(HAS_TEX)
  o.uv = i.uv;
#endif
#if defined(CONCENTRATION_TEX)
  o.normal = mul(i.normal, (float3x3)_kt_world_view_matrix);
  o.to_eye = -mul(i.position, _kt_world_view_matrix).xyz;
#endif
  return o;
}
