// The touch filter's vertex shader 13: the stage drawn into the touch
// filter's target. Besides the clip position the clip position goes on whole
// as TEXCOORD0, so that the pixel shader finds its point of the screen after
// the divide (the touch image lies on the screen, not on the surfaces). The
// clip z is pulled 0.0001 towards the eye so the stage wins the depth test
// against its own depth from the opaque pass.
#include "kt_shader_common.hlsl"

row_major float4x4 _kt_world_view_projection_matrix;

struct VertexIn {
  LOC(LOC_IN_POSITION) float4 position : POSITION0;
};

struct VertexOut {
  float4 position : SV_Position;
  LOC(LOC_TEXCOORD(0)) float4 clip : TEXCOORD0;
};

VertexOut main(VertexIn i) {
  VertexOut o;
  o.position = mul(i.position, _kt_world_view_projection_matrix);
  o.clip = o.position;
  o.position.z -= 0.0001;
  return o;
}
