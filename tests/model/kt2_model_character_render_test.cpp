// The sample characters drawn as `q7tool model render --frame N` draws them:
// built from their descriptions in content/models/chara, played to the frame
// (pose, skeleton job, cloth job, skinning matrices to the mesh drawer) and
// drawn through the drawer's compute skinning. Goldens on lavapipe (the cases
// are skipped when no Vulkan device starts).
//
// What the goldens show (each 128 x 128 over dark blue):
// - chara_veska_walk_67 / _75 / _105: Veska (navy coat and skirt, dark hair)
//   seen from the front right at three frames of her walk loop: legs a little
//   apart, the left leg forward with the right arm, then the right leg forward;
// - chara_talvi_cloth_60: Talvi (amber jacket, rust skirt, straw hair) from
//   behind on the right after 60 frames of idle: the skirt hangs round her
//   legs, the hair strand hangs down her back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/kt2_model.h"
#include "model/kt2_model_item_factory.h"
#include "model/kt2_model_mesh_draw.h"
#include "model/kt2_model_offscreen_render.h"
#include "model/kt2_model_scene_tree.h"
#include "model/model_shaders.h"
#include "model/model_vertex_declaration_manager.h"
#include "platform/gpu/gpu_context.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "support/golden_image.h"
#include "support/model_picture.h"
#include "support/render_engine.h"
#include "writers/model_description.h"

#ifndef Q7_CHARA_MODEL_DIR
#error "Q7_CHARA_MODEL_DIR names content/models/chara (tests/model/CMakeLists.txt)"
#endif

namespace {

constexpr int32_t kSize = 128;

class CharacterRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!engine_.Start("CharacterRender", platform::GpuBackendKind::kVulkan,
                       {.graphics = false, .vertex_declarations = false}))
      GTEST_SKIP() << "no Vulkan device";
    Kt2ModelShaders::Create();
    Kt2ModelVertexDeclarationManager::Create();
  }
  void TearDown() override {
    Kt2ModelVertexDeclarationManager::Destroy();
    Kt2ModelShaders::Destroy();
    engine_.Stop();
  }

  void Render(const char* character, int32_t frame, const float (&eye)[3], const float (&target)[3],
              std::vector<uint8_t>* rgba) {
    std::ifstream in(std::string(Q7_CHARA_MODEL_DIR) + "/" + character + ".desc");
    ASSERT_TRUE(in.good()) << character;
    std::stringstream text;
    text << in.rdbuf();
    SrdImages images;
    Kt2ResourceFile file;
    ASSERT_NO_FATAL_FAILURE(q7test::LoadModelDescription(text.str(), nullptr, &images, &file));
    std::string error;
    Kt2ModelMeshDraw drawer;
    Kt2Model model(Kt2ModelItemFactory::GetDefault(), 0);
    ASSERT_EQ(model.AddResourceFile(&file, nullptr, 0), 1);
    model.SetMeshDrawer(&drawer);
    model.Rebuild();
    ASSERT_TRUE(Kt2ModelPlayToFrame(model, file.GetModelAnimation(0) != nullptr, frame, &error)) << error;
    model.UpdateWorldMatrices();
    Kt2ModelRenderView view;
    view.width = view.height = kSize;
    view.has_eye = view.has_target = true;
    for (int k = 0; k < 3; ++k) view.eye[k] = eye[k], view.target[k] = target[k];
    ASSERT_TRUE(Kt2ModelRenderOffscreen(engine_.server(), model, view, rgba, &error)) << error;
    // Every mesh is skinned: each drawn through its skinning.
    EXPECT_EQ(drawer.GetSkinnedDrawCount(), model.GetMeshCount());
    model.DeleteAnimation();
  }

  q7test::RenderEngine engine_;
};

TEST_F(CharacterRenderTest, VeskaAtThreeFramesOfHerWalk) {
  const float eye[3] = {1.3f, 1.4f, -2.6f}, target[3] = {0.0f, 0.85f, 0.0f};
  std::vector<std::vector<uint8_t>> pictures;
  for (int32_t frame : {67, 75, 105}) {
    SCOPED_TRACE(frame);
    std::vector<uint8_t> rgba;
    Render("veska", frame, eye, target, &rgba);
    if (HasFatalFailure()) return;
    ASSERT_EQ(rgba.size(), size_t(kSize) * kSize * 4);
    EXPECT_TRUE(q7test::MatchesGolden("chara_veska_walk_" + std::to_string(frame), kSize, kSize, rgba.data()));
    pictures.push_back(rgba);
  }
  // The three poses differ (the skinning follows the skeleton).
  EXPECT_NE(pictures[0], pictures[1]);
  EXPECT_NE(pictures[1], pictures[2]);
}

TEST_F(CharacterRenderTest, TalviClothAfterSixtyFrames) {
  const float eye[3] = {1.6f, 1.5f, 2.2f}, target[3] = {0.0f, 1.0f, 0.0f};
  std::vector<uint8_t> rgba;
  Render("talvi", 59, eye, target, &rgba);
  if (HasFatalFailure()) return;
  ASSERT_EQ(rgba.size(), size_t(kSize) * kSize * 4);
  EXPECT_TRUE(q7test::MatchesGolden("chara_talvi_cloth_60", kSize, kSize, rgba.data()));
}

}  // namespace
