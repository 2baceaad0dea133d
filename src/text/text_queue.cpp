// The text queues and their drawing: every print entry of a queue becomes
// glyph quads and shadow quads in chunked vertex lists of the thread's frame
// memory, recorded as one draw command per chunk on the thread's KtEnv. The
// shadow is drawn before the glyphs of the same entry; an outline drawn as
// copies goes as one record a glyph to an outline list, drawn as instances.
#include "text/text_queue.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/env.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/screen_units.h"
#include "kernel/dynamic_packet.h"
#include "resource/builtin_shader.h"
#include "resource/shader_parameter_manager.h"
#include "resource/texture.h"
#include "text/font.h"
#include "text/text_outline_shader.h"
#include "text/text_print.h"
#include "text/text_state.h"

namespace {

constexpr int32_t kFirstChunkTableSize = 10;
constexpr int32_t kPrimitiveQuadList = 7;
constexpr int32_t kDepthAlways = 7;
constexpr uint32_t kVertexStride = sizeof(KtTextVertex);
static_assert(sizeof(KtTextVertex) == 20, "the text vertex declaration has a stride of 20");

// Clamp in every direction, linear filters, the top level only.
constexpr KtSamplerDesc kTextSampler = {0.0f, 0, 0, {2, 2, 2}, {1, 1, 1}, 1, 0, 0, 0};

// Registry indexes of the text shaders' constants, looked up once.
struct TextConstants {
  int32_t position_z;
  int32_t size;
  int32_t offset;
  int32_t color;
};

const TextConstants& Constants() {
  static const TextConstants constants = [] {
    KtShaderParameterManager* registry = KtShaderParameterManager::GetInstance();
    return TextConstants{registry->GetIndex("_kt_position_z"), registry->GetIndex("_kt_size"),
                         registry->GetIndex("_kt_offset"), registry->GetIndex("_kt_color")};
  }();
  return constants;
}

KtTextVertexChunk* NewChunk(KtDynamicPacket* packet, int32_t capacity) {
  auto* chunk = static_cast<KtTextVertexChunk*>(
      packet->Alloc(sizeof(KtTextVertexChunk) + uint64_t(capacity) * sizeof(KtTextVertex) + 16));
  if (chunk == nullptr) return nullptr;
  // The vertices follow the header, 16-byte aligned.
  chunk->vertices = reinterpret_cast<KtTextVertex*>(reinterpret_cast<char*>(chunk) + 16);
  static_assert(sizeof(KtTextVertexChunk) <= 16);
  chunk->capacity = capacity;
  chunk->used = 0;
  return chunk;
}

void SetQuad(KtTextVertex* v, float l, float t, float r, float b, float u0, float v0, float u1, float v1,
             const uint32_t colors[4]) {
  v[0] = {l, t, colors[0], u0, v0};
  v[1] = {r, t, colors[1], u1, v0};
  v[2] = {r, b, colors[2], u1, v1};
  v[3] = {l, b, colors[3], u0, v1};
}

// Four lanes of 32 bits; positions are added as floats, everything else only
// moved, so every vertex has the bits SetQuad would give it.
using Lanes = uint32_t __attribute__((vector_size(16)));
using FloatLanes = float __attribute__((vector_size(16)));

Lanes LanesOf(float a, float b, float c, float d) { return std::bit_cast<Lanes>(FloatLanes{a, b, c, d}); }

// Eight copies of one quad (SetQuad's layout, one colour), each moved by its
// offset: a copy's 80 bytes are five 16-byte stores of its corners shuffled in
// among lanes that are the same for every copy.
void SetOutlineQuads(KtTextVertex* out, const float (&offsets)[8][2], float l, float t, float r, float b, float u0,
                     float v0, float u1, float v1, uint32_t color) {
  static_assert(sizeof(KtTextVertex) * 4 == 5 * sizeof(Lanes));
  const float c = std::bit_cast<float>(color);
  // Per copy, vertex by vertex: l t c u0 v0 | r t c u1 v0 | r b c u1 v1 | l b c u0 v1.
  const Lanes fixed0 = LanesOf(0, 0, c, u0), fixed1 = LanesOf(v0, 0, 0, c), fixed2 = LanesOf(u1, v0, 0, 0);
  const Lanes fixed3 = LanesOf(c, u1, v1, 0), fixed4 = LanesOf(0, c, u0, v1);
  const FloatLanes corners = {l, t, r, b};
  auto* bytes = reinterpret_cast<unsigned char*>(out);
  for (const auto& o : offsets) {
    const Lanes p = std::bit_cast<Lanes>(corners + FloatLanes{o[0], o[1], o[0], o[1]});  // L T R B
    const Lanes q0 = __builtin_shufflevector(p, fixed0, 0, 1, 6, 7);  // L T c u0
    const Lanes q1 = __builtin_shufflevector(p, fixed1, 4, 2, 1, 7);  // v0 R T c
    const Lanes q2 = __builtin_shufflevector(p, fixed2, 4, 5, 2, 3);  // u1 v0 R B
    const Lanes q3 = __builtin_shufflevector(p, fixed3, 4, 5, 6, 0);  // c u1 v1 L
    const Lanes q4 = __builtin_shufflevector(p, fixed4, 3, 5, 6, 7);  // B c u0 v1
    std::memcpy(bytes, &q0, 16);
    std::memcpy(bytes + 16, &q1, 16);
    std::memcpy(bytes + 32, &q2, 16);
    std::memcpy(bytes + 48, &q3, 16);
    std::memcpy(bytes + 64, &q4, 16);
    bytes += 80;
  }
}

void AddQuad(KtTextVertexList* list, float l, float t, float r, float b, float u0, float v0, float u1, float v1,
             const uint32_t colors[4]) {
  if (KtTextVertex* v = KtTextVertexListAlloc(list, 4)) SetQuad(v, l, t, r, b, u0, v0, u1, v1, colors);
}

// `count` vertices of the list's last chunk when it has room for them, else
// null (the caller then goes quad by quad, and chunks are cut where they were).
KtTextVertex* TakeIfRoom(KtTextVertexList* list, int32_t count) {
  if (list == nullptr || list->chunk_count == 0) return nullptr;
  KtTextVertexChunk* chunk = list->chunks[list->chunk_count - 1];
  if (chunk == nullptr || chunk->capacity - chunk->used < count) return nullptr;
  KtTextVertex* vertices = chunk->vertices + chunk->used;
  chunk->used += count;
  list->vertex_count += count;
  return vertices;
}

// One draw command per chunk of `list` with the current state.
void DrawChunks(KtEnv* env, const KtTextVertexList* list, KtPassNode* node, float sort_key) {
  for (int32_t i = 0; i < list->chunk_count; ++i) {
    const KtTextVertexChunk* chunk = list->chunks[i];
    if (chunk->used == 0) continue;
    env->SetVertexStream(0, chunk->vertices, kVertexStride, uint32_t(chunk->used));
    env->SetPrimitive(0, kPrimitiveQuadList, 0, uint32_t(chunk->used));
    env->AddDrawCommand(node, sort_key, 0);
  }
}

// One instanced draw per chunk of an outline: the corner table per vertex,
// the chunk's glyphs per instance; glyph after glyph, each with its eight
// copies in order, as the copies written one by one are drawn.
void DrawOutlineChunks(KtEnv* env, const KtTextOutlineList* list, KtPassNode* node, float sort_key) {
  for (int32_t i = 0; i < list->chunk_count; ++i) {
    const KtTextOutlineChunk* chunk = list->chunks[i];
    if (chunk->used == 0) continue;
    env->SetVertexStream(0, kKtTextOutlineCornerTable, sizeof(kKtTextOutlineCornerTable[0]), kKtTextOutlineCorners);
    env->SetVertexStream(1, chunk->glyphs, sizeof(KtTextOutlineGlyph), uint32_t(chunk->used));
    env->SetInstancedPrimitive(0, kPrimitiveQuadList, 0, kKtTextOutlineCorners, uint32_t(chunk->used));
    env->AddDrawCommand(node, sort_key, 0);
  }
}

// The layout's glyph sink while drawing.
float EmitSink(KtTextEntry* entry, void* /*data*/, float pen_x, float pen_y, char16_t c, int32_t text_index,
               int32_t right_to_left) {
  return entry->EmitGlyph(pen_x, pen_y, c, text_index, right_to_left);
}

// Whether the single-pass shadow holds for the whole text: a measuring walk
// over the tags of a copy, stopped as soon as the single-pass state is lost or
// a tag changes the shadow type or colour.
bool SinglePassOverText(const KtTextEntry& entry) {
  if (!KtTextSinglePassUsable(entry)) return false;
  if (entry.tags == 0 || entry.text == nullptr) return true;
  KtTextEntry copy = entry;
  copy.glyph_vertices = nullptr;
  copy.shadow_vertices = nullptr;
  copy.glyph_sink = nullptr;
  copy.glyph_sink_data = nullptr;
  float pen_x = 0.0f, pen_y = 0.0f;
  int32_t counter = 0;
  const char16_t* position = copy.text;
  for (int32_t index = 0; *position != u'\0'; index = int32_t(position - copy.text)) {
    if (copy.index_limit > 0 && index >= copy.index_limit) break;
    if (*position != u'<') {
      ++position;
      continue;
    }
    const char16_t* before = position;
    copy.HandleTag(*position, &pen_x, &pen_y, &position, 0, &counter);
    if (position == before) ++position;
    if (!KtTextSinglePassUsable(copy) || copy.shadow_type != entry.shadow_type ||
        copy.shadow_color != entry.shadow_color)
      return false;
  }
  return true;
}

// The font texture's size as the shaders divide by it: block-compressed
// textures are made in whole blocks.
void TextureSize(const Kt2Texture* texture, float* width, float* height) {
  uint32_t w = texture->GetWidth(), h = texture->GetHeight();
  if (texture->IsCompressed()) {
    w = (w + 3) & ~3u;
    h = (h + 3) & ~3u;
  }
  *width = float(w > 0 ? w : 1);
  *height = float(h > 0 ? h : 1);
}

void DrawEntry(KtEnv* env, KtDynamicPacket* packet, const KtTextEntry& entry, KtPassNode* node, float sort_key,
               const float saved_scissor[4]) {
  const KtFont* font = entry.font;
  if (font == nullptr || font->empty() || entry.text == nullptr) return;
  const bool single_pass = SinglePassOverText(entry);
  const int32_t format_class = KtTextFormatClass(font->texture->GetFormatId());

  float x = entry.x;
  if (entry.align == 1) x -= entry.first_line_width * 0.5f;
  if (entry.align == 2) x -= entry.first_line_width;
  KtTextEntry copy;
  // An outline drawn as copies (not single-pass) goes to the outline list as
  // instances; everything else as before.
  auto lay_out = [&](bool outline_instances) {
    copy = entry;
    copy.single_pass_usable[0] = copy.single_pass_usable[1] = single_pass ? 1 : 0;
    copy.drawn = 0;
    copy.glyph_vertices = KtTextVertexListCreate(packet);
    copy.shadow_vertices = KtTextVertexListCreate(packet);
    copy.outline_glyphs = outline_instances ? KtTextOutlineListCreate(packet) : nullptr;
    if (copy.glyph_vertices == nullptr || copy.shadow_vertices == nullptr) return false;
    if (outline_instances && copy.outline_glyphs == nullptr) return false;
    copy.glyph_sink = &EmitSink;
    copy.glyph_sink_data = nullptr;
    copy.Layout(x, entry.y + entry.ruby_offset, copy.text, copy.index_limit, copy.char_limit);
    return true;
  };
  const bool outline_instances = !single_pass && (entry.shadow_type == 2 || entry.tags != 0) &&
                                 KtTextOutlineVertexShader() != nullptr && KtTextOutlineDeclaration() != nullptr;
  if (!lay_out(outline_instances)) return;
  // Tags that mix the outline with other shadows in one entry: the copies
  // keep every shadow quad in the order it was written.
  if (copy.outline_glyphs != nullptr && copy.outline_glyphs->glyph_count > 0 &&
      copy.shadow_vertices->vertex_count > 0 && !lay_out(false))
    return;

  const float clip_w = entry.clip_right - entry.clip_left, clip_h = entry.clip_bottom - entry.clip_top;
  if (clip_w > 0.0f && clip_h > 0.0f) {
    env->SetScissor(VirtualToRealX(entry.clip[0]), VirtualToRealY(entry.clip[1]), VirtualToRealX(entry.clip[2]),
                    VirtualToRealY(entry.clip[3]));
  } else {
    env->SetScissor(saved_scissor[0], saved_scissor[1], saved_scissor[2], saved_scissor[3]);
  }

  float width = 1.0f, height = 1.0f;
  TextureSize(font->texture, &width, &height);
  const TextConstants& constants = Constants();
  KtRenderState* state = env->current_state();
  env->SetTexture(0, font->texture);
  if (state != nullptr) {
    state->SetConstantFloat(constants.position_z, sort_key);
    state->SetConstantFloat2(constants.size, width, height);
    state->SetConstantFloat2(constants.offset, entry.shadow_texels_x / width, entry.shadow_texels_y / height);
  }
  env->SetShaderColor(constants.color, entry.shadow_color);
  env->SetVertexDeclaration(GetVertexDeclarationP2CT());

  if (copy.shadow_vertices->vertex_count > 0) {
    const int32_t type = single_pass ? entry.shadow_type : 0;
    env->SetVertexShader(GetBuiltinVertexShader(KtTextVertexShaderNumber(type)));
    env->SetPixelShader(GetBuiltinPixelShader(KtTextPixelShaderNumber(format_class, type)));
    DrawChunks(env, copy.shadow_vertices, node, sort_key);
  }
  if (copy.outline_glyphs != nullptr && copy.outline_glyphs->glyph_count > 0) {
    env->SetVertexDeclaration(KtTextOutlineDeclaration());
    env->SetVertexShader(KtTextOutlineVertexShader());
    env->SetPixelShader(GetBuiltinPixelShader(KtTextPixelShaderNumber(format_class, 0)));
    DrawOutlineChunks(env, copy.outline_glyphs, node, sort_key);
    env->SetVertexDeclaration(GetVertexDeclarationP2CT());
  }
  if (copy.glyph_vertices->vertex_count > 0) {
    env->SetVertexShader(GetBuiltinVertexShader(KtTextVertexShaderNumber(0)));
    env->SetPixelShader(GetBuiltinPixelShader(KtTextPixelShaderNumber(format_class, 0)));
    DrawChunks(env, copy.glyph_vertices, node, sort_key);
  }
}

void FlushQueue(KtTextList* queue, KtPassNode* node, float sort_key, int32_t depth_test) {
  if (queue->count == 0) return;
  KtTextState* text_state = KtTextGetCurrentState();
  KtEnv* env = KtGraphicGetCurrentEnv();
  KtDynamicPacket* packet = KtGraphicGetCurrentPacket();
  if (env != nullptr && packet != nullptr && env->current_state() != nullptr) {
    env->PushState();
    if (text_state != nullptr) text_state->sort_key = sort_key;
    if (node != nullptr) env->SetPassNode(node);
    env->SetDefaultDrawCallback();
    env->SetSampler(0, kTextSampler);
    env->SetDepthTest(1, depth_test);
    env->SetDepthWrite(0);
    env->SetAlphaBlend();
    float saved_scissor[4] = {};
    if (const KtTargetBlock* targets = env->current_state()->targets())
      std::memcpy(saved_scissor, targets->scissor, sizeof(saved_scissor));
    for (auto* entry = static_cast<KtTextEntry*>(queue->first); entry != nullptr; entry = entry->next)
      DrawEntry(env, packet, *entry, node, sort_key, saved_scissor);
    env->PopState();
  }
  *queue = KtTextList{};
}

// A vertex or outline list's chunk table with room for one more chunk: a
// full table is copied into one twice its size (frame memory, never freed).
template <class List>
bool RoomForAChunk(List* list) {
  if (list->chunk_count < list->chunk_capacity) return true;
  const int32_t capacity = list->chunk_capacity * 2;
  auto* table = static_cast<decltype(list->chunks)>(list->packet->Alloc(sizeof(*list->chunks) * capacity));
  if (table == nullptr) return false;
  std::memcpy(table, list->chunks, sizeof(*list->chunks) * list->chunk_count);
  list->chunks = table;
  list->chunk_capacity = capacity;
  return true;
}

}  // namespace

KtTextVertexList* KtTextVertexListCreate(KtDynamicPacket* packet, int32_t chunk_size) {
  if (packet == nullptr) return nullptr;
  auto* list = static_cast<KtTextVertexList*>(packet->Alloc(sizeof(KtTextVertexList)));
  auto* chunks = static_cast<KtTextVertexChunk**>(packet->Alloc(sizeof(KtTextVertexChunk*) * kFirstChunkTableSize));
  if (list == nullptr || chunks == nullptr) return nullptr;
  list->packet = packet;
  list->chunks = chunks;
  list->chunk_count = 0;
  list->chunk_capacity = kFirstChunkTableSize;
  list->chunk_size = chunk_size > 0 ? chunk_size : kKtTextChunkVertices;
  list->vertex_count = 0;
  return list;
}

KtTextVertex* KtTextVertexListAlloc(KtTextVertexList* list, int32_t count) {
  if (list == nullptr || count <= 0) return nullptr;
  if (KtTextVertex* vertices = TakeIfRoom(list, count)) return vertices;
  if (!RoomForAChunk(list)) return nullptr;
  const int32_t size = list->chunk_count == 0 ? kKtTextFirstChunkVertices : list->chunk_size;
  KtTextVertexChunk* chunk = NewChunk(list->packet, size > count ? size : count);
  if (chunk == nullptr) return nullptr;
  list->chunks[list->chunk_count++] = chunk;
  return TakeIfRoom(list, count);  // the new chunk holds `count`
}

KtTextOutlineList* KtTextOutlineListCreate(KtDynamicPacket* packet) {
  if (packet == nullptr) return nullptr;
  auto* list = static_cast<KtTextOutlineList*>(packet->Alloc(sizeof(KtTextOutlineList)));
  auto* chunks = static_cast<KtTextOutlineChunk**>(packet->Alloc(sizeof(KtTextOutlineChunk*) * kFirstChunkTableSize));
  if (list == nullptr || chunks == nullptr) return nullptr;
  *list = KtTextOutlineList{packet, chunks, 0, kFirstChunkTableSize, 0};
  return list;
}

KtTextOutlineGlyph* KtTextOutlineListAlloc(KtTextOutlineList* list) {
  if (list == nullptr) return nullptr;
  KtTextOutlineChunk* chunk = list->chunk_count > 0 ? list->chunks[list->chunk_count - 1] : nullptr;
  if (chunk == nullptr || chunk->used == chunk->capacity) {
    if (!RoomForAChunk(list)) return nullptr;
    const int32_t size = list->chunk_count == 0 ? kKtTextFirstOutlineChunkGlyphs : kKtTextOutlineChunkGlyphs;
    chunk = static_cast<KtTextOutlineChunk*>(
        list->packet->Alloc(sizeof(KtTextOutlineChunk) + uint64_t(size) * sizeof(KtTextOutlineGlyph) + 16));
    if (chunk == nullptr) return nullptr;
    static_assert(sizeof(KtTextOutlineChunk) <= 16);
    chunk->glyphs = reinterpret_cast<KtTextOutlineGlyph*>(reinterpret_cast<char*>(chunk) + 16);
    chunk->capacity = size;
    chunk->used = 0;
    list->chunks[list->chunk_count++] = chunk;
  }
  ++list->glyph_count;
  return chunk->glyphs + chunk->used++;
}

int32_t KtTextFormatClass(uint32_t format_id) {
  if (format_id == kKt2FormatBc1) return 1;
  // A one-channel texture samples as (coverage, 0, 0, 1): its coverage is in
  // red, as BC4's is, and the alpha the class 0 shaders read would be 1.
  if (format_id == kKt2FormatBc4 || format_id == kKt2FormatR8 || format_id == kKt2FormatR8b) return 2;
  return 0;
}

int32_t KtTextVertexShaderNumber(int32_t shadow_type) {
  return 60 + (shadow_type >= 1 && shadow_type <= 3 ? shadow_type : 0);
}

int32_t KtTextPixelShaderNumber(int32_t format_class, int32_t shadow_type) {
  const int32_t f = format_class >= 0 && format_class <= 2 ? format_class : 0;
  return 34 + 4 * f + (shadow_type >= 1 && shadow_type <= 3 ? shadow_type : 0);
}

bool KtTextSinglePassUsable(const KtTextEntry& entry) {
  return entry.single_pass_shadow != 0 && entry.single_pass_usable[0] != 0 && entry.single_pass_usable[1] != 0;
}

void KtTextEntry::EmitQuad(float left, float top, float right, float bottom, float u0, float v0, float u1, float v1) {
  const float ox = shadow_offset_x, oy = shadow_offset_y;
  const float ex = std::fabs(ox), ey = std::fabs(oy);
  if (left - ex > clip[2] || right + ex < clip[0] || top - ey > clip[3] || bottom + ey < clip[1]) return;
  AddQuad(glyph_vertices, left, top, right, bottom, u0, v0, u1, v1, corner_colors);
  if (shadow_vertices == nullptr || shadow_type <= 0 || shadow_type > 3) return;
  if (KtTextSinglePassUsable(*this)) {
    // The shader draws the shadow around the glyph within one widened quad.
    const float tx = shadow_texels_x, ty = shadow_texels_y;
    AddQuad(shadow_vertices, left - ox, top - oy, right + ox, bottom + oy, u0 - tx, v0 - ty, u1 + tx, v1 + ty,
            corner_colors);
    return;
  }
  const uint32_t colors[4] = {shadow_color, shadow_color, shadow_color, shadow_color};
  auto copy = [&](float dx, float dy) {
    AddQuad(shadow_vertices, left + dx, top + dy, right + dx, bottom + dy, u0, v0, u1, v1, colors);
  };
  switch (shadow_type) {
    case 1:
      copy(ox, oy);
      break;
    case 2: {
      if (outline_glyphs != nullptr) {
        if (KtTextOutlineGlyph* g = KtTextOutlineListAlloc(outline_glyphs))
          *g = KtTextOutlineGlyph{left, top, right, bottom, u0, v0, u1, v1, ox, oy, shadow_color};
        break;
      }
      const float offsets[8][2] = {{ox, oy}, {-ox, oy}, {ox, -oy}, {-ox, -oy}, {ox, 0}, {-ox, 0}, {0, oy}, {0, -oy}};
      // The outline is most of a dialogue's vertices: written in one go when the
      // chunk holds all eight copies (the same vertices and chunks as one by one).
      if (KtTextVertex* v = TakeIfRoom(shadow_vertices, 32)) {
        SetOutlineQuads(v, offsets, left, top, right, bottom, u0, v0, u1, v1, shadow_color);
        break;
      }
      for (const auto& o : offsets) copy(o[0], o[1]);
      break;
    }
    case 3:
      AddQuad(shadow_vertices, left - ox, top - oy, right - ox, bottom + oy, u0, v0, u1, v1, colors);
      AddQuad(shadow_vertices, left + ox, top - oy, right + ox, bottom + oy, u0, v0, u1, v1, colors);
      AddQuad(shadow_vertices, left - ox, top - oy, right + ox, bottom - oy, u0, v0, u1, v1, colors);
      AddQuad(shadow_vertices, left - ox, top + oy, right + ox, bottom + oy, u0, v0, u1, v1, colors);
      break;
    default:
      break;
  }
}

float KtTextEntry::EmitGlyph(float pen_x, float pen_y, char16_t c, int32_t text_index, int32_t right_to_left) {
  KtFontGlyph g;
  if (!FindGlyph(c, &g)) return 0.0f;
  const float advance = GlyphAdvance(g);
  if (glyph_vertices == nullptr) return advance;
  float left, right;
  if (right_to_left != 0) {
    right = pen_x - float(g.right_bearing) * glyph_scale_x;
    left = right - float(g.width) * glyph_scale_x;
  } else {
    left = pen_x + float(g.left_bearing) * glyph_scale_x;
    right = left + float(g.width) * glyph_scale_x;
  }
  const float top = pen_y + float(g.y_offset) * glyph_scale_y;
  const float bottom = top + float(g.height) * glyph_scale_y;
  EmitQuad(left, top, right, bottom, float(g.x), float(g.y), float(g.x + g.width), float(g.y + g.height));
  if (bidi != 0 && marks_on != 0 && mark_count > 0) EmitMarks(left, top, c, text_index, &g);
  return advance;
}

void KtTextEntry::EmitMarks(float base_left, float base_top, char16_t base, int32_t text_index,
                            const void* base_glyph) {
  if (marks == nullptr || font == nullptr || base_glyph == nullptr) return;
  const KtFontGlyph& base_g = *static_cast<const KtFontGlyph*>(base_glyph);
  KtFontExtra base_extra;
  const bool base_has_extra = font->FindExtra(base, &base_extra);
  // The last mark placed for each attachment flag: its glyph, extra record and corner.
  struct Placed {
    bool set = false;
    bool has_extra = false;
    KtFontGlyph glyph;
    KtFontExtra extra;
    float x = 0.0f, y = 0.0f;
  } previous[2];
  for (int32_t i = 0; i < mark_count; ++i) {
    const KtTextMark& mark = marks[i];
    if (mark.base != text_index) continue;
    KtFontGlyph g;
    if (!font->FindGlyph(mark.c, &g)) continue;
    KtFontExtra extra;
    const bool has_extra = font->FindExtra(mark.c, &extra);
    const int32_t attached = mark.attached != 0 ? 1 : 0;
    KtFontAnchor base_anchor, mark_anchor;
    const KtFontGlyph* reference = &base_g;
    float ref_x = base_left, ref_y = base_top;
    const Placed& before = previous[attached];
    if (has_extra && before.set && before.has_extra &&
        font->FindAnchors(before.extra, extra, attached, &base_anchor, &mark_anchor)) {
      reference = &before.glyph;
      ref_x = before.x;
      ref_y = before.y;
    } else if (!(has_extra && base_has_extra &&
                 font->FindAnchors(base_extra, extra, attached, &base_anchor, &mark_anchor))) {
      base_anchor = KtFontAnchor{};
      mark_anchor = KtFontAnchor{};
    }
    const float left =
        ref_x + float(base_anchor.x - reference->left_bearing - mark_anchor.x + g.left_bearing) * glyph_scale_x;
    const float top = ref_y + float(g.y_offset + mark_anchor.y - reference->y_offset - base_anchor.y) * glyph_scale_y;
    EmitQuad(left, top, left + float(g.width) * glyph_scale_x, top + float(g.height) * glyph_scale_y, float(g.x),
             float(g.y), float(g.x + g.width), float(g.y + g.height));
    Placed& placed = previous[attached];
    placed.set = true;
    placed.has_extra = has_extra;
    placed.glyph = g;
    placed.extra = extra;
    placed.x = left;
    placed.y = top;
  }
}

void KtTextFlush(float sort_key, int32_t depth_test) {
  if (KtTextState* state = KtTextGetCurrentState()) FlushQueue(&state->user_queue, nullptr, sort_key, depth_test);
}

void KtTextFlushTo(KtPassNode* node, float sort_key, int32_t depth_test) {
  if (KtTextState* state = KtTextGetCurrentState()) FlushQueue(&state->user_queue, node, sort_key, depth_test);
}

void KtTextFlushOverlay() {
  if (KtTextState* state = KtTextGetCurrentState()) FlushQueue(&state->overlay_queue, nullptr, 0.0f, kDepthAlways);
}
