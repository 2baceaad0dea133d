#pragma once
// The outline drawn as instances: each glyph's quad is written once (a
// KtTextOutlineGlyph, text_queue.h) and its eight offset copies come from a
// fixed table of 32 corners, copy by copy in the order the copies are written
// one by one, so one instanced draw gives the same triangles in the same order.
#include <cstdint>

class Kt2VertexShader;
class Kt2VertexDeclaration;

inline constexpr const char* kTextOutlineVertexShaderName = "text_outline_vertex_shader.vcg";

// The vertex shader "text_outline_vertex_shader.vcg" and its declaration
// (stream 0 the corner table, per vertex; stream 1 the glyphs, per instance),
// built once on first use under the resource build lock; null, with one log
// line, when either cannot be made (the outline is then drawn as copies).
Kt2VertexShader* KtTextOutlineVertexShader();
Kt2VertexDeclaration* KtTextOutlineDeclaration();

// The corner table: for each of the eight copies (offsets (x, y), (-x, y),
// (x, -y), (-x, -y), (x, 0), (-x, 0), (0, y), (0, -y)) its four corners
// (left top, right top, right bottom, left bottom) as (sign x, sign y,
// right, bottom).
inline constexpr int32_t kKtTextOutlineCorners = 32;
extern const float kKtTextOutlineCornerTable[kKtTextOutlineCorners][4];
