// An ability effect drawn over a game model on lavapipe, through the model's
// own component and draw hooks: a wooden box turning to ice inside the
// effect's box. The model has room for the effects' material variants (45
// draw slots); its material names ice (type 0, colour pass only) in its
// ability-effect table, so the set-up makes "wood(Ab-Ice)" with the ice
// shader pair of the model components, and starting the effect switches the
// model to that variant's draw slot. The effect file is written from a description: its loop
// material gives the ice texture, a white material the mask (both through the
// effect's texture overrides: the descriptions' textures answer to
// "colorMap", not to the effect's "COLORMAP0" names).
//
// What the goldens show (128 x 128 over dark blue):
// - model_game_ability_decals: the same crate under an ice effect whose box
//   covers the whole front, masked by two decal items drawn into the multi
//   decal mask's target: ice only in a square on the upper left of the front
//   face and in a square turned by 45 degrees (a diamond) on the lower right,
//   both hard-edged (the quads' edges; a hint of the fringe colour at a few
//   edge pixels), wood elsewhere. The mask is drawn in a frame of its own
//   before the frame that draws the crate.
// What model_game_ability_ice shows (, 128 x 128 over dark blue):
// the box seen from the front and a little above, brown wood on the lower
// left of the front face and pale ice blue over its upper right (the decal's
// 1 x 1 window centred at (0.3, 0.25), looking along +z through the box),
// the top face's right part iced too, a thin pale cyan fringe where the
// mask falls to the threshold at the window's edges.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kernel/string_hash.h"
#include "model/kt2_model_material.h"
#include "model/kt2_model_offscreen_render.h"
#include "model/kt2_model_items.h"
#include "model/model_shaders.h"
#include "model/model_test_support.h"
#include "model/model_vertex_declaration_manager.h"
#include "model_components/ability_effect_decal_mask.h"
#include "model_components/ability_effect_multi_decal_mask.h"
#include "model_components/ability_shader_blocks.h"
#include "model_components/model.h"
#include "model_components/model_pass_render.h"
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
namespace ability_effect_render_test {

namespace {

constexpr int32_t kSize = 128;
// The crate's front seen from a little above.
constexpr float kEye[3] = {0.0f, 0.9f, -2.4f}, kTarget[3] = {0.0f, 0.0f, 0.0f};

const char* const kCrate = R"(material wood color 0.55 0.35 0.2
attribute wood Op2ShaderAbilityEffect 0 2 @ @ @ @ @ @ @ @ @ @ -1
mesh crate box 1 1 1 material wood
node root
node crate parent root mesh crate
)";

const char* const kIceEffect = R"(material m_loop0 color 0.75 0.9 1.0
material m_mask color 1 1 1
mesh a box 1 1 1 material m_loop0
mesh b box 1 1 1 material m_mask
node root
node a parent root mesh a
node b parent root mesh b
)";

bool NoEffectPictures(const std::string&, uint32_t*, uint32_t*, std::vector<uint8_t>*, std::string* error) {
  *error = "no pictures here";
  return false;
}

std::unique_ptr<q7test::LoadedModelFile> LoadEffectModel(const char* description) {
  return q7test::LoadModelDescription(description, NoEffectPictures);
}

const Kt2ResourceItem* MaterialTexture(Kt2Model& model, const char* material) {
  Kt2ModelMaterial* m = model.FindMaterial(KtStringHash(material));
  Kt2ModelTexture* texture = m != nullptr ? m->GetTexture(0) : nullptr;
  return texture != nullptr ? texture->GetResource() : nullptr;
}

class AbilityEffectRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The built-in vertex declarations: the multi decal mask draws its quads with one.
    if (!engine_.Start("AbilityEffectRender", platform::GpuBackendKind::kVulkan,
                       {.graphics = false, .vertex_declarations = true}))
      GTEST_SKIP() << "no Vulkan device";
    Kt2ModelShaders::Create();
    Kt2ModelVertexDeclarationManager::Create();
    CreateGameShaderSet();
  }
  void TearDown() override {
    ReleaseGameShaderSet();
    Kt2ModelVertexDeclarationManager::Destroy();
    Kt2ModelShaders::Destroy();
    engine_.Stop();
  }

  q7test::RenderEngine engine_;
};

TEST_F(AbilityEffectRenderTest, IceOverACrate) {
  auto crate = LoadEffectModel(kCrate);
  auto effect_file = LoadEffectModel(kIceEffect);
  ASSERT_NE(crate, nullptr);
  ASSERT_NE(effect_file, nullptr);
  std::unique_ptr<Kt2VertexShader> vs(
      KtMakeShaderFromBlock<Kt2VertexShader>(kAbilityVertexShaderBlocks[kAbilityVsIce], "the ice vertex shader"));
  std::unique_ptr<Kt2PixelShader> ps(
      KtMakeShaderFromBlock<Kt2PixelShader>(kAbilityPixelShaderBlocks[kAbilityPsIce], "the ice pixel shader"));
  ASSERT_NE(vs, nullptr);
  ASSERT_NE(ps, nullptr);

  // The ice pair for the colour-pass variant of the ice types.
  struct IceShaders : Op::AbilityEffectVariantShaders {
    const Kt2ResourceItem* vs;
    const Kt2ResourceItem* ps;
    bool GetShaders(int32_t type, int32_t variant, const Kt2ResourceItem** v, const Kt2ResourceItem** p) const override {
      if (type > Op::kAbilityEffectIceNoReflection || variant != 0) return false;
      *v = vs, *p = ps;
      return true;
    }
  } shaders;
  shaders.vs = vs.get();
  shaders.ps = ps.get();

  Op::Model model;
  model.SetDrawSlotCount(45);
  model.GetAbilityEffect().SetVariantShaders(shaders);
  ASSERT_EQ(model.AddResourceFile(&crate->file, nullptr, 0), 1);
  model.Rebuild();
  auto* wood = dynamic_cast<Op::ModelMaterial*>(model.FindMaterial(KtStringHash("wood")));
  ASSERT_NE(wood, nullptr);
  // Mode 2: the colour variant at slot 9 and the "(oc)" one at 9 + 4 - 1.
  const Op::ModelDrawSlotRecord* record = wood->GetDrawSlotLink();
  ASSERT_NE(record, nullptr);
  ASSERT_NE(record->Get(9), nullptr);
  ASSERT_NE(record->Get(12), nullptr);
  EXPECT_EQ(record->Get(10), nullptr);
  EXPECT_NE(model.FindMaterial(KtStringHash("wood(Ab-Ice)")), nullptr);
  EXPECT_NE(model.FindMaterial(KtStringHash("wood(Ab-Ice)(oc)")), nullptr);

  // Slot 0 holds ice, drawn in the colour pass only, from the material's table.
  Op::ModelAbilityEffect& component = model.GetAbilityEffect();
  EXPECT_EQ(component.GetSlotType(0), Op::kAbilityEffectIce);
  EXPECT_EQ(component.GetSlotMode(0), 2);
  auto ice = std::make_unique<Op::AbilityEffectIce>(0);
  ASSERT_TRUE(ice->SetUp(&effect_file->file));
  Kt2Model& effect_model = *ice->GetEffectModel();
  const Kt2ResourceItem* ice_texture = MaterialTexture(effect_model, "m_loop0");
  const Kt2ResourceItem* mask_texture = MaterialTexture(effect_model, "m_mask");
  ASSERT_NE(ice_texture, nullptr);
  ASSERT_NE(mask_texture, nullptr);
  ice->SetTextureOverride(Op::kAbilityTextureColour, ice_texture);
  ice->SetTextureOverride(Op::kAbilityTextureTransparency, mask_texture);
  ASSERT_TRUE(component.SetEffectAt(0, std::move(ice)));
  ASSERT_NE(component.Select(Op::kAbilityEffectIce), nullptr);
  component.Start(0, Op::AbilityEffect::kPhaseLoop, KtVector{0.3f, 0.25f, 0.0f, 1.0f},
                  KtVector{0.02f, 0.02f, 1.5f, 0.0f}, KtVector{1.0f, 1.0f, 1.0f, 1.0f}, 2.0f);
  ASSERT_NE(component.GetActive(), nullptr);
  ASSERT_TRUE(component.GetActive()->IsPlaying());
  EXPECT_EQ(model.GetCurrentDrawSlot(), 9u);
  // After the start: its parameter block brings the type's default colours.
  component.SetEffectColour(0, KtVector{0.6f, 0.95f, 1.0f, 1.0f});
  component.Update();
  component.Draw();  // the decal's projection

  model.UpdateWorldMatrices();
  std::vector<uint8_t> rgba;
  ASSERT_NO_FATAL_FAILURE(q7test::RenderModelPass(engine_.server(), model, Op::ModelPass::kColour,
                                                  q7test::ModelView(kSize, kSize, kEye, kTarget), &rgba));
  // The front face's upper right is ice (blue above red), its lower left wood.
  auto pixel = [&](int32_t x, int32_t y) { return &rgba[(size_t(y) * kSize + size_t(x)) * 4]; };
  const uint8_t* frozen = pixel(kSize * 5 / 8, kSize * 9 / 16);
  const uint8_t* plain = pixel(kSize * 3 / 8, kSize * 23 / 32);
  EXPECT_GT(frozen[2], frozen[0] + 20) << "upper right: " << int(frozen[0]) << " " << int(frozen[2]);
  EXPECT_GT(plain[0], plain[2] + 40) << "lower left: " << int(plain[0]) << " " << int(plain[2]);
  EXPECT_TRUE(q7test::MatchesGolden("model_game_ability_ice", kSize, kSize, rgba.data()));
}

// Draws only the multi decal mask into its target (a frame of its own, so
// the mask is complete before the model reads it).
class MaskDraw : public Kt2IModelRenderDraw {
 public:
  explicit MaskDraw(Op::AbilityEffectMultiDecalMask& mask) : mask_(mask) {}
  void Draw(KtEnv& env, Kt2Model&, int32_t mask_set) override {
    if (mask_set == 1) mask_.Draw(&env);
  }

 private:
  Op::AbilityEffectMultiDecalMask& mask_;
};

TEST_F(AbilityEffectRenderTest, TwoDecalItemsMaskTheIce) {
  auto crate = LoadEffectModel(kCrate);
  auto effect_file = LoadEffectModel(kIceEffect);
  ASSERT_NE(crate, nullptr);
  ASSERT_NE(effect_file, nullptr);
  std::unique_ptr<Kt2VertexShader> vs(
      KtMakeShaderFromBlock<Kt2VertexShader>(kAbilityVertexShaderBlocks[kAbilityVsIce], "the ice vertex shader"));
  std::unique_ptr<Kt2PixelShader> ps(
      KtMakeShaderFromBlock<Kt2PixelShader>(kAbilityPixelShaderBlocks[kAbilityPsIce], "the ice pixel shader"));
  ASSERT_NE(vs, nullptr);
  ASSERT_NE(ps, nullptr);
  Op::Model model;
  ASSERT_EQ(model.AddResourceFile(&crate->file, nullptr, 0), 1);
  model.Rebuild();
  auto* wood = dynamic_cast<Op::ModelMaterial*>(model.FindMaterial(KtStringHash("wood")));
  ASSERT_NE(wood, nullptr);
  wood->SetShaders(1, model.AddVertexShader(vs.get(), 0), model.AddPixelShader(ps.get(), 0));
  wood->Finish();

  Op::ModelAbilityEffect& component = model.GetAbilityEffect();
  auto ice = std::make_unique<Op::AbilityEffectIce>(0);
  ASSERT_TRUE(ice->SetUp(&effect_file->file));
  const Kt2ResourceItem* ice_texture = MaterialTexture(*ice->GetEffectModel(), "m_loop0");
  const Kt2ResourceItem* mask_texture = MaterialTexture(*ice->GetEffectModel(), "m_mask");
  ASSERT_NE(mask_texture, nullptr);
  ice->SetTextureOverride(Op::kAbilityTextureColour, ice_texture);
  ASSERT_TRUE(component.SetEffectAt(0, std::move(ice)));
  ASSERT_NE(component.Select(Op::kAbilityEffectIce), nullptr);
  // The effect's window: 1.6 x 1.6 about the box's axis, through the whole box.
  component.Start(0, Op::AbilityEffect::kPhaseLoop, KtVector{0.0f, 0.0f, 0.0f, 1.0f},
                  KtVector{0.01f, 0.01f, 1.5f, 0.0f}, KtVector{1.6f, 1.6f, 1.0f, 1.0f}, 2.0f);
  component.SetEffectColour(0, KtVector{0.6f, 0.95f, 1.0f, 1.0f});
  component.Update();
  component.Draw();

  Op::AbilityEffectMultiDecalMask mask(&component);
  ASSERT_NE(mask.CreateTarget(256, 256), nullptr);
  mask.SetEnabled(1);
  const struct {
    float x, y;
    float turn;  // about the look direction, degrees
  } decals[] = {{-0.2f, 0.2f, 0.0f}, {0.22f, -0.2f, 45.0f}};
  for (const auto& d : decals) {
    Op::AbilityEffectMultiDecalMaskItemDesc desc;
    desc.file = &effect_file->file;
    desc.parameter.corner1 = KtVector{d.x, d.y, -1.5f, 1.0f};
    desc.parameter.corner2 = KtVector{d.x, d.y, 1.5f, 1.0f};
    desc.parameter.scale = KtVector{0.4f, 0.4f, 1.0f, 1.0f};
    const float half = d.turn * 3.14159265f / 360.0f;
    desc.rotation = KtQuaternion{0.0f, 0.0f, std::sin(half), std::cos(half)};
    const int32_t id = mask.AddItem(desc);
    ASSERT_NE(mask.FindItem(id), nullptr);
    mask.FindItem(id)->effect.SetTextureOverride(Op::kAbilityTextureTransparency, mask_texture);
    ASSERT_TRUE(mask.FindItem(id)->effect.IsPlaying());
  }
  mask.Update();
  mask.ApplyToModel();
  ASSERT_NE(mask.GetTargetTexture(), nullptr);
  EXPECT_EQ(component.GetActive()->GetTextureOverride(Op::kAbilityTextureTransparency), mask.GetTargetTexture());

  model.UpdateWorldMatrices();
  Kt2ModelRenderView view = q7test::ModelView(kSize, kSize, kEye, kTarget);
  std::vector<uint8_t> rgba;
  MaskDraw mask_draw(mask);
  view.draw = &mask_draw;
  ASSERT_NO_FATAL_FAILURE(q7test::RenderModelView(engine_.server(), model, view, &rgba));
  ASSERT_NO_FATAL_FAILURE(q7test::RenderModelPass(engine_.server(), model, Op::ModelPass::kColour, view, &rgba));
  EXPECT_TRUE(q7test::MatchesGolden("model_game_ability_decals", kSize, kSize, rgba.data()));
}

}  // namespace

}  // namespace ability_effect_render_test
