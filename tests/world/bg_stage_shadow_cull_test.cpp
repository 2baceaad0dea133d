// The stage's shadow casters are culled cascade by cascade: the stage drawn
// into the sun's two cascades (null GPU) puts a model into a cascade only when
// its box reaches into that cascade's light volume. Cascade 0 covers the near
// third of the view, cascade 1 the rest; the recorded draws name the map bound
// and the mesh's vertex buffer, which says which model went into which map.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "files/package_index.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/graphic_thread_hook.h"
#include "kernel/dynamic_packet.h"
#include "kernel/matrix_functions.h"
#include "model/light_module.h"
#include "model/model_shaders.h"
#include "model/model_vertex_declaration_manager.h"
#include "model_components/model.h"
#include "model_components/shadow_map_targets.h"
#include "model_components/shadow_server.h"
#include "platform/gpu/gpu_context.h"
#include "resource/game_shader_set.h"
#include "support/job_server_fixture.h"
#include "support/loaded_packages.h"
#include "support/package_fixture.h"
#include "support/render_engine.h"
#include "support/shadow_view.h"
#include "world/stage/bg_stage_model.h"
#include "writers/ktc_writer.h"

namespace {

constexpr float kNear = 0.5f, kFar = 40.0f, kFov = 50.0f;
const KtVector kEye{0.0f, 2.0f, -5.0f, 1.0f}, kTarget{0.0f, 0.5f, 10.0f, 1.0f};

// A box in front of the camera (cascade 0), a sphere far along the view
// (cascade 1 alone) and a plate far beside it, outside the world the casters
// stand in (neither).
const char* const kNearBox =
    "material near_paint color 0.6 0.4 0.2\n"
    "mesh near_box box 1 1 1 material near_paint\n"
    "tree near\n"
    "node near_root translate 0 0.5 0 mesh near_box\n";
const char* const kFarSphere =
    "material far_paint color 0.2 0.4 0.6\n"
    "mesh far_ball sphere 1 8 material far_paint\n"
    "tree far\n"
    "node far_root translate 0 1 30 mesh far_ball\n";
const char* const kAsidePlate =
    "material aside_paint color 0.5 0.5 0.5\n"
    "mesh aside_plate plane 2 2 material aside_paint\n"
    "tree aside\n"
    "node aside_root translate 300 0 20 mesh aside_plate\n";

// The stage as the server's one caster, as the stage's light pass hands it over.
class StageCaster final : public Op::ShadowCaster {
 public:
  explicit StageCaster(BgStageModel& stage) : stage_(stage) {}
  int32_t HasCasters(int32_t, int32_t) override { return 1; }
  void DrawShadowDepth(const KtFrustum&, int32_t, int32_t) override {
    ++calls;
    stage_.DrawShadowDepth();
  }
  int32_t calls = 0;

 private:
  BgStageModel& stage_;
};

class BgStageShadowCullTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(EnsureTestJobServer(), nullptr);
    if (!engine_.Start("StageShadowCull", platform::GpuBackendKind::kNull))
      GTEST_SKIP() << "no null device";
    Kt2ModelShaders::Create();
    Kt2ModelVertexDeclarationManager::Create();
    CreateGameShaderSet();
    LightModuleSoftInit();
    started_ = true;
  }
  void TearDown() override {
    stage_.Release();
    packages_.Release();
    if (started_) {
      LightModuleSoftFinal();
      ReleaseGameShaderSet();
      Kt2ModelVertexDeclarationManager::Destroy();
      Kt2ModelShaders::Destroy();
    }
    engine_.Stop();
  }

  q7test::RenderEngine engine_;
  bool started_ = false;
  BgStageModel stage_;
  q7test::LoadedPackages packages_;
};

TEST_F(BgStageShadowCullTest, AModelGoesOnlyIntoTheCascadesItReaches) {
  KtcNode root;
  root.directory = true;
  q7test::LoadedPackages::AddModel(&root, "near", kNearBox);
  q7test::LoadedPackages::AddModel(&root, "far", kFarSphere);
  q7test::LoadedPackages::AddModel(&root, "aside", kAsidePlate);
  PackageIndex* package = packages_.Load(root, "model/bg/CULL.KTC");
  ASSERT_NE(package, nullptr);
  ASSERT_TRUE(stage_.Make(*package));
  Op::Model* model = stage_.GetModel();
  ASSERT_NE(model, nullptr);
  // Draw jobs would record into the workers' environments, which this frame never gathers.
  model->SetOptions(model->GetOptions() & ~uint32_t(Kt2Model::kOptionDrawJobs));
  stage_.Step();

  Op::ShadowServer server(kNear, kFar, kFov, 2);
  server.GetCascade(0)->SetSplit(0.0f, 0.3f);
  server.GetCascade(1)->SetSplit(0.3f, 1.0f);
  for (int32_t i = 0; i < 2; ++i)
    server.GetCascade(i)->SetBounds(KtVector{-50.0f, -1.0f, -50.0f, 1.0f}, KtVector{50.0f, 10.0f, 50.0f, 1.0f});
  server.SetLightDirection(KtVector{0.3f, -1.0f, 0.2f, 0.0f});
  ASSERT_TRUE(q7test::FitShadowServerToView(server, kEye, kTarget, kFov));
  StageCaster caster(stage_);
  server.AddCaster(&caster, 0);
  Op::ShadowMapTargets maps;
  ASSERT_TRUE(maps.Create(server, 256, 256));

  platform::GpuDevice* device = engine_.server()->GetDevice();
  device->ClearCallRecord();
  KtDynamicPacketServer pool(1 << 22);
  KtDynamicPacket packet("shadow cull", 1 << 20);
  KtEnv env("shadow cull", &packet);
  KtGraphicBindThread(&env, &packet, 0);
  env.BeginFrame();
  KtPassNode* shadow = env.GetPassNode(kKtPassShadow);
  Op::ShadowDepthPassGpu pass(env, maps, shadow);
  server.DrawDepth(0, pass);
  const KtDrawCommandList lists[1] = {env.commands()};
  KtEnv::GatherCommands(env.root(), lists, 1);
  KtEnv::ExecuteNodes(env.root());
  EXPECT_TRUE(engine_.server()->FinishAndExecuteCommandList(true));
  env.EndFrame();
  KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);

  // Each recorded draw by the map bound and the vertex buffer drawn: "map:mesh".
  std::vector<std::string> drawn;
  std::string map, mesh;
  for (const std::string& line : device->GetCallRecord()) {
    if (line.rfind("deferred.OMSetRenderTargets ", 0) == 0) map = line.substr(line.rfind(' ') + 1);
    if (line.rfind("deferred.IASetVertexBuffers 0 1 ", 0) == 0) {
      mesh = line.substr(std::strlen("deferred.IASetVertexBuffers 0 1 "));
      mesh = mesh.substr(0, mesh.find("_vb/"));
    }
    if (line.rfind("deferred.DrawIndexed ", 0) == 0) drawn.push_back(map + ":" + mesh);
  }
  EXPECT_EQ(caster.calls, 2);  // once a cascade
  EXPECT_EQ(drawn, (std::vector<std::string>{"SHADOW_MAP00:near_box", "SHADOW_MAP01:far_ball"}));
}

}  // namespace
