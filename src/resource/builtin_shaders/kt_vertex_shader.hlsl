// The built-in vertex shaders named kt_vertex_shader_<position>_<extra>_<in>_<out>,
// compiled once per shader with the switches its name gives (shader_list.txt):
//   POS_N     the input position is output unchanged
//   POS_L     position x matrix (row vectors): _kt_world_view_projection_matrix,
//             or local_matrix with LOCAL_MATRIX
//   POS_V2N   virtual-screen pixels to device coordinates
//   EXTRA_C   the output colour is _kt_color
//   EXTRA_Z   the output z is _kt_position_z
//   EXTRA_MM  point size / depth, clamped to [_kt_size_min, _kt_size_max]
//   IN_x / OUT_x  the elements read and written: C colour, T / TT one or two
//             texture coordinates, N normal, TAN tangent, S point size
// Constants not named by a shader's switches are not declared, so every
// shader's "$Globals" holds exactly the constants it uses.
#include "kt_shader_common.hlsl"

#if defined(POS_L)
#  if defined(LOCAL_MATRIX)
row_major float4x4 local_matrix;
#    define POSITION_MATRIX local_matrix
#  else
row_major float4x4 _kt_world_view_projection_matrix;
#    define POSITION_MATRIX _kt_world_view_projection_matrix
#  endif
#endif
#if defined(POS_V2N)
float4 _kt_system_virtual_screen_param;
#endif
#if defined(EXTRA_C)
float4 _kt_color;
#endif
#if defined(EXTRA_Z)
float _kt_position_z;
#endif
#if defined(EXTRA_MM)
float _kt_size_min;
float _kt_size_max;
#endif
#if defined(OUT_N) || defined(OUT_TAN)
#  if defined(WORLD_MATRIX_4X4)
row_major float4x4 world_matrix;
#  else
row_major float3x3 world_matrix;
#  endif
#endif

struct VertexIn {
  LOC(LOC_IN_POSITION) float4 position : POSITION0;
#if defined(IN_C)
  LOC(LOC_IN_COLOR) float4 color : COLOR0;
#endif
#if defined(IN_T) || defined(IN_TT)
  LOC(LOC_IN_TEXCOORD0) float2 uv0 : TEXCOORD0;
#endif
#if defined(IN_TT)
  LOC(LOC_IN_TEXCOORD1) float2 uv1 : TEXCOORD1;
#endif
#if defined(IN_N)
  LOC(LOC_IN_NORMAL) float3 normal : NORMAL0;
#endif
#if defined(IN_TAN)
  LOC(LOC_IN_TANGENT) float3 tangent : TANGENT0;
#endif
#if defined(IN_S)
  LOC(LOC_IN_PSIZE) float point_size : PSIZE0;
#endif
};

struct VertexOut {
  float4 position : SV_Position;
#if defined(OUT_C)
  LOC(LOC_COLOR) float4 color : COLOR0;
#endif
#if defined(OUT_T) || defined(OUT_TT)
  LOC(LOC_TEXCOORD(0)) float2 uv0 : TEXCOORD0;
#endif
#if defined(OUT_TT)
  LOC(LOC_TEXCOORD(1)) float2 uv1 : TEXCOORD1;
#endif
#if defined(OUT_N)
  LOC(LOC_TEXCOORD(6)) float3 normal : TEXCOORD6;
#endif
#if defined(OUT_TAN)
  LOC(LOC_TEXCOORD(7)) float3 tangent : TEXCOORD7;
#endif
#if defined(OUT_S)
  LOC(LOC_POINT_SIZE) float point_size : KT_S_POINT_SIZE0;
  // Vulkan rasterises a point at the built-in point size (nothing reads the
  // semantic above for that), so the same size goes there too.
  [[vk::builtin("PointSize")]] float raster_point_size : PSIZE;
#endif
};

VertexOut main(VertexIn i) {
  VertexOut o;
  float4 p = i.position;
#if defined(POS_L)
  p = mul(p, POSITION_MATRIX);
#elif defined(POS_V2N)
  p.x = 2.0 * p.x / _kt_system_virtual_screen_param.x - 1.0;
  p.y = -(2.0 * p.y / _kt_system_virtual_screen_param.y - 1.0);
#endif
#if defined(EXTRA_MM)
  // The depth the size is divided by: the flat z when the shader sets one,
  // else the clip z of transformed shaders and the input z of the others.
#  if defined(EXTRA_Z)
  const float depth = _kt_position_z;
#  else
  const float depth = p.z;
#  endif
  o.point_size = clamp(i.point_size / depth, _kt_size_min, _kt_size_max);
  o.raster_point_size = o.point_size;
#endif
#if defined(EXTRA_Z)
  p.z = _kt_position_z;
#endif
  o.position = p;
#if defined(OUT_C)
#  if defined(EXTRA_C)
  o.color = _kt_color;
#  else
  o.color = i.color;
#  endif
#endif
#if defined(OUT_T) || defined(OUT_TT)
  o.uv0 = i.uv0;
#endif
#if defined(OUT_TT)
#  if defined(IN_TT)
  o.uv1 = i.uv1;
#  else
  o.uv1 = i.uv0;  // one coordinate given: it serves both
#  endif
#endif
#if defined(OUT_N)
  o.normal = mul(i.normal, (float3x3)world_matrix);
#endif
#if defined(OUT_TAN)
  o.tangent = mul(i.tangent, (float3x3)world_matrix);
#endif
  return o;
}
