// The game model's model-wide operations: the material-wide setters (every
// material, pass copies included), the reset back to the state after set-up,
// clones made from the kept pack, the collision object of a volume-tree
// block, the stand-in texture set, the cloth switch, and the material hook's
// fade and adjustment constants.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "graphics/env.h"
#include "graphics/render_state.h"
#include "kernel/dynamic_packet.h"
#include "kernel/string_hash.h"
#include "model/kt2_model_cloth_manager.h"
#include "model/kt2_model_scene.h"
#include "model/model_shaders.h"
#include "model/model_vertex_declaration_manager.h"
#include "model_components/game_model_engine.h"
#include "model_components/default_texture_set.h"
#include "model_components/model.h"
#include "model_components/model_component_env.h"
#include "model/kt2_model_items.h"
#include "resource/texture.h"
#include "model_components/resource_factory.h"
#include "resource/resource_item.h"
#include "resource/game_shader_set.h"
#include "resource/resource_file.h"
#include "support/render_engine.h"
#include "writers/model_description.h"

namespace {

constexpr const char* kTwoMaterials = R"(material grey color 0.7 0.7 0.7
material glass color 0.1 0.5 0.6
attribute glass OpRimLightInfo 0.2 0.3 0.4 1.0
mesh ball sphere 0.5 12 material grey
mesh pane plane 2 2 material glass
node root
node ball parent root mesh ball
node pane parent root mesh pane
node-attribute root Op2EdgeWriting 1
node-attribute ball Op2EdgeWriting 1
)";

class ModelObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine_.Start("ModelObject", platform::GpuBackendKind::kNull));
  }
  void TearDown() override {
    engine_.Stop();
  }
  void Load(Kt2ResourceFile* file, SrdImages* images, const std::string& description) {
    std::string error;
    ASSERT_TRUE(BuildModelFromDescription(description, "", nullptr, images, &error)) << error;
    ASSERT_TRUE(Kt2ResourceFile::Load(file, images->srd.data(), images->srd.size(), images->srdi.data(),
                                      images->srdi.size(), images->srdv.data(), images->srdv.size(), &factory_));
  }
  // Every material of the model (the pass copies too).
  static void EachMaterial(const Op::Model& model, const std::function<void(const Op::ModelMaterial&)>& f) {
    for (uint32_t i = 0; i < model.GetMaterialCount(); ++i) {
      const auto* m = dynamic_cast<const Op::ModelMaterial*>(model.GetMaterial(i));
      ASSERT_NE(m, nullptr);
      f(*m);
    }
  }

  GameModelEngine engine_;
  Op::ResourceFactory factory_;
};

TEST_F(ModelObjectTest, MaterialWideSettersReachEveryMaterialAndCopy) {
  Kt2ResourceFile file;
  SrdImages images;
  Load(&file, &images, kTwoMaterials);
  Op::Model model;
  Op::ModelResourceSetupPack pack;
  pack.SetEntry(Op::ModelResourceSetupPack::kModel, &file);
  Op::ModelResourceSetuper().SetUp(&model, pack);
  // Two materials and their pass copies.
  ASSERT_GT(model.GetMaterialCount(), 2u);

  using M = Op::ModelMaterial;
  const struct {
    const char* name;
    std::function<void(Op::Model&)> set;
    std::function<bool(const M&)> holds;
  } cases[] = {
      {"material colour", [](Op::Model& m) { m.SetMaterialColor(KtVector{0.5f, 0.25f, 0.125f, 0.75f}); },
       [](const M& m) {
         const float* c = m.GetFirstColour();
         return c[0] == 0.5f && c[1] == 0.25f && c[2] == 0.125f && c[3] == 0.75f;
       }},
      {"first colour rgb keeps alpha", [](Op::Model& m) { m.SetFirstColor(0.1f, 0.2f, 0.3f); },
       [](const M& m) { return m.GetFirstColour()[2] == 0.3f && m.GetFirstColour()[3] == 0.75f; }},
      {"first colour alpha", [](Op::Model& m) { m.SetFirstColorAlpha(0.5f); },
       [](const M& m) { return m.GetFirstColour()[3] == 0.5f; }},
      {"second colour green", [](Op::Model& m) { m.SetSecondColorComponent(1, 0.4f); },
       [](const M& m) { return m.GetSecondColour()[1] == 0.4f && m.GetSecondColour()[0] == 1.0f; }},
      {"a fourth second-colour component is ignored", [](Op::Model& m) { m.SetSecondColorComponent(3, 9.0f); },
       [](const M& m) { return m.GetSecondColour()[2] == 1.0f; }},
      {"rim colour", [](Op::Model& m) { m.SetRimLightColor(0, KtVector{1, 0, 0, 1}); },
       [](const M& m) { return m.GetRimColour(0)[0] == 1.0f && m.GetRimColour(0)[1] == 0.0f; }},
      {"second rim intensity", [](Op::Model& m) { m.SetRimLightIntensity(1, 3.0f); },
       [](const M& m) { return m.GetRimIntensity(1) == 3.0f && m.GetRimIntensity(0) == 1.0f; }},
      {"binary threshold", [](Op::Model& m) { m.SetBinaryThreshold(0.25f); },
       [](const M& m) { return m.GetBinaryThreshold() == 0.25f; }},
      {"binary fade threshold", [](Op::Model& m) { m.SetBinaryFadeThreshold(0.6f); },
       [](const M& m) { return m.GetBinaryFadeThreshold() == 0.6f; }},
      {"transparency fade", [](Op::Model& m) { m.SetTransparencyFadeAlpha(0.3f); },
       [](const M& m) { return m.GetTransparencyFadeAlpha() == 0.3f; }},
      {"light animation", [](Op::Model& m) { m.SetLightAnimationValues(2.0f, 4.0f); },
       [](const M& m) { return m.GetLightAnimationValue(0) == 2.0f && m.GetLightAnimationValue(1) == 4.0f; }},
      {"specular", [](Op::Model& m) { m.SetSpecularPower(8.0f), m.SetSpecularIntensity(0.5f); },
       [](const M& m) { return m.GetSpecular(0) == 8.0f && m.GetSpecular(1) == 0.5f; }},
      {"toon select", [](Op::Model& m) { m.SetToonTextureSelect(1); },
       [](const M& m) { return m.GetToonTextureSelect() == 1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.set(model);
    EachMaterial(model, [&](const M& m) { EXPECT_TRUE(c.holds(m)) << (m.GetResource() != nullptr ? m.GetResource()->GetName() : "(copy)"); });
  }

  // The rim resets go back to what the block stored: glass's colour, grey's black.
  model.ResetRimLightColor(0);
  model.ResetRimLightIntensity(1);
  const auto* glass = dynamic_cast<const M*>(model.FindMaterial(KtStringHash("glass")));
  const auto* grey = dynamic_cast<const M*>(model.FindMaterial(KtStringHash("grey")));
  ASSERT_NE(glass, nullptr);
  ASSERT_NE(grey, nullptr);
  const float stored[4] = {0.2f, 0.3f, 0.4f, 1.0f}, black[4] = {0, 0, 0, 1};
  EXPECT_EQ(std::memcmp(glass->GetRimColour(0), stored, 16), 0);
  EXPECT_EQ(std::memcmp(grey->GetRimColour(0), black, 16), 0);
  EXPECT_EQ(grey->GetRimIntensity(1), 1.0f);
  // Neither material asks for toon rendering.
  EXPECT_EQ(model.HasAnyToonMaterial(), 0);
  EXPECT_EQ(model.HasAnyToonHatchingMaterial(), 0);
}

TEST_F(ModelObjectTest, ResetStatePutsColoursStepBitsAndClothBack) {
  Kt2ResourceFile file;
  SrdImages images;
  Load(&file, &images, kTwoMaterials);
  Op::Model model;
  Op::ModelResourceSetupPack pack;
  pack.SetEntry(Op::ModelResourceSetupPack::kModel, &file);
  Op::ModelResourceSetuper().SetUp(&model, pack);
  model.SetFirstColor(0.2f, 0.2f, 0.2f);
  model.SetSecondColor(0.3f, 0.3f, 0.3f);
  model.SetRimLightColor(1, KtVector{1, 1, 0, 1});
  model.update_frame_flags = 0x3FFF;
  model.GetFrameFlag().MarkAll();

  model.ResetState(10, 2);
  EXPECT_EQ(model.update_frame_flags, 0u);
  EXPECT_EQ(model.GetFrameFlag().Get(), 0u);
  EachMaterial(model, [](const Op::ModelMaterial& m) {
    EXPECT_EQ(m.GetFirstColour()[0], 1.0f);
    EXPECT_EQ(m.GetSecondColour()[0], 1.0f);
    EXPECT_EQ(m.GetRimColour(1)[0], 0.0f);
  });
}

TEST_F(ModelObjectTest, CloneIsSetUpFromTheKeptPackAndSharesNoItems) {
  Kt2ResourceFile file, extra;
  SrdImages images, extra_images;
  Load(&file, &images, kTwoMaterials);
  // A file bound beside the pack (a stage is many files) goes to the clone too.
  Load(&extra, &extra_images, "material crate color 0.5 0.3 0.2\nmesh box box 1 1 1 material crate\nnode lid mesh box\n");
  Op::Model model;
  ASSERT_EQ(model.AddResourceFile(&extra, nullptr, 0), 1);
  Op::ModelResourceSetupPack pack;
  pack.SetEntry(Op::ModelResourceSetupPack::kModel, &file);
  pack.SetOptions(0, 1, 64, 16);
  Op::ModelResourceSetuper().SetUp(&model, pack);
  EXPECT_EQ(model.GetPack().GetEntry(Op::ModelResourceSetupPack::kModel), &file);

  Op::Model* copy = model.Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetMeshCount(), model.GetMeshCount());
  EXPECT_EQ(copy->GetMaterialCount(), model.GetMaterialCount());
  EXPECT_TRUE(copy->HasResourceFile(&file));
  EXPECT_TRUE(copy->HasResourceFile(&extra));
  EXPECT_EQ(copy->GetPack().GetOptions(), model.GetPack().GetOptions());
  EXPECT_EQ(copy->GetPack().GetArgument(2), 64);
  // Its own items: a colour set on the copy stays there.
  EXPECT_NE(copy->FindMaterial(KtStringHash("grey")), model.FindMaterial(KtStringHash("grey")));
  copy->SetFirstColor(0, 0, 0);
  EachMaterial(model, [](const Op::ModelMaterial& m) { EXPECT_EQ(m.GetFirstColour()[0], 1.0f); });
  delete copy;
}

TEST_F(ModelObjectTest, CollisionFromTheFirstVolumeTreeOnce) {
  Kt2ResourceFile plain, trees;
  SrdImages plain_images, tree_images;
  Load(&plain, &plain_images, kTwoMaterials);
  Load(&trees, &tree_images,
       std::string(kTwoMaterials) +
           "volumetree pier_volumes depth 2\nvolumenode 0\nvolumenode 1 items 1\n"
           "volumeentry ball\nvolumeentry nowhere\n");
  Op::Model model;
  ASSERT_EQ(model.AddResourceFile(&trees, nullptr, 0), 1);
  model.Rebuild();
  EXPECT_FALSE(model.CreateCollision(nullptr));
  EXPECT_FALSE(model.CreateCollision(&plain));  // no volume tree
  EXPECT_EQ(model.GetCollision(), nullptr);
  ASSERT_TRUE(model.CreateCollision(&trees));
  const Op::ModelCollision* collision = model.GetCollision();
  ASSERT_NE(collision, nullptr);
  ASSERT_EQ(collision->GetEntryCount(), 2u);
  // "ball" follows its node; "nowhere" names none.
  EXPECT_NE(collision->GetEntryMatrix(0), nullptr);
  EXPECT_EQ(collision->GetEntryMatrix(1), nullptr);
  EXPECT_EQ(collision->GetEntryMatrix(2), nullptr);
  // Made once: a second file does not replace it.
  EXPECT_FALSE(model.CreateCollision(&trees));
  EXPECT_EQ(model.GetCollision(), collision);
}

TEST(DefaultTextureSet, MadeOnceAndReleasesItsReferences) {
  struct Counted final : GX::GxReferenceCountObject {
    void OnLastRelease() override { ++released; }
    int released = 0;
  };
  auto* black = reinterpret_cast<Kt2Texture*>(uintptr_t(0x10));
  Op::DefaultTextureSet* set = Op::DefaultTextureSet::Create(black, nullptr, nullptr);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(Op::DefaultTextureSet::Create(nullptr, nullptr, nullptr), set);
  EXPECT_EQ(set->Get(Op::DefaultTextureSet::kBlack), black);
  EXPECT_EQ(set->Get(Op::DefaultTextureSet::kFirst), nullptr);
  EXPECT_EQ(set->Get(Op::DefaultTextureSet::kNormal), nullptr);  // a file the resident data lacks
  EXPECT_EQ(set->Get(9), nullptr);
  Counted a, b;
  set->SetReference(0, &a);
  set->SetReference(0, &b);  // the old one let go
  EXPECT_EQ(a.released, 1);
  set->SetReference(5, &a);  // no such slot
  EXPECT_EQ(a.GetReferenceCount(), 0);
  set->Release();
  EXPECT_EQ(b.released, 1);
  EXPECT_EQ(set->Get(Op::DefaultTextureSet::kBlack), nullptr);
  Op::DefaultTextureSet::Destroy();
  EXPECT_EQ(Op::DefaultTextureSet::GetInstance(), nullptr);
}

// The material hook's fade and adjustment constants, by the material's flags.
TEST(ModelMaterialHook, GameMaterialIsToldAsADynamicCastWould) {
  Op::ModelMaterial game;
  Kt2ModelMaterial engine;
  const Kt2ModelMaterial* as_engine = &game;
  EXPECT_EQ(Op::AsGameMaterial(as_engine), dynamic_cast<const Op::ModelMaterial*>(as_engine));
  EXPECT_EQ(Op::AsGameMaterial(as_engine), &game);
  EXPECT_EQ(Op::AsGameMaterial(&engine), nullptr);
  EXPECT_EQ(Op::AsGameMaterial(nullptr), nullptr);
}

TEST(ModelMaterialHook, FadeAndAdjustmentConstantsByFlag) {
  KtDynamicPacketServer pool{1 << 20};
  KtDynamicPacket packet{"hooks", 1 << 16};
  KtEnv env{"hooks", &packet};
  env.BeginFrame();
  Op::Model model;
  Op::ModelMaterial material;
  auto read = [&](const char* name, float out[4]) {
    const int32_t id = Op::ConstantId(name);
    const KtRenderState* state = env.state();
    if (id <= 0 || state == nullptr || state->constants[id] == nullptr) return false;
    for (int32_t i = 0; i < 4; ++i) out[i] = state->constants[id]->values[i];
    return true;
  };
  material.SetFirstColour(0, 0.5f);
  material.SetSecondColour(2, 0.25f);
  material.SetTransparencyFadeAlpha(0.4f);
  material.SetBinaryFadeThreshold(0.7f);
  material.SetFlag(0x8 | 0x1000 | 0x20 | 0x4000, true);
  Op::ModelDrawParams params;
  model.GetDrawer().ApplyMaterialHook(&env, material, params, 1);
  float v[4] = {};
  ASSERT_TRUE(read("adjustmentColor", v));
  EXPECT_EQ(v[0], 0.5f);
  ASSERT_TRUE(read("adjustmentColor2", v));
  EXPECT_EQ(v[2], 0.25f);
  EXPECT_EQ(v[3], 1.0f);
  ASSERT_TRUE(read("transparencyFadeAlpha", v));
  EXPECT_FLOAT_EQ(v[0], 0.4f);
  ASSERT_TRUE(read("binaryFadeThreshold", v));
  EXPECT_FLOAT_EQ(v[0], 0.7f);
  env.EndFrame();
}

// Texture slot 5 of the material hook: the toon ramp the material selects
// (clamped), the binary-fade mask in mask set 1 (wrapped), each the default
// set's black where the material has none; nothing before the set is made.
TEST(ModelMaterialHook, ToonAndBinaryFadeTexturesInSlotFive) {
  KtDynamicPacketServer pool{1 << 20};
  KtDynamicPacket packet{"hooks", 1 << 16};
  KtEnv env{"hooks", &packet};
  env.BeginFrame();
  Op::Model model;
  Op::ModelDrawParams params;
  auto slot = [&](const void** texture, int32_t* filter, int32_t* address) {
    const KtTextureSlot* s = env.state()->pipeline->textures[5];
    *texture = s != nullptr ? s->texture : nullptr;
    *filter = s != nullptr && s->sampler != nullptr ? s->sampler->filter[0] : -1;
    *address = s != nullptr && s->sampler != nullptr ? s->sampler->address[0] : -1;
  };
  Kt2Texture black, first_ramp, second_ramp, fade_mask;
  Kt2ModelTexture first, second, fade;
  ASSERT_TRUE(first.AttachResource(&first_ramp));
  ASSERT_TRUE(second.AttachResource(&second_ramp));
  ASSERT_TRUE(fade.AttachResource(&fade_mask));
  Op::ModelMaterial toon, fading;
  toon.SetFlag(Op::ModelMaterial::kToon, true);
  fading.SetFlag(0x20, true);  // binary fade
  const void* bound = nullptr;
  int32_t filter = 0, address = 0;

  env.PushState();
  model.GetDrawer().ApplyMaterialHook(&env, toon, params, 1);
  slot(&bound, &filter, &address);
  EXPECT_EQ(bound, nullptr) << "no default set yet: the slot is left alone";
  env.PopState();

  ASSERT_NE(Op::DefaultTextureSet::Create(&black, nullptr, nullptr), nullptr);
  struct Case {
    const char* what;
    Op::ModelMaterial* material;
    std::function<void()> set;
    int32_t mask_set;
    const void* texture;
    int32_t address;
  };
  const Case cases[] = {
      {"a toon material without ramps", &toon, [] {}, 1, &black, 2},
      {"its first ramp", &toon, [&] { toon.SetFirstToonTexture(&first); }, 0, &first_ramp, 2},
      {"the second ramp selected", &toon, [&] { toon.SetSecondToonTexture(&second), toon.SetToonTextureSelect(1); }, 1,
       &second_ramp, 2},
      {"a fade without its mask", &fading, [] {}, 1, &black, 0},
      {"its mask", &fading, [&] { fading.SetBinaryFadeTexture(&fade); }, 1, &fade_mask, 0},
      {"the fade in mask set 0", &fading, [] {}, 0, nullptr, -1},
  };
  for (const Case& c : cases) {
    c.set();
    env.PushState();
    model.GetDrawer().ApplyMaterialHook(&env, *c.material, params, c.mask_set);
    slot(&bound, &filter, &address);
    EXPECT_EQ(bound, c.texture) << c.what;
    if (c.texture != nullptr) {
      EXPECT_EQ(filter, 1) << c.what;
      EXPECT_EQ(address, c.address) << c.what;
    }
    env.PopState();
  }
  // No lighting in the shadow-depth pass: no ramp either.
  env.PushState();
  params.pass_flags = Op::ModelDrawParams::kShadowDepth;
  model.GetDrawer().ApplyMaterialHook(&env, toon, params, 1);
  slot(&bound, &filter, &address);
  EXPECT_EQ(bound, nullptr);
  env.PopState();
  Op::DefaultTextureSet::Destroy();
  env.EndFrame();
}

// The start-up's set: texture 0 of each resident file; a file that is
// missing or holds no texture leaves its entry empty.
TEST(DefaultTextureSet, FromTheResidentFilesTextureZeroOfEach) {
  Op::DefaultTextureSet::Destroy();
  Kt2ResourceFile empty;
  Op::DefaultTextureSet* set = Op::DefaultTextureSet::CreateFromFiles(nullptr, &empty, nullptr);
  ASSERT_NE(set, nullptr);
  for (uint32_t entry = 0; entry < Op::DefaultTextureSet::kEntryCount; ++entry) EXPECT_EQ(set->Get(entry), nullptr);
  EXPECT_EQ(Op::DefaultTextureSet::CreateFromFiles(nullptr, nullptr, nullptr), set) << "made once";
  Op::DefaultTextureSet::Destroy();
}

}  // namespace
