// Ability effects: the phases of a texture set (in, loop, out, skipped when
// missing), the decal-mask family's parameters, constants and textures, the
// model component's slots and queued starts, and the multi decal mask's items.
// Effect files are written from model descriptions: their materials
// "m_in0", "m_loop0", "m_out0" are the phase materials; the phases' end times
// are set on the texture set here (ability_effect_file_test.cpp takes them
// from a file's pattern keys).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "graphics/env.h"
#include "graphics/render_state.h"
#include "kernel/dynamic_packet.h"
#include "kernel/matrix_functions.h"
#include "kernel/string_hash.h"
#include "model/kt2_model.h"
#include "model/kt2_model_animation.h"
#include "model/model_test_support.h"
#include "model/rotation_vector.h"
#include "model_components/ability_effect.h"
#include "model_components/ability_effect_decal_mask.h"
#include "model_components/ability_effect_multi_decal_mask.h"
#include "model_components/model.h"
#include "model_components/model_ability_effect.h"
#include "resource/resource_file.h"
#include "resource/resource_item.h"
#include "resource/shader_parameter_manager.h"

namespace {

using Op::AbilityEffect;
using Op::AbilityEffectTextureSet;

// An effect file whose set 0 has the phase materials named in `phases`
// ("in", "loop", "out").
std::unique_ptr<q7test::LoadedModelFile> EffectFile(const std::string& phases) {
  std::string text;
  for (const char* p : {"in", "loop", "out"}) {
    if (phases.find(p) == std::string::npos) continue;
    text += std::string("material m_") + p + "0 color 0.5 0.7 0.9\n";
    text += std::string("mesh ") + p + " box 1 1 1 material m_" + p + "0\n";
  }
  text += "node root\n";
  for (const char* p : {"in", "loop", "out"}) {
    if (phases.find(p) != std::string::npos) text += std::string("node n_") + p + " parent root mesh " + p + "\n";
  }
  return q7test::LoadModelDescription(text);
}

void SetEndTimes(AbilityEffect& effect, float in, float loop, float out) {
  AbilityEffectTextureSet* set = effect.GetTextureSet(0);
  ASSERT_NE(set, nullptr);
  set->phases[AbilityEffectTextureSet::kIn].end_time = in;
  set->phases[AbilityEffectTextureSet::kLoop].end_time = loop;
  set->phases[AbilityEffectTextureSet::kOut].end_time = out;
}

TEST(AbilityEffectTest, PhaseMaterialsAreFoundByName) {
  auto file = EffectFile("in loop");
  ASSERT_NE(file, nullptr);
  AbilityEffect effect(Op::kAbilityEffectIce);
  EXPECT_FALSE(effect.IsSetUp());
  effect.Start(0, AbilityEffect::kPhaseIn, 2.0f);  // before set-up: nothing
  EXPECT_FALSE(effect.IsPlaying());
  ASSERT_TRUE(effect.SetUp(&file->file));
  EXPECT_TRUE(effect.UsesResource(&file->file));
  const AbilityEffectTextureSet* set = effect.GetTextureSet(0);
  ASSERT_NE(set, nullptr);
  EXPECT_NE(set->phases[AbilityEffectTextureSet::kIn].material, nullptr);
  EXPECT_NE(set->phases[AbilityEffectTextureSet::kLoop].material, nullptr);
  EXPECT_EQ(set->phases[AbilityEffectTextureSet::kOut].material, nullptr);
  EXPECT_EQ(effect.GetTextureSet(1)->phases[0].material, nullptr);
  EXPECT_EQ(effect.GetTextureSet(10), nullptr);
  char name[32];
  ASSERT_TRUE(AbilityEffect::PhaseMaterialName(2, 9, name, sizeof(name)));
  EXPECT_STREQ(name, "m_out9");
  effect.Release();
  EXPECT_FALSE(effect.IsSetUp());
  EXPECT_FALSE(effect.UsesResource(&file->file));
}

// Where a start lands: which sub-phase plays, in which mode, at what speed.
TEST(AbilityEffectTest, EnteringAPhaseSkipsMissingMaterials) {
  const struct {
    const char* phases;
    int32_t start;
    int32_t phase, sub_phase, mode;  // after the start
    float time, speed;
    bool playing;
  } cases[] = {
      {"in loop out", 1, 1, 0, Kt2ModelAnimation::kOnce, 0.0f, 2.0f, true},
      {"loop", 1, 2, 1, Kt2ModelAnimation::kLoop, 0.0f, 2.0f, true},
      // Only the in phase, started looping: its last picture held.
      {"in", 2, 2, 0, Kt2ModelAnimation::kOnce, 6.0f, 0.0f, true},
      // Only the out phase, started looping: its first picture held.
      {"out", 2, 2, 2, Kt2ModelAnimation::kOnce, 0.0f, 0.0f, true},
      {"in loop", 3, 0, 0, Kt2ModelAnimation::kOnce, 0.0f, 0.0f, false},
      {"", 1, 0, 0, Kt2ModelAnimation::kOnce, 0.0f, 0.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "phases \"" << c.phases << "\" started in " << c.start);
    auto file = EffectFile(c.phases);
    ASSERT_NE(file, nullptr);
    AbilityEffect effect(Op::kAbilityEffectIce);
    ASSERT_TRUE(effect.SetUp(&file->file));
    SetEndTimes(effect, 6.0f, 10.0f, 4.0f);
    effect.Start(0, c.start, 2.0f);
    EXPECT_EQ(effect.IsPlaying(), c.playing);
    EXPECT_EQ(effect.GetPhase(), c.phase);
    if (!c.playing) continue;
    EXPECT_EQ(effect.GetSubPhase(), c.sub_phase);
    EXPECT_EQ(effect.GetPlayMode(), c.mode);
    EXPECT_FLOAT_EQ(effect.GetTime(), c.time);
    EXPECT_FLOAT_EQ(effect.GetTimeSpeed(), c.speed);
  }
}

TEST(AbilityEffectTest, InLoopOutAndTheEnd) {
  auto file = EffectFile("in loop out");
  ASSERT_NE(file, nullptr);
  AbilityEffect effect(Op::kAbilityEffectIce);
  ASSERT_TRUE(effect.SetUp(&file->file));
  SetEndTimes(effect, 6.0f, 10.0f, 4.0f);
  effect.Start(0, AbilityEffect::kPhaseIn, 2.0f);
  // In: times 0, 2, 4 play; at 6 the loop starts.
  for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(effect.Update(), 1);
  EXPECT_EQ(effect.GetPhase(), AbilityEffect::kPhaseIn);
  ASSERT_EQ(effect.Update(), 1);
  EXPECT_EQ(effect.GetPhase(), AbilityEffect::kPhaseLoop);
  EXPECT_EQ(effect.GetSubPhase(), AbilityEffectTextureSet::kLoop);
  // A loop of end time 10 met at 10.5 goes on at 0.5.
  Kt2ModelAnimation::Track* track = effect.GetEffectModel()->GetAnimation()->GetTrack(0);
  track->time = 10.5f;
  ASSERT_EQ(effect.Update(), 1);
  EXPECT_EQ(effect.GetPhase(), AbilityEffect::kPhaseLoop);
  EXPECT_NEAR(effect.GetTime(), 0.5f + 2.0f, 1e-5f);  // wrapped, then stepped
  // Paused: nothing moves.
  effect.SetPaused(true);
  const float held = effect.GetTime();
  EXPECT_EQ(effect.Update(), 0);
  EXPECT_FLOAT_EQ(effect.GetTime(), held);
  effect.SetPaused(false);
  // Out: started again, it plays 0, 2 and ends at 4.
  effect.Start(0, AbilityEffect::kPhaseOut, 2.0f);
  EXPECT_EQ(effect.GetSubPhase(), AbilityEffectTextureSet::kOut);
  EXPECT_EQ(effect.Update(), 1);
  EXPECT_EQ(effect.Update(), 1);
  EXPECT_EQ(effect.Update(), 0);
  EXPECT_FALSE(effect.IsPlaying());
  EXPECT_EQ(effect.GetPhase(), AbilityEffect::kPhaseIdle);
  EXPECT_FLOAT_EQ(effect.GetScale(), 1.0f);
}

TEST(AbilityEffectTest, FinishLoopRunsOnIntoTheOutPhase) {
  auto file = EffectFile("loop out");
  ASSERT_NE(file, nullptr);
  AbilityEffect effect(Op::kAbilityEffectIce);
  ASSERT_TRUE(effect.SetUp(&file->file));
  SetEndTimes(effect, 0.0f, 4.0f, 4.0f);
  effect.SetFinishLoop(1);
  effect.Start(0, AbilityEffect::kPhaseLoop, 2.0f);
  EXPECT_EQ(effect.Update(), 1);
  EXPECT_EQ(effect.Update(), 1);
  EXPECT_EQ(effect.Update(), 1);
  EXPECT_EQ(effect.GetPhase(), AbilityEffect::kPhaseOut);
  // A set index outside the ten is refused.
  effect.Start(10, AbilityEffect::kPhaseIn, 2.0f);
  EXPECT_EQ(effect.GetSetIndex(), 0);
  EXPECT_EQ(effect.GetPhase(), AbilityEffect::kPhaseOut);
}

// ---------------------------------------------------------------------------

class AbilityEffectEnvTest : public testing::Test {
 protected:
  AbilityEffectEnvTest() : server_(1 << 20), packet_("main", 0x10000), env_("main", &packet_) {}
  void SetUp() override {
    env_.BeginFrame();
    ASSERT_NE(env_.InitRenderState(), nullptr);
    file_ = EffectFile("loop");
    ASSERT_NE(file_, nullptr);
  }
  const float* Values(const char* name) {
    const KtConstantRecord* record =
        env_.current_state()->constant(KtShaderParameterManager::GetInstance()->GetIndex(name));
    return record != nullptr ? record->values : nullptr;
  }
  const void* Texture(int32_t slot) {
    const KtRenderState* s = env_.state();
    if (s == nullptr || s->pipeline == nullptr || s->pipeline->textures == nullptr) return nullptr;
    const KtTextureSlot* t = s->pipeline->textures[slot];
    return t != nullptr ? t->texture : nullptr;
  }
  // A stand-in texture: any resource item (the env keeps the pointer only).
  const Kt2ResourceItem* Stand() { return file_->file.GetItem(kKt2TypeMaterial, 0); }
  void Play(AbilityEffect& effect) {
    ASSERT_TRUE(effect.SetUp(&file_->file));
    effect.Start(0, AbilityEffect::kPhaseLoop, 2.0f);
    ASSERT_TRUE(effect.IsPlaying());
  }

  KtDynamicPacketServer server_;
  KtDynamicPacket packet_;
  KtEnv env_;
  std::unique_ptr<q7test::LoadedModelFile> file_;
};

TEST_F(AbilityEffectEnvTest, BindTextureOverridesAndDefaults) {
  AbilityEffect effect(Op::kAbilityEffectIce);
  EXPECT_EQ(effect.BindTexture(&env_, 11, Op::kAbilityTextureReflect, 1), 0);  // not set up
  Play(effect);
  env_.SetTexture(11, Stand());
  ASSERT_EQ(Texture(11), Stand());
  // No reflect texture and none by default: the slot is cleared, still 1.
  EXPECT_EQ(effect.BindTexture(&env_, 11, Op::kAbilityTextureReflect, 1), 1);
  EXPECT_EQ(Texture(11), nullptr);
  effect.SetTextureOverride(Op::kAbilityTextureTransparency, Stand());
  EXPECT_EQ(effect.BindTexture(&env_, 13, Op::kAbilityTextureTransparency, 1), 1);
  EXPECT_EQ(Texture(13), Stand());
  struct Defaults : Op::AbilityEffectDefaultTextures {
    const Kt2ResourceItem* item;
    const Kt2ResourceItem* GetDefaultTexture(int32_t type) const override {
      return type == Op::kAbilityTextureNormal ? item : nullptr;
    }
  } defaults;
  defaults.item = Stand();
  effect.SetDefaultTextures(defaults);
  EXPECT_EQ(effect.BindTexture(&env_, 10, Op::kAbilityTextureNormal, 0), 1);
  EXPECT_EQ(Texture(10), nullptr);
  EXPECT_EQ(effect.BindTexture(&env_, 10, Op::kAbilityTextureNormal, 1), 1);
  EXPECT_EQ(Texture(10), Stand());
}

TEST_F(AbilityEffectEnvTest, DecalConstantsOnlyForMaskSetsZeroAndOne) {
  Op::AbilityEffectIce ice(0);
  Play(ice);
  Op::AbilityEffectIceParameter block;
  block.corner1 = KtVector{0, 0, -2, 1};
  block.corner2 = KtVector{0, 0, 2, 1};
  block.scale = KtVector{2, 2, 1, 1};
  block.tiling = 3.0f;
  ice.SetParameter(&block, sizeof(block));
  ice.UpdateProjection();
  KtMatrix world;
  MatrixIdentity(&world);
  ice.SetDecalConstants(&env_, 2, world);
  EXPECT_EQ(Values("fTiling"), nullptr);
  ice.SetDecalConstants(&env_, 1, world);
  ASSERT_NE(Values("fTiling"), nullptr);
  EXPECT_FLOAT_EQ(Values("fTiling")[0], 3.0f);
  // The box's centre line maps to the middle of the mask (plus half a texel).
  const float* m = Values("_kt_world_decal_matrix");
  ASSERT_NE(m, nullptr);
  KtMatrix decal;
  for (int32_t i = 0; i < 16; ++i) decal.m[i / 4][i % 4] = m[i];
  KtVector p{0, 0, 0, 1}, uv;
  Vec4Transform(&uv, &p, &decal);
  EXPECT_NEAR(uv.x, 0.50097656f, 1e-5f);
  EXPECT_NEAR(uv.y, 0.50097656f, 1e-5f);
  // A corner of the 2 x 2 window lands on the mask's edge.
  KtVector q{1, 1, 0, 1};
  Vec4Transform(&uv, &q, &decal);
  EXPECT_NEAR(std::fabs(uv.x - 0.50097656f), 0.5f, 1e-5f);
  EXPECT_NEAR(uv.y, 0.00097656f, 1e-5f);
}

TEST_F(AbilityEffectEnvTest, EachClassSetsItsOwnConstantsAndSlots) {
  {
    Op::AbilityEffectIce ice(1);  // no reflection
    Play(ice);
    env_.SetTexture(11, Stand());
    ice.SetShaderConstants(&env_, 0, 0);
    EXPECT_EQ(ice.GetType(), Op::kAbilityEffectIceNoReflection);
    EXPECT_EQ(Texture(11), Stand()) << "slot 11 is not touched";
    EXPECT_EQ(Values("vColorRatio"), nullptr);
    ASSERT_NE(Values("abilityIceParam"), nullptr);
    EXPECT_FLOAT_EQ(Values("abilityIceParam")[0], 0.5f);
    EXPECT_FLOAT_EQ(Values("abilityIceParam")[1], 1.0f);
  }
  {
    Op::AbilityEffectIce ice(0);
    Play(ice);
    ice.SetShaderConstants(&env_, 0, 0);
    EXPECT_EQ(Texture(11), nullptr);
    ASSERT_NE(Values("vColorRatio"), nullptr);
  }
  {
    Op::AbilityEffectStone stone;
    Play(stone);
    stone.SetTextureOverride(Op::kAbilityTextureColour, Stand());
    stone.SetShaderConstants(&env_, 1, 0);  // the shadow-depth pass
    EXPECT_EQ(Texture(6), nullptr);
    stone.SetShaderConstants(&env_, 0, 0);
    EXPECT_EQ(Texture(6), Stand());
  }
  {
    Op::AbilityEffectMagma magma;
    Play(magma);
    magma.SetShaderConstants(&env_, 0, 1);
    ASSERT_NE(Values("abilityMagmaParamRim"), nullptr);
    EXPECT_FLOAT_EQ(Values("abilityMagmaParamRim")[3], 11.0f);
    EXPECT_FLOAT_EQ(Values("abilityMagmaParamRimIntensiy")[0], 5.0f);
  }
  {
    Op::AbilityEffectFire fire;
    Play(fire);
    fire.SetShaderConstants(&env_, 0, 0);
    const float* d = Values("abilityEffectDistortionParam");
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(d[2], 1.0f);
    EXPECT_FLOAT_EQ(d[3], 1.0f);
  }
}

TEST(AbilityEffectDecalTest, HoleOpenScrollWrapsPastOne) {
  Op::AbilityEffectSand sand;
  Op::AbilityEffectSandParameter block;
  block.scroll_speed[0] = 0.6f;
  block.scroll_speed[1] = 0.0f;
  sand.SetParameter(&block, sizeof(block));
  EXPECT_FLOAT_EQ(sand.GetScrollU(), 0.6f);
  sand.SetParameter(&block, sizeof(block));
  EXPECT_NEAR(sand.GetScrollU(), 0.2f, 1e-6f);
  EXPECT_NEAR(sand.AddScroll(-1.5f, 0.0f), -1.3f + 1.0f, 1e-6f);
  // A block of a smaller class gives only what it has.
  Op::AbilityEffectDecalMaskParameter plain;
  plain.tiling = 4.0f;
  sand.SetParameter(&plain, sizeof(plain));
  EXPECT_FLOAT_EQ(sand.GetTiling(), 4.0f);
  EXPECT_NEAR(sand.GetScrollU(), -0.3f, 1e-6f);
  // A size too small for the class it claims is not read.
  sand.SetParameter(&block, sizeof(Op::AbilityEffectParameter) - 1);
  EXPECT_NEAR(sand.GetScrollU(), -0.3f, 1e-6f);
}

TEST(AbilityEffectDecalTest, ProjectionFactors) {
  const struct {
    float width, size;
    float x_factor;
  } cases[] = {{1.0f, 1.0f, 2.0f}, {4.0f, 0.5f, 1.0f}, {0.0f, 1.0f, 2000.0f}};
  for (const auto& c : cases) {
    KtMatrix vp, view;
    const KtVector eye{0, 0, -1, 1}, at{0, 0, 1, 1};
    Op::BuildDecalViewProjection(&vp, eye, at, c.width, 1.0f, c.size, nullptr, &view);
    // Looking along +z: the view is a translation, the projection's x factor shows.
    EXPECT_NEAR(vp.m[0][0], c.x_factor, 1e-3f) << c.width << " x " << c.size;
  }
  KtMatrix ortho;
  Op::BuildOrthographic(&ortho, 4.0f, 2.0f, 1.0f, 3.0f);
  EXPECT_FLOAT_EQ(ortho.m[0][0], 0.5f);
  EXPECT_FLOAT_EQ(ortho.m[2][2], 0.5f);
  EXPECT_FLOAT_EQ(ortho.m[3][2], -0.5f);
}

TEST(AbilityEffectDecalTest, ShortestArcRotations) {
  const struct {
    KtVector from, to;
    KtQuaternion want;
  } cases[] = {
      {{0, 0, 1, 0}, {0, 0, -1, 0}, {0, -1, 0, 0}},  // a half turn about y
      {{0, 0, 1, 0}, {0, 0, 3, 0}, {0, 0, 0, 1}},    // the same direction
      {{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0.70710678f, 0, 0.70710678f}},
  };
  for (const auto& c : cases) {
    const KtQuaternion q = QuaternionFromTo(c.from, c.to);
    EXPECT_NEAR(q.x, c.want.x, 1e-5f);
    EXPECT_NEAR(q.y, c.want.y, 1e-5f);
    EXPECT_NEAR(q.z, c.want.z, 1e-5f);
    EXPECT_NEAR(q.w, c.want.w, 1e-5f);
  }
}

TEST(AbilityEffectDecalTest, SlotAttachesInItsParentsSpace) {
  // A parent a quarter turn about y (+x goes to -z), at (1, 2, 3).
  const KtMatrix parent{{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 2, 3, 1}}};
  Op::AbilityEffectSlot slot;
  ASSERT_TRUE(slot.AttachAt(parent, KtVector{1, 2, 4, 1}, KtVector{0, 0, 2, 0}, nullptr, 0, nullptr, 0));
  // World +z from the parent's origin is its local -x.
  EXPECT_NEAR(slot.GetLocalPosition().x, -1.0f, 1e-5f);
  EXPECT_NEAR(slot.GetLocalPosition().y, 0.0f, 1e-5f);
  EXPECT_NEAR(slot.GetLocalPosition().z, 0.0f, 1e-5f);
  EXPECT_NEAR(slot.GetDirectionRotation().w, 1.0f, 1e-5f);  // already along +z
  EXPECT_NEAR(slot.GetAttachPosition().z, 4.0f, 1e-6f);
  // The local rotation undoes the parent's turn: a quarter turn the other way about y.
  const KtQuaternion q = slot.GetLocalRotation();
  EXPECT_NEAR(std::fabs(q.y), 0.70710678f, 1e-5f);
  EXPECT_NEAR(std::fabs(q.w), 0.70710678f, 1e-5f);
  const KtQuaternion c = Op::AbilityEffectSlot::Conjugate(KtQuaternion{1, 2, 3, 4});
  EXPECT_FLOAT_EQ(c.x, -1.0f);
  EXPECT_FLOAT_EQ(c.w, 4.0f);
  // A flat parent has no space to attach in.
  const KtMatrix flat{{{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  EXPECT_FALSE(slot.AttachAt(flat, KtVector{0, 0, 0, 1}, KtVector{1, 0, 0, 0}, nullptr, 0, nullptr, 0));
  EXPECT_NEAR(slot.GetLocalPosition().x, -1.0f, 1e-5f);
}

TEST(AbilityEffectParameterTest, DefaultsAndNames) {
  Op::AbilityEffectParameter base;
  EXPECT_EQ(base.type, -1);
  EXPECT_FLOAT_EQ(base.half_extents.w, 1.0f);
  Op::AbilityEffectStoneParameter stone;
  EXPECT_EQ(stone.type, -2);
  EXPECT_FLOAT_EQ(stone.corner1.z, 1.0f);
  Op::AbilityEffectFireParameter fire;
  EXPECT_FLOAT_EQ(fire.scroll_speed[1], 0.005f);
  EXPECT_FLOAT_EQ(fire.border_colour.x, 1.0f);
  Op::AbilityEffectIceParameter ice;
  EXPECT_FLOAT_EQ(ice.ice_a, 0.5f);
  EXPECT_FLOAT_EQ(ice.colour_ratio.z, 0.0f);
  Op::AbilityEffectMagmaParameter magma;
  EXPECT_FLOAT_EQ(magma.rim_colour.w, 11.0f);
  EXPECT_FLOAT_EQ(magma.rim_intensity, 5.0f);
  EXPECT_STREQ(Op::GetAbilityEffectTypeNames(1)->material_suffix, "(Ab-IceNR)");
  EXPECT_STREQ(Op::GetAbilityEffectTypeNames(1)->display, "Ice(NonRef)");
  EXPECT_EQ(Op::GetAbilityEffectTypeNames(6), nullptr);
  EXPECT_STREQ(Op::GetAbilityEffectPassSuffix(3), "(ew)");
  EXPECT_STREQ(Op::GetAbilityEffectPassSuffix(1), "");
}

// ---------------------------------------------------------------------------

// A component over a model with `slots` draw slots, ice in slot 0 (mode 1),
// stone in 1 (mode 0) and magma in 2 (mode 2), each effect set up and given
// end times in 4, loop 8, out 4.
struct ComponentFixture {
  explicit ComponentFixture(uint32_t slots) : file(EffectFile("in loop out")) {
    model.SetDrawSlotCount(slots);
    const Op::ModelAbilityEffect::Slot table[4] = {{0, 1}, {2, 0}, {5, 2}, {-1, -1}};
    component.SetSlots(table, 4);
    std::unique_ptr<AbilityEffect> made[4];
    EXPECT_TRUE(Op::ModelAbilityEffect::CreateEffects(table, made));
    for (int32_t i = 0; i < 4; ++i) {
      if (made[i] == nullptr) continue;
      made[i]->SetUp(&file->file);
      AbilityEffectTextureSet* set = made[i]->GetTextureSet(0);
      set->phases[0].end_time = 4.0f;
      set->phases[1].end_time = 8.0f;
      set->phases[2].end_time = 4.0f;
      component.SetEffectAt(i, std::move(made[i]));
    }
  }
  std::unique_ptr<q7test::LoadedModelFile> file;
  Op::Model model;
  Op::ModelAbilityEffect component{&model, 9, 9};
};

TEST(ModelAbilityEffectTest, CreateEffectsMakesOnlyKnownTypes) {
  const Op::ModelAbilityEffect::Slot slots[4] = {{0, 1}, {5, 1}, {-1, -1}, {9, 1}};
  std::unique_ptr<AbilityEffect> made[4];
  EXPECT_TRUE(Op::ModelAbilityEffect::CreateEffects(slots, made));
  ASSERT_NE(made[0], nullptr);
  ASSERT_NE(made[1], nullptr);
  EXPECT_EQ(made[0]->GetType(), Op::kAbilityEffectIce);
  EXPECT_EQ(made[1]->GetType(), Op::kAbilityEffectMagma);
  EXPECT_EQ(made[2], nullptr);
  EXPECT_EQ(made[3], nullptr);
  const bool mask[4] = {false, false, true, true};
  std::unique_ptr<AbilityEffect> none[4];
  EXPECT_FALSE(Op::ModelAbilityEffect::CreateEffects(slots, none, mask));
}

TEST(ModelAbilityEffectTest, StartsSelectThePassSlotsBySlotMode) {
  const struct {
    int32_t type;
    int32_t draw_slot, depth, edge, colour;
  } cases[] = {
      {Op::kAbilityEffectIce, 9, 9, 9, 9},
      {Op::kAbilityEffectStone, 18, 0, 0, 0},
      {Op::kAbilityEffectMagma, 27, 0, 0, 27},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type);
    ComponentFixture f(45);
    ASSERT_NE(f.component.Select(c.type), nullptr);
    f.component.StartEffect(0, AbilityEffect::kPhaseIn, 2.0f);
    EXPECT_EQ(f.component.GetSelectedDrawSlot(), c.draw_slot);
    EXPECT_EQ(f.model.GetCurrentDrawSlot(), uint32_t(c.draw_slot));
    EXPECT_EQ(f.component.GetPassSlot(Op::ModelAbilityEffect::kPassDepth), c.depth);
    EXPECT_EQ(f.component.GetPassSlot(Op::ModelAbilityEffect::kPassEdge), c.edge);
    EXPECT_EQ(f.component.GetPassSlot(Op::ModelAbilityEffect::kPassColour), c.colour);
    EXPECT_TRUE(f.component.GetActive()->IsPlaying());
  }
  // The game model's nine slots have no room for the variants: it keeps its materials.
  ComponentFixture nine(9);
  nine.component.Select(Op::kAbilityEffectMagma);
  nine.component.StartEffect(0, AbilityEffect::kPhaseIn, 2.0f);
  EXPECT_EQ(nine.component.GetSelectedDrawSlot(), 27);
  EXPECT_EQ(nine.model.GetCurrentDrawSlot(), 0u);
}

TEST(ModelAbilityEffectTest, RequestsRunAtTheNextUpdateAndTheLastWins) {
  ComponentFixture f(45);
  AbilityEffect* ice = f.component.GetEffect(0);
  EXPECT_EQ(f.component.Select(-1), nullptr);
  EXPECT_EQ(f.component.GetPending(), nullptr);
  ASSERT_EQ(f.component.Select(Op::kAbilityEffectIce), ice);
  EXPECT_EQ(f.component.Select(-1), nullptr);
  EXPECT_EQ(f.component.GetPending(), ice) << "Select(-1) leaves the pending effect";
  f.component.RequestStart(0, AbilityEffect::kPhaseIn, 2.0f);
  EXPECT_EQ(f.component.GetActive(), nullptr);
  f.component.RequestStop();
  f.component.Update();
  EXPECT_EQ(f.component.GetActive(), nullptr);
  EXPECT_EQ(f.component.GetPending(), nullptr);
  EXPECT_FALSE(ice->IsPlaying());
  EXPECT_EQ(f.model.GetCurrentDrawSlot(), 0u);

  f.component.Select(Op::kAbilityEffectIce);
  f.component.RequestStart(0, AbilityEffect::kPhaseIn, 2.0f);
  f.component.Update();
  EXPECT_EQ(f.component.GetActive(), ice);
  EXPECT_EQ(f.model.GetCurrentDrawSlot(), 9u);
  EXPECT_EQ(f.component.GetCommand(), Op::ModelAbilityEffect::kCommandNone);
  // Out: the effect ends in the update whose step finds it over; the model is back on slot 0.
  f.component.RequestStart(0, AbilityEffect::kPhaseOut, 2.0f);
  int32_t updates = 0;
  while (f.component.GetActive() != nullptr && updates < 10) {
    f.component.Update();
    ++updates;
  }
  EXPECT_EQ(updates, 3);
  EXPECT_FALSE(ice->IsPlaying());
  EXPECT_EQ(f.model.GetCurrentDrawSlot(), 0u);
}

TEST(ModelAbilityEffectTest, StartBuildsTheBoxFromCentreAndScale) {
  ComponentFixture f(45);
  f.component.Select(Op::kAbilityEffectIce);
  f.component.Start(0, AbilityEffect::kPhaseIn, KtVector{1, 2, 3, 1}, KtVector{0.5f, 1, 2, 0}, KtVector{2, 1, 1, 1},
                    2.0f);
  auto* ice = dynamic_cast<Op::AbilityEffectIce*>(f.component.GetActive());
  ASSERT_NE(ice, nullptr);
  EXPECT_FLOAT_EQ(ice->GetCorner1().x, 0.0f);
  EXPECT_FLOAT_EQ(ice->GetCorner2().x, 2.0f);
  EXPECT_FLOAT_EQ(ice->GetCorner1().z, 1.0f);
  EXPECT_FLOAT_EQ(ice->GetCorner2().y, 3.0f);
  EXPECT_FLOAT_EQ(ice->GetHalfExtents().z, 2.0f);
  EXPECT_TRUE(ice->IsPlaying());
  // Colour 2 of every coloured effect: the ice's colour ratio, the magma's rim.
  f.component.SetEffectColour(0, KtVector{0, 1, 0, 1});
  auto* magma = f.component.GetEffect(2);
  EXPECT_NE(magma, nullptr);
}

// The variants a slot's mode asks for, where they go and what they are called.
TEST(ModelAbilityEffectTest, MaterialVariantsBySlotMode) {
  const struct {
    int32_t slots;  // the model's draw slots
    int32_t mode;
    int32_t made;
    bool at[4];  // slots 9, 10, 11, 12
  } cases[] = {
      {45, 1, 4, {true, true, true, true}},
      {45, 2, 2, {true, false, false, true}},
      {45, 0, 1, {true, false, false, false}},
      {9, 1, 0, {false, false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.slots << " slots, mode " << c.mode);
    const std::string text = "material stone color 0.5 0.5 0.5\nattribute stone Op2ShaderAbilityEffect 2 " +
                             std::to_string(c.mode) +
                             (c.mode != 0 ? " @ @ @ @ @ @ @ @ @ @" : " @ @ @ @") +
                             " -1\nmesh m box 1 1 1 material stone\nnode root mesh m\n";
    auto file = q7test::LoadModelDescription(text);
    ASSERT_NE(file, nullptr);
    Op::Model model;
    model.SetDrawSlotCount(uint32_t(c.slots));
    ASSERT_EQ(model.AddResourceFile(&file->file, nullptr, 0), 1);
    model.Rebuild();
    Op::ModelAbilityEffect& component = model.GetAbilityEffect();
    EXPECT_EQ(component.GetSlotType(0), Op::kAbilityEffectStone);
    auto* stone = dynamic_cast<Op::ModelMaterial*>(model.FindMaterial(KtStringHash("stone")));
    ASSERT_NE(stone, nullptr);
    const Op::ModelDrawSlotRecord* record = stone->GetDrawSlotLink();
    ASSERT_NE(record, nullptr);
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(record->Get(uint32_t(9 + k)) != nullptr, c.at[k]) << "slot " << 9 + k;
    EXPECT_EQ(model.FindMaterial(KtStringHash("stone(Ab-Stone)")) != nullptr, c.made > 0);
    EXPECT_EQ(model.FindMaterial(KtStringHash("stone(Ab-Stone)(ew)")) != nullptr, c.at[2]);
    // Made once: a second set-up finds them in the table.
    EXPECT_EQ(component.SetUpMaterials(), 0);
  }
}

// ---------------------------------------------------------------------------

TEST(AbilityEffectMultiDecalMaskTest, ItemsJoinStepAndRetire) {
  auto file = EffectFile("in");
  auto looped = EffectFile("in loop out");
  ASSERT_NE(file, nullptr);
  ASSERT_NE(looped, nullptr);
  ComponentFixture f(45);
  Op::AbilityEffectMultiDecalMask mask(&f.component);
  mask.SetEnabled(1);
  Op::AbilityEffectMultiDecalMaskItemDesc desc;
  desc.file = &file->file;
  desc.finish_loop = 1;
  const int32_t a = mask.AddItem(desc);
  desc.file = &looped->file;
  desc.finish_loop = 0;
  const int32_t b = mask.AddItem(desc);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_TRUE(mask.HasItem(a));
  EXPECT_FALSE(mask.HasItem(0));
  EXPECT_EQ(mask.GetPendingCount(), 2);
  // Item a has only an in phase (of end time 0) and finishes its loop: its
  // first update (the frame it was added in) ends the in phase, the next
  // one finds nothing to loop or play out and retires it.
  mask.Update();
  EXPECT_EQ(mask.GetPendingCount(), 0);
  ASSERT_TRUE(mask.HasItem(a));
  EXPECT_EQ(mask.FindItem(a)->effect.GetPhase(), AbilityEffect::kPhaseLoop);
  mask.Update();
  EXPECT_FALSE(mask.HasItem(a));
  EXPECT_TRUE(mask.HasItem(b));
  // Removing an id nobody has changes nothing.
  mask.RemoveItem(77);
  mask.RemoveItem(0);
  EXPECT_EQ(mask.GetActiveCount(), 1);
  // Finishing plays the out phase once; finishing again does not restart it.
  mask.FinishItem(b);
  EXPECT_EQ(mask.FindItem(b)->effect.GetPhase(), AbilityEffect::kPhaseOut);
  mask.FindItem(b)->effect.GetEffectModel()->GetAnimation()->GetTrack(0)->time = 0.25f;
  mask.FinishItem(b);
  EXPECT_FLOAT_EQ(mask.FindItem(b)->effect.GetTime(), 0.25f);
  mask.RemoveItem(b);
  EXPECT_EQ(mask.GetActiveCount(), 0);
  EXPECT_EQ(mask.AddItem(desc), 3);
}

TEST(AbilityEffectMultiDecalMaskTest, TheMaskStandsInForTheActiveEffectsTransparency) {
  ComponentFixture f(45);
  Op::AbilityEffectMultiDecalMask mask(&f.component);
  const Kt2ResourceItem* target = f.file->file.GetItem(kKt2TypeMaterial, 0);
  mask.SetTargetTexture(target);
  mask.ApplyToModel();  // no active effect: nothing
  f.component.Select(Op::kAbilityEffectIce);
  f.component.StartEffect(0, AbilityEffect::kPhaseIn, 2.0f);
  AbilityEffect* ice = f.component.GetActive();
  mask.SetEnabled(1);
  mask.ApplyToModel();
  EXPECT_EQ(ice->GetTextureOverride(Op::kAbilityTextureTransparency), target);
  mask.SetEnabled(0);
  mask.ApplyToModel();
  EXPECT_EQ(ice->GetTextureOverride(Op::kAbilityTextureTransparency), nullptr);
}

}  // namespace
