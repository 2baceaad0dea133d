// The text queues on the null GPU: what a flush records (draw commands with
// their pipeline snapshots and vertex chunks), the glyph and shadow quads of
// EmitQuad, mark placement and the chunked vertex lists. Entries are made by
// hand over a small hand-made font, so the numbers are easy to follow.
#include "text/text_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/env.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/screen_units.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_services.h"
#include "kernel/module.h"
#include "resource/builtin_shader.h"
#include "resource/shader_parameter_manager.h"
#include "resource/texture.h"
#include "support/font_fixture.h"
#include "support/render_engine.h"
#include "support/scoped_engine_globals.h"
#include "text/font.h"
#include "text/text_install.h"
#include "text/text_outline_shader.h"
#include "text/text_print.h"
#include "text/text_state.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace text_queue_test {

namespace {

using Bytes = std::vector<uint8_t>;

using q7test::FontFixtureDescription;
using q7test::FontFixtureGlyph;

FontFixtureDescription Describe(const std::vector<FontFixtureGlyph>& glyphs, uint32_t version = 5) {
  FontFixtureDescription d;
  d.version = version;
  d.base_size = 32;
  d.padding = 8;
  d.glyphs = glyphs;
  return d;
}

// Font slot 0 over a description-only texture of the given format (126 x 126:
// block-compressed textures are made in whole blocks of 128).
struct HandFont {
  std::vector<uint8_t> block;
  Kt2Texture texture;
  KtFont* font = nullptr;

  HandFont(const FontFixtureDescription& description, uint32_t format) {
    block = q7test::BuildFontBlock(description);
    const bool compressed = format == kKt2FormatBc1 || format == kKt2FormatBc4;
    const uint32_t bytes = compressed ? 128 * 128 / 2 : 128 * 128 * (format == kKt2FormatR8 ? 1 : 4);
    const Bytes pixels(bytes, 0);
    EXPECT_TRUE(texture.CreateFromImage("hand font", format, pixels.data(), bytes, 126, 126,
                                        kKt2TextureNoDevice | (compressed ? uint32_t{kKt2TextureCompressed} : 0u), 1));
    EXPECT_TRUE(KtTextSetFontBlock(0, &texture, block.data(), block.size()));
    font = KtTextGetFont(0);
  }
  ~HandFont() { KtTextReleaseFont(0); }
};

// Code point, atlas x, y, width, height, left and right bearing, y offset.
const FontFixtureDescription kLatin = Describe({
    {u'A', 0, 0, 10, 20, 1, 2, 4, {}, {}},
    {u'B', 16, 0, 12, 20, 0, 1, 4, {}, {}},
    {u'?', 32, 0, 8, 20, 1, 1, 4, {}, {}},
});

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kShadow = 0xFF102030u;

// An entry as a print would leave it: scale 1, the whole virtual screen as clip.
KtTextEntry MakeEntry(const KtFont* font, const char16_t* text) {
  KtTextEntry e{};
  e.text = text;
  e.text_begin = text;
  e.font = font;
  e.source = &e;
  for (uint32_t& c : e.corner_colors) c = kWhite;
  e.corner_colors[1] = 0xFF0000FFu;
  e.aspect_x = e.aspect_y = e.size = 1.0f;
  e.ruby_scale = 0.6f;
  e.shadow_color = kShadow;
  e.shadow_offset_x = e.shadow_offset_y = 2.0f;
  e.shadow_texels_x = e.shadow_texels_y = 2.0f;
  e.clip[2] = 1920.0f;
  e.clip[3] = 1080.0f;
  e.glyph_scale_x = e.glyph_scale_y = 1.0f;
  e.line_height = e.line_advance = 32.0f;
  e.single_pass_shadow = 1;
  e.single_pass_usable[0] = e.single_pass_usable[1] = 1;
  e.marks_on = 1;
  e.mirroring = 1;
  return e;
}

void Append(KtTextList* queue, KtTextEntry* entry) {
  entry->next = nullptr;
  entry->previous = static_cast<KtTextEntry*>(queue->last);
  if (queue->last != nullptr) static_cast<KtTextEntry*>(queue->last)->next = entry;
  if (queue->first == nullptr) queue->first = entry;
  queue->last = entry;
  ++queue->count;
}

struct Quad {
  float l, t, r, b, u0, v0, u1, v1;
  uint32_t colors[4];
};

std::vector<Quad> Quads(const KtTextVertex* v, int32_t count) {
  std::vector<Quad> out;
  for (int32_t i = 0; i + 3 < count; i += 4) {
    const KtTextVertex* q = v + i;
    // Top-left, top-right, bottom-right, bottom-left.
    EXPECT_EQ(q[0].y, q[1].y);
    EXPECT_EQ(q[1].x, q[2].x);
    EXPECT_EQ(q[2].y, q[3].y);
    EXPECT_EQ(q[3].x, q[0].x);
    out.push_back({q[0].x, q[0].y, q[2].x, q[2].y, q[0].u, q[0].v, q[2].u, q[2].v,
                   {q[0].color, q[1].color, q[2].color, q[3].color}});
  }
  return out;
}

std::vector<Quad> Quads(const KtTextVertexList* list) {
  std::vector<Quad> out;
  for (int32_t i = 0; list != nullptr && i < list->chunk_count; ++i) {
    const std::vector<Quad> more = Quads(list->chunks[i]->vertices, list->chunks[i]->used);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

int32_t Index(const char* name) { return KtShaderParameterManager::GetInstance()->GetIndex(name); }

// A constant of the current state: constants set inside a push stay set after the pop.
const float* ConstantValues(const KtEnv& env, const char* name) {
  const KtConstantRecord* r = env.state()->constant(Index(name));
  return r != nullptr ? r->values : nullptr;
}

class TextQueueTest : public ::testing::Test {
 protected:
  TextQueueTest() : pool_(1 << 22), packet_("main", 0x10000), env_("main", &packet_) {}

  void SetUp() override {
    ASSERT_TRUE(engine_.Start("TextQueue", platform::GpuBackendKind::kNull));
    KtTextInstall();
    KtFindModule("Font")->HardInit();
    KtGraphicBindThread(&env_, &packet_, 0);
    env_.BeginFrame();
    env_.SetRenderTarget(0, engine_.server()->GetRenderColorTarget());
    env_.SetPassNode(env_.GetPassNode(kKtPassDebug));
    env_.SetVirtualScreen(1920.0f, 1080.0f);
    state_ = KtTextGetCurrentState();
    ASSERT_NE(state_, nullptr);
    ASSERT_NE(GetBuiltinVertexShader(60), nullptr);
  }

  void TearDown() override {
    env_.EndFrame();
    KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
    engine_.Stop();
  }

  // The commands recorded so far, in order.
  std::vector<const KtDrawCommand*> Commands() const {
    std::vector<const KtDrawCommand*> out;
    for (const KtDrawCommand* c = env_.commands().first; c != nullptr; c = c->next) out.push_back(c);
    return out;
  }

  // The quads a command draws; an instanced outline's as its vertex shader
  // makes them from the corner table and the glyph records.
  static std::vector<Quad> DrawnQuads(const KtDrawCommand* c) {
    if (c->pipeline->draws[0]->instances > 0) {
      const std::vector<KtTextVertex> v = ExpandOutline(c);
      return Quads(v.data(), int32_t(v.size()));
    }
    const KtVertexStream* stream = c->pipeline->streams[0];
    EXPECT_EQ(stream->stride, 20u);
    return Quads(static_cast<const KtTextVertex*>(stream->data), int32_t(stream->count));
  }
  // The vertex shader "text_outline_vertex_shader.vcg" on the CPU: instance
  // after instance, the 32 corners of the table.
  static std::vector<KtTextVertex> ExpandOutline(const KtDrawCommand* c) {
    const KtVertexStream* corners = c->pipeline->streams[0];
    const KtVertexStream* glyphs = c->pipeline->streams[1];
    EXPECT_EQ(corners->data, static_cast<const void*>(kKtTextOutlineCornerTable));
    EXPECT_EQ(corners->count, uint32_t(kKtTextOutlineCorners));
    EXPECT_EQ(glyphs->stride, sizeof(KtTextOutlineGlyph));
    EXPECT_EQ(c->pipeline->draws[0]->count, uint32_t(kKtTextOutlineCorners));
    EXPECT_EQ(c->pipeline->draws[0]->instances, glyphs->count);
    auto moved = [](float edge, float sign, float offset) {
      return sign == 0.0f ? edge : edge + (sign > 0.0f ? offset : -offset);
    };
    std::vector<KtTextVertex> out;
    for (uint32_t i = 0; i < glyphs->count; ++i) {
      const KtTextOutlineGlyph& g = static_cast<const KtTextOutlineGlyph*>(glyphs->data)[i];
      for (const auto& k : kKtTextOutlineCornerTable) {
        const bool right = k[2] > 0.5f, bottom = k[3] > 0.5f;
        out.push_back({moved(right ? g.right : g.left, k[0], g.offset_x), moved(bottom ? g.bottom : g.top, k[1], g.offset_y),
                       g.color, right ? g.u1 : g.u0, bottom ? g.v1 : g.v0});
      }
    }
    return out;
  }
  static const void* VertexShader(const KtDrawCommand* c) { return c->pipeline->shaders->vertex_shader; }
  static const void* PixelShader(const KtDrawCommand* c) { return c->pipeline->shaders->pixel_shader; }

  ScopedEngineGlobals globals_{/*clear=*/true};
  q7test::RenderEngine engine_;
  KtDynamicPacketServer pool_;
  KtDynamicPacket packet_;
  KtEnv env_;
  KtTextState* state_ = nullptr;
};

TEST_F(TextQueueTest, EmptyQueuesDrawNothingAndLeaveTheStateAlone) {
  const KtRenderPipeline* pipeline = env_.state()->pipeline;
  const KtFixedState fixed = *env_.state()->fixed();
  const int32_t depth = env_.state_depth();
  KtTextFlushOverlay();
  KtTextFlush(0.5f, 4);
  KtTextFlushTo(env_.GetPassNode(kKtPassRender), 0.5f, 4);
  EXPECT_EQ(env_.commands().count, 0);
  EXPECT_EQ(env_.state()->pipeline, pipeline);
  EXPECT_EQ(std::memcmp(env_.state()->fixed(), &fixed, sizeof(fixed)), 0);
  EXPECT_EQ(env_.state_depth(), depth);
}

TEST_F(TextQueueTest, ShadowCopiesAreDrawnBeforeTheGlyphs) {
  HandFont hand(kLatin, kKt2FormatR8);
  KtTextEntry entry = MakeEntry(hand.font, u"AB");
  entry.x = 100.0f;
  entry.y = 50.0f;
  entry.shadow_type = 2;
  entry.single_pass_shadow = 0;
  Append(&state_->overlay_queue, &entry);
  const float scissor_before[4] = {env_.state()->targets()->scissor[0], env_.state()->targets()->scissor[1],
                                   env_.state()->targets()->scissor[2], env_.state()->targets()->scissor[3]};
  const KtRenderPipeline* pipeline = env_.state()->pipeline;
  KtTextFlushOverlay();

  EXPECT_EQ(state_->overlay_queue.count, 0);
  EXPECT_EQ(state_->overlay_queue.first, nullptr);
  EXPECT_EQ(env_.state()->pipeline, pipeline);  // popped
  const std::vector<const KtDrawCommand*> commands = Commands();
  ASSERT_EQ(commands.size(), 2u);
  const KtDrawCommand* shadow = commands[0];
  const KtDrawCommand* glyphs = commands[1];
  // The outline's copies as instances of one record a glyph.
  EXPECT_EQ(VertexShader(shadow), KtTextOutlineVertexShader());
  EXPECT_EQ(shadow->pipeline->shaders->declaration, KtTextOutlineDeclaration());
  EXPECT_EQ(shadow->pipeline->draws[0]->instances, 2u);
  EXPECT_EQ(VertexShader(glyphs), GetBuiltinVertexShader(60));
  EXPECT_EQ(glyphs->pipeline->shaders->declaration, GetVertexDeclarationP2CT());
  EXPECT_EQ(glyphs->pipeline->draws[0]->instances, 0u);
  for (const KtDrawCommand* c : commands) {
    EXPECT_EQ(c->node, env_.GetPassNode(kKtPassDebug));
    EXPECT_EQ(c->sort_key, 0.0f);
    EXPECT_EQ(PixelShader(c), GetBuiltinPixelShader(42));  // R8: coverage in red, as BC4
    EXPECT_EQ(c->pipeline->draws[0]->primitive, 7);
    EXPECT_EQ(c->pipeline->textures[0]->texture, &hand.texture);
    const KtSamplerDesc* s = c->pipeline->textures[0]->sampler;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->address[0], 2);
    EXPECT_EQ(s->address[1], 2);
    EXPECT_EQ(s->filter[0], 1);
    EXPECT_EQ(s->filter[2], 1);
    EXPECT_EQ(s->max_lod, 0);
    EXPECT_EQ(std::memcmp(c->pipeline->targets->scissor, scissor_before, sizeof(scissor_before)), 0);
    // Depth test always, no depth writes, alpha blending.
    EXPECT_EQ(c->pipeline->fixed->bytes[0] & 0x13, 0x11);
    EXPECT_EQ(c->pipeline->fixed->bytes[4] & 0x0F, 7);
  }
  EXPECT_EQ(state_->sort_key, 0.0f);

  // A: left 100 + 1, top 50 + 4, 10 x 20 texels at (0, 0); B after A's advance 13.
  const std::vector<Quad> g = DrawnQuads(glyphs);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_FLOAT_EQ(g[0].l, 101.0f);
  EXPECT_FLOAT_EQ(g[0].t, 54.0f);
  EXPECT_FLOAT_EQ(g[0].r, 111.0f);
  EXPECT_FLOAT_EQ(g[0].b, 74.0f);
  EXPECT_FLOAT_EQ(g[0].u1, 10.0f);
  EXPECT_FLOAT_EQ(g[0].v1, 20.0f);
  EXPECT_EQ(g[0].colors[1], 0xFF0000FFu);
  EXPECT_FLOAT_EQ(g[1].l, 113.0f);
  EXPECT_FLOAT_EQ(g[1].u0, 16.0f);

  // Eight copies per glyph in the shadow colour, the glyph's texels.
  const std::vector<Quad> s = DrawnQuads(shadow);
  ASSERT_EQ(s.size(), 16u);
  const float offsets[8][2] = {{2, 2}, {-2, 2}, {2, -2}, {-2, -2}, {2, 0}, {-2, 0}, {0, 2}, {0, -2}};
  for (int32_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(s[i].l, 101.0f + offsets[i][0]);
    EXPECT_FLOAT_EQ(s[i].t, 54.0f + offsets[i][1]);
    EXPECT_FLOAT_EQ(s[i].r - s[i].l, 10.0f);
    EXPECT_FLOAT_EQ(s[i].u0, 0.0f);
    for (uint32_t c : s[i].colors) EXPECT_EQ(c, kShadow);
  }
}

// Shaders by glyph format and shadow: the single-pass shaders draw one widened
// quad per glyph; copies use the glyph shaders.
TEST_F(TextQueueTest, ShadersFollowTheFormatClassAndTheShadow) {
  struct Row {
    uint32_t format;
    int32_t type;
    int32_t single_pass;
    int32_t shadow_vs, shadow_ps, glyph_ps;  // shadow_vs -1: no shadow draw
    int32_t quads_per_glyph;
  };
  const Row rows[] = {
      {kKt2FormatR8, 0, 1, -1, -1, 42, 0},   {kKt2FormatRgba8, 1, 1, 61, 35, 34, 1},
      {kKt2FormatBgra8, 2, 0, 60, 34, 34, 8}, {kKt2FormatR8, 2, 1, 62, 44, 42, 1},
      {kKt2FormatBc1, 2, 1, 62, 40, 38, 1},  {kKt2FormatBc4, 3, 1, 63, 45, 42, 1},
      {kKt2FormatBc4, 1, 0, 60, 42, 42, 1},  {kKt2FormatBc1, 3, 0, 60, 38, 38, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("format " + std::to_string(row.format) + ", type " + std::to_string(row.type));
    HandFont hand(kLatin, row.format);
    KtTextEntry entry = MakeEntry(hand.font, u"BA");
    entry.shadow_type = row.type;
    entry.single_pass_shadow = row.single_pass;
    Append(&state_->user_queue, &entry);
    env_.EndFrame();
    env_.BeginFrame();
    env_.SetRenderTarget(0, engine_.server()->GetRenderColorTarget());
    env_.SetVirtualScreen(1920.0f, 1080.0f);
    KtPassNode* node = env_.GetPassNode(kKtPassRender);
    KtTextFlushTo(node, 0.25f, 4);
    const std::vector<const KtDrawCommand*> commands = Commands();
    ASSERT_EQ(commands.size(), row.shadow_vs < 0 ? 1u : 2u);
    const KtDrawCommand* glyphs = commands.back();
    EXPECT_EQ(VertexShader(glyphs), GetBuiltinVertexShader(60));
    EXPECT_EQ(PixelShader(glyphs), GetBuiltinPixelShader(row.glyph_ps));
    for (const KtDrawCommand* c : commands) {
      EXPECT_EQ(c->node, node);
      EXPECT_EQ(c->sort_key, 0.25f);
      EXPECT_EQ(c->pipeline->fixed->bytes[4] & 0x0F, 4);
    }
    // The texture's size (whole blocks for BC formats), the offset in texture units, the shadow colour.
    const float size = row.format == kKt2FormatBc1 || row.format == kKt2FormatBc4 ? 128.0f : 126.0f;
    const float* z = ConstantValues(env_, "_kt_position_z");
    const float* wh = ConstantValues(env_, "_kt_size");
    const float* offset = ConstantValues(env_, "_kt_offset");
    const float* color = ConstantValues(env_, "_kt_color");
    ASSERT_TRUE(z != nullptr && wh != nullptr && offset != nullptr && color != nullptr);
    EXPECT_EQ(z[0], 0.25f);
    EXPECT_EQ(wh[0], size);
    EXPECT_EQ(wh[1], size);
    EXPECT_FLOAT_EQ(offset[0], 2.0f / size);
    EXPECT_FLOAT_EQ(color[0], 0x30 / 255.0f);
    EXPECT_FLOAT_EQ(color[2], 0x10 / 255.0f);
    EXPECT_FLOAT_EQ(color[3], 1.0f);
    if (row.shadow_vs < 0) continue;
    const KtDrawCommand* shadow = commands[0];
    // The outline's copies: the outline vertex shader with the glyph pixel shaders.
    const bool instances = row.type == 2 && row.single_pass == 0;
    EXPECT_EQ(VertexShader(shadow), instances ? static_cast<const void*>(KtTextOutlineVertexShader())
                                              : GetBuiltinVertexShader(row.shadow_vs));
    EXPECT_EQ(PixelShader(shadow), GetBuiltinPixelShader(row.shadow_ps));
    const std::vector<Quad> q = DrawnQuads(shadow);
    ASSERT_EQ(q.size(), size_t(2 * row.quads_per_glyph));
    if (row.single_pass) {
      // B: 12 x 20 texels at (16, 0), widened by the offset on every side.
      EXPECT_FLOAT_EQ(q[0].r - q[0].l, 16.0f);
      EXPECT_FLOAT_EQ(q[0].u0, 14.0f);
      EXPECT_FLOAT_EQ(q[0].u1, 30.0f);
      EXPECT_FLOAT_EQ(q[0].v0, -2.0f);
      EXPECT_EQ(q[0].colors[1], 0xFF0000FFu);
    }
  }
}

// A clipped entry cuts its own draws only: the next entry has the scissor in
// force before the flush again.
TEST_F(TextQueueTest, AClippedEntryDoesNotCutTheNextOne) {
  HandFont hand(kLatin, kKt2FormatR8);
  KtTextEntry clipped = MakeEntry(hand.font, u"AB");
  clipped.clip_left = clipped.clip[0] = 100.0f;
  clipped.clip_top = clipped.clip[1] = 40.0f;
  clipped.clip_right = clipped.clip[2] = 300.0f;
  clipped.clip_bottom = clipped.clip[3] = 200.0f;
  clipped.x = 90.0f;  // A lies partly left of the clip: drawn, and cut by the scissor
  clipped.y = 50.0f;
  KtTextEntry open = MakeEntry(hand.font, u"BA");
  Append(&state_->overlay_queue, &clipped);
  Append(&state_->overlay_queue, &open);
  env_.SetScissor(1.0f, 2.0f, 60.0f, 61.0f);
  KtTextFlushOverlay();
  const std::vector<const KtDrawCommand*> commands = Commands();
  ASSERT_EQ(commands.size(), 2u);
  const float* first = commands[0]->pipeline->targets->scissor;
  EXPECT_FLOAT_EQ(first[0], VirtualToRealX(100.0f));
  EXPECT_FLOAT_EQ(first[1], VirtualToRealY(40.0f));
  EXPECT_FLOAT_EQ(first[2], VirtualToRealX(300.0f));
  EXPECT_FLOAT_EQ(first[3], VirtualToRealY(200.0f));
  EXPECT_EQ(DrawnQuads(commands[0]).size(), 2u);
  const float* second = commands[1]->pipeline->targets->scissor;
  EXPECT_EQ(second[0], 1.0f);
  EXPECT_EQ(second[1], 2.0f);
  EXPECT_EQ(second[2], 60.0f);
  EXPECT_EQ(second[3], 61.0f);
  EXPECT_EQ(env_.state()->targets()->scissor[2], 60.0f);
}

// A text longer than a chunk: one command per chunk, every glyph drawn once.
TEST_F(TextQueueTest, LongTextsTakeOneCommandPerChunk) {
  HandFont hand(kLatin, kKt2FormatR8);
  std::u16string text(700, u'A');
  KtTextEntry entry = MakeEntry(hand.font, text.c_str());
  entry.clip[2] = 10000.0f;  // one line of 700 x 13 pixels
  Append(&state_->user_queue, &entry);
  KtTextFlush(0.0f, 7);
  const std::vector<const KtDrawCommand*> commands = Commands();
  // 2800 vertices: 80, then chunks of kKtTextChunkVertices.
  const size_t expected = 1 + (2800 - 80 + kKtTextChunkVertices - 1) / kKtTextChunkVertices;
  ASSERT_EQ(commands.size(), expected);
  EXPECT_EQ(commands[0]->pipeline->streams[0]->count, 80u);
  size_t quads = 0;
  float previous_left = -1.0f;
  for (const KtDrawCommand* c : commands) {
    for (const Quad& q : DrawnQuads(c)) {
      EXPECT_GT(q.l, previous_left);
      previous_left = q.l;
      ++quads;
    }
  }
  EXPECT_EQ(quads, 700u);
}

// EmitQuad against the clip extended by the shadow offset (2 texels at scale 1).
TEST_F(TextQueueTest, GlyphsOutsideTheClipGiveNoVertices) {
  HandFont hand(kLatin, kKt2FormatR8);
  struct Row {
    const char* name;
    float l, t, r, b;
    bool drawn;
  };
  const Row rows[] = {
      {"inside", 150, 100, 160, 120, true},
      {"partly left", 95, 100, 105, 120, true},
      {"left within the offset", 88, 100, 98.5f, 120, true},
      {"left beyond the offset", 80, 100, 97.5f, 120, false},
      {"right beyond the offset", 302.5f, 100, 310, 120, false},
      {"right within the offset", 301.5f, 100, 310, 120, true},
      {"above beyond the offset", 150, 10, 160, 37.5f, false},
      {"below beyond the offset", 150, 202.5f, 160, 220, false},
      {"below within the offset", 150, 201.5f, 160, 220, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (int32_t type : {0, 2}) {
      KtTextEntry e = MakeEntry(hand.font, u"");
      e.clip[0] = 100.0f, e.clip[1] = 40.0f, e.clip[2] = 300.0f, e.clip[3] = 200.0f;
      e.shadow_type = type;
      e.single_pass_shadow = 0;
      e.glyph_vertices = KtTextVertexListCreate(&packet_);
      e.shadow_vertices = KtTextVertexListCreate(&packet_);
      e.EmitQuad(row.l, row.t, row.r, row.b, 0, 0, 10, 20);
      EXPECT_EQ(e.glyph_vertices->vertex_count, row.drawn ? 4 : 0);
      EXPECT_EQ(e.shadow_vertices->vertex_count, row.drawn && type == 2 ? 32 : 0);
    }
  }
}

// The copies of shadow types 1 and 3 and the single-pass quad.
TEST_F(TextQueueTest, ShadowQuadsOfEachType) {
  HandFont hand(kLatin, kKt2FormatR8);
  struct Row {
    int32_t type;
    int32_t single_pass;
    std::vector<std::array<float, 4>> quads;  // l, t, r, b of the glyph at (10, 20)-(20, 40), offset (2, 3)
  };
  const Row rows[] = {
      {1, 0, {{12, 23, 22, 43}}},
      {3, 0, {{8, 17, 18, 43}, {12, 17, 22, 43}, {8, 17, 22, 37}, {8, 23, 22, 43}}},
      {3, 1, {{8, 17, 22, 43}}},
      {4, 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("type " + std::to_string(row.type) + (row.single_pass ? ", single pass" : ", copies"));
    KtTextEntry e = MakeEntry(hand.font, u"");
    e.shadow_type = row.type;
    e.single_pass_shadow = row.single_pass;
    e.shadow_offset_x = 2.0f, e.shadow_offset_y = 3.0f;
    e.shadow_texels_x = 4.0f, e.shadow_texels_y = 6.0f;  // at a glyph scale of 0.5
    e.glyph_vertices = KtTextVertexListCreate(&packet_);
    e.shadow_vertices = KtTextVertexListCreate(&packet_);
    e.EmitQuad(10, 20, 20, 40, 16, 0, 28, 20);
    const std::vector<Quad> q = Quads(e.shadow_vertices);
    ASSERT_EQ(q.size(), row.quads.size());
    for (size_t i = 0; i < q.size(); ++i) {
      EXPECT_FLOAT_EQ(q[i].l, row.quads[i][0]);
      EXPECT_FLOAT_EQ(q[i].t, row.quads[i][1]);
      EXPECT_FLOAT_EQ(q[i].r, row.quads[i][2]);
      EXPECT_FLOAT_EQ(q[i].b, row.quads[i][3]);
      if (row.single_pass) {
        EXPECT_FLOAT_EQ(q[i].u0, 12.0f);
        EXPECT_FLOAT_EQ(q[i].v1, 26.0f);
        EXPECT_EQ(q[i].colors[1], 0xFF0000FFu);
      } else {
        EXPECT_FLOAT_EQ(q[i].u0, 16.0f);
        EXPECT_FLOAT_EQ(q[i].v1, 20.0f);
        EXPECT_EQ(q[i].colors[1], kShadow);
      }
    }
  }
}

// The outline's eight copies a glyph, over enough glyphs that chunks end in the
// middle of a glyph's copies: every chunk is filled before the next begins.
TEST_F(TextQueueTest, OutlineCopiesFillEveryChunkInOrder) {
  HandFont hand(kLatin, kKt2FormatR8);
  KtTextEntry e = MakeEntry(hand.font, u"");
  e.shadow_type = 2;
  e.single_pass_shadow = 0;
  e.shadow_offset_x = 2.0f, e.shadow_offset_y = 3.0f;
  e.glyph_vertices = KtTextVertexListCreate(&packet_, 40);
  e.shadow_vertices = KtTextVertexListCreate(&packet_, 40);
  constexpr int32_t kGlyphs = 12;
  for (int32_t g = 0; g < kGlyphs; ++g) e.EmitQuad(10.0f + 20 * g, 20, 20.0f + 20 * g, 40, 16, 0, 28, 20);
  const float offsets[8][2] = {{2, 3}, {-2, 3}, {2, -3}, {-2, -3}, {2, 0}, {-2, 0}, {0, 3}, {0, -3}};
  const std::vector<Quad> q = Quads(e.shadow_vertices);
  ASSERT_EQ(q.size(), size_t(8 * kGlyphs));
  for (int32_t g = 0; g < kGlyphs; ++g) {
    for (int32_t k = 0; k < 8; ++k) {
      SCOPED_TRACE("glyph " + std::to_string(g) + ", copy " + std::to_string(k));
      const Quad& c = q[size_t(8 * g + k)];
      EXPECT_EQ(c.l, 10.0f + 20 * g + offsets[k][0]);
      EXPECT_EQ(c.t, 20.0f + offsets[k][1]);
      EXPECT_EQ(c.r, 20.0f + 20 * g + offsets[k][0]);
      EXPECT_EQ(c.b, 40.0f + offsets[k][1]);
      EXPECT_EQ(c.u0, 16.0f);
      EXPECT_EQ(c.colors[2], kShadow);
    }
  }
  const KtTextVertexList* list = e.shadow_vertices;
  EXPECT_EQ(list->vertex_count, 32 * kGlyphs);
  for (int32_t i = 0; i + 1 < list->chunk_count; ++i) EXPECT_EQ(list->chunks[i]->used, list->chunks[i]->capacity);
}

// The eight copies written in one go hold exactly the vertices of eight quads
// written one by one, field for field and bit for bit: colours whose bits read
// as a signalling NaN or as minus zero come out unchanged.
TEST_F(TextQueueTest, OutlineCopiesHoldEveryVertexBitForBit) {
  HandFont hand(kLatin, kKt2FormatR8);
  for (const uint32_t color : {kShadow, 0x7F800001u, 0x80000000u}) {
    SCOPED_TRACE(color);
    KtTextEntry e = MakeEntry(hand.font, u"");
    e.shadow_type = 2;
    e.single_pass_shadow = 0;
    e.shadow_color = color;
    e.shadow_offset_x = 1.5f, e.shadow_offset_y = -0.25f;
    e.glyph_vertices = KtTextVertexListCreate(&packet_, 400);
    e.shadow_vertices = KtTextVertexListCreate(&packet_, 400);
    const float l = 10.1f, t = 20.3f, r = 17.7f, b = 31.9f, u0 = 16, v0 = 3, u1 = 28, v1 = 20;
    // The second glyph: the first one opens the chunk quad by quad.
    e.EmitQuad(l, t, r, b, u0, v0, u1, v1);
    e.EmitQuad(l, t, r, b, u0, v0, u1, v1);
    const float ox = 1.5f, oy = -0.25f;
    const float offsets[8][2] = {{ox, oy}, {-ox, oy}, {ox, -oy}, {-ox, -oy}, {ox, 0}, {-ox, 0}, {0, oy}, {0, -oy}};
    std::vector<KtTextVertex> expected;
    for (const auto& o : offsets) {
      const float L = l + o[0], T = t + o[1], R = r + o[0], B = b + o[1];
      expected.push_back({L, T, color, u0, v0});
      expected.push_back({R, T, color, u1, v0});
      expected.push_back({R, B, color, u1, v1});
      expected.push_back({L, B, color, u0, v1});
    }
    ASSERT_EQ(e.shadow_vertices->chunk_count, 1);
    ASSERT_EQ(e.shadow_vertices->vertex_count, 64);
    for (int32_t glyph = 0; glyph < 2; ++glyph) {
      EXPECT_EQ(std::memcmp(e.shadow_vertices->chunks[0]->vertices + 32 * glyph, expected.data(),
                            32 * sizeof(KtTextVertex)),
                0)
          << "glyph " << glyph;
    }
  }
}

// An outline drawn as instances gives exactly the vertices of the copies
// written one by one, bit for bit, over more glyphs than a chunk holds: the
// same corners glyph after glyph, each glyph's copies in the same order, with
// a tag's offset and colour taken at the glyph they reach.
TEST_F(TextQueueTest, OutlineInstancesDrawTheCopiesBitForBit) {
  HandFont hand(kLatin, kKt2FormatR8);
  std::u16string text;
  for (int32_t i = 0; i < 30; ++i) text += u"AB?";
  // Packed colours whose bits read as a signalling NaN and as minus zero.
  text += u"<SO=3,-1.75><SC=0100807F>BA<SC=00000080>AB";
  KtTextEntry entry = MakeEntry(hand.font, text.c_str());
  entry.x = 100.3f;
  entry.y = 50.7f;
  entry.glyph_scale_x = 0.93f;
  entry.shadow_type = 2;
  entry.single_pass_shadow = 0;
  entry.shadow_offset_x = 1.5f, entry.shadow_offset_y = -0.25f;
  entry.tags = 1;
  Append(&state_->overlay_queue, &entry);
  KtTextFlushOverlay();
  const std::vector<const KtDrawCommand*> commands = Commands();
  std::vector<KtTextVertex> drawn;  // the outline's vertices, draw by draw
  std::vector<Quad> glyphs;
  for (const KtDrawCommand* c : commands) {
    if (c->pipeline->draws[0]->instances == 0) {
      const std::vector<Quad> q = DrawnQuads(c);
      glyphs.insert(glyphs.end(), q.begin(), q.end());
      continue;
    }
    ASSERT_TRUE(glyphs.empty()) << "the outline is drawn before the glyphs";
    const std::vector<KtTextVertex> v = ExpandOutline(c);
    drawn.insert(drawn.end(), v.begin(), v.end());
  }
  ASSERT_EQ(glyphs.size(), 94u);
  ASSERT_EQ(drawn.size(), 32u * 94u);
  EXPECT_GT(commands.size(), 3u);  // the outline took more than one chunk
  // The copies of each drawn glyph's quad, written one by one.
  std::vector<KtTextVertex> copies;
  for (size_t g = 0; g < glyphs.size(); ++g) {
    const Quad& q = glyphs[g];
    KtTextEntry e = MakeEntry(hand.font, u"");
    e.shadow_type = 2;
    e.single_pass_shadow = 0;
    e.shadow_offset_x = g < 90 ? 1.5f : 3.0f;
    e.shadow_offset_y = g < 90 ? -0.25f : -1.75f;
    e.shadow_color = g < 90 ? kShadow : (g < 92 ? 0x7F800001u : 0x80000000u);
    e.glyph_vertices = KtTextVertexListCreate(&packet_);
    e.shadow_vertices = KtTextVertexListCreate(&packet_);
    e.EmitQuad(q.l, q.t, q.r, q.b, q.u0, q.v0, q.u1, q.v1);
    ASSERT_EQ(e.shadow_vertices->vertex_count, 32);
    const KtTextVertex* v = e.shadow_vertices->chunks[0]->vertices;
    copies.insert(copies.end(), v, v + 32);
  }
  for (size_t i = 0; i < drawn.size(); ++i) {
    const KtTextVertex& a = drawn[i];
    const KtTextVertex& b = copies[i];
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(a)), 0)
        << "glyph " << i / 32 << ", vertex " << i % 32 << ": (" << a.x << ", " << a.y << ", " << std::hex << a.color
        << std::dec << ") against (" << b.x << ", " << b.y << ", " << std::hex << b.color << ")";
  }
}

// Tags that put another shadow beside the outline in one entry: all of its
// shadow quads are copies in one list, in the order they were written.
TEST_F(TextQueueTest, AnOutlineMixedWithAnotherShadowIsDrawnAsCopies) {
  HandFont hand(kLatin, kKt2FormatR8);
  // A at x 1, B at 13; the copies' left edges in order (offset 2).
  struct Row {
    const char16_t* text;
    std::array<float, 9> lefts;
  };
  const Row rows[] = {
      {u"A<ST=ONE>B", {3, -1, 3, -1, 3, -1, 1, 1, 15}},
      {u"<ST=ONE>A<ST=FRAME>B", {3, 15, 11, 15, 11, 15, 11, 13, 13}},
  };
  for (const Row& row : rows) {
    const char16_t* text = row.text;
    SCOPED_TRACE(testing::PrintToString(std::u16string(text)));
    KtTextEntry entry = MakeEntry(hand.font, text);
    entry.shadow_type = 2;
    entry.single_pass_shadow = 0;
    entry.tags = 1;
    Append(&state_->user_queue, &entry);
    env_.EndFrame();
    env_.BeginFrame();
    env_.SetRenderTarget(0, engine_.server()->GetRenderColorTarget());
    env_.SetVirtualScreen(1920.0f, 1080.0f);
    KtTextFlushTo(env_.GetPassNode(kKtPassRender), 0.0f, 7);
    const std::vector<const KtDrawCommand*> commands = Commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(VertexShader(commands[0]), GetBuiltinVertexShader(60));
    EXPECT_EQ(commands[0]->pipeline->draws[0]->instances, 0u);
    const std::vector<Quad> q = DrawnQuads(commands[0]);
    ASSERT_EQ(q.size(), 9u);
    for (size_t i = 0; i < q.size(); ++i) EXPECT_FLOAT_EQ(q[i].l, row.lefts[i]) << "copy " << i;
  }
}

TEST_F(TextQueueTest, ChunkListsGrowWithoutMovingVertices) {
  KtTextVertexList* list = KtTextVertexListCreate(&packet_, 40);
  ASSERT_NE(list, nullptr);
  std::vector<KtTextVertex*> taken;
  for (int32_t i = 0; i < 150; ++i) {
    KtTextVertex* v = KtTextVertexListAlloc(list, 4);
    ASSERT_NE(v, nullptr);
    for (int32_t k = 0; k < 4; ++k) v[k] = {float(i), float(k), uint32_t(i), 0.0f, 0.0f};
    taken.push_back(v);
  }
  // 80 in the first chunk (20 quads), then 10 quads a chunk: 1 + 13 chunks, past the first table of 10.
  EXPECT_EQ(list->vertex_count, 600);
  ASSERT_EQ(list->chunk_count, 14);
  EXPECT_EQ(list->chunks[0]->capacity, 80);
  EXPECT_EQ(list->chunks[0]->used, 80);
  EXPECT_EQ(list->chunks[1]->capacity, 40);
  EXPECT_EQ(list->chunks[13]->used, 40);
  int32_t seen = 0;
  for (int32_t c = 0; c < list->chunk_count; ++c)
    for (int32_t k = 0; k < list->chunks[c]->used; ++k, ++seen)
      EXPECT_EQ(list->chunks[c]->vertices[k].color, uint32_t(seen / 4));
  EXPECT_EQ(taken[149]->x, 149.0f);
  // A request larger than a chunk gets a chunk of its own size.
  KtTextVertex* big = KtTextVertexListAlloc(list, 100);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(list->chunks[list->chunk_count - 1]->capacity, 100);
}

// Marks sit on their base by the anchors with the same id, a second mark on
// the first; a font without anchor data puts them at the base's corner.
TEST_F(TextQueueTest, MarksArePlacedByTheirAnchors) {
  const std::vector<FontFixtureGlyph> glyphs = {
      {u'A', 0, 0, 10, 20, 1, 2, 4, {{1, 5, 2}}, {}},
      {u'\u0301', 16, 0, 6, 6, 0, 0, 0, {{2, 3, -1}}, {{1, 3, 9}}},
      {u'\u0302', 32, 0, 4, 4, 1, 0, 0, {}, {{2, 2, 5}}},
  };
  for (bool extended : {true, false}) {
    SCOPED_TRACE(extended ? "with anchors" : "without anchors");
    HandFont hand(Describe(glyphs, extended ? 6 : 5), kKt2FormatR8);
    KtTextEntry e = MakeEntry(hand.font, u"A");
    e.bidi = 1;
    e.glyph_scale_x = 2.0f;
    e.glyph_scale_y = 0.5f;
    KtTextMark marks[2] = {{u'\u0301', 0, 0}, {u'\u0302', 0, 0}};
    e.marks = marks;
    e.mark_count = 2;
    e.glyph_vertices = KtTextVertexListCreate(&packet_);
    e.shadow_vertices = KtTextVertexListCreate(&packet_);
    const float advance = e.EmitGlyph(100.0f, 50.0f, u'A', 0, 0);
    EXPECT_FLOAT_EQ(advance, 26.0f);  // marks take no advance
    const std::vector<Quad> q = Quads(e.glyph_vertices);
    ASSERT_EQ(q.size(), 3u);
    // The base: left 100 + 1 x 2, top 50 + 4 x 0.5.
    EXPECT_FLOAT_EQ(q[0].l, 102.0f);
    EXPECT_FLOAT_EQ(q[0].t, 52.0f);
    if (extended) {
      // Mark 1 on the base: x + (5 - 1 - 3 + 0) x 2, y + (0 + 9 - 4 - 2) x 0.5.
      EXPECT_FLOAT_EQ(q[1].l, 104.0f);
      EXPECT_FLOAT_EQ(q[1].t, 53.5f);
      // Mark 2 on mark 1 (anchor 2): x + (3 - 0 - 2 + 1) x 2, y + (0 + 5 - 0 + 1) x 0.5.
      EXPECT_FLOAT_EQ(q[2].l, 108.0f);
      EXPECT_FLOAT_EQ(q[2].t, 56.5f);
    } else {
      EXPECT_FLOAT_EQ(q[1].l, 102.0f + (0 - 1 - 0 + 0) * 2.0f);
      EXPECT_FLOAT_EQ(q[1].t, 52.0f + (0 + 0 - 4 - 0) * 0.5f);
      EXPECT_FLOAT_EQ(q[2].l, 102.0f + (0 - 1 - 0 + 1) * 2.0f);
    }
    EXPECT_FLOAT_EQ(q[1].r - q[1].l, 12.0f);
    EXPECT_FLOAT_EQ(q[1].u0, 16.0f);
  }
}

// The game server's frame end: the overlay queue is drawn and the cursor
// print starts again at its origin; the user queue is its owner's business.
TEST_F(TextQueueTest, TheFrameEndFlushesTheOverlayQueue) {
  HandFont hand(kLatin, kKt2FormatR8);
  KtTextEntry overlay = MakeEntry(hand.font, u"A");
  KtTextEntry user = MakeEntry(hand.font, u"B");
  Append(&state_->overlay_queue, &overlay);
  Append(&state_->user_queue, &user);
  state_->cursor = {16.0f, 16.0f, 80.0f, 48.0f};
  KtGetTextService().Flush();
  EXPECT_EQ(env_.commands().count, 1);
  EXPECT_EQ(state_->overlay_queue.count, 0);
  EXPECT_EQ(state_->user_queue.count, 1);
  EXPECT_EQ(state_->cursor.pen_x, 16.0f);
  EXPECT_EQ(state_->cursor.pen_y, 16.0f);
}

}  // namespace

}  // namespace text_queue_test
