// The component base of the game model: the node-mask filter of each pass and
// what its end restores, the draw-slot tables, the draw-parameter block, and
// the default layer.
#include <gtest/gtest.h>

#include "kernel/matrix_functions.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree.h"
#include "model/model_test_support.h"
#include "model_components/model_abstract.h"

namespace {

using Op::ModelAbstract;

TEST(ModelAbstract, PassFiltersAndWhatTheirEndRestores) {
  using Switch = void (ModelAbstract::*)(bool);
  struct Case {
    const char* pass;
    Switch set;
    int32_t mode;
    uint32_t during;
    uint32_t after;
  };
  const Case cases[] = {
      {"shadow depth", &ModelAbstract::SetShadowDepthFilter, 0, 0x4, 0x1},
      {"shadow depth", &ModelAbstract::SetShadowDepthFilter, 1, 0x4, 0x2},
      {"edge", &ModelAbstract::SetEdgeFilter, 1, 0x8, 0x2},
      {"silhouette", &ModelAbstract::SetSilhouetteFilter, 0, 0x20, 0x1},
      {"silhouette", &ModelAbstract::SetSilhouetteFilter, 1, 0x40, 0x2},
      {"silhouette", &ModelAbstract::SetSilhouetteFilter, 2, 0x0, 0x0},
      {"concentration", &ModelAbstract::SetConcentrationFilter, 0, 0x80, 0x3},
      {"concentration mask", &ModelAbstract::SetConcentrationMaskFilter, 1, 0x100, 0x3},
      {"offscreen", &ModelAbstract::SetOffscreenFilter, 1, 0x200, 0x3},
      {"projection map", &ModelAbstract::SetProjectionMapFilter, 0, 0x400, 0x3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pass) + " in mask mode " + std::to_string(c.mode));
    ModelAbstract model;
    model.SetMaskMode(c.mode);
    model.RefreshFilter();
    (model.*c.set)(true);
    EXPECT_EQ(model.GetFilter(), c.during);
    EXPECT_TRUE(model.IsFilterLocked());
    model.RefreshFilter();  // the ordinary draw leaves a locked word alone
    EXPECT_EQ(model.GetFilter(), c.during);
    (model.*c.set)(false);
    EXPECT_EQ(model.GetFilter(), c.after);
    EXPECT_FALSE(model.IsFilterLocked());
  }
  // Mask mode 2 keeps both normal bits as they were.
  ModelAbstract model;
  model.SetMaskMode(2);
  model.RefreshFilter();
  EXPECT_EQ(model.GetFilter(), 0x1u);
  model.SetOffscreenFilter(true);
  model.SetOffscreenFilter(false);
  model.RefreshFilter();
  EXPECT_EQ(model.GetFilter(), 0x3u);
  EXPECT_EQ(model.DrawAllNodes(nullptr), 0);
  EXPECT_EQ(model.GetFilter(), 0x3u);
  EXPECT_EQ(model.GetDrawWord(ModelAbstract::kPassKindWord), 0u);
}

TEST(ModelAbstract, DrawSlotTablesLinkTheirMaterials) {
  auto loaded = q7test::LoadModelDescription(
      "material a color 1 0 0\nmaterial b color 0 1 0\nmesh box box 1 1 1 material a\ntree t\nnode root mesh box\n");
  ASSERT_NE(loaded, nullptr);
  ModelAbstract model;
  model.AddResourceFile(&loaded->file, nullptr, 0);
  model.Rebuild();
  model.SetDrawSlotCount(9);
  EXPECT_EQ(model.GetDrawWord(3), 9u);
  model.CreateDrawSlotTables();
  ASSERT_EQ(model.GetMaterialCount(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    const Op::ModelDrawSlotRecord* record = model.GetDrawSlotRecord(i);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->length_word, 19u);
    auto* material = static_cast<Op::ModelMaterial*>(model.GetMaterial(i));
    EXPECT_EQ(record->Get(0), material);
    EXPECT_EQ(record->Get(8), nullptr);
    EXPECT_EQ(material->GetDrawSlotLink(), record);
  }
  EXPECT_EQ(model.GetDrawSlotRecord(2), nullptr);
  model.DestroyDrawSlotTables();
  EXPECT_EQ(static_cast<Op::ModelMaterial*>(model.GetMaterial(0))->GetDrawSlotLink(), nullptr);
  model.SetDrawSlot(3);
  EXPECT_EQ(model.GetCurrentDrawSlot(), 3u);
}

// Four cascades into a block of two: the first two are copied.
class FourCascades : public Op::ShadowCascadeSource {
 public:
  uint32_t GetCascadeCount() const override { return 4; }
  void GetLightMatrix(uint32_t i, KtMatrix* out) const override {
    MatrixIdentity(out);
    out->m[3][0] = float(i + 1);
  }
};

TEST(ModelAbstract, DrawParamsBlock) {
  ModelAbstract model;
  model.SetMaskMode(1);
  model.SetUserValue(42);
  Op::ModelDrawParams block;
  model.FillDrawParams(&block, true, nullptr);
  EXPECT_EQ(block.pass_flags, 0u);
  EXPECT_EQ(block.light_matrices[1].m[1][1], 1.0f);
  EXPECT_EQ(block.mask_mode, 1);
  EXPECT_EQ(block.user_value, 42);
  EXPECT_EQ(block.blend_override.destination_colour, 5);

  Op::ModelBlendOverride additive;
  additive.destination_colour = 1;
  model.SetBlendOverride(1, additive);
  const FourCascades shadows;
  model.FillDrawParams(&block, true, &shadows);
  EXPECT_EQ(block.pass_flags, Op::ModelDrawParams::kLightMatrices);
  EXPECT_EQ(block.light_matrices[0].m[3][0], 1.0f);
  EXPECT_EQ(block.light_matrices[1].m[3][0], 2.0f);
  EXPECT_EQ(block.user_value, 42) << "the cascades past two stay out of the block";
  EXPECT_EQ(block.blend_override_enabled, 1);
  EXPECT_EQ(block.blend_override.destination_colour, 1);
}

TEST(ModelDefaultLayer, TheGroupWithTheEmptyName) {
  auto loaded = q7test::LoadModelDescription("tree t\nnode root\n");
  ASSERT_NE(loaded, nullptr);
  ModelAbstract model;
  model.AddResourceFile(&loaded->file, nullptr, 0);
  model.Rebuild();
  Kt2ModelScene* scene = model.GetModelScene();
  Op::ModelDefaultLayer layer;
  EXPECT_EQ(layer.SetUp(scene), 0);
  EXPECT_EQ(layer.IsVisible(scene, 0), -1);
  layer.SetVisible(scene, 0, 1);  // nothing without the group

  const int32_t group = scene->RegisterMaskGroup("");
  ASSERT_GE(group, 0);
  scene->SetNodeMask(uint32_t(group), 0, 1);
  scene->SetNodeMask(uint32_t(group), 1, 0);
  EXPECT_EQ(layer.SetUp(scene), 1);
  EXPECT_EQ(layer.GetNodeIndex(), group);
  EXPECT_EQ(layer.IsVisible(scene, 0), 0);
  EXPECT_EQ(layer.IsVisible(scene, 1), 1);
}

}  // namespace

#include "model_components/model_alpha_layer.h"

namespace {

TEST(ModelAlphaLayer, LayersShownOneByOne) {
  auto loaded = q7test::LoadModelDescription("tree t\nnode root\n");
  ASSERT_NE(loaded, nullptr);
  ModelAbstract model;
  model.AddResourceFile(&loaded->file, nullptr, 0);
  model.Rebuild();
  Kt2ModelScene* scene = model.GetModelScene();
  const int32_t alpha = scene->RegisterMaskGroup("alpha");
  const int32_t alpha3 = scene->RegisterMaskGroup("alpha3");
  const int32_t hdr = scene->RegisterMaskGroup("alphaHdr");
  const int32_t plain = scene->RegisterMaskGroup("body");
  scene->SetMaskWord(0, 0xFFFF);
  scene->SetMaskWord(1, 0xFFFF);
  Op::ModelAlphaLayer layers(&model);
  Op::ModelHdrAlphaLayer hdr_layers(&model);
  layers.SetPartner(&hdr_layers);
  hdr_layers.SetPartner(&layers);
  layers.SetUp();
  hdr_layers.SetUp();
  ASSERT_EQ(layers.GetLayerCount(), 2);
  ASSERT_EQ(hdr_layers.GetLayerCount(), 1);
  Op::ModelLayerData first;
  ASSERT_TRUE(layers.GetLayer(0, &first));
  EXPECT_STREQ(first.name, "alpha");
  for (int32_t g : {alpha, alpha3, hdr}) {
    EXPECT_EQ(scene->GetNodeMask(uint32_t(g), 0), 0u);
    EXPECT_EQ(scene->GetNodeMask(uint32_t(g), 1), 0u);
  }
  EXPECT_EQ(scene->GetNodeMask(uint32_t(plain), 0), 1u);

  Op::ModelDrawParams params;
  params.hdr = 1;
  scene->SetNodeMask(uint32_t(hdr), 0, 1);
  EXPECT_EQ(layers.BeginLayer(nullptr, &params, alpha3, 0), 1);
  EXPECT_EQ(params.hdr, 0);
  EXPECT_EQ(scene->GetNodeMask(uint32_t(alpha3), 0), 1u);
  EXPECT_EQ(scene->GetNodeMask(uint32_t(alpha), 0), 0u);
  EXPECT_EQ(scene->GetNodeMask(uint32_t(hdr), 0), 0u) << "the partner's layers are hidden";

  // Inside another component's pass: the alpha layer leaves its groups as
  // they are, the HDR layer still shows only the requested one.
  model.SetNormalPass(0);
  layers.BeginLayer(nullptr, &params, alpha, 0);
  EXPECT_EQ(scene->GetNodeMask(uint32_t(alpha3), 0), 1u);
  EXPECT_EQ(scene->GetNodeMask(uint32_t(alpha), 0), 0u);
  hdr_layers.BeginLayer(nullptr, &params, hdr, 0);
  EXPECT_EQ(params.hdr, 1);
  EXPECT_EQ(scene->GetNodeMask(uint32_t(hdr), 0), 1u);
  EXPECT_EQ(scene->GetNodeMask(uint32_t(alpha3), 0), 0u);
  model.SetNormalPass(1);

  // A second set-up starts from an empty list.
  layers.SetUp();
  EXPECT_EQ(layers.GetLayerCount(), 2);
  Op::ModelAlphaLayer none(nullptr);
  EXPECT_EQ(none.BeginLayer(nullptr, &params, alpha, 0), 0);
  none.DrawLayers(nullptr, nullptr, nullptr, 0, 0);
}

}  // namespace

namespace {

// A copy shares its source's draw-slot record; the toon settings reach the
// material, its shadow copy and every copy in its record.
TEST(ModelMaterial, CopiesFollowTheToonSettings) {
  auto loaded = q7test::LoadModelDescription(
      "material coat color 1 0 0\nmesh box box 1 1 1 material coat\ntree t\nnode root mesh box\n");
  ASSERT_NE(loaded, nullptr);
  ModelAbstract model;
  model.AddResourceFile(&loaded->file, nullptr, 0);
  model.Rebuild();
  model.SetDrawSlotCount(9);
  model.CreateDrawSlotTables();
  auto* coat = static_cast<Op::ModelMaterial*>(model.GetMaterial(0));
  Op::ModelMaterial* edge = Op::ModelMaterial::Duplicate(coat, "coat(Edge)");
  Op::ModelMaterial* shadow = Op::ModelMaterial::Duplicate(coat, nullptr);
  ASSERT_NE(edge, nullptr);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(edge->GetDrawSlotLink(), coat->GetDrawSlotLink());
  EXPECT_EQ(edge->GetBaseMaterial(), coat);
  coat->GetDrawSlotLink()->table[2] = edge;
  coat->SetShadowCopy(shadow);

  coat->SetToonTextureSelect(1);
  for (const Op::ModelMaterial* m : {coat, edge, shadow}) EXPECT_EQ(m->GetToonTextureSelect(), 1);
  const auto* texture = reinterpret_cast<const Kt2ModelTexture*>(coat);  // any distinct pointer
  coat->SetSecondToonTexture(texture);
  EXPECT_EQ(edge->GetToonTexture(), texture);
  EXPECT_EQ(shadow->GetToonTexture(), texture);
  coat->SetToonTextureSelect(0);
  EXPECT_EQ(edge->GetToonTexture(), nullptr);
}

}  // namespace
