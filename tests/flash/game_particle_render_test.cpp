// Two particle roots drawn on lavapipe through the screen composition's pass
// 2 and compared with their golden PNG (particle_roots.png): a warm fountain
// rising from a sphere on the left and a cool radial burst from a box on the
// right, each with the sample game's particle picture, after 60 logic frames
// from a seeded random generator, seen from a camera turned by its yaw. A few
// pixels are checked by hand too. Skipped when no Vulkan device starts.
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <memory>
#include <vector>

#include "flash/flash_shader_set.h"
#include "flash/game_particle_manager.h"
#include "flash/game_particle_root.h"
#include "flash/game_screen_manager.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_math.h"
#include "kernel/random.h"
#include "kernel/task_server.h"
#include "platform/gpu/gpu_descs.h"
#include "resource/resource_install.h"
#include "resource/texture.h"
#include "support/golden_image.h"
#include "support/pixel_grid.h"
#include "support/render_engine.h"
#include "support/render_frame.h"
#include "support/scoped_engine_globals.h"
#include "writers/particle_picture.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace game_particle_render_test {

namespace {

constexpr uint32_t kWidth = 320, kHeight = 180;
using Bytes = std::vector<uint8_t>;
constexpr std::array<uint8_t, 4> kBackground{16, 16, 32, 255};

// The camera stands at (0, 1, -8) looking at (0, 0.5, 0): yaw 0, the
// flash services' default.

class GameParticleRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The target gives the screen its aspect through the engine's graphic server.
    if (!engine_.Start("ParticleRender", platform::GpuBackendKind::kVulkan, {.graphics = false, .engine_server = true}))
      GTEST_SKIP() << "no Vulkan device";
    ASSERT_TRUE(CreateFlashShaders());
    KtRenderTargetRecord record;
    record.name = "particle picture";
    record.width = kWidth;
    record.height = kHeight;
    target_ = new KtRenderTarget(record);
    ASSERT_NE(target_->GetTexture(), nullptr);
    const RgbaPicture picture = DrawParticlePicture();
    texture_ = std::make_unique<Kt2Texture>();
    ASSERT_TRUE(texture_->CreateFromImage("particle", kKt2FormatRgba8, picture.rgba.data(),
                                          uint32_t(picture.rgba.size()), picture.width, picture.height, 0, 1));
    root_ = new KtTask(&tasks_, "TaskRoot");
    screen_ = GameScreenManager::Create(root_);
    particles_ = GameParticleManager::Create();
  }

  void TearDown() override {
    GameParticleManager::Destroy();
    if (root_ != nullptr) root_->DestroyNow();
    texture_.reset();
    if (target_ != nullptr) KtReleaseRenderTarget(target_);
    if (engine_.running()) ReleaseFlashShaders();
    engine_.Stop();
  }

  GameParticleRoot* Root(const GameParticleParams& params, const KtVector& position) {
    const int32_t slot = particles_->CreateRoot(200, "obj", -1);
    GameParticleRoot* root = particles_->GetParticle(slot);
    root->ApplyParams(&params);
    root->texture = texture_.get();
    root->position = position;
    root->layer = 20;  // view 0's OPAQ node: pass 2
    root->Reset();
    root->active = root->visible = 1;
    return root;
  }

  // The window frame: a clear, the draw list, pass 2 into the render node; read back.
  Bytes Frame() {
    KtDynamicPacketServer pool(1 << 22);
    KtDynamicPacket packet("main", 0x40000);
    KtEnv env("main", &packet);
    env.BeginFrame();
    env.SetRenderTarget(0, target_);
    env.SetClearColor(KtPackColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1.0f));
    env.SetDrawCallback(&KtEngineClearColorCallback);
    KtPassNode* node = env.GetPassNode(kKtPassRender);
    env.AddDrawCommand(node, FLT_MAX, 0);
    env.SetProjection(60.0f, 0.1f, 100.0f, 1.0f, 1.0f);
    KtMatrix view;
    const KtVector eye{0.0f, 1.0f, -8.0f, 1.0f}, at{0.0f, 0.5f, 0.0f, 1.0f}, up{0.0f, 1.0f, 0.0f, 0.0f};
    MatrixLookAt(&view, &eye, &at, &up);
    env.SetViewMatrix(view, nullptr);
    KtGraphicBindThread(&env, &packet, 0);
    screen_->PrePhase2();
    screen_->BuildDrawList();
    screen_->SetCurrentView(0, node, node);
    for (int32_t pass = 0; pass <= 18; ++pass) screen_->PrePhase3(pass);
    KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);

    int32_t count = 0;
    EXPECT_EQ(q7test::RunRecordedCommands(engine_.server(), env, &packet, &count), count);
    EXPECT_EQ(count, 3);  // the clear and one command per root
    env.EndFrame();
    return q7test::ReadBackRgba(engine_.server(), target_, kWidth, kHeight);
  }

  ScopedEngineGlobals globals_;
  q7test::RenderEngine engine_;
  KtRenderTarget* target_ = nullptr;
  std::unique_ptr<Kt2Texture> texture_;
  KtTaskServer tasks_;
  KtTask* root_ = nullptr;
  GameScreenManager* screen_ = nullptr;
  GameParticleManager* particles_ = nullptr;
};

constexpr q7test::PixelGrid kPixels{kWidth};

TEST_F(GameParticleRenderTest, TwoRootsDrawTheirGolden) {
  SeedRandom(20261215);
  // A fountain: particles rise from a small sphere, slow down and fall, warm colours.
  GameParticleParams fountain;
  fountain.velocity = KtVector{0.0f, 0.09f, 0.0f, 1.0f};
  fountain.velocity_variance = 0.3f;
  fountain.acceleration = KtVector{0.0f, -0.003f, 0.0f, 1.0f};
  fountain.velocity_limit = KtVector{0.0f, -0.2f, 0.0f, 1.0f};
  fountain.size = 0.18f;
  fountain.size_variance = 0.3f;
  fountain.color_a[0] = 1.0f, fountain.color_a[1] = 0.35f, fountain.color_a[2] = 0.05f;
  fountain.color_b[0] = 1.0f, fountain.color_b[1] = 0.9f, fountain.color_b[2] = 0.3f;
  fountain.life = 40.0f;
  fountain.life_variance = 0.5f;
  fountain.emission_interval = 1.0f;
  fountain.draw_alpha = 0.7f;
  fountain.spread = 0.25f;
  fountain.burst_odds = 8;
  fountain.burst_spread = 0.5f;
  fountain.burst_lift = 0.05f;
  GameParticleRoot* left = Root(fountain, KtVector{-1.6f, -0.8f, 0.0f, 1.0f});
  left->sphere_radius = 0.3f;

  // A burst: particles fly outwards from a box, cool colours, a final flash.
  GameParticleParams burst;
  burst.radial = 1;
  burst.velocity = KtVector{0.0f, 0.03f, 0.0f, 1.0f};
  burst.size = 0.24f;
  burst.color_a[0] = 0.1f, burst.color_a[1] = 0.4f, burst.color_a[2] = 1.0f;
  burst.color_b[0] = 0.5f, burst.color_b[1] = 1.0f, burst.color_b[2] = 1.0f;
  burst.life = 30.0f;
  burst.life_variance = 0.0f;
  burst.emission_interval = 1.0f;
  burst.final_flash = 1;
  burst.draw_alpha = 0.9f;
  GameParticleRoot* right = Root(burst, KtVector{1.8f, 0.6f, 0.0f, 1.0f});
  right->spawn_shape = GameParticleRoot::kBox;
  right->box_min = KtVector{-0.5f, -0.5f, -0.5f, 1.0f};
  right->box_max = KtVector{0.5f, 0.5f, 0.5f, 1.0f};

  for (int32_t frame = 0; frame < 60; ++frame) screen_->PostLogicFrame();
  EXPECT_GT(left->CountAlive(), 30);
  EXPECT_GT(right->CountAlive(), 30);

  const Bytes pixels = Frame();
  // The target's alpha keeps source alpha x source alpha where particles
  // are (alpha blends as (source alpha, zero)); the screen shows no alpha,
  // so the golden is the picture as seen, opaque.
  int32_t see_through = 0;
  Bytes seen = pixels;
  for (size_t i = 3; i < seen.size(); i += 4) {
    see_through += seen[i] < 128;
    seen[i] = 255;
  }
  EXPECT_GT(see_through, 100);
  q7test::GoldenOptions options;
  options.tolerance[0] = options.tolerance[1] = options.tolerance[2] = options.tolerance[3] = 3;
  options.allowed_pixels = 16;  // quad edges and texel lookups may round either way
  EXPECT_TRUE(q7test::MatchesGolden("particle_roots", kWidth, kHeight, seen.data(), options));
  // The corners stay background; each half of the picture got light of its root's colours.
  for (const auto& corner : {std::array<uint32_t, 2>{1, 1}, std::array<uint32_t, 2>{kWidth - 2, kHeight - 2}}) {
    const q7test::Rgba p = kPixels.At(pixels, corner[0], corner[1]);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], kBackground[size_t(c)], 2) << corner[0] << ", " << corner[1];
  }
  int32_t warm = 0, cool = 0;
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      const q7test::Rgba p = kPixels.At(pixels, x, y);
      if (x < kWidth / 2 && p[0] > 120 && p[0] > p[2] + 40) ++warm;
      if (x >= kWidth / 2 && p[2] > 120 && p[2] > p[0] + 40) ++cool;
    }
  EXPECT_GT(warm, 200);
  EXPECT_GT(cool, 200);
}

}  // namespace

}  // namespace game_particle_render_test
