// Font sprite drawing on the null backend: the commands the 2D and 3D draws
// record (80-vertex chunks, highlight boxes, bars, progress line), the 3D
// world matrix, the 3D queries through a fake camera, extruded copies on the
// path and the pixel shader's coverage channel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "graphics/graphic_thread_hook.h"
#include "kernel/dynamic_packet.h"
#include "kernel/matrix_functions.h"
#include "resource/builtin_shader.h"
#include "resource/pixel_shader.h"
#include "resource/texture.h"
#include "support/font_fixture.h"
#include "text/font_vertex_list.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_cameras.h"
#include "text/game_font_sprite_shader.h"

namespace {

// Slot 0 holds a 46-pixel font: cells of 20 x 46 with zero bearings (advance 20, font factor 1).
class FontSpriteDrawTest : public ::testing::Test {
 protected:
  FontSpriteDrawTest() : font_(0, q7test::FontFixtureGrid(u"ABC \u25A1", 20, 46)) {}
  void SetUp() override {
    ASSERT_TRUE(font_.ok());
    line_.CreateFromMemory("line", kKt2FormatRgba8, nullptr, 0, 64, 8, 0, kKt2TextureNoDevice, 1);
    bar_.CreateFromMemory("bar", kKt2FormatRgba8, nullptr, 0, 64, 32, 0, kKt2TextureNoDevice, 1);
    FontSpriteSetDecorationTextures(&line_, &bar_);
    env_.BeginFrame();
    KtGraphicBindThread(&env_, &packet_, 0);  // clip space from the env's virtual screen
  }
  void TearDown() override {
    KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
    env_.EndFrame();
    FontSpriteSetDecorationTextures(nullptr, nullptr);
    SetGameFontSpriteCameras(nullptr);
  }

  // The commands recorded since `from` (0: all).
  std::vector<const KtDrawCommand*> Commands(int32_t from = 0) const {
    std::vector<const KtDrawCommand*> out;
    int32_t i = 0;
    for (const KtDrawCommand* c = env_.commands().first; c != nullptr; c = c->next, ++i) {
      if (i >= from) out.push_back(c);
    }
    return out;
  }

  q7test::FontFixture font_;
  Kt2Texture line_, bar_;
  KtDynamicPacketServer pool_{1 << 22};
  KtDynamicPacket packet_{"main", 0x10000};
  KtEnv env_{"main", &packet_};
};

const KtVertexStream& Stream(const KtDrawCommand* c) { return *c->pipeline->streams[0]; }
const void* Texture(const KtDrawCommand* c) { return c->pipeline->textures[0]->texture; }
int32_t Primitive(const KtDrawCommand* c) { return c->pipeline->draws[0]->primitive; }

// Clip space back to virtual-screen pixels (1920 x 1080).
void ToScreen(const FontVertex2D& v, float* out) {
  out[0] = (v.x + 1.0f) * 960.0f;
  out[1] = (1.0f - v.y) * 540.0f;
}

TEST(FontVertexListTest, ChunksOfEightyVertices) {
  KtDynamicPacketServer pool{1 << 22};
  KtDynamicPacket packet{"main", 0x10000};
  // quads reserved, chunks, vertices in the last chunk
  const struct { int32_t quads, chunks; uint32_t last; } cases[] = {
      {1, 1, 4}, {20, 1, 80}, {21, 2, 4}, {200, 10, 80}, {201, 11, 4}, {420, 21, 80}};
  for (const auto& c : cases) {
    FontVertexList<FontVertex2D> list(&packet);
    for (int32_t q = 0; q < c.quads; ++q) {
      FontVertex2D* v = list.Reserve(4);
      ASSERT_NE(v, nullptr) << c.quads;
      for (int32_t k = 0; k < 4; ++k) v[k].x = float(q * 4 + k);
    }
    ASSERT_EQ(list.chunk_count(), c.chunks) << c.quads;
    EXPECT_EQ(list.chunk(c.chunks - 1).used, c.last) << c.quads;
    EXPECT_EQ(list.vertex_count(), uint32_t(c.quads) * 4) << c.quads;
    // Growing the chunk array keeps every vertex where it was.
    int32_t n = 0;
    for (int32_t i = 0; i < list.chunk_count(); ++i) {
      for (uint32_t k = 0; k < list.chunk(i).used; ++k, ++n) {
        ASSERT_FLOAT_EQ(list.chunk(i).vertices[k].x, float(n)) << c.quads;
      }
    }
  }
  FontVertexList<FontVertex2D> list(&packet);
  EXPECT_EQ(list.Reserve(81), nullptr);
  EXPECT_EQ(list.Reserve(0), nullptr);
  FontVertexList<FontVertex2D> no_memory(nullptr);
  EXPECT_EQ(no_memory.Reserve(4), nullptr);
}

// One command per chunk: a list of 25 glyphs draws as 80 + 20 vertices; the
// outline copies (8 a glyph) come first, in 10 chunks.
TEST_F(FontSpriteDrawTest, GlyphListsDrawInChunks) {
  GameFontSprite sprite(0, "chunks");
  sprite.SetTextSimple(std::u16string(25, u'A').c_str(), nullptr, -1);
  sprite.visible = 1;
  const struct { int32_t edge; std::vector<uint32_t> counts; } cases[] = {
      {0, {80, 20}},
      {1, {80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 20}},
  };
  for (const auto& c : cases) {
    sprite.edge_enable = c.edge;
    const int32_t before = env_.commands().count;
    sprite.Draw(&env_, env_.root(), 0.0f);
    const auto commands = Commands(before);
    ASSERT_EQ(commands.size(), c.counts.size()) << c.edge;
    for (size_t i = 0; i < commands.size(); ++i) {
      EXPECT_EQ(Stream(commands[i]).count, c.counts[i]) << c.edge << " " << i;
      EXPECT_EQ(Stream(commands[i]).stride, 20u);
      EXPECT_EQ(Primitive(commands[i]), 7);
      EXPECT_EQ(commands[i]->pipeline->shaders->pixel_shader, GetFontSpritePixelShader());
    }
  }
  ASSERT_NE(GetFontSpritePixelShader(), nullptr);
}

// Bars: 48 x scale thick, centred on the line, from 24 x scale before the
// screen's edge to 24 x scale past the other, in the line's bar colour.
TEST_F(FontSpriteDrawTest, BarsCrossTheScreen) {
  GameFontSprite sprite(0, "bars");
  sprite.SetTextSimple(u"AB", nullptr, -1);  // one line, W 40, H 56: the line's middle 5 above the position
  sprite.visible = 1;
  sprite.position[0] = 960.0f;
  sprite.position[1] = 540.0f;
  sprite.bar_enable = 1;
  sprite.bar_alpha = 0.5f;
  sprite.bar_colors[0] = 0xFF0000FFu;
  // rotation, scale: left, top, right, bottom of the bar's vertices
  const struct { float rotation, scale, box[4]; } cases[] = {
      {0.0f, 1.0f, {-24.0f, 511.0f, 1944.0f, 559.0f}},
      {0.0f, 2.0f, {-48.0f, 482.0f, 1968.0f, 578.0f}},
      {90.0f, 1.0f, {941.0f, -24.0f, 989.0f, 1104.0f}},
  };
  for (const auto& c : cases) {
    sprite.rotation[2] = c.rotation;
    sprite.scale[0] = sprite.scale[1] = c.scale;
    const int32_t before = env_.commands().count;
    sprite.Draw(&env_, env_.root(), 0.0f);
    const auto commands = Commands(before);
    ASSERT_GE(commands.size(), 2u);
    const KtDrawCommand* bar = commands[0];  // bars come before the glyphs
    ASSERT_EQ(Texture(bar), &bar_);
    EXPECT_EQ(Primitive(bar), 5);
    ASSERT_EQ(Stream(bar).count, 4u);
    const auto* v = static_cast<const FontVertex2D*>(Stream(bar).data);
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (int32_t k = 0; k < 4; ++k) {
      float p[2];
      ToScreen(v[k], p);
      for (int32_t a = 0; a < 2; ++a) {
        lo[a] = std::fmin(lo[a], p[a]);
        hi[a] = std::fmax(hi[a], p[a]);
      }
      EXPECT_EQ(v[k].color, 0xFF0000FFu);
    }
    const float got[4] = {lo[0], lo[1], hi[0], hi[1]};
    for (int32_t k = 0; k < 4; ++k) EXPECT_NEAR(got[k], c.box[k], 0.05f) << c.rotation << " " << c.scale << " " << k;
    // u runs along the bar, v across it.
    EXPECT_FLOAT_EQ(v[0].u, 0.0f);
    EXPECT_FLOAT_EQ(v[1].u, 1.0f);
    EXPECT_FLOAT_EQ(v[2].v, 1.0f);
  }
  sprite.bar_alpha = 0.0f;  // no bars at all
  const int32_t before = env_.commands().count;
  sprite.Draw(&env_, env_.root(), 0.0f);
  for (const KtDrawCommand* c : Commands(before)) EXPECT_NE(Texture(c), &bar_);
}

// The progress line after the glyphs: one piece per (part of a) segment
// drawn, in its segment's colour.
TEST_F(FontSpriteDrawTest, ProgressLineDrawsItsPieces) {
  GameFontSprite sprite(0, "progress");
  sprite.SetTextSimple(u"AB", nullptr, -1);
  sprite.visible = 1;
  sprite.position[0] = 960.0f;
  sprite.position[1] = 540.0f;
  sprite.progress_enable = 1;
  sprite.progress_colors[0] = 0xFF00FF00u;
  sprite.progress_colors[1] = 0xFFFF0000u;
  // progress: pieces drawn, colour of the first, its ends on the screen (path order)
  const struct { float progress; size_t pieces; uint32_t color; float from_x, to_x; } cases[] = {
      {50.0f, 1, 0xFF00FF00u, 0.0f, 980.0f},      // the first segment whole
      {75.0f, 2, 0xFF00FF00u, 0.0f, 980.0f},      // and half of the second
      {150.0f, 1, 0xFFFF0000u, 1920.0f, 940.0f},  // the last half of the path
      {250.0f, 1, 0xFFFF0000u, 1040.0f, 940.0f},  // 100 pixels from the end
  };
  for (const auto& c : cases) {
    sprite.progress = c.progress;
    const int32_t before = env_.commands().count;
    sprite.Draw(&env_, env_.root(), 0.0f);
    std::vector<const KtDrawCommand*> pieces;
    for (const KtDrawCommand* command : Commands(before)) {
      if (Texture(command) == &line_) pieces.push_back(command);
    }
    ASSERT_EQ(pieces.size(), c.pieces) << c.progress;
    const auto* v = static_cast<const FontVertex2D*>(Stream(pieces[0]).data);
    EXPECT_EQ(v[0].color, c.color) << c.progress;
    // Corners 0 and 2 stand 4 pixels behind the piece's start, 1 and 3 beyond its end.
    float a[2], b[2];
    ToScreen(v[0], a);
    ToScreen(v[1], b);
    const float dir = c.to_x > c.from_x ? 1.0f : -1.0f;
    EXPECT_NEAR(a[0], c.from_x - 4.0f * dir, 0.05f) << c.progress;
    EXPECT_NEAR(b[0], c.to_x + 4.0f * dir, 0.05f) << c.progress;
    EXPECT_EQ(Commands(before).back(), pieces.back()) << "the progress line is drawn last";
  }
}

// Highlight boxes: one untextured command before everything else, one quad
// per highlighted visible glyph, in its highlight colour.
TEST_F(FontSpriteDrawTest, HighlightBoxesComeFirst) {
  GameFontSprite sprite(0, "highlight");
  sprite.SetTextSimple(u"ABC", nullptr, -1);
  sprite.visible = 1;
  const uint8_t highlights[] = {1, 0, 1};
  sprite.SetCharHighlightArray(highlights);
  const int32_t before = env_.commands().count;
  sprite.Draw(&env_, env_.root(), 0.0f);
  const auto commands = Commands(before);
  ASSERT_GE(commands.size(), 2u);
  const KtDrawCommand* boxes = commands[0];
  EXPECT_EQ(boxes->pipeline->shaders->pixel_shader, GetBuiltinPixelShader(0));
  EXPECT_EQ(Stream(boxes).count, 8u);
  EXPECT_EQ(Stream(boxes).stride, 12u);
  struct Vertex {
    float x, y;
    uint32_t color;
  };
  const auto* v = static_cast<const Vertex*>(Stream(boxes).data);
  EXPECT_EQ(v[0].color, sprite.draws[0].highlight_color);
  // The box of A spans its advance (20) and the line with its spacing (56).
  const float width = (v[1].x - v[0].x) * 960.0f, height = (v[0].y - v[2].y) * 540.0f;
  EXPECT_NEAR(width, 20.0f, 1e-3f);
  EXPECT_NEAR(height, 56.0f, 1e-3f);
}

// The world matrix: S x R x T, then the pivot (outside view space): one layout
// pixel is 0.01 scene units and layout y points down.
TEST_F(FontSpriteDrawTest, WorldMatrix) {
  struct Case {
    const char* what;
    float position[3], rotation_z, scale, pivot_position[3];
    int32_t view_space;
    float in[2], out[3];
  };
  const Case cases[] = {
      {"a 46-pixel glyph is 0.46 units tall", {0, 0, 0}, 0, 1, {0, 0, 0}, 1, {0, 46}, {0, -0.46f, 0}},
      {"scaled and placed", {1, 2, 3}, 0, 2, {0, 0, 0}, 1, {10, 20}, {1.2f, 1.6f, 3}},
      {"turned a quarter about z", {0, 0, 0}, 90, 1, {0, 0, 0}, 1, {100, 0}, {0, 1, 0}},
      {"the pivot turns half round y, then moves", {1, 0, 0}, 0, 1, {5, 0, 0}, 0, {0, 0}, {4, 0, 0}},
  };
  for (const Case& c : cases) {
    GameFontSprite sprite(0, "world");
    sprite.draw_3d = 1;
    sprite.view_space = c.view_space;
    for (int32_t k = 0; k < 3; ++k) {
      sprite.position[k] = c.position[k];
      sprite.pivot_position[k] = c.pivot_position[k];
    }
    sprite.rotation[2] = c.rotation_z;
    sprite.scale[0] = sprite.scale[1] = sprite.scale[2] = c.scale;
    sprite.BuildWorldMatrix(nullptr);
    for (int32_t col = 0; col < 3; ++col) {
      const float got = c.in[0] * sprite.world[col] + c.in[1] * sprite.world[4 + col] + sprite.world[12 + col];
      EXPECT_NEAR(got, c.out[col], 1e-5f) << c.what << " " << col;
    }
  }
}

// A billboard's rotation turns its face (local z) along the camera's view direction.
TEST_F(FontSpriteDrawTest, BillboardFacesTheCamera) {
  const struct { KtVector eye, target; } cameras[] = {
      {{0, 0, -10, 1}, {0, 0, 0, 1}}, {{-10, 0, 0, 1}, {0, 0, 0, 1}}, {{3, 5, -4, 1}, {0, 0, 0, 1}}};
  for (const auto& camera : cameras) {
    KtMatrix view;
    const KtVector up{0, 1, 0, 0};
    MatrixLookAt(&view, &camera.eye, &camera.target, &up);
    GameFontSprite sprite(0, "billboard");
    sprite.draw_3d = sprite.view_space = 1;  // no pivot
    sprite.billboard = 1;
    sprite.rotation[2] = 45.0f;  // replaced
    sprite.BuildWorldMatrix(&view.m[0][0]);
    KtVector forward{camera.target.x - camera.eye.x, camera.target.y - camera.eye.y, camera.target.z - camera.eye.z, 0};
    Vec3Normalize(&forward, &forward);
    KtVector face{sprite.world[8], sprite.world[9], sprite.world[10], 0};
    Vec3Normalize(&face, &face);
    EXPECT_NEAR(face.x, forward.x, 1e-4f);
    EXPECT_NEAR(face.y, forward.y, 1e-4f);
    EXPECT_NEAR(face.z, forward.z, 1e-4f);
  }
}

// A camera that shows scene (x, y) at virtual (960 + 100 x, 540 - 100 y),
// depth 5 - z; it refuses to map screen points when told to.
class FakeCameras final : public GameFontSpriteCameras {
 public:
  void GetViewClips(int32_t, float* fov, float* near_z, float* far_z) override {
    *fov = 45.0f;
    *near_z = 1.0f;
    *far_z = 100.0f;
  }
  bool GetCapturedViewMatrix(int32_t view, KtMatrix* out) override {
    if (view != 0) return false;
    *out = view_;
    return true;
  }
  bool ProjectToVirtualScreen(int32_t view, bool, const KtVector& p, KtVector* out) override {
    if (view < 0 || view > 2) return false;
    *out = KtVector{960.0f + 100.0f * p.x, 540.0f - 100.0f * p.y, 5.0f - p.z, 0.0f};
    return true;
  }
  bool MapScreenPoint(int32_t, float* xyz) override {
    xyz[0] += 1.0f;  // seen in the result
    return map_;
  }
  KtMatrix view_ = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  bool map_ = true;
};

TEST_F(FontSpriteDrawTest, HitTestsIn3D) {
  FakeCameras cameras;
  SetGameFontSpriteCameras(&cameras);
  GameFontSprite sprite(0, "3d");
  sprite.SetTextSimple(u"AB", nullptr, -1);
  sprite.visible = 1;
  sprite.draw_3d = 1;
  sprite.camera = 0;
  sprite.pivot_rotation[1] = 180.0f;  // the pivot's half turn undone: no pivot at all
  sprite.anchor = 0;  // A covers layout x 0-20, y 0-46: screen 960-980, 540-586
  const int32_t before = env_.commands().count;
  sprite.Draw3D(&env_, env_.root(), 0.0f);
  const auto commands = Commands(before);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(Stream(commands[0]).stride, 24u);
  EXPECT_EQ(Stream(commands[0]).count, 8u);

  struct Case {
    const char* what;
    float z;
    int32_t camera;
    float point[2];
    int32_t hit, source;
  };
  const Case cases[] = {
      {"on A", 0.0f, 0, {970.0f, 560.0f}, 1, 0},
      {"on B", 0.0f, 0, {990.0f, 560.0f}, 1, 1},
      {"beside the text", 0.0f, 0, {900.0f, 560.0f}, 0, -1},
      {"behind the camera", 6.0f, 0, {970.0f, 560.0f}, 0, -1},
      {"camera 5: the identity world, layout units as scene units", 0.0f, 5, {1960.0f, -1760.0f}, 1, 0},
  };
  for (const Case& c : cases) {
    sprite.position[2] = c.z;
    sprite.camera = c.camera;
    sprite.HandOverPlacement();  // as the window thread's next frame does
    int32_t source = -1;
    EXPECT_EQ(sprite.HitTestPoint(&source, nullptr, c.point), c.hit) << c.what;
    EXPECT_EQ(source, c.source) << c.what;
  }
  sprite.position[2] = 0.0f;
  sprite.camera = 0;
  sprite.HandOverPlacement();
  float corners[12];
  ASSERT_EQ(sprite.GetGlyphCorners(corners, 0), 1);
  EXPECT_NEAR(corners[0], 960.0f, 1e-3f);
  EXPECT_NEAR(corners[1], 540.0f, 1e-3f);
  EXPECT_NEAR(corners[2], 5.0f, 1e-3f);  // the depth
  float point[3];
  ASSERT_EQ(sprite.GetGlyphScreenPoint(point, 0), 1);
  EXPECT_NEAR(point[0], 971.0f, 1e-3f);  // the mean, mapped
  EXPECT_NEAR(point[1], 563.0f, 1e-3f);
  cameras.map_ = false;
  EXPECT_EQ(sprite.GetGlyphScreenPoint(point, 0), 0);
  cameras.map_ = true;
  sprite.position[2] = 5.0f;  // mean depth 0
  sprite.HandOverPlacement();
  EXPECT_EQ(sprite.GetGlyphScreenPoint(point, 0), 0);
  sprite.position[0] = 1.0f;
  sprite.position[2] = 0.0f;
  sprite.HandOverPlacement();
  float screen[2];
  sprite.GetScreenPosition(screen);
  EXPECT_NEAR(screen[0], 1060.0f, 1e-3f);
  EXPECT_NEAR(screen[1], 540.0f, 1e-3f);
}

// Extruded copies on the path move every corner towards its side's vanishing
// point by (n + 1) / count of depth times the whole-pixel distance.
TEST_F(FontSpriteDrawTest, PathExtrusionTowardsTheVanishingPoints) {
  GameFontSprite sprite(0, "extrude");
  sprite.SetTextSimple(u"A", nullptr, -1);
  sprite.visible = 1;
  sprite.path_mode = 1;
  sprite.rail_start[0][0] = 0;
  sprite.rail_start[0][1] = 100;
  sprite.rail_end[0][0] = 500;
  sprite.rail_end[0][1] = 100;
  sprite.rail_start[1][0] = 0;
  sprite.rail_start[1][1] = 146;
  sprite.rail_end[1][0] = 500;
  sprite.rail_end[1][1] = 146;
  sprite.extrude_enable = 1;
  sprite.extrude_count_in_use = 2;
  sprite.path_extrude_scale = 1.0f;
  sprite.path_extrude_fraction = 0.5f;
  // The glyph spans x 0-20, y 100-146; its side points are (0, 123) and (20, 123),
  // the vanishing points 46 further right: (46, 123) and (66, 123).
  const struct { float depth; float copy0_top_left[2], copy1_top_left[2]; } cases[] = {
      {0.0f, {0, 100}, {0, 100}},
      // distance from (0, 100) to (46, 123) is 51.43 -> 51; steps 25 and 51
      {1.0f, {22.36f, 111.18f}, {45.61f, 122.80f}},
  };
  for (const auto& c : cases) {
    sprite.extrude_depth = c.depth;
    sprite.Prepare2D();
    const FontCharDraw& d = sprite.draws[0];
    ASSERT_EQ(d.extrude_on, 1);
    EXPECT_NEAR(d.extrude[0].p[0][0], c.copy0_top_left[0], 0.02f) << c.depth;
    EXPECT_NEAR(d.extrude[0].p[0][1], c.copy0_top_left[1], 0.02f) << c.depth;
    EXPECT_NEAR(d.extrude[1].p[0][0], c.copy1_top_left[0], 0.02f) << c.depth;
    EXPECT_NEAR(d.extrude[1].p[0][1], c.copy1_top_left[1], 0.02f) << c.depth;
  }
  // In 2D the extrude list is drawn only in path mode: extrude, then main.
  const int32_t before = env_.commands().count;
  sprite.Draw(&env_, env_.root(), 0.0f);
  const auto commands = Commands(before);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(Stream(commands[0]).count, 8u);
  sprite.path_mode = 0;
  const int32_t plain = env_.commands().count;
  sprite.Draw(&env_, env_.root(), 0.0f);
  EXPECT_EQ(Commands(plain).size(), 1u);
}

// Built from the embedded image on first use, and again after a release.
TEST(FontSpriteShaderTest, BuiltFromTheEmbeddedImage) {
  for (int32_t round = 0; round < 2; ++round) {
    Kt2PixelShader* shader = GetFontSpritePixelShader();
    ASSERT_NE(shader, nullptr) << round;
    ASSERT_NE(shader->GetName(), nullptr);
    EXPECT_STREQ(shader->GetName(), kFontSpritePixelShaderName);
    EXPECT_EQ(GetFontSpritePixelShader(), shader);
    ReleaseFontSpritePixelShader();
  }
}

TEST(FontSpriteShaderTest, CoverageChannelPerFormat) {
  const struct { uint32_t format; int32_t channel; } cases[] = {
      {kKt2FormatR8, 0}, {kKt2FormatBc4, 0}, {kKt2FormatBc1, 1}, {kKt2FormatRgba8, 3}, {kKt2FormatBgra8, 3}};
  for (const auto& c : cases) {
    Kt2Texture texture;
    texture.CreateFromMemory("t", c.format, nullptr, 0, 8, 8, 0, kKt2TextureNoDevice, 1);
    float mask[4];
    FontSpriteCoverageChannel(&texture, mask);
    for (int32_t k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(mask[k], k == c.channel ? 1.0f : 0.0f) << c.format;
  }
}

}  // namespace
