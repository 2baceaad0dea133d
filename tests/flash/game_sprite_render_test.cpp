// Sprites drawn on lavapipe through the screen composition: the draw list
// built from the sprite manager, one 2D layer drawn in priority order, the
// picture compared with its golden PNG (sprite_layer.png) and a few pixels
// checked by hand. Skipped when no Vulkan device starts.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "flash/flash_shader_set.h"
#include "flash/game_screen_manager.h"
#include "flash/game_sprite.h"
#include "flash/game_sprite_manager.h"
#include "graphics/draw_execution.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "kernel/task_server.h"
#include "platform/gpu/gpu_descs.h"
#include "resource/resource_install.h"
#include "resource/texture.h"
#include "support/golden_image.h"
#include "support/pixel_grid.h"
#include "support/render_engine.h"
#include "support/render_frame.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace game_sprite_render_test {

namespace {

// The 1920 x 1080 virtual screen at one pixel per 20 units.
constexpr uint32_t kWidth = 96, kHeight = 54;
using Bytes = std::vector<uint8_t>;
using q7test::Rgba;

constexpr Rgba kBackground{40, 40, 40, 255};

constexpr q7test::PixelGrid kPixels{kWidth, 3, 3};

class GameSpriteRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!engine_.Start("SpriteRender", platform::GpuBackendKind::kVulkan, {.graphics = false}))
      GTEST_SKIP() << "no Vulkan device";
    ASSERT_TRUE(CreateFlashShaders());
    KtRenderTargetRecord record;
    record.name = "sprite picture";
    record.width = kWidth;
    record.height = kHeight;
    target_ = new KtRenderTarget(record);
    ASSERT_NE(target_->GetTexture(), nullptr);
    // An 8 x 8 texture: left half orange, right half teal, top row white.
    Bytes pixels;
    for (uint32_t y = 0; y < 8; ++y)
      for (uint32_t x = 0; x < 8; ++x) {
        const Rgba t = y == 0 ? Rgba{255, 255, 255, 255} : x < 4 ? Rgba{255, 128, 0, 255} : Rgba{0, 128, 255, 255};
        pixels.insert(pixels.end(), t.begin(), t.end());
      }
    texture_ = std::make_unique<Kt2Texture>();
    ASSERT_TRUE(texture_->CreateFromImage("sprite texture", kKt2FormatRgba8, pixels.data(), uint32_t(pixels.size()), 8,
                                          8, 0, 1));
    root_ = new KtTask(&tasks_, "TaskRoot");
    screen_ = GameScreenManager::Create(root_);
    sprites_ = GameSpriteManager::Create();
  }

  void TearDown() override {
    GameSpriteManager::Destroy();
    if (root_ != nullptr) root_->DestroyNow();
    texture_.reset();
    if (target_ != nullptr) KtReleaseRenderTarget(target_);
    if (engine_.running()) ReleaseFlashShaders();
    engine_.Stop();
  }

  // A sprite on `layer` with `priority`, `width` x `height` at (x, y) (no poster: the setters run at once).
  GameSprite* Sprite(Kt2Texture* texture, int32_t layer, int32_t priority, float x, float y, float width,
                     float height) {
    const int32_t slot = texture != nullptr ? sprites_->CreateFromTexture(texture, 0, "sprite", -1)
                                            : sprites_->Load(0, "sprite", -1);
    GameSprite* s = sprites_->GetSprite(slot);
    s->SetLayer(layer);
    s->SetPriority(priority);
    s->SetPosition(x, y);
    s->SetSize(width, height);
    s->SetUV(1, 1, 1);
    return s;
  }

  // The window frame: the managers' update, the draw list, layer 0 into the render node; read back.
  Bytes Frame() {
    KtDynamicPacketServer pool(1 << 22);
    KtDynamicPacket packet("main", 0x40000);
    KtEnv env("main", &packet);
    env.BeginFrame();
    env.SetRenderTarget(0, target_);
    env.SetScreenSize(float(kWidth), float(kHeight));
    env.SetClearColor(KtPackColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1.0f));
    env.SetDrawCallback(&KtEngineClearColorCallback);
    KtPassNode* node = env.GetPassNode(kKtPassRender);
    env.AddDrawCommand(node, 0.0f, 0);
    KtGraphicBindThread(&env, &packet, 0);
    screen_->PrePhase2();
    screen_->BuildDrawList();
    screen_->Draw2D(node, 0, 0.0f);
    KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);

    int32_t count = 0;
    EXPECT_EQ(q7test::RunRecordedCommands(engine_.server(), env, &packet, &count), count);
    env.EndFrame();
    return q7test::ReadBackRgba(engine_.server(), target_, kWidth, kHeight);
  }

  q7test::RenderEngine engine_;
  KtRenderTarget* target_ = nullptr;
  std::unique_ptr<Kt2Texture> texture_;
  KtTaskServer tasks_;
  KtTask* root_ = nullptr;
  GameScreenManager* screen_ = nullptr;
  GameSpriteManager* sprites_ = nullptr;
};

TEST_F(GameSpriteRenderTest, ALayerOfSpritesDrawsItsGolden) {
  // Priority 1 under 2: the red square under the half-transparent green one.
  Sprite(nullptr, 0, 2, 200, 200, 400, 400)->SetColorPacked(-1, 0x8000FF00u);
  Sprite(nullptr, 0, 1, 40, 40, 400, 400)->SetColorPacked(-1, 0xFF0000FFu);
  // The texture as it is, and turned by 180 degrees through both flips.
  Sprite(texture_.get(), 0, 0, 760, 40, 320, 320);
  GameSprite* flipped = Sprite(texture_.get(), 0, 0, 1160, 40, 320, 320);
  flipped->SetFlipU(1);
  flipped->SetFlipV(1);
  // Additive blue over a grey bar; a quad of four corner colours turned by 30 degrees about its centre.
  Sprite(nullptr, 0, 0, 760, 700, 1100, 300)->SetColorPacked(-1, 0xFF606060u);
  GameSprite* add = Sprite(nullptr, 0, 1, 800, 750, 300, 200);
  add->SetColorPacked(-1, 0xFF800000u);
  add->SetBlendMode(1);
  GameSprite* quad = Sprite(nullptr, 0, 3, 1500, 850, 0, 0);
  quad->SetQuadMode(1);
  const float corners[4][2] = {{-150, -150}, {150, -150}, {-150, 150}, {150, 150}};
  for (int i = 0; i < 4; ++i) quad->SetVertexPosition(i, corners[i][0], corners[i][1]);
  quad->SetColorPacked(0, 0xFF0000FFu);
  quad->SetColorPacked(1, 0xFF00FF00u);
  quad->SetColorPacked(2, 0xFFFF0000u);
  quad->SetColorPacked(3, 0xFFFFFFFFu);
  quad->SetRotation(30);
  // Two triangles of one mask group, drawn as one batch.
  for (float x : {100.0f, 400.0f}) {
    GameSprite* t = Sprite(nullptr, 0, 0, x, 700, 0, 0);
    t->SetVertexMode(1);
    t->SetMaskGroup(0);
    t->SetVertexPosition(1, 200, 300);
    t->SetVertexPosition(2, 0, 300);
    t->SetColorPacked(-1, 0xFF00FFFFu);
  }
  // Another layer, and a released sprite: neither shows.
  Sprite(nullptr, 1, 0, 0, 0, 1920, 1080)->SetColorPacked(-1, 0xFFFFFFFFu);
  GameSprite* gone = Sprite(nullptr, 0, 9, 0, 0, 1920, 1080);
  gone->SetColorPacked(-1, 0xFFFFFFFFu);
  sprites_->Release(gone->slot);

  const Bytes pixels = Frame();
  q7test::GoldenOptions options;
  options.tolerance[0] = options.tolerance[1] = options.tolerance[2] = options.tolerance[3] = 3;
  options.allowed_pixels = 8;  // triangle edges may round either way
  EXPECT_TRUE(q7test::MatchesGolden("sprite_layer", kWidth, kHeight, pixels.data(), options));
  EXPECT_TRUE(kPixels.Near(pixels, 5, 5, {255, 0, 0, 255}));      // red alone
  EXPECT_TRUE(kPixels.Near(pixels, 15, 15, {128, 128, 0, 255}));  // half green over red
  EXPECT_TRUE(kPixels.Near(pixels, 40, 5, {255, 128, 0, 255}));   // the texture's left half
  EXPECT_TRUE(kPixels.Near(pixels, 60, 5, {0, 128, 255, 255}));   // flipped: its right half on the left
  EXPECT_TRUE(kPixels.Near(pixels, 45, 40, {96, 96, 224, 255}));  // additive blue over the grey bar
  EXPECT_TRUE(kPixels.Near(pixels, 1, 30, kBackground));          // nothing of layer 1 nor of the released sprite
}

}  // namespace

}  // namespace game_sprite_render_test
