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
#include "support/golden_image.h"
#include "support/render_engine.h"
#include "support/shadow_view.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace shadow_map_render_test {

namespace {

constexpr int32_t kSize = 96;
constexpr int32_t kMap = 2048;
constexpr float kNear = 0.5f, kFar = 40.0f, kFov = 50.0f;
const KtVector kEye{3.0f, 3.5f, -5.0f, 1.0f}, kTarget{0.0f, 0.3f, 0.0f, 1.0f};

// The crate's 12 triangles (36 positions), as a caster draws them.
std::vector<float> CrateTriangles() {
  const float c[8][3] = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 1, -0.5f}, {-0.5f, 1, -0.5f},
                         {-0.5f, 0, 0.5f},  {0.5f, 0, 0.5f},  {0.5f, 1, 0.5f},  {-0.5f, 1, 0.5f}};
  const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
  std::vector<float> out;
  for (const auto& f : faces) {
    for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]}) out.insert(out.end(), c[k], c[k] + 3);
  }
  return out;
}

// A caster that records the crate on the calling thread's environment with
// the shadow depth vertex shader and no pixel shader, through the env's camera.
class CrateCaster : public Op::ShadowCaster {
 public:
  int32_t HasCasters(int32_t, int32_t) override { return 1; }
  void DrawShadowDepth(const KtFrustum&, int32_t, int32_t) override {
    KtEnv* env = KtEnv::GetCurrent();
    if (env == nullptr) return;
    env->UpdateViewProjection();
    env->PushState();
    env->SetVertexShader(GetLightVertexShader(kKt2LightVsShadowDepth));
    env->SetPixelShader(nullptr);
    env->SetDefaultDrawCallback();
    env->SetVertexDeclaration(GetVertexDeclarationP3());
    env->SetVertexStream(0, triangles_.data(), 12, uint32_t(triangles_.size() / 3));
    env->SetPrimitive(0, 4, 0, uint32_t(triangles_.size() / 3));
    if (KtRenderState* state = env->current_state())
      state->SetConstantMatrix(KtShaderParameterManager::GetInstance()->GetIndex("_kt_world_view_projection_matrix"),
                               env->camera()->matrices[kKtCameraViewProjection]);
    env->AddDrawCommand(nullptr, 0.0f, 0);
    env->PopState();
    ++draws;
  }
  int32_t draws = 0;

 private:
  std::vector<float> triangles_ = CrateTriangles();
};

// The scene's depth (floor and crate) as the camera sees it, 1 where nothing
// is; each surface's colour in `colour` (RGBA8: the floor pale, the crate brown).
std::vector<float> ShadowSceneDepth(const Kt2LightCamera& camera, std::vector<uint8_t>* colour) {
  colour->assign(size_t(kSize) * kSize * 4, 0);
  KtMatrix inverse_vp;
  MatrixInverse(&inverse_vp, &camera.view_projection, true);
  std::vector<float> depth(size_t(kSize) * kSize, 1.0f);
  for (int32_t y = 0; y < kSize; ++y) {
    for (int32_t x = 0; x < kSize; ++x) {
      const float nx = (x + 0.5f) / kSize * 2 - 1, ny = 1 - (y + 0.5f) / kSize * 2;
      const KtVector a = Kt2LightTransform(KtVector{nx, ny, 0, 1}, inverse_vp);
      const KtVector b = Kt2LightTransform(KtVector{nx, ny, 1, 1}, inverse_vp);
      const float o[3] = {a.x / a.w, a.y / a.w, a.z / a.w};
      float d[3] = {b.x / b.w - o[0], b.y / b.w - o[1], b.z / b.w - o[2]};
      float t = d[1] < 0 ? -o[1] / d[1] : 1e30f;  // the floor
      // The crate: slabs.
      const float lo[3] = {-0.5f, 0, -0.5f}, hi[3] = {0.5f, 1, 0.5f};
      float t0 = 0, t1 = 1e30f;
      for (int k = 0; k < 3; ++k) {
        const float inv = 1.0f / d[k];
        float ta = (lo[k] - o[k]) * inv, tb = (hi[k] - o[k]) * inv;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
      }
      const bool crate = t0 <= t1 && t0 < t;
      if (crate) t = t0;
      if (t >= 1e29f) continue;
      const uint8_t floor_colour[4] = {235, 228, 205, 255}, crate_colour[4] = {200, 140, 80, 255};
      std::memcpy(&(*colour)[(size_t(y) * kSize + x) * 4], crate ? crate_colour : floor_colour, 4);
      const KtVector clip = Kt2LightTransform(KtVector{o[0] + d[0] * t, o[1] + d[1] * t, o[2] + d[2] * t, 1},
                                              camera.view_projection);
      depth[size_t(y) * kSize + x] = clip.z / clip.w;
    }
  }
  return depth;
}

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
  KtMatrix view, projection;
  const KtVector up{0, 1, 0, 0};
  MatrixLookAt(&view, &kEye, &kTarget, &up);
  MatrixPerspectiveFov(&projection, kFov, 1.0f, 1.0f, kNear, kFar);
  const Kt2LightCamera camera = MakeLightCamera(view, projection, kEye);
  std::vector<uint8_t> colour;
  const std::vector<float> depth = ShadowSceneDepth(camera, &colour);

  Op::ShadowServer server(kNear, kFar, kFov, 2);
  server.GetCascade(0)->SetSplit(0.0f, 0.3f);
  server.GetCascade(1)->SetSplit(0.0f, 1.0f);
  // The world the casters stand in: the body's points are followed along the light up to it.
  for (int32_t i = 0; i < 2; ++i)
    server.GetCascade(i)->SetBounds(KtVector{-12.0f, -1.0f, -12.0f, 1.0f}, KtVector{12.0f, 6.0f, 12.0f, 1.0f});
  server.SetLightDirection(KtVector{0.55f, -1.0f, -0.35f, 0.0f});
  ASSERT_TRUE(q7test::FitShadowServerToView(server, kEye, kTarget, kFov));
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

    KtDynamicPacketServer pool(1 << 22);
    KtDynamicPacket packet("shadow maps", 1 << 20);
    KtEnv env("shadow maps", &packet);
    KtEnv* const previous_env = KtGraphicGetCurrentEnv();
    KtDynamicPacket* const previous_packet = KtGraphicGetCurrentPacket();
    const int32_t previous_slot = KtGraphicGetCurrentSlot();
    KtGraphicBindThread(&env, &packet, 0);
    env.BeginFrame();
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
    env.SetVertexDeclaration(GetVertexDeclarationP3());
    const Kt2LightMesh* quad = GetLightScreenGeometry(0);
    env.SetVertexStream(0, quad->vertices.data(), 12, quad->GetVertexCount());
    env.SetPrimitive(0, quad->primitive, 0, quad->GetVertexCount());
    env.AddDrawCommand(render, 0.0f, 0);
    const KtDrawCommandList lists[1] = {env.commands()};
    KtEnv::GatherCommands(env.root(), lists, 1);
    KtEnv::ExecuteNodes(env.root());
    EXPECT_TRUE(graphic->FinishAndExecuteCommandList(true));
    env.EndFrame();
    KtGraphicBindThread(previous_env, previous_packet, previous_slot);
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
