// The game model drawn through its passes on lavapipe, each picture a golden
// (128 x 128 over dark blue unless said otherwise). The models are written
// from their descriptions by the builder behind `q7tool model build`; the
// passes are switched on as `q7tool model render --game --pass` does.
//
// What the goldens show:
// - model_game_edge_005 / _205 / _7: a grey ball seen from its outline
//   distance 0.05, 2.05 and 7 (the scene scaled with the distance, so the
//   ball fills the frame the same way) over light grey: at 0.05 a dark ring
//   about a pixel wide (width 0.0006 of a frame 0.1 high), at 2.05 the ring is
//   a small fraction of a pixel (0.0023 of 4.1) and at 7 there is none;
// - model_game_silhouette: the figure (ball on a block) as one flat orange
//   shape in place of the model;
// - model_game_concentration: the figure brightened by the additive highlight;
// - model_game_bloom: the figure washed towards pale yellow (half-transparent bloom colour);
// - model_game_aocolor: the block (its material has "AOColor") in the AO
//   colour purple, the ball (without) in the default AO colour, white;
// - model_game_sea: the figure standing in a teal square: the "sea" node,
//   hidden in the colour pass, drawn by the sea pass (which hides only the
//   empty-named default group; the figure's meshes are in "default");
// - model_game_offscreen: the figure in one flat cyan (the offscreen colour);
// - model_game_alpha_view0 / _view1: two half-transparent planes seen from
//   above, red ("alpha0", nearer) over blue ("alpha1"), each layer drawn
//   alone into its view's pass node: view 0 orders the nodes blue then red,
//   so red blends over blue where they overlap; view 1 orders them red then
//   blue, so blue fails the depth test there and the overlap is red over the
//   background;
// - model_game_hemisphere: a ball drawn with the test's hemisphere-light
//   shader pair: sky blue on top shading to earth brown underneath (the
//   model's hemisphere colours reaching the shader through the draw hooks);
// - model_game_light_map: two floor tiles seen from above and in front, drawn
//   with the test's light-map pair: the left tile carries its light map (a
//   4 x 4 map, warm orange in its first row shading to cool blue in its last,
//   a white texel in the first row's first corner), the right tile names a map
//   no file holds and is black.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "graphics/env.h"
#include "model_components/game_model_engine.h"
#include "model_components/hemisphere_shader_blocks.h"
#include "model_components/light_map_shader_blocks.h"
#include "resource/builtin_shader.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"
#include "graphics/render_state.h"
#include "kernel/matrix_functions.h"
#include "kernel/string_hash.h"
#include "model/kt2_model_offscreen_render.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree.h"
#include "model/model_shaders.h"
#include "model/model_vertex_declaration_manager.h"
#include "model_components/model.h"
#include "model_components/model_pass_render.h"
#include "platform/gpu/gpu_context.h"
#include "resource/game_shader_set.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "support/golden_image.h"
#include "support/model_picture.h"
#include "support/render_engine.h"
#include "writers/model_description.h"
#include "writers/srd_texture_writer.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace model_render_test {

namespace {

constexpr int32_t kSize = 128;

const char* const kFigure = R"(material skin color 0.85 0.6 0.45
material cloth color 0.25 0.45 0.8
material water color 0.15 0.55 0.6
attribute cloth AOColor 1
mesh head sphere 0.45 16 material skin
mesh body box 0.7 1.0 0.45 material cloth
mesh sea plane 3 3 material water group sea
node root
node body parent root translate 0 0.5 0 mesh body
node head parent root translate 0 1.3 0 mesh head
node water parent root translate 0 0.05 0 mesh sea
)";

// A ball of radius 0.8 x `scale` at the origin.
std::string Ball(float scale) {
  char node[96];
  std::snprintf(node, sizeof(node), "node ball scale %g %g %g mesh ball\n", scale, scale, scale);
  return std::string("material grey color 0.7 0.7 0.7\nmesh ball sphere 0.8 24 material grey\n") + node +
         "node-attribute ball Op2EdgeWriting 1\n";
}

const char* const kLayers = R"(material red color 0.9 0.2 0.2 0.6
material blue color 0.2 0.3 0.9 0.6
mesh front plane 1.2 1.2 material red group alpha0
mesh back plane 1.2 1.2 material blue group alpha1
node root
node front parent root translate -0.3 0.3 0.2 mesh front
node back parent root translate 0.3 0 -0.2 mesh back
)";

// Makes the view's alpha-layer pass nodes in the order given, then draws the
// model's alpha layers for that view.
class LayerViewDraw : public Kt2IModelRenderDraw {
 public:
  LayerViewDraw(Op::Model& model, int32_t view, const char* first, const char* second)
      : model_(model), view_(view), first_(first), second_(second) {}
  void Draw(KtEnv& env, Kt2Model&, int32_t) override {
    KtPassNode* current = env.state()->pass_node;
    env.CreateNode(current, first_);
    env.CreateNode(current, second_);
    model_.GetAlphaLayer().DrawLayers(&env, nullptr, nullptr, 0, view_);
  }

 private:
  Op::Model& model_;
  int32_t view_;
  const char* first_;
  const char* second_;
};

bool NoModelPictures(const std::string&, uint32_t*, uint32_t*, std::vector<uint8_t>*, std::string* error) {
  *error = "no pictures here";
  return false;
}

class GameModelRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!engine_.Start("GameModelRender", platform::GpuBackendKind::kVulkan))
      GTEST_SKIP() << "no Vulkan device";
  }
  void TearDown() override {
    engine_.Stop();
  }

  bool Load(const std::string& description) {
    std::string error;
    file_ = std::make_unique<Kt2ResourceFile>();
    images_ = SrdImages{};
    if (!BuildModelFromDescription(description, "", NoModelPictures, &images_, &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    return Kt2ResourceFile::Load(file_.get(), images_.srd.data(), images_.srd.size(), images_.srdi.data(),
                                 images_.srdi.size(), images_.srdv.data(), images_.srdv.size(),
                                 Kt2ResourceFactory::GetInstance());
  }

  // One picture of `model` through `pass`.
  void Render(Op::Model& model, Op::ModelPass pass, Kt2ModelRenderView view, std::vector<uint8_t>* rgba) {
    model.UpdateWorldMatrices();
    q7test::RenderModelPass(engine_.server(), model, pass, view, rgba);
  }

  static Kt2ModelRenderView View(float ex, float ey, float ez, float tx, float ty, float tz) {
    return q7test::ModelView(kSize, kSize, {ex, ey, ez}, {tx, ty, tz});
  }

  GameModelEngine engine_;
  SrdImages images_;
  std::unique_ptr<Kt2ResourceFile> file_;
};

TEST_F(GameModelRenderTest, PassesOfTheFigure) {
  ASSERT_TRUE(Load(kFigure));
  const struct {
    const char* golden;
    Op::ModelPass pass;
  } cases[] = {
      {"model_game_silhouette", Op::ModelPass::kSilhouette},
      {"model_game_concentration", Op::ModelPass::kConcentration},
      {"model_game_bloom", Op::ModelPass::kBloom},
      {"model_game_aocolor", Op::ModelPass::kAoColour},
      {"model_game_sea", Op::ModelPass::kSea},
      {"model_game_offscreen", Op::ModelPass::kOffscreen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    // A model per pass: each pass's settings stay with its own model.
    Op::Model model;
    ASSERT_EQ(model.AddResourceFile(file_.get(), nullptr, 0), 1);
    model.Rebuild();
    std::vector<uint8_t> rgba;
    Render(model, c.pass, View(0, 2, -3.5f, 0, 0.6f, 0), &rgba);
    if (HasFatalFailure()) return;
    EXPECT_GT(model.GetDrawer().GetDrawCount(), 0u);
    EXPECT_TRUE(q7test::MatchesGolden(c.golden, kSize, kSize, rgba.data()));
  }
}

// The ball seen from outline distances 0.05, 2.05 and 7: the camera at the
// distance the edge measures (the scaled distance is the camera distance
// times tan(fov / 2)), the scene scaled to match.
TEST_F(GameModelRenderTest, OutlineFollowsTheDistance) {
  const struct {
    const char* golden;
    float distance;
  } cases[] = {{"model_game_edge_005", 0.05f}, {"model_game_edge_205", 2.05f}, {"model_game_edge_7", 7.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    ASSERT_TRUE(Load(Ball(c.distance)));
    Op::Model model;
    ASSERT_EQ(model.AddResourceFile(file_.get(), nullptr, 0), 1);
    model.Rebuild();
    Kt2ModelRenderView view = View(0, 0, 0, 0, 0, 0);
    view.field_of_view = 45.0f;
    view.eye[2] = -c.distance / std::tan(view.field_of_view / 2.0f * 3.14159265f / 180.0f);
    view.clear[0] = view.clear[1] = view.clear[2] = 0.8f;
    std::vector<uint8_t> rgba;
    Render(model, Op::ModelPass::kEdge, view, &rgba);
    if (HasFatalFailure()) return;
    EXPECT_EQ(model.GetDrawer().GetPassDrawCount(2), 1u);  // the ball's outline
    EXPECT_TRUE(q7test::MatchesGolden(c.golden, kSize, kSize, rgba.data()));
  }
}

TEST_F(GameModelRenderTest, AlphaLayersGoToTheirViewsPassNodes) {
  ASSERT_TRUE(Load(kLayers));
  const struct {
    const char* golden;
    int32_t view;
    const char* first;
    const char* second;
  } cases[] = {{"model_game_alpha_view0", 0, "cam0_alpha1", "cam0_alpha0"},
               {"model_game_alpha_view1", 1, "cam1_alpha0", "cam1_alpha1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    Op::Model model;
    ASSERT_EQ(model.AddResourceFile(file_.get(), nullptr, 0), 1);
    model.Rebuild();
    ASSERT_EQ(model.GetAlphaLayer().GetLayerCount(), 2);
    model.UpdateWorldMatrices();
    LayerViewDraw draw(model, c.view, c.first, c.second);
    Kt2ModelRenderView view = View(0, 3, -0.6f, 0, 0, 0);
    view.draw = &draw;
    std::vector<uint8_t> rgba;
    std::string error;
    ASSERT_TRUE(Kt2ModelRenderOffscreen(engine_.server(), model, view, &rgba, &error)) << error;
    EXPECT_EQ(model.GetDrawer().GetDrawCount(), 2u);
    EXPECT_TRUE(q7test::MatchesGolden(c.golden, kSize, kSize, rgba.data()));
  }
}

TEST_F(GameModelRenderTest, HemisphereLightColoursReachTheShader) {
  ASSERT_TRUE(Load(Ball(1.0f)));
  std::unique_ptr<Kt2VertexShader> vs(
      KtMakeShaderFromBlock<Kt2VertexShader>(kTestHemisphereVertexShaderBlocks[0], "the test's hemisphere vertex shader"));
  std::unique_ptr<Kt2PixelShader> ps(
      KtMakeShaderFromBlock<Kt2PixelShader>(kTestHemispherePixelShaderBlocks[0], "the test's hemisphere pixel shader"));
  ASSERT_NE(vs, nullptr);
  ASSERT_NE(ps, nullptr);
  {
    Op::Model model;
    ASSERT_EQ(model.AddResourceFile(file_.get(), nullptr, 0), 1);
    model.Rebuild();
    auto* grey = dynamic_cast<Op::ModelMaterial*>(model.FindMaterial(KtStringHash("grey")));
    ASSERT_NE(grey, nullptr);
    grey->SetShaders(1, model.AddVertexShader(vs.get(), 0), model.AddPixelShader(ps.get(), 0));
    grey->Finish();
    Op::ModelHsl& hsl = model.GetHsl();
    hsl.needed = 1;
    const float sky[4] = {0.3f, 0.5f, 0.95f, 1.0f}, ground[4] = {0.45f, 0.3f, 0.15f, 1.0f};
    for (int32_t i = 0; i < 4; ++i) hsl.sky[i] = sky[i], hsl.ground[i] = ground[i];
    std::vector<uint8_t> rgba;
    Render(model, Op::ModelPass::kColour, View(0, 0.6f, -2.6f, 0, 0, 0), &rgba);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(q7test::MatchesGolden("model_game_hemisphere", kSize, kSize, rgba.data()));
  }
}

// The projection map lays an orange and dark checker over the figure at half
// strength: the texture read through the texture matrix (the model's x and y,
// two squares a unit, wrapped), point-sampled.
TEST_F(GameModelRenderTest, ProjectionMapLaysItsCheckerOverTheFigure) {
  ASSERT_TRUE(Load(kFigure));
  constexpr uint32_t kChecker = 8;
  std::vector<uint8_t> pixels(size_t(kChecker) * kChecker * 4);
  for (uint32_t y = 0; y < kChecker; ++y) {
    for (uint32_t x = 0; x < kChecker; ++x) {
      const bool light = ((x / 4) + (y / 4)) % 2 == 0;
      const uint8_t px[4] = {uint8_t(light ? 255 : 30), uint8_t(light ? 140 : 20), uint8_t(light ? 20 : 60), 255};
      std::copy(px, px + 4, &pixels[(size_t(y) * kChecker + x) * 4]);
    }
  }
  SrdTexture texture;
  std::string error;
  ASSERT_TRUE(BuildSrdTexture("checker", pixels.data(), kChecker, kChecker, SrdTextureEncoding::kRgba8, false,
                              &texture, &error))
      << error;
  SrdWriter writer;
  ASSERT_TRUE(AddSrdTexture(&writer, texture, &error)) << error;
  SrdImages checker_images;
  ASSERT_TRUE(writer.Finish(&checker_images, &error)) << error;
  Kt2ResourceFactory factory;
  Kt2ResourceFile checker;
  ASSERT_TRUE(Kt2ResourceFile::Load(&checker, checker_images.srd.data(), checker_images.srd.size(), nullptr, 0,
                                    checker_images.srdv.data(), checker_images.srdv.size(), &factory));
  const Kt2ResourceItem* projected = checker.FindItem(kKt2TypeTexture, "checker");
  ASSERT_NE(projected, nullptr);

  Op::Model model;
  ASSERT_EQ(model.AddResourceFile(file_.get(), nullptr, 0), 1);
  model.Rebuild();
  Op::ModelProjectionMap& map = model.GetProjectionMap();
  map.texture = projected;
  map.filter = 0;
  std::vector<uint8_t> rgba;
  Render(model, Op::ModelPass::kProjectionMap, View(0, 2, -3.5f, 0, 0.6f, 0), &rgba);
  if (HasFatalFailure()) return;
  EXPECT_GT(model.GetDrawer().GetPassDrawCount(8), 0u);
  EXPECT_TRUE(q7test::MatchesGolden("model_game_projection_map", kSize, kSize, rgba.data()));
}

// A node's light map reaches the colour pass through slot 6: the map of the
// file that holds its texture, black for a node whose map no file holds.
TEST_F(GameModelRenderTest, LightMapsShowOnTheirNodes) {
  char description[512];
  std::snprintf(description, sizeof(description),
                "material tile color 0.8 0.8 0.8\n"
                "mesh tile plane 1.6 1.6 material tile\n"
                "node root\n"
                "node mapped parent root translate -0.85 0 0 mesh tile\n"
                "node unmapped parent root translate 0.85 0 0 mesh tile\n"
                "node-attribute mapped OpbbLighMapData 1 0x%08X\n"
                "node-attribute unmapped OpbbLighMapData 1 0x%08X\n",
                unsigned(KtStringHash("floor_lightmap")), unsigned(KtStringHash("missing_lightmap")));
  ASSERT_TRUE(Load(description));
  constexpr uint32_t kEdge = 4;
  std::vector<uint8_t> pixels(size_t(kEdge) * kEdge * 4);
  for (uint32_t y = 0; y < kEdge; ++y) {
    for (uint32_t x = 0; x < kEdge; ++x) {
      const float t = float(y) / float(kEdge - 1);
      uint8_t px[4] = {uint8_t(255 - 200 * t), uint8_t(150 - 20 * t + 15 * x), uint8_t(40 + 200 * t), 255};
      if (x == 0 && y == 0) px[0] = px[1] = px[2] = 255;
      std::copy(px, px + 4, &pixels[(size_t(y) * kEdge + x) * 4]);
    }
  }
  SrdTexture texture;
  std::string error;
  ASSERT_TRUE(BuildSrdTexture("floor_lightmap", pixels.data(), kEdge, kEdge, SrdTextureEncoding::kRgba8, false,
                              &texture, &error))
      << error;
  SrdWriter writer;
  ASSERT_TRUE(AddSrdTexture(&writer, texture, &error)) << error;
  SrdImages map_images;
  ASSERT_TRUE(writer.Finish(&map_images, &error)) << error;
  Kt2ResourceFactory factory;
  Kt2ResourceFile maps;
  ASSERT_TRUE(Kt2ResourceFile::Load(&maps, map_images.srd.data(), map_images.srd.size(), nullptr, 0,
                                    map_images.srdv.data(), map_images.srdv.size(), &factory));
  std::unique_ptr<Kt2VertexShader> vs(
      KtMakeShaderFromBlock<Kt2VertexShader>(kTestLightMapVertexShaderBlocks[0], "the test's light-map vertex shader"));
  std::unique_ptr<Kt2PixelShader> ps(
      KtMakeShaderFromBlock<Kt2PixelShader>(kTestLightMapPixelShaderBlocks[0], "the test's light-map pixel shader"));
  ASSERT_NE(vs, nullptr);
  ASSERT_NE(ps, nullptr);
  {
    Op::Model model;
    ASSERT_EQ(model.AddResourceFile(file_.get(), nullptr, 0), 1);
    model.Rebuild();
    auto* tile = dynamic_cast<Op::ModelMaterial*>(model.FindMaterial(KtStringHash("tile")));
    ASSERT_NE(tile, nullptr);
    tile->SetShaders(1, model.AddVertexShader(vs.get(), 0), model.AddPixelShader(ps.get(), 0));
    tile->Finish();
    ASSERT_TRUE(model.GetLightMap().AddFile(&maps));
    std::vector<uint8_t> rgba;
    Render(model, Op::ModelPass::kColour, View(0, 3.4f, -2.4f, 0, 0, 0), &rgba);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(q7test::MatchesGolden("model_game_light_map", kSize, kSize, rgba.data()));
    model.GetLightMap().RemoveFile(&maps);
  }
}

}  // namespace

}  // namespace model_render_test
