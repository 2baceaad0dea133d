// The shadow maps' GPU side: the shadow server fitted to a view of a crate
// (1 x 1 x 1 on a floor, seen from (3, 3.5, -5), the light falling down, to
// the right and towards the camera), the crate drawn into both cascades'
// 2048 x 2048 depth targets by the depth pass, then each cascade read through
// its comparison sampler over the scene's depth (ray-cast on the CPU): on
// lavapipe a golden per cascade; on the null GPU the recorded calls.
//
// What the goldens show (96 x 96): a pale floor, the brown crate in the
// middle, its shadow (a third as bright) falling from its foot to the right
// and towards the camera, the crate's right face in its own shade.
// Cascade 0 covers the near third of the view and cascade 1 all of it: the
// same shadow, cascade 1's edge a little coarser.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_target.h"
#include "kernel/camera.h"
#include "kernel/dynamic_packet.h"
#include "kernel/matrix_functions.h"
#include "model/kt2_light.h"
#include "model/kt2_light_resource.h"
#include "model/light_module.h"
#include "model/light_shader_blocks.h"
#include "model_components/shadow_map_targets.h"
#include "platform/gpu/gpu_context.h"
#include "resource/builtin_shader.h"
#include "resource/render_target_textures.h"
#include "resource/shader_parameter_manager.h"
#include "support/crate_scene.h"
#include "support/golden_image.h"
#include "support/offscreen_frame.h"
#include "support/render_engine.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace shadow_map_render_test {

namespace {

using q7test::CrateCaster;
using Scene = q7test::CrateScene;
constexpr int32_t kSize = Scene::kSize, kMap = Scene::kMap;
constexpr float kNear = Scene::kNear, kFar = Scene::kFar, kFov = Scene::kFov;

class ShadowMapRenderTest : public ::testing::TestWithParam<platform::GpuBackendKind> {
 protected:
  void SetUp() override {
    if (!engine_.Start("ShadowMaps", GetParam())) GTEST_SKIP() << "no device of that kind";
    LightModuleSoftInit();
  }
  void TearDown() override {
    LightModuleSoftFinal();
    engine_.Stop();
  }
  q7test::RenderEngine engine_;
};

TEST_P(ShadowMapRenderTest, ACratesShadowInBothCascades) {
  const Kt2LightCamera camera = Scene::Camera();
  std::vector<uint8_t> colour;
  // The floor pale, the crate brown.
  const std::vector<float> depth = Scene::Depth(camera, kSize, {{235, 228, 205, 255}, {200, 140, 80, 255}, {}}, &colour);

  Op::ShadowServer server(kNear, kFar, kFov, 2);
  ASSERT_TRUE(Scene::FitShadows(server));
  CrateCaster crate;
  server.AddCaster(&crate, 0);

  Op::ShadowMapTargets maps;
  ASSERT_TRUE(maps.Create(server, kMap, kMap));
  EXPECT_STREQ(maps.GetTarget(1)->GetName(), "SHADOW_MAP01");
  EXPECT_EQ(server.GetCascade(0)->GetParameters().x, 1.0f / kMap);

  KtGraphicServer* graphic = engine_.server();
  platform::GpuDevice* device = graphic->GetDevice();
  for (int32_t cascade = 0; cascade < 2; ++cascade) {
    SCOPED_TRACE(cascade);
    device->ClearCallRecord();
    KtRenderTargetRecord record;
    record.width = record.height = record.pitch = kSize;
    record.name = "shadow picture";
    auto* picture = new KtRenderTarget(record);
    record.name = "scene depth";
    record.format = platform::GpuFormat::kR32Float;
    auto* scene_depth = new KtRenderTarget(record);
    record.name = "scene colour";
    record.format = platform::GpuFormat::kUnknown;
    auto* scene_colour = new KtRenderTarget(record);
    graphic->GetDeferredContext()->UpdateTexture(scene_depth->GetTexture(), 0, nullptr, depth.data(), kSize * 4);
    graphic->GetDeferredContext()->UpdateTexture(scene_colour->GetTexture(), 0, nullptr, colour.data(), kSize * 4);
    KtRenderTargetTextures<2> textures(KtRenderTargetTextureCache::WhenFull::kRefuse,
                                       KtRenderTargetTextureCache::Release::kAtOnce);

    q7test::RecordedFrame frame("shadow maps", 1 << 22);
    KtEnv& env = frame.env();
    frame.Open();
    KtPassNode* shadow = env.GetPassNode(kKtPassShadow);
    KtPassNode* render = env.GetPassNode(kKtPassRender);
    maps.ClearMaps(env, shadow);
    Op::ShadowDepthPassGpu pass(env, maps, shadow);
    server.DrawDepth(0, pass);
    // The receiver: cascade `cascade` in slot 7 with its matrix as "shadow_matrix0".
    env.SetPassNode(render);
    env.SetRenderTarget(kKtRenderTargetColor0, picture);
    env.SetRenderTarget(kKtRenderTargetDepth, nullptr);
    env.SetScreenSize(float(kSize), float(kSize));
    maps.BindMaps(env, server);
    env.SetTexture(7, maps.GetTexture(cascade));
    KtShaderParameterManager* parameters = KtShaderParameterManager::GetInstance();
    env.current_state()->SetConstantMatrix(parameters->GetIndex("shadow_matrix0"),
                                           server.GetCascade(cascade)->GetLightViewProjection());
    env.current_state()->SetConstantMatrix(parameters->GetIndex("_kt_projection_inverse_matrix"),
                                           camera.projection_inverse);
    env.current_state()->SetConstantMatrix(parameters->GetIndex("_kt_view_inverse_matrix"), camera.view_inverse);
    env.SetTexture(15, textures.Get(scene_depth));
    env.SetTextureFilter(15, 0);
    env.SetTexture(12, textures.Get(scene_colour));
    env.SetTextureFilter(12, 0);
    env.SetDepthTest(0, 7);
    env.SetVertexShader(GetBuiltinVertexShader(56));
    env.SetPixelShader(GetLightPixelShader(kKt2LightPsShadowReceive));
    env.SetDefaultDrawCallback();
    q7test::AddLightScreenQuad(env, render);
    frame.Run(graphic);
    textures.Clear();
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    EXPECT_TRUE(graphic->ReadBackTarget(picture, &rgba, &w, &h));
    KtReleaseRenderTarget(picture);
    KtReleaseRenderTarget(scene_depth);
    KtReleaseRenderTarget(scene_colour);
    EXPECT_EQ(crate.draws, 2 * (cascade + 1));  // once per cascade each frame

    if (GetParam() == platform::GpuBackendKind::kNull) {
      // Two depth clears, the crate into each map, one receiver draw.
      int32_t clears = 0, crate_draws = 0, receiver = 0;
      for (const std::string& line : device->GetCallRecord()) {
        if (line.rfind("deferred.ClearDepthStencilView SHADOW_MAP", 0) == 0) ++clears;
        if (line.rfind("deferred.Draw 36 ", 0) == 0) ++crate_draws;
        if (line.rfind("deferred.DrawIndexed", 0) == 0) ++receiver;
      }
      EXPECT_EQ(clears, 2);
      EXPECT_EQ(crate_draws, 2);
      EXPECT_EQ(receiver, 1);
      continue;
    }
    ASSERT_EQ(rgba.size(), size_t(kSize) * kSize * 4);
    EXPECT_TRUE(q7test::MatchesGolden(cascade == 0 ? "shadow_map_crate_cascade0" : "shadow_map_crate_cascade1", kSize,
                                      kSize, rgba.data()));
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, ShadowMapRenderTest,
                         ::testing::Values(platform::GpuBackendKind::kNull, platform::GpuBackendKind::kVulkan),
                         [](const ::testing::TestParamInfo<platform::GpuBackendKind>& info) {
                           return std::string(platform::GpuBackendName(info.param));
                         });

}  // namespace

}  // namespace shadow_map_render_test
