// Models drawn the whole way the engine draws them (scene trees culled by the
// camera, materials, declarations per shader, meshes, skinning) into an
// offscreen colour and depth target: on lavapipe each picture is a golden;
// on the null GPU the recorded draws and skinning dispatches are a table. The
// models are written from their descriptions by the builder behind
// `q7tool model build`. The Vulkan cases are skipped when no Vulkan device starts.
//
// What the goldens show (each 96 x 96 over dark blue):
// - box: a red-and-cream checkered box, three faces seen;
// - sphere: a checkered ball;
// - hierarchy_0/15/30: a grey post with an arm whose tip carries a red box;
//   the arm is turned about the post by the animation: 0, 45 and 90 degrees;
// - mask0 / mask1: mask set 0 with only the "left" group on shows the left
//   (green) box; mask set 1 (every group) the left and the right (blue) box;
// - culling: a yellow box in view (the one far to the side is culled);
// - materials: a checkered box and a plain orange box side by side;
// - double_sided: two planes seen from below: only the double-sided (right,
//   purple) one shows;
// - skinned: a checkered strip whose far end is lifted by its second bone.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "graphics/graphic_server.h"
#include "kernel/matrix_functions.h"
#include "kernel/string_hash.h"
#include "model/kt2_model.h"
#include "model/kt2_model_animation.h"
#include "model/kt2_model_item_factory.h"
#include "model/kt2_model_items.h"
#include "model/kt2_model_material.h"
#include "model/kt2_model_mesh_draw.h"
#include "model/kt2_model_offscreen_render.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree.h"
#include "model/model_shaders.h"
#include "model/model_vertex_declaration_manager.h"
#include "platform/gpu/gpu_context.h"
#include "resource/resource_factory.h"
#include "resource/shader.h"
#include "resource/resource_file.h"
#include "support/golden_image.h"
#include "support/model_picture.h"
#include "support/render_engine.h"
#include "writers/model_description.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace kt2_model_render_test {

namespace {

constexpr int32_t kSize = 96;

// Any picture asked for is an 8 x 8 checker of 2 x 2 squares.
bool Kt2ModelReadChecker(const std::string&, uint32_t* width, uint32_t* height, std::vector<uint8_t>* rgba, std::string*) {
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

struct Case {
  const char* golden;
  const char* description;
  int32_t frame;       // -1: no animation
  int32_t mask_set;
  uint32_t mask_word0;  // mask set 0's word
  const char* camera;   // "ex ey ez tx ty tz"
  bool lift_second_bone;
  // The null GPU's record: indexed draws and skinning dispatches.
  int32_t draws;
  int32_t dispatches;
};

const char* const kBox = R"(material checker texture checker.png
mesh crate box 1 1 1 material checker
node crate mesh crate
)";

const char* const kSphere = R"(material checker texture checker.png
mesh ball sphere 0.8 16 material checker
node ball mesh ball
)";

const char* const kHierarchy = R"(material post color 0.5 0.5 0.55
material tip color 0.85 0.2 0.15
mesh post box 0.2 2 0.2 material post
mesh arm box 1.2 0.15 0.15 material post
mesh tip box 0.35 0.35 0.35 material tip
node base mesh post
node pivot parent base translate 0 0.9 0
node arm parent pivot translate 0.6 0 0 mesh arm
node tip parent arm translate 0.6 0 0 mesh tip
animation 60
key pivot 0 rotate 0 0 0
key pivot 15 rotate 0 45 0
key pivot 30 rotate 0 90 0
key pivot 60 rotate 0 180 0
key pivot 0 translate 0 0.9 0
key pivot 60 translate 0 0.9 0
)";

const char* const kMasks = R"(material green color 0.2 0.7 0.3
material blue color 0.2 0.4 0.85
mesh left box 0.8 0.8 0.8 material green group left
mesh right box 0.8 0.8 0.8 material blue group right
node root
node l parent root translate -0.7 0 0 mesh left
node r parent root translate 0.7 0 0 mesh right
)";

const char* const kCulling = R"(material yellow color 0.9 0.8 0.2
mesh near box 1 1 1 material yellow
mesh far box 1 1 1 material yellow
node root
node near parent root mesh near
node far parent root translate 60 0 0 mesh far
)";

const char* const kMaterials = R"(material checker texture checker.png
material orange color 0.95 0.55 0.15
mesh a box 0.8 0.8 0.8 material checker
mesh b box 0.8 0.8 0.8 material orange
node root
node a parent root translate -0.6 0 0 rotate 0 20 0 mesh a
node b parent root translate 0.6 0 0 rotate 0 -20 0 mesh b
)";

const char* const kDoubleSided = R"(material teal color 0.2 0.7 0.7
material purple color 0.6 0.3 0.8
mesh single plane 1 1 material teal
mesh double plane 1 1 material purple double-sided
node root
node s parent root translate -0.7 0 0 mesh single
node d parent root translate 0.7 0 0 mesh double
)";

const char* const kSkinned = R"(material checker texture checker.png
joint root at 0 0 0
joint tip parent root at 2 0 0
mesh band strip 2 0.6 8 material checker joints root tip double-sided
node band translate -1 0 0 mesh band
)";

const Case kCases[] = {
    {"model_render_box", kBox, -1, 1, 0, "1.4 1.2 -2 0 0 0", false, 1, 0},
    {"model_render_sphere", kSphere, -1, 1, 0, "0 0.8 -2.4 0 0 0", false, 1, 0},
    {"model_render_hierarchy_0", kHierarchy, 0, 1, 0, "0 1.5 -3.5 0 0.4 0", false, 3, 0},
    {"model_render_hierarchy_15", kHierarchy, 15, 1, 0, "0 1.5 -3.5 0 0.4 0", false, 3, 0},
    {"model_render_hierarchy_30", kHierarchy, 30, 1, 0, "0 1.5 -3.5 0 0.4 0", false, 3, 0},
    {"model_render_mask0", kMasks, -1, 0, 1, "0 1 -3 0 0 0", false, 1, 0},
    {"model_render_mask1", kMasks, -1, 1, 1, "0 1 -3 0 0 0", false, 2, 0},
    {"model_render_culling", kCulling, -1, 1, 0, "0 1 -3 0 0 0", false, 1, 0},
    {"model_render_materials", kMaterials, -1, 1, 0, "0 1 -3 0 0 0", false, 2, 0},
    {"model_render_double_sided", kDoubleSided, -1, 1, 0, "0 -1.5 -2 0 0 0", false, 2, 0},
    {"model_render_skinned", kSkinned, -1, 1, 0, "0 1.2 -2.6 0 0.3 0", true, 1, 1},
};

class ModelRenderTest : public ::testing::TestWithParam<platform::GpuBackendKind> {
 protected:
  void SetUp() override {
    if (!engine_.Start("ModelRender", GetParam(), {.graphics = false, .vertex_declarations = false}))
      GTEST_SKIP() << "no device of that kind";
    Kt2ModelShaders::Create();
    Kt2ModelVertexDeclarationManager::Create();
  }
  void TearDown() override {
    Kt2ModelVertexDeclarationManager::Destroy();
    Kt2ModelShaders::Destroy();
    engine_.Stop();
  }

  // Draws one case; the picture in `rgba`, the null GPU's counts in `draws` and `dispatches`.
  void Draw(const Case& c, std::vector<uint8_t>* rgba, int32_t* draws, int32_t* dispatches) {
    SrdImages images;
    Kt2ResourceFile file;
    ASSERT_NO_FATAL_FAILURE(q7test::LoadModelDescription(c.description, Kt2ModelReadChecker, &images, &file));
    std::string error;
    Kt2ModelMeshDraw drawer;
    Kt2Model model(Kt2ModelItemFactory::GetDefault(), 0);
    ASSERT_EQ(model.AddResourceFile(&file, nullptr, 0), 1);
    model.SetMeshDrawer(&drawer);
    model.Rebuild();
    model.GetModelScene()->SetMaskWord(0, c.mask_word0);
    for (uint32_t i = 0; i < model.GetSceneTreeCount(); ++i) {
      model.GetSceneTree(i)->SetCulling(1);
      model.GetSceneTree(i)->SetCullMode(1);
    }
    if (c.frame >= 0) {
      Kt2ModelAnimation* animation = model.CreateAnimation(1, 64, 16);
      ASSERT_NE(animation, nullptr);
      animation->GetTrack(0)->time = float(c.frame);
      model.StartAnimation();
      model.ApplyAnimation(0);
    }
    if (c.lift_second_bone) {
      // The second bone lifts what it weighs by 0.8 and turns it up a little.
      KtMatrix bones[2];
      MatrixIdentity(&bones[0]);
      MatrixIdentity(&bones[1]);
      const float a = 0.5f;
      bones[1].m[0][0] = std::cos(a);
      bones[1].m[0][1] = std::sin(a);
      bones[1].m[1][0] = -std::sin(a);
      bones[1].m[1][1] = std::cos(a);
      bones[1].m[3][1] = 0.3f;
      drawer.SetBoneMatrices(model.FindMesh(KtStringHash("band")), bones, 2);
    }
    Kt2ModelRenderView view;
    view.width = view.height = kSize;
    float v[6];
    ASSERT_EQ(std::sscanf(c.camera, "%f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 6);
    view.has_eye = view.has_target = true;
    for (int k = 0; k < 3; ++k) view.eye[k] = v[k], view.target[k] = v[3 + k];
    view.mask_set = c.mask_set;
    platform::GpuDevice* device = engine_.server()->GetDevice();
    device->ClearCallRecord();
    ASSERT_TRUE(Kt2ModelRenderOffscreen(engine_.server(), model, view, rgba, &error)) << error;
    *draws = *dispatches = 0;
    for (const std::string& line : device->GetCallRecord()) {
      if (line.rfind("deferred.DrawIndexed", 0) == 0) ++*draws;
      if (line.rfind("deferred.Dispatch", 0) == 0) ++*dispatches;
    }
    EXPECT_EQ(drawer.GetSkinnedDrawCount(), uint32_t(c.dispatches));
    model.DeleteAnimation();
  }

  q7test::RenderEngine engine_;
};

TEST_P(ModelRenderTest, ModelsThroughTreesMaterialsMeshesAndSkinning) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.golden);
    std::vector<uint8_t> rgba;
    int32_t draws = 0, dispatches = 0;
    Draw(c, &rgba, &draws, &dispatches);
    if (HasFatalFailure()) return;
    if (GetParam() == platform::GpuBackendKind::kNull) {
      EXPECT_EQ(draws, c.draws);
      EXPECT_EQ(dispatches, c.dispatches);
      continue;
    }
    ASSERT_EQ(rgba.size(), size_t(kSize) * kSize * 4);
    EXPECT_TRUE(q7test::MatchesGolden(c.golden, kSize, kSize, rgba.data()));
  }
}

// On the null GPU: each shader gets the declaration of its own inputs (two
// meshes of one layout share it), and a draw slot other than 0, or past the
// mesh's slots, draws nothing.
TEST_P(ModelRenderTest, DeclarationsFollowTheShaderAndDrawSlotsStayInTheTable) {
  if (GetParam() != platform::GpuBackendKind::kNull) GTEST_SKIP() << "the null GPU's record";
  SrdImages images;
  Kt2ResourceFile file;
  ASSERT_NO_FATAL_FAILURE(q7test::LoadModelDescription(kMaterials, Kt2ModelReadChecker, &images, &file));
  std::string error;
  Kt2ModelMeshDraw drawer;
  Kt2Model model(Kt2ModelItemFactory::GetDefault(), 0);
  ASSERT_EQ(model.AddResourceFile(&file, nullptr, 0), 1);
  model.SetMeshDrawer(&drawer);
  model.Rebuild();
  Kt2ModelVertexDeclarationManager* manager = Kt2ModelVertexDeclarationManager::GetInstance();
  Kt2ModelRenderView view;
  view.width = view.height = 16;
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(Kt2ModelRenderOffscreen(engine_.server(), model, view, &rgba, &error)) << error;
  EXPECT_EQ(drawer.GetDrawCount(), 2u);
  EXPECT_EQ(manager->GetCachedCount(), 1u);  // position and texture coordinate, shared

  // The set's named vertex shader gets a block: the position-only default shader 1.
  Kt2ModelVertexShader* named = model.FindMaterial(KtStringHash("orange"))->GetVertexShader(1);
  ASSERT_NE(named, nullptr);
  named->AttachResource(Kt2ModelShaders::GetDefaultVertexShaderResource(1));
  ASSERT_TRUE(Kt2ModelRenderOffscreen(engine_.server(), model, view, &rgba, &error)) << error;
  EXPECT_EQ(drawer.GetDrawCount(), 4u);
  EXPECT_EQ(manager->GetCachedCount(), 2u);  // and the position alone

  struct {
    uint32_t slot;
    uint32_t draws;
  } slots[] = {{1, 0}, {3, 0}, {4, 0}, {0xFFFFFFFFu, 0}, {0, 2}};
  for (const auto& c : slots) {
    SCOPED_TRACE(c.slot);
    model.SetDrawSlot(c.slot);
    const uint32_t before = drawer.GetDrawCount();
    ASSERT_TRUE(Kt2ModelRenderOffscreen(engine_.server(), model, view, &rgba, &error)) << error;
    EXPECT_EQ(drawer.GetDrawCount() - before, c.draws);
  }
  named->AttachResource(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Devices, ModelRenderTest,
                         ::testing::Values(platform::GpuBackendKind::kNull, platform::GpuBackendKind::kVulkan),
                         [](const ::testing::TestParamInfo<platform::GpuBackendKind>& info) {
                           return std::string(platform::GpuBackendName(info.param));
                         });

}  // namespace

}  // namespace kt2_model_render_test
