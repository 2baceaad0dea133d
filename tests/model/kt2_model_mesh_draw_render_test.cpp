// A box drawn the whole way a model draws it: a scene-tree draw hands its mesh
// to the drawing side's mesh drawer, which applies the mesh's material (the
// default shaders, its texture through the "colorMap" sampler) and records
// the mesh's buffer as an indexed draw. On the null GPU the recorded calls
// show the draw; on lavapipe the picture is a turned box (its back faces
// culled, three faces seen)
// with a red-and-cream checker on each face over a dark blue background.
// The Vulkan case is skipped when no Vulkan device starts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "kernel/matrix_functions.h"
#include "kernel/string_hash.h"
#include "model/kt2_model.h"
#include "model/kt2_model_item_factory.h"
#include "model/kt2_model_mesh_draw.h"
#include "model/kt2_model_scene_tree.h"
#include "model/model_shaders.h"
#include "platform/gpu/gpu_context.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "resource/shader_parameter_manager.h"
#include "support/golden_image.h"
#include "support/render_engine.h"
#include "writers/model_description.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace kt2_model_mesh_draw_render_test {

namespace {

constexpr int32_t kSize = 64;

const char* const kBox = R"(material checker texture checker.png
mesh crate box 1 1 1 material checker
node crate translate 0 0 2.6 rotate 25 35 0 mesh crate
)";

// Any picture asked for is an 8 x 8 checker of 2 x 2 squares.
bool Kt2ModelMeshDrawReadChecker(const std::string&, uint32_t* width, uint32_t* height, std::vector<uint8_t>* rgba, std::string*) {
  *width = *height = 8;
  rgba->clear();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool red = ((x / 2) + (y / 2)) % 2 == 0;
      const uint8_t c[4] = {uint8_t(red ? 200 : 240), uint8_t(red ? 40 : 225), uint8_t(red ? 40 : 190), 255};
      rgba->insert(rgba->end(), c, c + 4);
    }
  return true;
}

class ModelMeshDrawRenderTest : public ::testing::TestWithParam<platform::GpuBackendKind> {
 protected:
  void SetUp() override {
    if (!engine_.Start("ModelMeshDrawRender", GetParam(), {.graphics = false, .vertex_declarations = false}))
      GTEST_SKIP() << "no device of that kind";
    Kt2ModelShaders::Create();
    std::string error;
    ASSERT_TRUE(BuildModelFromDescription(kBox, "", Kt2ModelMeshDrawReadChecker, &images_, &error)) << error;
    ASSERT_TRUE(Kt2ResourceFile::Load(&file_, images_.srd.data(), images_.srd.size(), images_.srdi.data(),
                                      images_.srdi.size(), images_.srdv.data(), images_.srdv.size(),
                                      Kt2ResourceFactory::GetInstance()));
    model_ = std::make_unique<Kt2Model>(Kt2ModelItemFactory::GetDefault(), 0);
    ASSERT_EQ(model_->AddResourceFile(&file_, nullptr, 0), 1);
    model_->SetMeshDrawer(&drawer_);
    model_->Rebuild();
    KtRenderTargetRecord record;
    record.name = "model mesh draw";
    record.width = record.height = record.pitch = kSize;
    target_ = new KtRenderTarget(record);
  }
  void TearDown() override {
    KtReleaseRenderTarget(target_);
    model_.reset();
    Kt2ModelShaders::Destroy();
    engine_.Stop();
  }

  // Records the tree's draw after a clear, and plays it into the server's context.
  void DrawFrame() {
    KtDynamicPacket packet("main", 0x10000);
    KtEnv env("main", &packet);
    env.BeginFrame();
    KtPassNode* pass = env.GetPassNode(kKtPassRender);
    env.SetPassNode(pass);
    env.SetRenderTarget(0, target_);
    env.SetVirtualScreen(float(kSize), float(kSize));
    env.SetDepthTest(1, 4);
    env.SetDepthWrite(1);
    KtMatrix view;
    MatrixIdentity(&view);
    env.SetViewMatrix(view, nullptr);
    env.SetScreenSize(float(kSize), float(kSize));
    env.SetProjection(60.0f, 0.5f, 20.0f, 1.0f, 1.0f);
    env.SetClearColor(KtPackColor(20 / 255.0f, 30 / 255.0f, 60 / 255.0f, 1.0f));
    env.SetDrawCallback(&KtEngineClearColorCallback);
    ASSERT_NE(env.AddDrawCommand(pass, 1e30f, 0), nullptr);
    env.SetDefaultDrawCallback();

    Kt2ModelSceneTree* tree = model_->FindSceneTree(KtStringHash("scene"));
    ASSERT_NE(tree, nullptr);
    Kt2ModelSceneTreeDrawRecord record{};
    record.mask_word = 0xFFFFFFFFu;
    record.node_filter = 1;
    record.constant_slots[2] =
        uint32_t(KtShaderParameterManager::GetInstance()->GetIndex("_kt_world_view_projection_matrix"));
    tree->DrawRecord(&env, record);
    EXPECT_EQ(drawer_.GetDrawCount(), 1u);

    const KtDrawCommandList lists[1] = {env.commands()};
    KtEnv::GatherCommands(env.root(), lists, 1);
    EXPECT_EQ(KtEnv::ExecuteNodes(env.root()), 2);
    ASSERT_TRUE(engine_.server()->FinishAndExecuteCommandList(true));
    env.EndFrame();
  }

  q7test::RenderEngine engine_;
  SrdImages images_;
  Kt2ResourceFile file_;
  std::unique_ptr<Kt2Model> model_;
  Kt2ModelMeshDraw drawer_;
  KtDynamicPacketServer pool_{1 << 22};
  KtRenderTarget* target_ = nullptr;
};

TEST_P(ModelMeshDrawRenderTest, ABoxThroughTreeMeshAndMaterial) {
  DrawFrame();
  if (HasFatalFailure()) return;
  if (GetParam() == platform::GpuBackendKind::kNull) {
    std::vector<std::string> draws;
    for (const std::string& line : engine_.server()->GetDevice()->GetCallRecord())
      if (line.rfind("deferred.DrawIndexed", 0) == 0) draws.push_back(line);
    // Six faces of two triangles.
    ASSERT_EQ(draws.size(), 1u) << ::testing::PrintToString(draws);
    EXPECT_NE(draws[0].find("DrawIndexed 36 0 0"), std::string::npos) << draws[0];
    return;
  }
  std::vector<uint8_t> rgba;
  int32_t width = 0, height = 0;
  ASSERT_TRUE(engine_.server()->ReadBackTarget(target_, &rgba, &width, &height));
  ASSERT_EQ(width, kSize);
  EXPECT_TRUE(q7test::MatchesGolden("model_mesh_box", kSize, kSize, rgba.data()));
}

INSTANTIATE_TEST_SUITE_P(Devices, ModelMeshDrawRenderTest,
                         ::testing::Values(platform::GpuBackendKind::kNull, platform::GpuBackendKind::kVulkan),
                         [](const ::testing::TestParamInfo<platform::GpuBackendKind>& info) {
                           return std::string(platform::GpuBackendName(info.param));
                         });

}  // namespace

}  // namespace kt2_model_mesh_draw_render_test
