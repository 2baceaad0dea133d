// "kt2_vertex_shader_shadow_depth.vcg": a shadow caster's position through
// its world x light view x light projection; depth only.
#include "kt_shader_common.hlsl"

row_major float4x4 _kt_world_view_projection_matrix;

struct VertexIn {
  LOC(LOC_IN_POSITION) float4 position : POSITION0;
};

float4 main(VertexIn i) : SV_Position { return mul(float4(i.position.xyz, 1.0), _kt_world_view_projection_matrix); }
