// The sample game's reeds (content/models/reeds.desc, built into the quay's
// stage package) on lavapipe, as the stage sets them up and steps them: their
// material drawn with the sway shaders, their nodes swaying in the stage's sea
// wind. The picture after a few seconds of wind differs from the calm one
// (before the first step) where the blades stand, and nowhere else.
//
// What the golden shows (model_game_reeds_wind, 160 x 128 over dark blue):
// seven thin green blades of slightly different heights standing in a row,
// seen from the quay's side a little above their roots, each leaning to the
// right (+x, the wind's way), its tip furthest over and its root where it
// stands, each by its own amount (their phases and gains their own; two may
// cross). Calm, they stand upright with the small tilts of the description.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/random.h"
#include "model/kt2_model_offscreen_render.h"
#include "model_components/game_model_engine.h"
#include "model_components/model.h"
#include "model_components/model_pass_render.h"
#include "model_components/model_vertex_animation_nodes.h"
#include "model_components/model_vertex_animation_plants.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "support/golden_image.h"
#include "support/model_picture.h"
#include "writers/model_description.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace model_vertex_animation_plants_render_test {

#ifndef Q7_STAGE_MODEL_DIR
#error "Q7_STAGE_MODEL_DIR names content/models (tests/model_components/CMakeLists.txt)"
#endif

namespace {

constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 128;

class PlantsRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!engine_.Start("PlantsRender", platform::GpuBackendKind::kVulkan)) GTEST_SKIP() << "no Vulkan device";
  }
  void TearDown() override { engine_.Stop(); }

  void Render(Op::Model& model, std::vector<uint8_t>* rgba) {
    // From the quay, facing the row of reeds beyond the kerb.
    q7test::RenderModelPass(engine_.server(), model, Op::ModelPass::kColour,
                            q7test::ModelView(kWidth, kHeight, {2.6f, 0.9f, 1.0f}, {2.6f, 0.4f, 4.4f}), rgba);
  }

  GameModelEngine engine_;
};

TEST_F(PlantsRenderTest, TheQuaysReedsSwayInTheSeaWind) {
  std::ifstream in(std::string(Q7_STAGE_MODEL_DIR) + "/reeds.desc");
  ASSERT_TRUE(in.good());
  std::stringstream text;
  text << in.rdbuf();
  SrdImages images;
  Kt2ResourceFile file;
  std::string error;
  ASSERT_TRUE(BuildModelFromDescription(text.str(), "", nullptr, &images, &error)) << error;
  ASSERT_TRUE(Kt2ResourceFile::Load(&file, images.srd.data(), images.srd.size(), images.srdi.data(), images.srdi.size(),
                                    images.srdv.data(), images.srdv.size(), Kt2ResourceFactory::GetInstance()));
  Op::Model model;
  ASSERT_EQ(model.AddResourceFile(&file, nullptr, 0), 1);
  model.Rebuild();
  model.UpdateWorldMatrices();

  Op::ModelVertexAnimationPlants plants;
  ASSERT_TRUE(plants.SetUp(model));
  EXPECT_EQ(plants.GetNodeCount(), 7);
  EXPECT_EQ(model.GetVertexAnimation(), plants.GetNodes());

  std::vector<uint8_t> calm;
  Render(model, &calm);
  if (HasFatalFailure()) return;

  // The random phase speeds and gains from a known start; three seconds of wind.
  const KtRandom saved = *GetRandomState();
  SeedRandom(11);
  for (int32_t i = 0; i < 180; ++i) plants.Step();
  *GetRandomState() = saved;
  std::vector<uint8_t> windy;
  Render(model, &windy);
  if (HasFatalFailure()) return;
  size_t differing = 0;
  for (size_t i = 0; i < windy.size(); i += 4) differing += windy[i + 1] != calm[i + 1] ? 1 : 0;
  EXPECT_GT(differing, 100u) << "the blades moved";
  EXPECT_TRUE(q7test::MatchesGolden("model_game_reeds_wind", kWidth, kHeight, windy.data()));

  plants.Release(model);
  EXPECT_EQ(model.GetVertexAnimation(), nullptr);
}

}  // namespace

}  // namespace model_vertex_animation_plants_render_test
