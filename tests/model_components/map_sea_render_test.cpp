// A small sea scene drawn on lavapipe and compared with a golden PNG
// (map_sea_scene.png): a sky, a sandy floor under the water and three
// coloured pillars standing in it; then pass 3 with the sea: the refraction
// copy of that picture, the pillars drawn again through the mirrored camera
// into the reflection target, and the sea surface with two normal maps made
// by our own writer. A few pixels are checked by value too. Skipped when no
// Vulkan device starts.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <vector>

#include "graphics/env.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_math.h"
#include "model_components/map_sea.h"
#include "model_components/sea_stage.h"
#include "support/golden_image.h"
#include "support/pixel_grid.h"
#include "support/render_frame.h"
#include "support/scoped_engine_globals.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace map_sea_render_test {

namespace {

using q7test::SeaStage;

constexpr int32_t kSize = 256;
constexpr uint32_t kSky = 0xFFD89858u;     // packed, red in the lowest byte
constexpr uint32_t kSand = 0xFF4080A8u;
constexpr uint32_t kRed = 0xFF3030D0u;
constexpr uint32_t kYellow = 0xFF20C8E0u;
constexpr uint32_t kGreen = 0xFF40B040u;

struct Pillar {
  float x0, x1, top, z;
  uint32_t color;
};
constexpr Pillar kPillars[] = {
    {-420, -260, 380, 420, kRed},
    {120, 330, 260, 260, kYellow},
    {-120, 20, 140, 120, kGreen},
};
constexpr float kFloor = -120.0f;

class MapSeaRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!stage_.Start("MapSeaRender", platform::GpuBackendKind::kVulkan)) GTEST_SKIP() << "no Vulkan device";
  }
  void TearDown() override { stage_.Stop(); }

  // The scene and the sea in one frame; the scene target read back.
  bool Render(MapSea* sea, std::vector<uint8_t>* rgba) {
    KtDynamicPacketServer pool(1 << 22);
    KtDynamicPacket packet("main", 0x10000);
    KtEnv env("main", &packet);
    KtGraphicBindThread(&env, &packet, 0);
    KtRenderTarget* scene = SeaStage::MakeTarget("scene", kKtRenderTargetKindColor, kSize, kSize);
    KtRenderTarget* depth = SeaStage::MakeTarget("scene depth", kKtRenderTargetKindDepth, kSize, kSize);
    env.BeginFrame();
    KtPassNode* render = env.GetPassNode(kKtPassRender);
    KtPassNode* opaque = env.CreateNode(render, "CAMERA0_OPAQ", 0, kKtSortSmallerFirst);
    KtPassNode* sea_node = env.CreateNode(render, "CAMERA0_SEA", 0, kKtSortSmallerFirst);
    env.SetRenderTarget(kKtRenderTargetColor0, scene);
    env.SetRenderTarget(kKtRenderTargetDepth, depth);
    KtMatrix view;
    const KtVector eye{0.0f, 260.0f, -1100.0f, 1.0f}, at{0.0f, 10.0f, 300.0f, 1.0f}, up{0.0f, 1.0f, 0.0f, 0.0f};
    MatrixLookAt(&view, &eye, &at, &up);
    env.SetViewMatrix(view, nullptr);
    env.SetProjection(60.0f, 10.0f, 10000.0f, 1.0f, 1.0f);
    env.SetClearColor(kSky);

    // The scene drawn so far: sky, floor, pillars from the floor up.
    env.SetPassNode(opaque);
    env.SetDrawCallback(&KtEngineClearColorDepthCallback);
    env.AddDrawCommand(opaque, -FLT_MAX, 0);
    env.SetDefaultDrawCallback();
    const float floor[4][3] = {{-900, kFloor, 900}, {900, kFloor, 900}, {900, kFloor, -900}, {-900, kFloor, -900}};
    SeaStage::DrawQuad(&env, floor, kSand);
    for (const Pillar& p : kPillars) SeaStage::DrawWall(&env, p.x0, p.x1, kFloor, p.top, p.z, p.color);

    // Pass 3: what stands above the water is drawn again for the reflection.
    env.SetPassNode(sea_node);
    sea->SetupNodes(&env);
    sea->DrawRefraction(&env, scene);
    sea->BeginReflection(&env);
    for (const Pillar& p : kPillars) SeaStage::DrawWall(&env, p.x0, p.x1, sea->GetHeight(), p.top, p.z, p.color);
    sea->EndReflection(&env);
    sea->DrawSurface(&env, depth, nullptr, nullptr);

    bool ok = sea->GetNode(MapSea::kNodeFinal) != nullptr && stage_.PlayFrame(&env);
    env.EndFrame();
    int32_t width = 0, height = 0;
    ok = ok && stage_.server()->ReadBackTarget(scene, rgba, &width, &height) && width == kSize && height == kSize;
    KtReleaseRenderTarget(scene);
    KtReleaseRenderTarget(depth);
    KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
    return ok;
  }

  ScopedEngineGlobals globals_;
  SeaStage stage_;
};

constexpr q7test::PixelGrid kPixels{kSize};

TEST_F(MapSeaRenderTest, ASmallSeaSceneDrawsItsGolden) {
  q7test::SeaNormalMap map1("ripple_a", 64, 4.0f, 0.35f), map2("ripple_b", 64, 7.0f, 2.1f);
  ASSERT_NE(map1.file(), nullptr);
  ASSERT_NE(map2.file(), nullptr);
  MapSea sea(nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(sea.IsDrawable());
  sea.SetNormalMap(0, map1.file());
  sea.SetNormalMap(1, map2.file());
  sea.SetVisible(1);
  MapSeaParams params = MapSeaDefaultParams();
  params.tiling[0] = params.tiling[1] = 4.0f;
  params.tiling2[0] = params.tiling2[1] = 7.0f;
  params.distortion_strength = 0.03f;
  params.specular_power = 60.0f;
  params.specular_direction[0] = 0.2f;
  params.specular_direction[1] = 0.25f;
  params.specular_direction[2] = 1.0f;
  params.specular_color[0] = params.specular_color[1] = 0.06f;
  params.specular_color[2] = 0.05f;
  params.water_color[0] = 0.75f;
  params.water_color[1] = 0.92f;
  params.water_color[2] = 1.0f;
  params.reflect_amount = 0.1f;
  sea.SetParams(params);
  for (int32_t frame = 0; frame < 10; ++frame) sea.Update();  // the animation offsets move the ripples

  std::vector<uint8_t> rgba;
  ASSERT_TRUE(Render(&sea, &rgba));
  q7test::GoldenOptions golden;
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  golden.allowed_pixels = 24;
  EXPECT_TRUE(q7test::MatchesGolden("map_sea_scene", kSize, kSize, rgba.data(), golden));
  // Above the horizon the sky is untouched.
  EXPECT_EQ(kPixels.Packed(rgba, 4, 4), kSky);
  // The water's near edge shows the sandy floor through the refraction,
  // tinted by the water colour (less red) with a little sky reflected (more
  // blue), and stays opaque: its colours lie in the encoding's plain range.
  const uint32_t near = kPixels.Packed(rgba, 128, 250);
  EXPECT_LT(near & 0xFF, (kSand & 0xFF) * 8 / 10);
  EXPECT_GT((near >> 16) & 0xFF, (kSand >> 16) & 0xFF);
  EXPECT_EQ(near >> 24, 0xFFu);
}

}  // namespace

}  // namespace map_sea_render_test
