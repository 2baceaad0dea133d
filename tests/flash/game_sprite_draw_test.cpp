// Sprites drawn on the null GPU: the vertices, declarations, shaders, blend
// and sampler states each shape kind records, the drawing condition, mask
// group batches and the 3D path.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "flash/game_flash_draw_services.h"
#include "flash/game_sprite.h"
#include "flash/game_sprite_manager.h"
#include "graphics/builtin_vertex_declarations.h"
#include "graphics/render_target.h"
#include "sprite_test_host.h"
#include "text/game_font_sprite_shader.h"

namespace {

class GameSpriteDrawTest : public SpriteTest {
 protected:
  KtPassNode* Node() const { return env_.GetPassNode(kKtPassRender); }
  // Clip-space position of a point of the 1920 x 1080 virtual screen.
  static std::vector<float> Clip(float x, float y) { return {x / 960.0f - 1.0f, 1.0f - y / 540.0f}; }
  static void ExpectPosition(const KtDrawCommand* c, int v, float x, float y) {
    const std::vector<float> expected = Clip(x, y);
    const std::vector<float> vertex = Vertex(c, v);
    EXPECT_NEAR(vertex[0], expected[0], 1e-5f) << "vertex " << v;
    EXPECT_NEAR(vertex[1], expected[1], 1e-5f) << "vertex " << v;
  }
};

TEST_F(GameSpriteDrawTest, EachShapeRecordsItsVerticesDeclarationAndShaders) {
  Kt2Texture* red = MakeTexture(0xFF0000FFu);
  struct Case {
    const char* what;
    bool textured;
    std::function<void(GameSprite*)> setup;
    int count;
    float positions[4][2];
    float uvs[4][2];
  };
  const Case cases[] = {
      {"plain rectangle", false, [](GameSprite*) {}, 4, {{100, 50}, {300, 50}, {100, 150}, {300, 150}}, {}},
      {"textured rectangle", true, [](GameSprite*) {}, 4, {{100, 50}, {300, 50}, {100, 150}, {300, 150}},
       {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {"flipped both ways: turned by 180 degrees", true, [](GameSprite* s) { s->SetFlipU(1), s->SetFlipV(1); }, 4,
       {{100, 50}, {300, 50}, {100, 150}, {300, 150}}, {{1, 1}, {0, 1}, {1, 0}, {0, 0}}},
      {"pivot in the centre, scale 2", true, [](GameSprite* s) { s->SetPivot(100, 50), s->SetScale(2, 2); }, 4,
       {{-100, -50}, {300, -50}, {-100, 150}, {300, 150}}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {"rotation x 60 halves the width", false, [](GameSprite* s) { s->SetRotationVector({60, 0, 0, 1}); }, 4,
       {{100, 50}, {200, 50}, {100, 150}, {200, 150}}, {}},
      {"rotation z 90 turns clockwise", false, [](GameSprite* s) { s->SetRotation(90); }, 4,
       {{100, 50}, {100, 250}, {0, 50}, {0, 150 + 100}}, {}},
      {"quad ignores size and flips", true,
       [](GameSprite* s) {
         s->SetQuadMode(1), s->SetSize(0, 0), s->SetFlipU(1);
         s->SetVertexPosition(0, 0, 0), s->SetVertexPosition(1, 40, 10), s->SetVertexPosition(2, 0, 30);
         s->SetVertexPosition(3, 50, 50), s->SetUV(2, 0.25f, 0.75f), s->SetUV(3, 0.5f, 0.5f);
       },
       4, {{100, 50}, {140, 60}, {100, 80}, {150, 100}}, {{0, 0}, {1, 1}, {0.25f, 0.75f}, {0.5f, 0.5f}}},
      {"triangle", true,
       [](GameSprite* s) {
         s->SetVertexMode(1);
         s->SetVertexPosition(0, 0, 0), s->SetVertexPosition(1, 20, 0), s->SetVertexPosition(2, 0, 20);
       },
       3, {{100, 50}, {120, 50}, {100, 70}}, {{0, 0}, {1, 1}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    env_.EndFrame();
    env_.BeginFrame();
    KtRenderState* state = env_.InitRenderState();
    state->SetScreenSize(960, 540);
    GameSprite* sprite = Sprite(c.textured ? red : nullptr, 200, 100, 100, 50);
    c.setup(sprite);
    WindowFrame();
    sprite->Draw(&env_, Node(), 0.25f);
    const auto commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    const KtDrawCommand* cmd = commands[0];
    EXPECT_EQ(cmd->sort_key, 0.25f);
    EXPECT_EQ(cmd->pipeline->draws[0]->primitive, 5);
    EXPECT_EQ(cmd->pipeline->draws[0]->count, uint32_t(c.count));
    EXPECT_EQ(cmd->pipeline->streams[0]->stride, c.textured ? 20 : 12);
    EXPECT_EQ(cmd->pipeline->shaders->declaration,
              c.textured ? GetVertexDeclarationP2CT() : GetVertexDeclarationP2C());
    EXPECT_EQ(VertexShader(cmd), GetBuiltinVertexShader(c.textured ? 3 : 6));
    EXPECT_EQ(PixelShader(cmd), GetFlashPixelShader(c.textured ? kFlashPsTexture : kFlashPsColor));
    EXPECT_EQ(WriteMask(cmd), 15);
    for (int v = 0; v < c.count; ++v) {
      ExpectPosition(cmd, v, c.positions[v][0], c.positions[v][1]);
      EXPECT_EQ(VertexColor(cmd, v, 2), 0xFFFFFFFFu);
      if (c.textured) {
        EXPECT_FLOAT_EQ(Vertex(cmd, v)[3], c.uvs[v][0]) << v;
        EXPECT_FLOAT_EQ(Vertex(cmd, v)[4], c.uvs[v][1]) << v;
      }
    }
    EXPECT_EQ(env_.state_depth(), 0);  // pushed and popped
    manager_->DeleteSlot(sprite->slot);
  }
}

TEST_F(GameSpriteDrawTest, FlagsChooseBlendSamplerAndPixelShader) {
  Kt2Texture* red = MakeTexture(0xFF0000FFu);
  Kt2Texture* green = MakeTexture(0xFF00FF00u);
  struct Case {
    const char* what;
    std::function<void(GameSprite*)> setup;
    uint8_t color_factors, alpha_factors, ops;
    int address, filter;
    const void* pixel_shader;
  };
  const Case cases[] = {
      {"defaults", [](GameSprite*) {}, 0x54, 0x54, 0x00, 2, 1, GetFlashPixelShader(kFlashPsTexture)},
      {"additive", [](GameSprite* s) { s->SetBlendMode(1); }, 0x14, 0x01, 0x00, 2, 1,
       GetFlashPixelShader(kFlashPsTexture)},
      {"subtractive", [](GameSprite* s) { s->SetBlendMode(2); }, 0x04, 0x54, 0x11, 2, 1,
       GetFlashPixelShader(kFlashPsTexture)},
      {"unknown blend mode", [](GameSprite* s) { s->SetBlendMode(7); }, 0x54, 0x54, 0x00, 2, 1,
       GetFlashPixelShader(kFlashPsTexture)},
      {"wrap and point filter", [](GameSprite* s) { s->SetTextureWrap(1), s->SetStateFlag20000(1); }, 0x54, 0x54,
       0x00, 0, 0, GetFlashPixelShader(kFlashPsTexture)},
      {"shader variant", [](GameSprite* s) { s->SetShaderVariant(1); }, 0x54, 0x54, 0x00, 2, 1,
       GetFlashPixelShader(kFlashPsGrayScale)},
      {"screen filter", [](GameSprite* s) { s->SetScreenFilter(1); }, 0x54, 0x54, 0x00, 2, 1,
       GetFlashPixelShader(kFlashPsBinaryAa)},
      {"screen filter blended with a filter texture",
       [green](GameSprite* s) { s->SetScreenFilter(1), s->SetFilterBlend(0.5f), s->SetFilterTexture(green); }, 0x54,
       0x54, 0x00, 2, 1, GetFlashPixelShader(kFlashPsBinaryAaMul)},
      {"font shader", [](GameSprite* s) { s->SetFontShader(1), s->SetShaderVariant(1); }, 0x54, 0x54, 0x00, 2, 1,
       GetFontSpritePixelShader()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    env_.EndFrame();
    env_.BeginFrame();
    env_.InitRenderState()->SetScreenSize(960, 540);
    GameSprite* sprite = Sprite(red, 16, 16);
    c.setup(sprite);
    WindowFrame();
    sprite->Draw(&env_, Node(), 0.0f);
    const auto commands = Commands();
    ASSERT_EQ(commands.size(), 1u);
    const KtDrawCommand* cmd = commands[0];
    EXPECT_TRUE(BlendOn(cmd));
    EXPECT_EQ(FixedByte(cmd, 2), c.color_factors);
    EXPECT_EQ(FixedByte(cmd, 3), c.alpha_factors);
    EXPECT_EQ(FixedByte(cmd, 6), c.ops);
    ASSERT_NE(cmd->pipeline->textures[0], nullptr);
    EXPECT_EQ(cmd->pipeline->textures[0]->texture, red);
    EXPECT_EQ(cmd->pipeline->textures[0]->sampler->address[0], c.address);
    EXPECT_EQ(cmd->pipeline->textures[0]->sampler->filter[0], c.filter);
    EXPECT_EQ(PixelShader(cmd), c.pixel_shader);
    manager_->DeleteSlot(sprite->slot);
  }
  ReleaseFontSpritePixelShader();  // made on first use above
}

TEST_F(GameSpriteDrawTest, TextureSourcesUseTheAlphaReplacingShaderAndShowPlainUntilThereIsAPicture) {
  struct Capture : GameFlashDrawServices {
    KtRenderTarget* full = nullptr;
    KtRenderTarget* GetFullCaptureTexture() override { return full; }
  } services;
  GameSetFlashDrawServices(&services);
  GameSprite* sprite = Sprite(nullptr, 16, 16);
  sprite->SetTextureSource(3, 0);
  WindowFrame();
  sprite->Draw(&env_, Node(), 0.0f);
  KtRenderTargetRecord record;  // the shell hands screen captures as render targets
  record.name = "full capture";
  record.width = 16;
  record.height = 16;
  KtRenderTarget capture(record);
  services.full = &capture;
  WindowFrame();
  sprite->Draw(&env_, Node(), 0.0f);
  Kt2Texture* const shown = GameGetFlashSourceTexture(3, 0);
  EXPECT_NE(shown, nullptr);
  GameSetFlashDrawServices(nullptr);
  const auto commands = Commands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(PixelShader(commands[0]), GetFlashPixelShader(kFlashPsColor));
  EXPECT_EQ(PixelShader(commands[1]), GetFlashPixelShader(kFlashPsAlphaReplace));
  EXPECT_EQ(commands[1]->pipeline->textures[0]->texture, shown);
  GameReleaseFlashSourceTextures();
}

TEST_F(GameSpriteDrawTest, SpritesThatFailTheConditionRecordNothing) {
  const std::function<void(GameSprite*)> cases[] = {
      [](GameSprite* s) { s->SetVisible(0); },   [](GameSprite* s) { s->SetAlpha(0); },
      [](GameSprite* s) { s->SetScale(0, 1); },  [](GameSprite* s) { s->SetSize(0, 10); },
      [](GameSprite* s) { s->Set3D(1); },
  };
  for (const auto& setup : cases) {
    GameSprite* sprite = Sprite(nullptr, 10, 10);
    sprite->SetReleaseAfterDraw(1);
    setup(sprite);
    WindowFrame();
    sprite->Draw(&env_, Node(), 0.0f);
    EXPECT_EQ(sprite->drawn_once, 0);
  }
  EXPECT_TRUE(Commands().empty());
}

TEST_F(GameSpriteDrawTest, TrianglesOfOneMaskGroupDrawAsOneBatchPerFrame) {
  Kt2Texture* red = MakeTexture(0xFF0000FFu);
  GameSprite* members[3];
  for (int i = 0; i < 3; ++i) {
    members[i] = Sprite(red, 0, 0, 100.0f * float(i), 0);
    members[i]->SetVertexMode(1);
    members[i]->SetMaskGroup(i < 2 ? 3 : 12);  // 12 is no group: the third draws alone
    members[i]->SetVertexPosition(1, 10, 0);
    members[i]->SetVertexPosition(2, 0, 10);
  }
  WindowFrame();
  EXPECT_EQ(manager_->CountGroupTriangles(3), 2);
  for (GameSprite* s : members) s->Draw(&env_, Node(), 0.0f);
  auto commands = Commands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(manager_->IsGroupDrawn(3), 1);
  EXPECT_EQ(manager_->IsGroupDrawn(12), 0);
  const KtDrawCommand* batch = commands[0];
  EXPECT_EQ(batch->pipeline->draws[0]->primitive, 4);  // triangle list
  EXPECT_EQ(batch->pipeline->draws[0]->count, 6u);
  EXPECT_EQ(batch->pipeline->shaders->declaration, GetVertexDeclarationP2CT());
  ExpectPosition(batch, 3, 100, 0);
  ExpectPosition(batch, 4, 110, 0);
  EXPECT_EQ(commands[1]->pipeline->draws[0]->count, 3u);
  // The next frame draws the group again.
  WindowFrame();
  members[1]->Draw(&env_, Node(), 0.0f);
  EXPECT_EQ(Commands().size(), 3u);
}

TEST_F(GameSpriteDrawTest, ThreeDSpritesDrawInWorldUnitsTurnedByTheParent) {
  GameSprite* sprite = Sprite(nullptr, 200, 100, 1, 2);
  sprite->Set3D(1);
  WindowFrame();
  sprite->Draw(&env_, Node(), 0.0f);  // the 2D draw skips a 3D sprite
  EXPECT_TRUE(Commands().empty());
  sprite->Draw3D(&env_, Node(), 0.0f);
  const auto commands = Commands();
  ASSERT_EQ(commands.size(), 1u);
  const KtDrawCommand* c = commands[0];
  EXPECT_EQ(c->pipeline->shaders->declaration, GetVertexDeclarationP3C());
  EXPECT_EQ(c->pipeline->streams[0]->stride, 16);
  EXPECT_EQ(VertexShader(c), GetBuiltinVertexShader(16));
  const std::vector<float> corner = Vertex(c, 3);
  EXPECT_EQ(corner[0], 200.0f);  // sprite pixels: the world matrix does the rest
  EXPECT_EQ(corner[1], 100.0f);
  EXPECT_EQ(corner[2], 0.0f);
  // Scale 0.01 with y up, then the parent's 180 degrees about y: x and z flip.
  const KtMatrix& w = sprite->world_matrix;
  EXPECT_NEAR(w.m[0][0], -0.01f, 1e-6f);
  EXPECT_NEAR(w.m[1][1], -0.01f, 1e-6f);
  EXPECT_NEAR(w.m[3][0], -1.0f, 1e-5f);
  EXPECT_NEAR(w.m[3][1], 2.0f, 1e-5f);

  // Textured and in view space: no parent transform at all.
  GameSprite* near = Sprite(MakeTexture(0xFF0000FFu), 100, 100, 1, 2);
  near->Set3D(1);
  near->SetViewSpace(1);
  near->SetParentPosition3D(50, 50, 50);
  WindowFrame();
  near->Draw3D(&env_, Node(), 0.0f);
  ASSERT_EQ(Commands().size(), 2u);
  const KtDrawCommand* t = Commands()[1];
  EXPECT_EQ(t->pipeline->shaders->declaration, GetVertexDeclarationP3CT());
  EXPECT_EQ(t->pipeline->streams[0]->stride, 24);
  EXPECT_EQ(VertexShader(t), GetBuiltinVertexShader(13));
  EXPECT_NEAR(near->world_matrix.m[0][0], 0.01f, 1e-6f);
  EXPECT_NEAR(near->world_matrix.m[3][0], 1.0f, 1e-5f);
  EXPECT_NEAR(near->world_matrix.m[3][2], 0.0f, 1e-5f);
}

}  // namespace
