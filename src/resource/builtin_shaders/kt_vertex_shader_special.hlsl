// The built-in vertex shaders with names of their own, one switch each
// (shader_list.txt): LIGHT_FULL, LIGHT_VOLUME, DEBUG_MODEL (SHADE_INPUT_COLOR
// for the _sc variant), FONT, FONT_ONE, FONT_FRAME, FONT_FRAME_LITE, MOVIE and
// CUBEMAP.
#include "kt_shader_common.hlsl"

#if defined(LIGHT_VOLUME) || defined(DEBUG_MODEL)
row_major float4x4 _kt_world_view_projection_matrix;
#endif
#if defined(DEBUG_MODEL)
row_major float4x4 _kt_world_view_matrix;
float _kt_light_lowest;
#  if !defined(SHADE_INPUT_COLOR)
float4 _kt_color;
#  endif
#endif
#if defined(LIGHT_FULL) || defined(LIGHT_VOLUME)
float4 _kt_system_viewport_param;  // scale xy, offset zw; (1, 1, 0, 0) by default
#endif
#if defined(FONT) || defined(FONT_ONE) || defined(FONT_FRAME) || defined(FONT_FRAME_LITE)
#  define ANY_FONT 1
float4 _kt_system_virtual_screen_param;
float _kt_position_z;
float2 _kt_size;  // the glyph texture's size in texels
#  if !defined(FONT)
float2 _kt_offset;
#  endif
#endif
#if defined(CUBEMAP)
float4 _kt_system_virtual_screen_param;
#endif

struct VertexIn {
  LOC(LOC_IN_POSITION) float4 position : POSITION0;
#if defined(SHADE_INPUT_COLOR) || defined(FONT)
  LOC(LOC_IN_COLOR) float4 color : COLOR0;
#endif
#if defined(ANY_FONT) || defined(MOVIE)
  LOC(LOC_IN_TEXCOORD0) float2 uv : TEXCOORD0;
#endif
#if defined(DEBUG_MODEL)
  LOC(LOC_IN_NORMAL) float3 normal : NORMAL0;
#elif defined(CUBEMAP)
  LOC(LOC_IN_NORMAL) float4 normal : NORMAL0;
#endif
};

struct VertexOut {
  float4 position : SV_Position;
#if defined(DEBUG_MODEL) || defined(FONT)
  LOC(LOC_COLOR) float4 color : COLOR0;
#endif
#if defined(LIGHT_FULL) || defined(LIGHT_VOLUME) || defined(FONT) || defined(MOVIE)
  LOC(LOC_TEXCOORD(0)) float2 uv0 : TEXCOORD0;
#endif
#if defined(LIGHT_FULL) || defined(LIGHT_VOLUME) || defined(FONT_ONE) || defined(FONT_FRAME) || \
    defined(FONT_FRAME_LITE)
  LOC(LOC_TEXCOORD(1)) float2 uv1 : TEXCOORD1;
#endif
#if defined(FONT_FRAME) || defined(FONT_FRAME_LITE)
  LOC(LOC_TEXCOORD(2)) float2 uv2 : TEXCOORD2;
  LOC(LOC_TEXCOORD(3)) float2 uv3 : TEXCOORD3;
  LOC(LOC_TEXCOORD(4)) float2 uv4 : TEXCOORD4;
#endif
#if defined(FONT_FRAME)
  LOC(LOC_TEXCOORD(5)) float2 uv5 : TEXCOORD5;
  LOC(LOC_TEXCOORD(6)) float2 uv6 : TEXCOORD6;
  LOC(LOC_TEXCOORD(7)) float2 uv7 : TEXCOORD7;
  LOC(LOC_TEXCOORD(8)) float2 uv8 : TEXCOORD8;
#endif
#if defined(CUBEMAP)
  LOC(LOC_TEXCOORD(6)) float4 normal : TEXCOORD6;
#endif
};

// Virtual-screen pixels to device coordinates.
float4 VirtualToDevice(float4 p) {
#if defined(ANY_FONT) || defined(CUBEMAP)
  p.x = 2.0 * p.x / _kt_system_virtual_screen_param.x - 1.0;
  p.y = -(2.0 * p.y / _kt_system_virtual_screen_param.y - 1.0);
#endif
  return p;
}

VertexOut main(VertexIn i) {
  VertexOut o;
#if defined(LIGHT_FULL)
  o.position = i.position;
  o.uv0 = float2(i.position.x * 0.5 + 0.5, -i.position.y * 0.5 + 0.5) * _kt_system_viewport_param.xy +
          _kt_system_viewport_param.zw;
  o.uv1 = i.position.xy;
#elif defined(LIGHT_VOLUME)
  float4 p = mul(i.position, _kt_world_view_projection_matrix);
  p = float4(p.xyz / p.w, 1.0);
  o.position = p;
  o.uv0 = float2(p.x * 0.5 + 0.5, 1.0 - (p.y * 0.5 + 0.5)) * _kt_system_viewport_param.xy +
          _kt_system_viewport_param.zw;
  o.uv1 = p.xy;
#elif defined(DEBUG_MODEL)
  o.position = mul(i.position, _kt_world_view_projection_matrix);
  // The view-space z of the normal: its dot product with the third column.
  const float view_z = dot(i.normal, float3(_kt_world_view_matrix[0].z, _kt_world_view_matrix[1].z,
                                            _kt_world_view_matrix[2].z));
  const float shade = max(abs(view_z), _kt_light_lowest);
#  if defined(SHADE_INPUT_COLOR)
  o.color = shade * i.color;
#  else
  o.color = shade * _kt_color;
#  endif
#elif defined(ANY_FONT)
  float4 p = VirtualToDevice(i.position);
  p.z = _kt_position_z;
  o.position = p;
  const float2 uv = i.uv / _kt_size;
#  if defined(FONT)
  o.color = i.color;
  o.uv0 = uv;
#  elif defined(FONT_ONE)
  o.uv1 = uv - _kt_offset;
#  elif defined(FONT_FRAME)
  const float ox = _kt_offset.x, oy = _kt_offset.y;
  o.uv1 = uv + float2(0, oy);
  o.uv2 = uv + float2(ox, oy);
  o.uv3 = uv + float2(ox, 0);
  o.uv4 = uv + float2(ox, -oy);
  o.uv5 = uv + float2(0, -oy);
  o.uv6 = uv + float2(-ox, -oy);
  o.uv7 = uv + float2(-ox, 0);
  o.uv8 = uv + float2(-ox, oy);
#  else
  const float ox = _kt_offset.x, oy = _kt_offset.y;
  o.uv1 = uv + float2(ox, oy);
  o.uv2 = uv + float2(ox, -oy);
  o.uv3 = uv + float2(-ox, -oy);
  o.uv4 = uv + float2(-ox, oy);
#  endif
#elif defined(MOVIE)
  o.position = i.position;
  o.uv0 = i.uv;
#elif defined(CUBEMAP)
  o.position = VirtualToDevice(i.position);
  o.normal = i.normal;
#endif
  return o;
}
