// Swaying reeds on lavapipe: three blades whose nodes carry
// "VertexAnimationAction", drawn with the sway shader pair of the model
// components, their "windPower" set by the model's draw hooks from the
// vertex animation.
//
// What the golden shows (model_game_sway, 128 x 128 over dark blue): three
// green blades standing on a grey slab, seen from the front and a little
// above, each leaning to the right in the wind along +x (the tips furthest
// over, the roots where they stand: the shader moves a vertex by its height);
// the slab does not move. The calm picture before the wind has them upright.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/random.h"
#include "kernel/string_hash.h"
#include "model/kt2_model_offscreen_render.h"
#include "model/model_shaders.h"
#include "model/model_vertex_declaration_manager.h"
#include "model_components/game_model_engine.h"
#include "model_components/model.h"
#include "model_components/model_pass_render.h"
#include "model_components/model_vertex_animation_nodes.h"
#include "model_components/sway_shader_blocks.h"
#include "resource/builtin_shader.h"
#include "resource/game_shader_set.h"
#include "resource/pixel_shader.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "resource/shader.h"
#include "support/golden_image.h"
#include "support/model_picture.h"
#include "support/render_engine.h"
#include "writers/model_description.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace model_vertex_animation_render_test {

namespace {

constexpr int32_t kSize = 128;

const char* const kReeds = R"(material reed color 0.3 0.7 0.25
attribute reed VertexAnimationType 0
material slab color 0.5 0.5 0.5
mesh blade box 0.08 1.2 0.08 at 0 0.6 0 material reed
mesh slab box 2 0.1 0.6 at 0 -0.05 0 material slab
node root
node slab parent root mesh slab
node reed1 parent root translate -0.6 0 0 mesh blade
node reed2 parent root translate 0 0 0 mesh blade
node reed3 parent root translate 0.6 0 0 mesh blade
node-attribute reed1 VertexAnimationAction 1
node-attribute reed2 VertexAnimationAction 1
node-attribute reed3 VertexAnimationAction 1
)";

bool NoAnimatedPictures(const std::string&, uint32_t*, uint32_t*, std::vector<uint8_t>*, std::string* error) {
  *error = "no pictures here";
  return false;
}

class SwayRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!engine_.Start("SwayRender", platform::GpuBackendKind::kVulkan))
      GTEST_SKIP() << "no Vulkan device";
  }
  void TearDown() override {
    engine_.Stop();
  }

  void Render(Op::Model& model, std::vector<uint8_t>* rgba) {
    q7test::RenderModelPass(engine_.server(), model, Op::ModelPass::kColour,
                            q7test::ModelView(kSize, kSize, {0.0f, 0.8f, -2.6f}, {0.0f, 0.55f, 0.0f}), rgba);
  }

  GameModelEngine engine_;
};

TEST_F(SwayRenderTest, ReedsBendInTheWind) {
  SrdImages images;
  Kt2ResourceFile file;
  std::string error;
  ASSERT_TRUE(BuildModelFromDescription(kReeds, "", NoAnimatedPictures, &images, &error)) << error;
  ASSERT_TRUE(Kt2ResourceFile::Load(&file, images.srd.data(), images.srd.size(), images.srdi.data(), images.srdi.size(),
                                    images.srdv.data(), images.srdv.size(), Kt2ResourceFactory::GetInstance()));
  std::unique_ptr<Kt2VertexShader> vs(
      KtMakeShaderFromBlock<Kt2VertexShader>(kSwayVertexShaderBlocks[kSwayVs], "the sway vertex shader"));
  std::unique_ptr<Kt2PixelShader> ps(
      KtMakeShaderFromBlock<Kt2PixelShader>(kSwayPixelShaderBlocks[kSwayPs], "the sway pixel shader"));
  ASSERT_NE(vs, nullptr);
  ASSERT_NE(ps, nullptr);

  Op::Model model;
  ASSERT_EQ(model.AddResourceFile(&file, nullptr, 0), 1);
  model.Rebuild();
  auto* reed = dynamic_cast<Op::ModelMaterial*>(model.FindMaterial(KtStringHash("reed")));
  ASSERT_NE(reed, nullptr);
  reed->SetShaders(1, model.AddVertexShader(vs.get(), 0), model.AddPixelShader(ps.get(), 0));
  reed->Finish();
  model.UpdateWorldMatrices();

  Op::ModelVertexAnimationNodes sway(model);
  ASSERT_EQ(sway.GetNodeCount(), 3);
  ASSERT_TRUE(sway.BuildGrid(4, 2, 2));
  model.SetVertexAnimation(&sway);

  std::vector<uint8_t> calm;
  Render(model, &calm);
  if (HasFatalFailure()) return;

  // The random phase speeds and gains from a known start.
  const KtRandom saved = *GetRandomState();
  SeedRandom(7);
  Op::VertexAnimationParameters& p = sway.GetAnimation().Parameters();
  p.wind = KtVector{1, 0, 0, 0};
  p.wind_strength = 0.8f;
  p.wind_scale = 0.05f;
  p.sway_amplitude = 0.05f;
  for (int32_t i = 0; i < 40; ++i) sway.Update();
  *GetRandomState() = saved;
  std::vector<uint8_t> windy;
  Render(model, &windy);
  if (HasFatalFailure()) return;
  size_t differing = 0;
  for (size_t i = 0; i < windy.size(); i += 4) differing += windy[i + 1] != calm[i + 1] ? 1 : 0;
  EXPECT_GT(differing, 50u) << "the blades moved";
  EXPECT_TRUE(q7test::MatchesGolden("model_game_sway", kSize, kSize, windy.data()));
}

}  // namespace

}  // namespace model_vertex_animation_render_test
