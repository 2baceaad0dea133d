#pragma once
// The chunked vertex lists that drawing a print entry fills (glyph quads and
// shadow quads), in the drawing thread's frame memory. A list is an array of
// chunk pointers (10 at first, doubled when full); the first chunk holds 80
// vertices, later ones the list's chunk size. Each chunk becomes one draw
// command, so a chunk is never split between two commands.
#include <cstdint>

#include "text/text_entry.h"

class KtDynamicPacket;

struct KtTextVertexChunk {
  KtTextVertex* vertices;
  int32_t capacity;
  int32_t used;
};

struct KtTextVertexList {
  KtDynamicPacket* packet;
  KtTextVertexChunk** chunks;
  int32_t chunk_count;
  int32_t chunk_capacity;
  int32_t chunk_size;  // vertices of every chunk after the first
  int32_t vertex_count;
};

constexpr int32_t kKtTextFirstChunkVertices = 80;
constexpr int32_t kKtTextChunkVertices = 1024;

// An empty list in `packet`'s memory; null when the frame memory is used up.
KtTextVertexList* KtTextVertexListCreate(KtDynamicPacket* packet, int32_t chunk_size = kKtTextChunkVertices);
// `count` vertices from the newest chunk when it has room, else from a new
// one; null (and nothing taken) when the frame memory is used up.
KtTextVertex* KtTextVertexListAlloc(KtTextVertexList* list, int32_t count);

// One glyph of an outline drawn as instances (text_outline_shader.h): its
// quad, texture rectangle, offset and colour, from which the shader makes
// the eight copies; 44 bytes where the copies take 640.
struct KtTextOutlineGlyph {
  float left, top, right, bottom;
  float u0, v0, u1, v1;
  float offset_x, offset_y;
  uint32_t color;
};
static_assert(sizeof(KtTextOutlineGlyph) == 44);

struct KtTextOutlineChunk {
  KtTextOutlineGlyph* glyphs;
  int32_t capacity;
  int32_t used;
};

// Chunked like the vertex lists: the first chunk holds 20 glyphs (the copies
// of a short line), later ones 256; each chunk is one instanced draw.
struct KtTextOutlineList {
  KtDynamicPacket* packet;
  KtTextOutlineChunk** chunks;
  int32_t chunk_count;
  int32_t chunk_capacity;
  int32_t glyph_count;
};

constexpr int32_t kKtTextFirstOutlineChunkGlyphs = 20;
constexpr int32_t kKtTextOutlineChunkGlyphs = 256;

// An empty list in `packet`'s memory; null when the frame memory is used up.
KtTextOutlineList* KtTextOutlineListCreate(KtDynamicPacket* packet);
// One glyph record at the list's end; null when the frame memory is used up.
KtTextOutlineGlyph* KtTextOutlineListAlloc(KtTextOutlineList* list);

// The texture format class the font shaders are chosen by: 1 for BC1 (format
// 15; coverage in green), 2 for BC4 (22) and the one-channel R8 formats (8,
// 27; coverage in red), 0 for every other format (coverage in alpha).
int32_t KtTextFormatClass(uint32_t format_id);
// The built-in shaders of a pass: the glyphs and the shadow copies (`shadow_type`
// 0) use vertex shader 60, a single-pass shadow of type 1-3 vertex shader
// 60 + type; the pixel shader is 34 + 4 x class + type.
int32_t KtTextVertexShaderNumber(int32_t shadow_type);
int32_t KtTextPixelShaderNumber(int32_t format_class, int32_t shadow_type);

// Whether the entry draws its shadow as one widened quad per glyph (the
// single-pass shaders) rather than as copies.
bool KtTextSinglePassUsable(const KtTextEntry& entry);
