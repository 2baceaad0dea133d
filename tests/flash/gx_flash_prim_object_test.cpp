// Flash shapes drawn on the null GPU: the commands, vertices, shaders and
// blend states a shape records for flat and textured quads, colour terms,
// texture sources and directives, masks in both techniques, and 3D; plus the
// shape's directives, scrolling, size and its repository.
#include "flash/gx_flash_prim_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "flash/game_flash_draw_record.h"
#include "flash/game_flash_draw_services.h"
#include "flash/game_flash_resource.h"
#include "flash/gx_flash_player.h"
#include "flash/gx_flash_prim_draw.h"
#include "flash/gx_flash_prim_repository.h"
#include "flash_draw_fixture.h"
#include "graphics/builtin_vertex_declarations.h"
#include "graphics/camera_block.h"
#include "graphics/render_target.h"
#include "graphics/screen_units.h"
#include "support/flash_file_builder.h"

namespace {

constexpr float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

class GxFlashPrimTest : public FlashDrawFixture {
 protected:
  void SetUp() override {
    FlashDrawFixture::SetUp();
    red_ = MakeTexture(0xFF0000FFu);
    green_ = MakeTexture(0xFF00FF00u);
    textures_table_[0] = red_;
    textures_table_[1] = nullptr;  // a slot whose texture is missing
    textures_table_[2] = green_;
    context_.textures = textures_table_;
    context_.sources = sources_;
    context_.texture_count = 3;
    GxFlashSetAlphaClearPending(false);
  }

  // One prim named `name` drawing `quads` with the fixture's context.
  void Draw(std::vector<GameFlashQuad> quads, const char* name = nullptr, const float* color8 = nullptr,
            bool mask = false, const GameFlashDrawParams* parent = nullptr, uint32_t own_flags = 0) {
    GxFlashPrimRepository repository(nullptr);
    GxFlashPrimObject* prim = repository.Create(nullptr, name, 0, kIdentity, color8, mask);
    ASSERT_NE(prim, nullptr);
    prim->OwnParams().flags |= own_flags;
    prim->DrawQuads(env_.GetPassNode(kKtPassRender), parent, 0.5f, quads.data(), int32_t(quads.size()), context_);
  }

  Kt2Texture* red_ = nullptr;
  Kt2Texture* green_ = nullptr;
  Kt2Texture* textures_table_[3] = {};
  int32_t sources_[3][2] = {{-1, 0}, {-1, 0}, {-1, 0}};
  GxFlashPrimDrawContext context_;
};

TEST_F(GxFlashPrimTest, FlatQuadRecordsClipSpaceVerticesAndPackedColour) {
  // Red 0x80 and over saturate (x2), green 0x40 gives 128, blue 0x20 64, alpha 0x10 32.
  Draw({{-1, 0xC0402010u, 480, 1440, 270, 810}});
  const auto commands = Commands();
  ASSERT_EQ(commands.size(), 1u);
  const KtDrawCommand* c = commands[0];
  EXPECT_EQ(c->node, env_.GetPassNode(kKtPassRender));
  EXPECT_EQ(c->sort_key, 0.5f);
  EXPECT_EQ(VertexShader(c), GetBuiltinVertexShader(6));
  EXPECT_EQ(PixelShader(c), GetFlashPixelShader(kFlashPsColor));
  EXPECT_EQ(c->pipeline->streams[0]->stride, 12);
  EXPECT_EQ(c->pipeline->shaders->declaration, GetVertexDeclarationP2C());
  EXPECT_EQ(c->pipeline->draws[0]->primitive, 5);  // triangle strip
  EXPECT_EQ(c->pipeline->draws[0]->count, 4u);
  const float expected[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
  for (int v = 0; v < 4; ++v) {
    const std::vector<float> vertex = Vertex(c, v);
    EXPECT_FLOAT_EQ(vertex[0], expected[v][0]) << v;
    EXPECT_FLOAT_EQ(vertex[1], expected[v][1]) << v;
    EXPECT_EQ(VertexColor(c, v, 2), 0x204080FFu) << v;  // bytes red, green, blue, alpha
  }
  const float* add = Constant(c, "_kt_color", true);
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add[0], 0.0f);
  EXPECT_EQ(add[3], 0.0f);
  EXPECT_EQ(WriteMask(c), 7);  // colour only
  EXPECT_EQ(FixedByte(c, 2), 0x54);  // source alpha, inverse source alpha
  EXPECT_EQ(env_.state_depth(), 0);
}

TEST_F(GxFlashPrimTest, TexturedQuadsPickTheirTextureShaderAndSampler) {
  struct Case {
    const char* what;
    int32_t slot;
    int32_t source_kind;  // of slot 0
    uint32_t own_flags;
    const char* name;
    const Kt2Texture* texture;  // null: nothing drawn
    int32_t pixel_shader;
    int address, filter;
    float u0, u1, v0, v1;
  };
  KtRenderTargetRecord record;
  record.name = "half capture";
  record.width = 8;
  record.height = 8;
  KtRenderTarget* capture = new KtRenderTarget(record);
  struct Screens : GameFlashDrawServices {
    KtRenderTarget* capture = nullptr;
    KtRenderTarget* GetHalfCaptureTexture() override { return capture; }
  } screens;
  screens.capture = capture;
  GameSetFlashDrawServices(&screens);
  const Kt2Texture* screen = GameGetFlashSourceTexture(4, 0);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GameGetFlashSourceTexture(4, 1), screen);  // one item per target
  EXPECT_EQ(static_cast<const Kt2Texture*>(screen)->GetView(), capture->GetViewWrapper());
  EXPECT_EQ(GameGetFlashSourceTexture(2, 0), nullptr);  // the shell has no such capture
  EXPECT_EQ(GameGetFlashSourceTexture(5, 0), nullptr);  // no such kind
  const Case cases[] = {
      {"slot texture", 0, -1, 0, nullptr, red_, kFlashPsTexture, 2, 1, 0, 1, 0, 1},
      {"another slot", 2, -1, 0, nullptr, green_, kFlashPsTexture, 2, 1, 0, 1, 0, 1},
      {"grey scale", 0, -1, kGameFlashDrawGrayScale, nullptr, red_, kFlashPsGrayScale, 2, 1, 0, 1, 0, 1},
      {"point sampling", 0, -1, kGameFlashDrawPointSample, nullptr, red_, kFlashPsTexture, 2, 0, 0, 1, 0, 1},
      {"missing texture", 1, -1, 0, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0},
      {"slot past the table", 3, -1, 0, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0},
      // Kind 4: the half capture replaces the slot's texture; its alpha is ignored.
      {"screen texture source", 0, 4, 0, nullptr, screen, kFlashPsAlphaReplace, 2, 1, 0, 1, 0, 1},
      {"grey screen texture", 0, 4, kGameFlashDrawGrayScale, nullptr, screen, kFlashPsGrayScaleAlphaReplace, 2, 1, 0, 1,
       0, 1},
      // A source whose texture the server does not have falls back to the slot.
      {"empty screen texture", 0, 2, 0, nullptr, red_, kFlashPsTexture, 2, 1, 0, 1, 0, 1},
      // "_uv_" with only l: right 1, top 0, bottom 1 kept; wrap addressing.
      {"uv left only", 0, -1, 0, "panel_uv_l250", red_, kFlashPsTexture, 0, 1, 0.25f, 1, 0, 1},
      {"uv rectangle", 0, -1, 0, "x_uv_l100r900t-200b1500_more", red_, kFlashPsTexture, 0, 1, 0.1f, 0.9f, -0.2f, 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    env_.EndFrame();
    env_.BeginFrame();
    ASSERT_NE(env_.InitRenderState(), nullptr);
    sources_[0][0] = c.source_kind;
    Draw({{c.slot, 0x80808080u, 0, 1920, 0, 1080}}, c.name, nullptr, false, nullptr, c.own_flags);
    const auto commands = Commands();
    if (c.texture == nullptr) {
      EXPECT_TRUE(commands.empty());
      continue;
    }
    ASSERT_EQ(commands.size(), 1u);
    const KtDrawCommand* cmd = commands[0];
    EXPECT_EQ(VertexShader(cmd), GetBuiltinVertexShader(3));
    EXPECT_EQ(PixelShader(cmd), GetFlashPixelShader(c.pixel_shader));
    ASSERT_NE(cmd->pipeline->textures[0], nullptr);
    EXPECT_EQ(cmd->pipeline->textures[0]->texture, c.texture);
    EXPECT_EQ(cmd->pipeline->textures[0]->sampler->address[0], c.address);
    EXPECT_EQ(cmd->pipeline->textures[0]->sampler->filter[0], c.filter);
    EXPECT_EQ(cmd->pipeline->streams[0]->stride, 20);
    const float uv[4][2] = {{c.u0, c.v0}, {c.u1, c.v0}, {c.u0, c.v1}, {c.u1, c.v1}};
    for (int v = 0; v < 4; ++v) {
      const std::vector<float> vertex = Vertex(cmd, v);
      EXPECT_FLOAT_EQ(vertex[3], uv[v][0]) << v;
      EXPECT_FLOAT_EQ(vertex[4], uv[v][1]) << v;
      EXPECT_EQ(VertexColor(cmd, v, 2), 0xFFFFFFFFu);  // 0x80 x 2 saturates
    }
  }
  // A parent's texture source selects a screen texture the same way.
  env_.EndFrame();
  env_.BeginFrame();
  ASSERT_NE(env_.InitRenderState(), nullptr);
  sources_[0][0] = -1;
  GameFlashDrawParams parent;
  parent.flags = kGameFlashDrawTextureSource;
  parent.texture_kind = 4;
  Draw({{0, 0x80808080u, 0, 100, 0, 100}}, nullptr, nullptr, false, &parent);
  ASSERT_EQ(Commands().size(), 1u);
  EXPECT_EQ(Commands()[0]->pipeline->textures[0]->texture, screen);
  EXPECT_EQ(PixelShader(Commands()[0]), GetFlashPixelShader(kFlashPsAlphaReplace));
  GameSetFlashDrawServices(nullptr);
  GameReleaseFlashSourceTextures();
  KtReleaseRenderTarget(capture);
}

TEST_F(GxFlashPrimTest, ColourTransformsReachTheVertexColourAndAddConstant) {
  struct Case {
    const char* what;
    uint32_t quad_color;
    float color8[8];
    size_t commands;
    uint32_t vertex_color;
    float add_alpha;
  };
  const Case cases[] = {
      // 0xFF with an alpha multiplier of 0.5 still draws at full alpha (2 x 0.5 = 1).
      {"half alpha of a doubled byte", 0xFFFFFFFFu, {1, 1, 1, 0.5f, 0, 0, 0, 0}, 1, 0xFFFFFFFFu, 0},
      {"a quarter scales 0x80 down", 0x80808080u, {0.25f, 0.5f, 1, 1, 0, 0, 0, 0}, 1, 0xFFFF8040u, 0},
      {"add goes to the constant", 0x00000080u, {1, 1, 1, 1, 0.5f, 0, 0, 0.25f}, 1, 0xFF000000u, 0.25f},
      // Alpha multiply + add exactly 0: not drawn; a tiny positive sum is.
      {"transparent", 0xFFFFFF00u, {1, 1, 1, 1, 0, 0, 0, 0}, 0, 0, 0},
      {"zeroed alpha", 0xFFFFFFFFu, {1, 1, 1, 0, 0, 0, 0, 0}, 0, 0, 0},
      {"tiny add", 0xFFFFFF00u, {1, 1, 1, 1, 0, 0, 0, 1e-6f}, 1, 0x00FFFFFFu, 1e-6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    env_.EndFrame();
    env_.BeginFrame();
    ASSERT_NE(env_.InitRenderState(), nullptr);
    Draw({{-1, c.quad_color, 0, 100, 0, 100}}, nullptr, c.color8);
    const auto commands = Commands();
    ASSERT_EQ(commands.size(), c.commands);
    if (c.commands == 0) continue;
    EXPECT_EQ(VertexColor(commands[0], 0, 2), c.vertex_color);
    const float* add = Constant(commands[0], "_kt_color", true);
    ASSERT_NE(add, nullptr);
    EXPECT_FLOAT_EQ(add[3], c.add_alpha);
  }
}

TEST_F(GxFlashPrimTest, NestedParametersMoveTheQuad) {
  // Own matrix: scale 2 and move (100, 0); the parent moves by (960, 540) and its colour halves red.
  GameFlashDrawParams parent;
  const float parent_matrix[9] = {1, 0, 0, 0, 1, 0, 960, 540, 1};
  parent.SetTransform(parent_matrix);
  parent.color_multiply[0] = 0.5f;
  GxFlashPrimRepository repository(nullptr);
  const float own[9] = {2, 0, 0, 0, 2, 0, 100, 0, 1};
  GxFlashPrimObject* prim = repository.Create(nullptr, nullptr, 0, own, nullptr, false);
  const GameFlashQuad quad = {-1, 0x808080FFu, 0, 240, 0, 135};
  prim->DrawQuads(nullptr, &parent, 0.0f, &quad, 1, context_);
  const auto commands = Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0]->node, env_.GetPassNode(kKtPassRender));  // null node: the state's
  // (0, 0) -> (100, 0) -> (1060, 540); (240, 135) -> (580, 270) -> (1540, 810).
  float x0, y0, x3, y3;
  ScreenToClip(1060, 540, &x0, &y0);
  ScreenToClip(1540, 810, &x3, &y3);
  EXPECT_FLOAT_EQ(Vertex(commands[0], 0)[0], x0);
  EXPECT_FLOAT_EQ(Vertex(commands[0], 0)[1], y0);
  EXPECT_FLOAT_EQ(Vertex(commands[0], 3)[0], x3);
  EXPECT_FLOAT_EQ(Vertex(commands[0], 3)[1], y3);
  EXPECT_EQ(VertexColor(commands[0], 0, 2) & 0xFF, 128u);  // red 1.0 x 0.5
}

TEST_F(GxFlashPrimTest, BlendStateFollowsTheFlags) {
  struct Case {
    const char* what;
    uint32_t flags;
    int32_t clip_mask_mode;
    int write_mask;
    bool blend_on;
    uint8_t color_factors, alpha_factors, ops;  // nibbles: source low, destination high
  };
  const Case cases[] = {
      {"mask, subtract", kGameFlashDrawIsMask | kGameFlashDrawBlendSubtract, 0, 8, true, 0x04, 0x54, 0x11},
      {"mask, plain", kGameFlashDrawIsMask, 0, 8, true, 0x08, 0x08, 0x00},
      {"mask, additive", kGameFlashDrawIsMask | kGameFlashDrawBlendAdd2, 0, 8, true, 0x01, 0x14, 0x00},
      // 0x400 wins over 0x800.
      {"mask, both additive and subtract", kGameFlashDrawIsMask | kGameFlashDrawBlendAdd | kGameFlashDrawBlendSubtract,
       0, 8, true, 0x01, 0x14, 0x00},
      {"under a mask, subtract", kGameFlashDrawUnderMask | kGameFlashDrawBlendSubtract, 0, 7, false, 0x08, 0x98, 0x11},
      {"under a mask, plain", kGameFlashDrawUnderMask, 0, 7, false, 0x98, 0x98, 0x00},
      {"under a mask, additive", kGameFlashDrawUnderMask | kGameFlashDrawBlendAdd, 0, 7, false, 0x18, 0x01, 0x00},
      // The mask-texture technique draws objects under a mask normally.
      {"under a mask, clip mask mode", kGameFlashDrawUnderMask, 1, 7, false, 0x54, 0x54, 0x00},
      {"normal, subtract", kGameFlashDrawBlendSubtract, 0, 7, false, 0x04, 0x54, 0x11},
      {"normal, subtract over additive 2", kGameFlashDrawBlendSubtract | kGameFlashDrawBlendAdd2, 0, 7, false, 0x04,
       0x54, 0x11},
      {"normal, plain, alpha written", kGameFlashDrawWriteAlpha, 0, 15, false, 0x54, 0x54, 0x00},
      {"normal, additive", kGameFlashDrawBlendAdd2, 0, 7, false, 0x14, 0x01, 0x00},
  };
  // A flat quad a case, each in its own command; the blend switch is off
  // outside them, so a quad that leaves it alone records it off.
  env_.SetBlendEnable(0, 0);
  GameFlashDrawRecord record;
  const float corners[4][2] = {{0, 0}, {100, 0}, {0, 100}, {100, 100}};
  std::memcpy(record.corners, corners, sizeof(corners));
  record.color_multiply[0] = record.color_multiply[3] = 1.0f;
  size_t drawn = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GxFlashSetAlphaClearPending(false);
    record.flags = c.flags;
    context_.clip_mask_mode = c.clip_mask_mode;
    GxFlashDrawRecordQuad(&env_, env_.GetPassNode(kKtPassRender), 0.5f, record, context_);
    const auto commands = Commands();
    ASSERT_EQ(commands.size(), ++drawn);
    const KtDrawCommand* cmd = commands.back();
    EXPECT_EQ(WriteMask(cmd), c.write_mask);
    EXPECT_EQ(BlendOn(cmd), c.blend_on);  // left alone except for masks
    EXPECT_EQ(FixedByte(cmd, 2), c.color_factors);
    EXPECT_EQ(FixedByte(cmd, 3), c.alpha_factors);
    EXPECT_EQ(FixedByte(cmd, 6), c.ops);
  }
}

TEST_F(GxFlashPrimTest, AlphaClearMakesTheNextPlainMaskReplace) {
  GameFlashDrawParams clear_flag;
  clear_flag.flags = kGameFlashDrawAlphaClear;
  // The clear quad, then two plain masks: replace, then multiply again.
  Draw({{-1, 0xFFFFFFFFu, 0, 1920, 0, 1080}}, nullptr, nullptr, false, &clear_flag);
  EXPECT_TRUE(GxFlashAlphaClearPending());
  Draw({{-1, 0xFFFFFFFFu, 0, 960, 0, 540}}, nullptr, nullptr, true);
  EXPECT_FALSE(GxFlashAlphaClearPending());
  Draw({{-1, 0xFFFFFFFFu, 0, 480, 0, 270}}, nullptr, nullptr, true);
  const auto commands = Commands();
  ASSERT_EQ(commands.size(), 3u);
  const KtDrawCommand* clear = commands[0];
  EXPECT_EQ(VertexShader(clear), GetBuiltinVertexShader(4));
  EXPECT_EQ(PixelShader(clear), GetBuiltinPixelShader(0));
  EXPECT_EQ(clear->pipeline->streams[0]->stride, 8);
  EXPECT_EQ(WriteMask(clear), 8);
  EXPECT_EQ(FixedByte(clear, 2), 0x00);
  EXPECT_EQ(FixedByte(clear, 3), 0x00);
  const float* color = Constant(clear, "_kt_color", false);
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color[3], 0.0f);
  EXPECT_FLOAT_EQ(Vertex(clear, 3)[0], 1.0f);
  EXPECT_FLOAT_EQ(Vertex(clear, 3)[1], -1.0f);
  EXPECT_EQ(FixedByte(commands[1], 2), 0x01);  // one, zero: replace
  EXPECT_EQ(FixedByte(commands[2], 2), 0x08);  // destination alpha, zero: multiply
  EXPECT_EQ(WriteMask(commands[1]), 8);
}

TEST_F(GxFlashPrimTest, ObjectsUnderAMaskAlphaTestAgainstTheThreshold) {
  context_.mask_threshold = 51;
  GameFlashDrawParams under;
  under.flags = kGameFlashDrawUnderMask;
  Draw({{0, 0xFFFFFFFFu, 0, 100, 0, 100}}, nullptr, nullptr, false, &under);
  Draw({{0, 0xFFFFFFFFu, 0, 100, 0, 100}}, nullptr, nullptr, false, &under, kGameFlashDrawGrayScale);
  // A mask drawn inside another mask's range is a mask, not an object under it.
  Draw({{0, 0xFFFFFFFFu, 0, 100, 0, 100}}, nullptr, nullptr, true, &under);
  const auto commands = Commands();
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(PixelShader(commands[0]), GetFlashPixelShader(kFlashPsAlphaTest));
  const float* alpha = Constant(commands[0], "_kt_alpha", true);
  ASSERT_NE(alpha, nullptr);
  EXPECT_FLOAT_EQ(alpha[0], 0.2f);
  EXPECT_EQ(FixedByte(commands[0], 2), 0x98);  // colour blended by destination alpha
  EXPECT_EQ(PixelShader(commands[1]), GetFlashPixelShader(kFlashPsGrayScaleAlphaTest));
  EXPECT_EQ(PixelShader(commands[2]), GetFlashPixelShader(kFlashPsTexture));
  EXPECT_EQ(WriteMask(commands[2]), 8);
}

TEST_F(GxFlashPrimTest, MaskTextureTechniqueHandsTheMaskToObjectsUnderIt) {
  GxFlashClipMaskState clip;
  context_.clip_mask_mode = 1;
  context_.clip_mask = &clip;
  // The mask: texture slot 2 over virtual (480, 270) - (1440, 810).
  Draw({{2, 0xFFFFFFFFu, 480, 1440, 270, 810}}, nullptr, nullptr, true);
  EXPECT_EQ(clip.texture, green_);
  EXPECT_FLOAT_EQ(clip.display_corners[0][0], 240.0f);  // display pixels at 960 x 540
  EXPECT_FLOAT_EQ(clip.display_corners[3][1], 405.0f);
  GameFlashDrawParams under;
  under.flags = kGameFlashDrawUnderMask;
  Draw({{0, 0xFFFFFFFFu, 0, 1920, 0, 1080}}, nullptr, nullptr, false, &under);
  // A flat quad under the mask has no texture to sample the mask with.
  Draw({{-1, 0xFFFFFFFFu, 0, 1920, 0, 1080}}, nullptr, nullptr, false, &under);
  const auto commands = Commands();
  ASSERT_EQ(commands.size(), 3u);
  const KtDrawCommand* c = commands[1];
  EXPECT_EQ(VertexShader(c), GetFlashVertexShader(kFlashVsAtMask));
  EXPECT_EQ(PixelShader(c), GetFlashPixelShader(kFlashPsAtMask));
  ASSERT_NE(c->pipeline->textures[1], nullptr);
  EXPECT_EQ(c->pipeline->textures[1]->texture, green_);
  EXPECT_EQ(c->pipeline->textures[1]->sampler->address[0], 2);
  const float* ex0 = Constant(c, "mask_position_ex0", false);
  const float* ex3 = Constant(c, "mask_position_ex3", false);
  ASSERT_NE(ex0, nullptr);
  ASSERT_NE(ex3, nullptr);
  EXPECT_FLOAT_EQ(ex0[0], -0.5f);
  EXPECT_FLOAT_EQ(ex0[1], 0.5f);
  EXPECT_FLOAT_EQ(ex3[0], 0.5f);
  EXPECT_FLOAT_EQ(ex3[1], -0.5f);
  const float* p1 = Constant(c, "mask_position1", true);
  ASSERT_NE(p1, nullptr);
  EXPECT_FLOAT_EQ(p1[0], 720.0f);
  EXPECT_FLOAT_EQ(p1[1], 135.0f);
  EXPECT_EQ(WriteMask(c), 7);
  EXPECT_EQ(PixelShader(commands[2]), GetFlashPixelShader(kFlashPsColor));
}

TEST_F(GxFlashPrimTest, ThreeDimensionalQuadsUseTheWorldViewProjection) {
  const float world[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
  context_.is_3d = 1;
  context_.world_matrix = world;
  Draw({{-1, 0xFFFFFFFFu, 0, 10, 0, 20}, {0, 0xFFFFFFFFu, 0, 10, 0, 20}});
  const auto commands = Commands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(VertexShader(commands[0]), GetBuiltinVertexShader(16));
  EXPECT_EQ(commands[0]->pipeline->streams[0]->stride, 16);
  EXPECT_EQ(VertexShader(commands[1]), GetBuiltinVertexShader(13));
  EXPECT_EQ(commands[1]->pipeline->streams[0]->stride, 24);
  // Plane positions, not clip space: corner 3 is (10, 20, 0).
  const std::vector<float> v3 = Vertex(commands[1], 3);
  EXPECT_EQ(v3[0], 10.0f);
  EXPECT_EQ(v3[1], 20.0f);
  EXPECT_EQ(v3[2], 0.0f);
  // The matrix is world x view x projection of the state's camera.
  const float* wvp = Constant(commands[0], "_kt_world_view_projection_matrix", false);
  ASSERT_NE(wvp, nullptr);
  env_.UpdateViewProjection();
  const KtMatrix& vp = env_.camera()->matrices[kKtCameraViewProjection];
  EXPECT_FLOAT_EQ(wvp[0], 2.0f * vp.m[0][0]);
  EXPECT_FLOAT_EQ(wvp[5], 2.0f * vp.m[1][1]);
  EXPECT_FLOAT_EQ(wvp[14], 3.0f * vp.m[2][2] + vp.m[3][2]);  // translation row through the projection
}

TEST_F(GxFlashPrimTest, DrawReadsItsShapeRecordThroughThePlayer) {
  // Shape 0: two flat quads; shape 1: none. The player lends its mask threshold and mask state.
  q7test::FlashFileBuilder builder;
  builder.AddShape({{-1, 0x80000080u, 0, 960, 0, 540}, {-1, 0x00800080u, 960, 1920, 540, 1080}});
  builder.AddShape({});
  builder.AddMain({});
  const std::vector<uint8_t> image = builder.Build();
  std::unique_ptr<GameFlashResource> data(GameFlashResource::Create(image.data(), image.size(), "shapes"));
  ASSERT_NE(data, nullptr);
  GxFlashPlayer player(data.get(), nullptr, 0, "shapes");
  struct Listener : GxFlashPlayerEventListener {
    void OnPrimCreated(GxFlashPlayer*, GxFlashPrimObject* prim) override { created.push_back(prim); }
    void OnPrimReleased(GxFlashPlayer*, GxFlashPrimObject* prim) override { released.push_back(prim); }
    std::vector<GxFlashPrimObject*> created, released;
  } listener;
  ASSERT_TRUE(player.AddListener(&listener));
  GxFlashPrimRepository repository(&player);
  GxFlashPrimObject* two = repository.Create(nullptr, nullptr, 0, kIdentity, nullptr, false);
  GxFlashPrimObject* none = repository.Create(nullptr, nullptr, 1, kIdentity, nullptr, false);
  GxFlashPrimObject* missing = repository.Create(nullptr, nullptr, 9, kIdentity, nullptr, false);
  EXPECT_EQ(listener.created, (std::vector<GxFlashPrimObject*>{two, none, missing}));
  two->Draw(env_.GetPassNode(kKtPassRender), nullptr, 0.25f);
  none->Draw(env_.GetPassNode(kKtPassRender), nullptr, 0.25f);
  missing->Draw(env_.GetPassNode(kKtPassRender), nullptr, 0.25f);  // no such record: nothing
  // The two quads of shape 0 share their state: one quad list, each quad's
  // vertices going round it from the top-right corner.
  const auto commands = Commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0]->pipeline->draws[0]->primitive, 7);
  EXPECT_EQ(commands[0]->pipeline->streams[0]->count, 8u);
  EXPECT_EQ(VertexColor(commands[0], 0, 2), 0xFF0000FFu);
  EXPECT_EQ(VertexColor(commands[0], 4, 2), 0xFF00FF00u);
  EXPECT_FLOAT_EQ(Vertex(commands[0], 7)[0], 0.0f);  // the second quad's top-left: (960, 540) is the centre
  EXPECT_FLOAT_EQ(Vertex(commands[0], 7)[1], 0.0f);
  float size[2] = {0, 0};
  two->GetSize(size, true);
  EXPECT_FLOAT_EQ(size[0], 960.0f);
  EXPECT_FLOAT_EQ(size[1], 540.0f);
  missing->GetSize(size, false);
  EXPECT_FLOAT_EQ(size[0], 0.0f);
  none->Reset();
  EXPECT_EQ(listener.released, (std::vector<GxFlashPrimObject*>{none}));
  EXPECT_EQ(repository.count(), 2);
}

TEST_F(GxFlashPrimTest, ConsecutiveQuadsWithOneStateShareACommandInTheirOrder) {
  // In a batch scope (as a player's tree draws): A and B share a state; C's
  // colour add differs; D is A's state again, then a textured quad; an alpha
  // clear; E; a command of someone else (who flushes first); F; G at another
  // sort key; and the scope's end, which records what waits.
  const float add[8] = {1, 1, 1, 1, 0, 0, 0.5f, 0};
  GameFlashDrawParams clear;
  clear.flags = kGameFlashDrawAlphaClear;
  KtPassNode* node = env_.GetPassNode(kKtPassRender);
  {
    GxFlashQuadBatchScope scope;
    Draw({{-1, 0x10000080u, 0, 10, 0, 10}});                                  // A
    Draw({{-1, 0x20000080u, 0, 10, 0, 10}});                                  // B
    Draw({{-1, 0x30000080u, 0, 10, 0, 10}}, nullptr, add);                    // C
    Draw({{-1, 0x40000080u, 0, 10, 0, 10}, {0, 0x50000080u, 0, 10, 0, 10}});  // D, textured
    Draw({{-1, 0xFFFFFFFFu, 0, 10, 0, 10}}, nullptr, nullptr, false, &clear);
    Draw({{-1, 0x60000080u, 0, 10, 0, 10}});  // E
    GxFlashFlushQuads();
    env_.AddDrawCommand(node, 0.75f, 0);
    Draw({{-1, 0x70000080u, 0, 10, 0, 10}});  // F
    GxFlashPrimRepository repository(nullptr);
    const GameFlashQuad g = {-1, 0x80000080u, 0, 10, 0, 10};
    repository.Create(nullptr, nullptr, 0, kIdentity, nullptr, false)->DrawQuads(node, nullptr, 0.25f, &g, 1, context_);
    EXPECT_EQ(Commands().size(), 8u);  // G waits
  }
  const auto commands = Commands();
  ASSERT_EQ(commands.size(), 9u);
  // The red byte of each quad's first vertex names the quad (the byte x 2).
  auto reds = [](const KtDrawCommand* c) {
    std::vector<uint32_t> out;
    for (uint32_t v = 0; v < c->pipeline->streams[0]->count; v += 4) out.push_back(VertexColor(c, int(v), 2) & 0xFF);
    return out;
  };
  EXPECT_EQ(reds(commands[0]), (std::vector<uint32_t>{0x20, 0x40}));  // A, B: one quad list
  EXPECT_EQ(commands[0]->pipeline->draws[0]->primitive, 7);
  EXPECT_EQ(commands[0]->pipeline->draws[0]->count, 8u);
  EXPECT_EQ(reds(commands[1]), (std::vector<uint32_t>{0x60}));  // C alone: a strip
  EXPECT_EQ(commands[1]->pipeline->draws[0]->primitive, 5);
  EXPECT_EQ(reds(commands[2]), (std::vector<uint32_t>{0x80}));  // D
  EXPECT_EQ(commands[3]->pipeline->streams[0]->stride, 20);     // the textured quad
  EXPECT_EQ(VertexShader(commands[4]), GetBuiltinVertexShader(4));  // the alpha clear
  EXPECT_EQ(reds(commands[5]), (std::vector<uint32_t>{0xC0}));  // E
  EXPECT_EQ(commands[6]->sort_key, 0.75f);                      // the other command
  EXPECT_EQ(reds(commands[7]), (std::vector<uint32_t>{0xE0}));  // F
  EXPECT_EQ(reds(commands[8]), (std::vector<uint32_t>{0xFF}));  // G
  EXPECT_EQ(commands[8]->sort_key, 0.25f);
  EXPECT_EQ(env_.state_depth(), 0);
}

TEST(GxFlashPrimObject, DirectivesScrollingAndSize) {
  struct Case {
    const char* name;
    uint8_t flags;
    float rect[4];  // left, right, top, bottom
    float speed[2];
  };
  const Case cases[] = {
      {nullptr, 0, {0, 1, 0, 1}, {0, 0}},
      {"plain_name", 0, {0, 1, 0, 1}, {0, 0}},
      {"bar_uv_l250", kGxFlashPrimTexRect, {0.25f, 1, 0, 1}, {0, 0}},
      {"bar_uv_r500b-1000q7", kGxFlashPrimTexRect, {0, 0.5f, 0, -1}, {0, 0}},  // unknown letters skipped
      {"sky_scroll_x200y-50", kGxFlashPrimScroll, {0, 1, 0, 1}, {0.2f, -0.05f}},
      {"sky_uv_t100_scroll_y10", kGxFlashPrimTexRect | kGxFlashPrimScroll, {0, 1, 0.1f, 1}, {0, 0.01f}},
  };
  for (const Case& c : cases) {
    GxFlashPrimObject prim(nullptr, nullptr);
    prim.Setup(nullptr, c.name, 7, nullptr, nullptr, false);
    SCOPED_TRACE(c.name != nullptr ? c.name : "(no name)");
    EXPECT_EQ(prim.directive_flags(), c.flags);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(prim.tex_rect()[i], c.rect[i]) << i;
    EXPECT_FLOAT_EQ(prim.scroll_speed()[0], c.speed[0]);
    EXPECT_FLOAT_EQ(prim.scroll_speed()[1], c.speed[1]);
    EXPECT_EQ(prim.character_id(), 7);
    EXPECT_TRUE(prim.IsInUse());
  }

  // Offsets wrap into [-1, 1): 0.9 + 0.2 becomes -0.9.
  GxFlashPrimObject sky(nullptr, nullptr);
  sky.Setup(nullptr, "s_scroll_x200", 0, nullptr, nullptr, false);
  for (int i = 0; i < 4; ++i) sky.Update();
  EXPECT_NEAR(sky.scroll_offset()[0], 0.8f, 1e-6f);
  sky.Update();
  EXPECT_NEAR(sky.scroll_offset()[0], -1.0f, 1e-6f);
  GxFlashPrimObject still(nullptr, nullptr);
  still.Setup(nullptr, "s", 0, nullptr, nullptr, false);
  still.Update();
  EXPECT_EQ(still.scroll_offset()[0], 0.0f);

  // Size: the largest quad, scaled by the matrix and the own scale override.
  const float matrix[9] = {2, 0, 0, 0, 0.5f, 0, 30, 40, 1};
  GxFlashPrimObject prim(nullptr, nullptr);
  prim.Setup(nullptr, nullptr, 0, matrix, nullptr, true);
  EXPECT_EQ(prim.OwnParams().flags, uint32_t{kGameFlashDrawIsMask});
  const GameFlashQuad quads[2] = {{-1, 0, 10, 110, 0, 40}, {-1, 0, 50, 0, 0, 300}};
  float size[2] = {0, 0};
  prim.GetSizeOf(quads, 2, size, true);
  EXPECT_FLOAT_EQ(size[0], 200.0f);
  EXPECT_FLOAT_EQ(size[1], 150.0f);
  // Merged, a larger input wins before the scaling; unmerged it is ignored.
  size[0] = 500, size[1] = 10;
  prim.GetSizeOf(quads, 2, size, true);
  EXPECT_FLOAT_EQ(size[0], 1000.0f);
  EXPECT_FLOAT_EQ(size[1], 150.0f);
  size[0] = 500, size[1] = 10;
  prim.GetSizeOf(quads, 2, size, false);
  EXPECT_FLOAT_EQ(size[0], 200.0f);
  // No quads: the input scaled, by the own scale override too.
  size[0] = 10, size[1] = 10;
  prim.OwnParams().flags |= kGameFlashDrawScaleOverride;
  prim.OwnParams().scale[0] = 3, prim.OwnParams().scale[1] = 2;
  prim.GetSizeOf(nullptr, 0, size, true);
  EXPECT_FLOAT_EQ(size[0], 60.0f);
  EXPECT_FLOAT_EQ(size[1], 10.0f);
}

TEST(GxFlashPrimRepository, KeepsLivePrimsInCreationOrder) {
  GxFlashPrimRepository repository(nullptr);
  GxFlashPrimObject* a = repository.Create(nullptr, "a", 1, nullptr, nullptr, false);
  GxFlashPrimObject* b = repository.Create(nullptr, "b", 2, nullptr, nullptr, false);
  GxFlashPrimObject* c = repository.Create(nullptr, "c", 3, nullptr, nullptr, false);
  ASSERT_EQ(repository.count(), 3);
  EXPECT_EQ(repository.first(), a);
  EXPECT_EQ(a->next(), b);
  repository.Release(b);
  EXPECT_EQ(repository.count(), 2);
  EXPECT_EQ(a->next(), c);
  // Reset returns the prim to its repository, which deletes it.
  a->Reset();
  EXPECT_EQ(repository.first(), c);
  EXPECT_EQ(repository.count(), 1);
  // A prim the list does not hold is deleted all the same (the sanitizers check).
  repository.Release(new GxFlashPrimObject(nullptr, &repository));
  EXPECT_EQ(repository.count(), 1);
  repository.Release(nullptr);
}

}  // namespace
