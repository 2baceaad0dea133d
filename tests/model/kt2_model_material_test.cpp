// Model materials: default shaders for sets without their own, slot maps from
// the pixel shader's samplers (255 for a sampler it lacks), textures replaced
// or appended by sampler, duplicates numbered and set up again with their
// source, and the draw callback handed the draw's user data.
#include "model/kt2_model_material.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/env.h"
#include "graphics/render_state.h"
#include "kernel/dynamic_packet.h"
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
#include "writers/srd_model_writer.h"
#include "writers/srd_writer.h"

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

  // Set 1's shader items have no blocks (no file carries "tin_vs"): the set
  // draws with the default pair; a set past 1 has none.
  EXPECT_EQ(tin_->ApplyShaders(nullptr, 0), 1);
  EXPECT_EQ(tin_->ApplyShaders(nullptr, 1), 1);
  EXPECT_EQ(tin_->ApplyShaders(nullptr, 2), 0);
  EXPECT_EQ(tin_->Apply(nullptr, 1, nullptr, 0), 1);
  const Kt2ResourceItem* vs = nullptr;
  const Kt2ResourceItem* ps = nullptr;
  tin_->GetShaderBlocks(1, &vs, &ps);
  EXPECT_EQ(vs, Kt2ModelShaders::GetDefaultVertexShaderResource(0));
  EXPECT_EQ(ps, Kt2ModelShaders::GetDefaultPixelShaderResource(0));
  // Once a file brings the named shader, the set draws with it.
  model_.FindVertexShader(KtStringHash("tin_vs"))->AttachResource(Kt2ModelShaders::GetDefaultVertexShaderResource(1));
  tin_->GetShaderBlocks(1, &vs, &ps);
  EXPECT_EQ(vs, Kt2ModelShaders::GetDefaultVertexShaderResource(1));
  EXPECT_EQ(ps, nullptr);  // "tin_ps" still has no block
  model_.FindVertexShader(KtStringHash("tin_vs"))->AttachResource(nullptr);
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
  const uint8_t colour_slot = ps->GetTextures()[0].slot;

  // A colour material has its colour map through the shader's sampler.
  ASSERT_EQ(wood_->GetTextureCount(), 1u);
  EXPECT_EQ(wood_->GetSlot(0, 0), colour_slot);
  // Set 1 names shaders no file carries: mapped by the default pixel shader it draws with.
  EXPECT_EQ(wood_->GetSlot(1, 0), colour_slot);
  // Appended: a sampler the shader lacks, mapped at once and again at the finish.
  EXPECT_TRUE(wood_->SetTextureInfo("noSuchSampler", knots));
  EXPECT_EQ(wood_->GetTextureCount(), 2u);
  EXPECT_EQ(wood_->GetSlot(0, 1), Kt2ModelMaterial::kNoSlot);
  wood_->Finish();
  EXPECT_EQ(wood_->GetSlot(0, 1), Kt2ModelMaterial::kNoSlot);
  EXPECT_EQ(wood_->GetSlot(1, 1), Kt2ModelMaterial::kNoSlot);
  EXPECT_EQ(wood_->GetSlot(0, 0), colour_slot);
  // Replacing a sampler's texture keeps the count and the slot.
  EXPECT_TRUE(wood_->SetTextureInfo(sampler.c_str(), bark));
  EXPECT_EQ(wood_->GetTextureCount(), 2u);
  EXPECT_EQ(wood_->GetSlot(0, 0), colour_slot);
  EXPECT_EQ(wood_->GetTextureInfoBySampler(sampler.c_str()), bark);
  EXPECT_EQ(wood_->GetTextureInfoBySampler("noSuchSampler"), knots);
  EXPECT_EQ(wood_->GetTextureInfoBySampler("other"), nullptr);
  EXPECT_EQ(wood_->GetTexture(0), nullptr);  // no pattern block: the dummy is drawn

  // Eight at most; a ninth sampler is refused and changes nothing.
  for (int32_t i = 2; i < 8; ++i) EXPECT_TRUE(wood_->SetTextureInfo(("s" + std::to_string(i)).c_str(), grain));
  EXPECT_FALSE(wood_->SetTextureInfo("s8", grain));
  EXPECT_EQ(wood_->GetTextureCount(), 8u);
  EXPECT_EQ(wood_->GetTextureInfoBySampler("s8"), nullptr);

  // Set up again from its block, the material has the block's textures alone.
  wood_->SetUp(wood_->GetResource(), nullptr);
  EXPECT_EQ(wood_->GetTextureCount(), 1u);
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

TEST_F(Kt2ModelMaterialTest, SetTextureBindsOneTextureThroughItsOwnInformationItem) {
  Kt2ModelTexture* grain = model_.FindTexture(KtStringHash("wood_tex"));
  ASSERT_NE(grain, nullptr);
  Kt2ModelTexture* loose = model_.FindOrCreateTexture("loose", 0);  // an item with no block
  ASSERT_NE(loose, nullptr);
  ASSERT_EQ(tin_->GetTextureCount(), 1u);
  struct Case {
    const char* sampler;
    Kt2ModelTexture* texture;
    const char* info_name;
    uint32_t count_after;
  } cases[] = {
      {"colorMap", grain, "wood_tex_info", 1},           // the sampler's texture replaced
      {"detailMap", grain, "wood_tex_info", 2},          // a new sampler appended, the item shared
      {"maskMap", loose, "(unattached)_info", 3},        // a texture without a block
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sampler);
    ASSERT_TRUE(tin_->SetTexture(c.sampler, c.texture));
    EXPECT_EQ(tin_->GetTextureCount(), c.count_after);
    Kt2ModelTextureInfo* info = tin_->GetTextureInfoBySampler(c.sampler);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info, model_.FindTextureInfo(KtStringHash(c.info_name)));
    EXPECT_EQ(info->GetPatternCount(), 1u);
    EXPECT_EQ(info->GetPatternIndex(), 0u);
    EXPECT_EQ(info->GetPatternTexture(0), c.texture);
  }
  EXPECT_EQ(tin_->GetTexture(0), grain);
  // The block form adds the block to the model first: the same texture item.
  ASSERT_TRUE(tin_->SetTexture("colorMap", grain->GetResource()));
  EXPECT_EQ(tin_->GetTexture(0), grain);
  // Full: a ninth sampler is refused.
  for (int32_t i = 3; i < 8; ++i) EXPECT_TRUE(tin_->SetTexture(("s" + std::to_string(i)).c_str(), grain));
  EXPECT_FALSE(tin_->SetTexture("s8", grain));
}

// What ApplyTextures leaves in the texture slot of the colour map: the
// prepared record itself (fifth draw word set) or a slot of its own with the
// texture written in; the dummy for a pattern without a texture.
TEST_F(Kt2ModelMaterialTest, TexturesGoThroughPreparedRecordsWhenTheModelAsksForThem) {
  const Kt2Shader* ps = Kt2ModelShaders::GetDefaultPixelShaderResource(0);
  ASSERT_NE(ps, nullptr);
  const uint8_t slot = ps->GetTextures()[0].slot;
  Kt2ModelTextureInfo* info = wood_->GetTextureInfoBySampler("colorMap");
  ASSERT_NE(info, nullptr);
  const Kt2ResourceItem* block = model_.FindTexture(KtStringHash("wood_tex"))->GetResource();
  const KtTextureSlot* prepared = info->GetPreparedRecord(0);
  ASSERT_NE(prepared, nullptr);  // made at the rebuild
  EXPECT_EQ(prepared->texture, block);
  Kt2ModelTextureInfo* empty = model_.FindOrCreateTextureInfo("empty_info", 0);

  struct Case {
    const char* name;
    uint32_t prepared_word;
    Kt2ModelTextureInfo* info;
    bool points_at_record;
    const void* texture;
  } cases[] = {
      {"prepared", 1, info, true, block},
      {"written", 0, info, false, block},
      {"prepared, no texture", 1, empty, false, Kt2ModelShaders::GetDummyTexture()},
      {"written, no texture", 0, empty, false, Kt2ModelShaders::GetDummyTexture()},
  };
  KtDynamicPacketServer pool(1 << 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model_.SetDrawWord(4, c.prepared_word);
    ASSERT_TRUE(wood_->SetTextureInfo("colorMap", c.info));
    KtDynamicPacket packet("main", 0x10000);
    KtEnv env("main", &packet);
    env.BeginFrame();
    wood_->ApplyTextures(&env, 0);
    const KtTextureSlot* bound = env.current_state()->pipeline->textures[slot];
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound == c.info->GetPreparedRecord(0), c.points_at_record);
    EXPECT_EQ(bound->texture, c.texture);
    // A record pointed at is shared: a later write copies it rather than changing it.
    if (c.points_at_record) {
      env.SetTexture(slot, Kt2ModelShaders::GetDummyTexture());
      EXPECT_EQ(prepared->texture, block);
    }
    env.EndFrame();
  }
  model_.SetDrawWord(4, 0);
}

// A material block that names more textures than a material holds keeps the
// first eight, in the block's order; the rest are left out, never written past
// the material's tables.
TEST_F(Kt2ModelMaterialTest, ABlockOfMoreThanEightTexturesKeepsTheFirstEight) {
  for (const uint32_t named : {8u, 9u, 12u}) {
    SCOPED_TRACE(named);
    SrdModelMaterial material;
    for (uint32_t i = 0; i < named; ++i) {
      material.textures.push_back({"info" + std::to_string(i), "sampler" + std::to_string(i)});
    }
    SrdWriter writer;
    std::string error;
    ASSERT_TRUE(SrdModelWriter::AddMaterial(&writer, SrdInfo("many"), material, &error)) << error;
    q7test::LoadedModelFile loaded;
    ASSERT_TRUE(q7test::LoadWrittenModel(writer, &loaded));
    Kt2Model model(Kt2ModelItemFactory::GetDefault(), 0);
    ASSERT_EQ(model.AddResourceFile(&loaded.file, nullptr, 0), 1);
    model.Rebuild();
    Kt2ModelMaterial* many = model.FindMaterial(KtStringHash("many"));
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(many->GetTextureCount(), 8u);
    for (uint32_t i = 0; i < 8; ++i) {
      EXPECT_EQ(many->GetTextureInfo(i), model.FindTextureInfo(KtStringHash(("info" + std::to_string(i)).c_str()))) << i;
      EXPECT_NE(many->GetTextureInfo(i), nullptr) << i;
    }
    EXPECT_EQ(many->GetTextureInfo(8), nullptr);
    EXPECT_EQ(model.FindTextureInfo(KtStringHash("info8")), nullptr) << "a texture left out makes no item";
  }
}

}  // namespace
