// Model materials: default shaders for sets without their own, slot maps from
// the pixel shader's samplers (255 for a sampler it lacks), textures replaced
// or appended by sampler, duplicates numbered and set up again with their
// source, and the draw callback handed the draw's user data.
#include "model/kt2_model_material.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/string_hash.h"
#include "model/kt2_model.h"
#include "model/kt2_model_item_factory.h"
#include "model/kt2_model_items.h"
#include "model/model_shaders.h"
#include "model_test_support.h"
#include "platform/gpu/gpu_context.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"
#include "support/small_graphic_server.h"

namespace {

using q7test::LoadModelDescription;

const char* const kTwoMaterials = R"(material wood color 0.6 0.4 0.2
material tin color 0.7 0.7 0.75 shaders tin_vs tin_ps
mesh crate box 1 1 1 material wood
mesh can box 1 2 1 material tin
node crate mesh crate
)";

class Kt2ModelMaterialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    graphics_.Start("Kt2ModelMaterialTest", platform::GpuBackendKind::kNull);
    Kt2ModelShaders::Create();
    loaded_ = LoadModelDescription(kTwoMaterials);
    ASSERT_NE(loaded_, nullptr);
    ASSERT_EQ(model_.AddResourceFile(&loaded_->file, nullptr, 0), 1);
    model_.Rebuild();
    wood_ = model_.FindMaterial(KtStringHash("wood"));
    tin_ = model_.FindMaterial(KtStringHash("tin"));
    ASSERT_NE(wood_, nullptr);
    ASSERT_NE(tin_, nullptr);
  }
  void TearDown() override {
    Kt2ModelShaders::Destroy();
    graphics_.Stop();
  }
  q7test::SmallGraphicServer graphics_;
  std::unique_ptr<q7test::LoadedModelFile> loaded_;
  Kt2Model model_{Kt2ModelItemFactory::GetDefault(), 0};
  Kt2ModelMaterial* wood_ = nullptr;
  Kt2ModelMaterial* tin_ = nullptr;
};

TEST_F(Kt2ModelMaterialTest, SetsWithoutShadersOfTheirOwnDrawWithTheDefaults) {
  ASSERT_NE(Kt2ModelShaders::GetDefaultVertexShader(0), nullptr);
  // Set 0 never takes names from the block; set 1 takes the block's names.
  EXPECT_EQ(tin_->GetDefaultShaderBits(), 1u);
  EXPECT_EQ(tin_->GetVertexShader(0), Kt2ModelShaders::GetDefaultVertexShader(0));
  EXPECT_EQ(tin_->GetPixelShader(0), Kt2ModelShaders::GetDefaultPixelShader(0));
  EXPECT_EQ(tin_->GetVertexShader(1), model_.FindVertexShader(KtStringHash("tin_vs")));
  EXPECT_EQ(tin_->GetPixelShader(1), model_.FindPixelShader(KtStringHash("tin_ps")));
  EXPECT_EQ(tin_->IsChanged(), 0u);    // the rebuild finished it
  EXPECT_EQ(tin_->GetPendingBits() & 3u, 0u);

  // Set 0 applies; set 1's shader items have no blocks, so its meshes are not drawn.
  EXPECT_EQ(tin_->ApplyShaders(nullptr, 0), 1);
  EXPECT_EQ(tin_->ApplyShaders(nullptr, 1), 0);
  EXPECT_EQ(tin_->ApplyShaders(nullptr, 2), 0);
  EXPECT_EQ(tin_->Apply(nullptr, 1, nullptr, 0), 0);
}

TEST_F(Kt2ModelMaterialTest, SlotMapsFollowThePixelShadersSamplers) {
  const Kt2Shader* ps = Kt2ModelShaders::GetDefaultPixelShaderResource(0);
  ASSERT_NE(ps, nullptr);
  ASSERT_GE(ps->GetTextureCount(), 1u);
  // The default pixel shader answers to the sampler model descriptions give their textures.
  ASSERT_NE(ps->GetTextures()[0].material, nullptr);
  const std::string sampler = ps->GetTextures()[0].material;
  EXPECT_EQ(sampler, "colorMap");
  Kt2ModelTextureInfo* grain = model_.FindOrCreateTextureInfo("grain_info", 0);
  Kt2ModelTextureInfo* knots = model_.FindOrCreateTextureInfo("knots_info", 0);
  Kt2ModelTextureInfo* bark = model_.FindOrCreateTextureInfo("bark_info", 0);

  // Appended: a sampler the shader lacks first, then the shader's own.
  EXPECT_TRUE(wood_->SetTextureInfo("noSuchSampler", knots));
  EXPECT_TRUE(wood_->SetTextureInfo(sampler.c_str(), grain));
  EXPECT_EQ(wood_->GetTextureCount(), 2u);
  wood_->Finish();
  EXPECT_EQ(wood_->GetSlot(0, 0), Kt2ModelMaterial::kNoSlot);
  EXPECT_EQ(wood_->GetSlot(0, 1), ps->GetTextures()[0].slot);
  // Set 1 names shaders that have no blocks: its map stays as appended.
  EXPECT_EQ(wood_->GetSlot(1, 0), 0);
  EXPECT_EQ(wood_->GetSlot(1, 1), 1);
  // Replacing a sampler's texture keeps the count and the slot.
  EXPECT_TRUE(wood_->SetTextureInfo(sampler.c_str(), bark));
  EXPECT_EQ(wood_->GetTextureCount(), 2u);
  EXPECT_EQ(wood_->GetTextureInfoBySampler(sampler.c_str()), bark);
  EXPECT_EQ(wood_->GetTextureInfoBySampler("noSuchSampler"), knots);
  EXPECT_EQ(wood_->GetTextureInfoBySampler("other"), nullptr);
  EXPECT_EQ(wood_->GetTexture(1), nullptr);  // no pattern block: the dummy is drawn

  // Eight at most; a ninth sampler is refused and changes nothing.
  for (int32_t i = 2; i < 8; ++i) EXPECT_TRUE(wood_->SetTextureInfo(("s" + std::to_string(i)).c_str(), grain));
  EXPECT_FALSE(wood_->SetTextureInfo("s8", grain));
  EXPECT_EQ(wood_->GetTextureCount(), 8u);
  EXPECT_EQ(wood_->GetTextureInfoBySampler("s8"), nullptr);

  // Set up again from its block, the material has the block's (no) textures.
  wood_->SetUp(wood_->GetResource(), nullptr);
  EXPECT_EQ(wood_->GetTextureCount(), 0u);
  EXPECT_EQ(wood_->IsChanged(), 1u);
}

TEST_F(Kt2ModelMaterialTest, DuplicatesAreNumberedAndFollowTheirSource) {
  Kt2ModelMaterial* first = tin_->Duplicate(nullptr);
  Kt2ModelMaterial* second = tin_->Duplicate(nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first, model_.FindMaterial(KtStringHash("tin_dup_0")));
  EXPECT_EQ(second, model_.FindMaterial(KtStringHash("tin_dup_1")));
  // A duplicate of a duplicate is numbered from the root, and has the root as its source.
  Kt2ModelMaterial* third = first->Duplicate(nullptr);
  EXPECT_EQ(third, model_.FindMaterial(KtStringHash("tin_dup_2")));
  EXPECT_EQ(third->GetSource(), tin_);
  EXPECT_EQ(first->GetSource(), tin_);
  EXPECT_EQ(tin_->GetNextDuplicate(), first);
  EXPECT_EQ(first->GetNextDuplicate(), second);
  EXPECT_EQ(second->GetNextDuplicate(), third);
  Kt2ModelMaterial* named = tin_->Duplicate("tin_for_the_lid");
  EXPECT_EQ(named, model_.FindMaterial(KtStringHash("tin_for_the_lid")));

  // The copies are set up with the source's block but hold none of their own.
  EXPECT_EQ(second->GetResource(), nullptr);
  EXPECT_EQ(second->GetVertexShader(1), tin_->GetVertexShader(1));
  EXPECT_EQ(second->GetDefaultShaderBits(), 1u);

  // A copy changed on its own is set up again when its source is.
  second->SetDefaultShaders(1);
  EXPECT_EQ(second->GetDefaultShaderBits(), 3u);
  tin_->SetUp(wood_->GetResource(), nullptr);
  for (Kt2ModelMaterial* dup : {first, second, third, named}) {
    EXPECT_EQ(dup->GetDefaultShaderBits(), 1u);
    EXPECT_EQ(dup->GetVertexShader(1), wood_->GetVertexShader(1));
    EXPECT_EQ(dup->IsChanged(), 1u);
  }
}

TEST_F(Kt2ModelMaterialTest, TheDrawCallbackGetsTheDrawsUserData) {
  struct Seen {
    int calls = 0;
    Kt2ModelMaterialDrawInfo info{};
  } seen;
  const uint8_t user[3] = {7, 8, 9};
  wood_->CallDrawCallback(nullptr, 0, user, 3);  // none set: nothing happens
  wood_->SetDrawCallback([](KtEnv*, const Kt2ModelMaterialDrawInfo& info) {
    auto* s = static_cast<Seen*>(info.callback_data);
    ++s->calls;
    s->info = info;
  });
  wood_->SetDrawCallbackData(&seen);
  EXPECT_EQ(wood_->Apply(nullptr, 0, user, 3), 1);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.info.material, wood_);
  EXPECT_EQ(seen.info.user_data, user);
  EXPECT_EQ(seen.info.user_data_size, 3);
  EXPECT_EQ(seen.info.mask_set, 0);
  wood_->SetDrawCallback(nullptr);  // the empty function, not a null call
  EXPECT_EQ(wood_->Apply(nullptr, 0, user, 3), 1);
  EXPECT_EQ(seen.calls, 1);
}

}  // namespace
