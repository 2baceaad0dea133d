// The outline's vertex shader: one instance a glyph (its quad, texture
// rectangle, outline offset and colour) and the eight offset copies of the
// quad as the 32 vertices of a fixed table. Each corner lands where the copies
// written one by one put it: the glyph's edge plus the offset, minus it, or
// unmoved, in the same float arithmetic; then as the font vertex shader.
#include "kt_shader_common.hlsl"

float4 _kt_system_virtual_screen_param;
float _kt_position_z;
float2 _kt_size;  // the glyph texture's size in texels

struct VertexIn {
  LOC(LOC_IN_POSITION) float4 rect : POSITION0;     // per instance: left, top, right, bottom
  LOC(LOC_IN_TEXCOORD0) float4 texels : TEXCOORD0;  // per instance: u0, v0, u1, v1
  LOC(LOC_IN_NORMAL) float2 offset : NORMAL0;       // per instance: the outline's offset
  LOC(LOC_IN_COLOR) float4 color : COLOR0;          // per instance
  LOC(LOC_IN_TEXCOORD1) float4 corner : TEXCOORD1;  // per vertex: sign x, sign y, right, bottom
};

struct VertexOut {
  float4 position : SV_Position;
  LOC(LOC_COLOR) float4 color : COLOR0;
  LOC(LOC_TEXCOORD(0)) float2 uv0 : TEXCOORD0;
};

// An edge moved by the offset (sign 1), against it (-1) or not at all (0).
float Moved(float edge, float sign, float offset) {
  if (sign == 0.0) return edge;
  return edge + (sign > 0.0 ? offset : -offset);
}

VertexOut main(VertexIn i) {
  VertexOut o;
  const bool right = i.corner.z > 0.5;
  const bool bottom = i.corner.w > 0.5;
  float4 p = float4(Moved(right ? i.rect.z : i.rect.x, i.corner.x, i.offset.x),
                    Moved(bottom ? i.rect.w : i.rect.y, i.corner.y, i.offset.y), 0.0, 1.0);
  // Virtual-screen pixels to device coordinates, as the font vertex shader does.
  p.x = 2.0 * p.x / _kt_system_virtual_screen_param.x - 1.0;
  p.y = -(2.0 * p.y / _kt_system_virtual_screen_param.y - 1.0);
  p.z = _kt_position_z;
  o.position = p;
  o.color = i.color;
  o.uv0 = float2(right ? i.texels.z : i.texels.x, bottom ? i.texels.w : i.texels.y) / _kt_size;
  return o;
}
