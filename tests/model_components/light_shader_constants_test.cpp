#include "model_components/light_shader_constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "graphics/env.h"
#include "graphics/render_state.h"
#include "kernel/dynamic_packet.h"
#include "resource/shader_parameter_manager.h"

namespace {

class LightShaderConstantsTest : public testing::Test {
 protected:
  LightShaderConstantsTest() : server_(1 << 20), packet_("main", 0x10000), env_("main", &packet_) {}
  void SetUp() override {
    env_.BeginFrame();
    ASSERT_NE(env_.InitRenderState(), nullptr);
  }
  // The record of a constant, or null when never written.
  const float* Values(const char* name) {
    const KtConstantRecord* record =
        env_.current_state()->constant(KtShaderParameterManager::GetInstance()->GetIndex(name));
    return record != nullptr ? record->values : nullptr;
  }
  void ExpectFloat4(const char* name, float x, float y, float z, float w) {
    const float* v = Values(name);
    ASSERT_NE(v, nullptr) << name;
    EXPECT_FLOAT_EQ(v[0], x) << name;
    EXPECT_FLOAT_EQ(v[1], y) << name;
    EXPECT_FLOAT_EQ(v[2], z) << name;
    EXPECT_FLOAT_EQ(v[3], w) << name;
  }

  KtDynamicPacketServer server_;
  KtDynamicPacket packet_;
  KtEnv env_;
};

TEST_F(LightShaderConstantsTest, DefaultsAndSlots) {
  Op::Light::LightConstants defaults;
  Op::Light::SetViewLightConstants(&env_, defaults);
  ExpectFloat4("ambientLightColor", 1, 1, 1, 1);
  ExpectFloat4("directionalLightColor", 0, 0, 0, 0);
  ExpectFloat4("directionalLight1Direction", 0, 0, -1, 0);
  ASSERT_NE(Values("directionalLight1Intensity"), nullptr);
  EXPECT_EQ(Values("directionalLight1Intensity")[0], 1.0f);

  Op::Light::PointConstants lamp{{2, 1, 0.5f, 1}, {1, 2, 3, 1}, {1, 0.2f, 0.01f, 0.3f}, 12.0f};
  Op::Light::SetPointLightConstants(&env_, 2, lamp);
  ExpectFloat4("pointLight2Color", 2, 1, 0.5f, 1);
  ExpectFloat4("pointLight2Position", 1, 2, 3, 1);
  EXPECT_EQ(Values("pointLight2Range")[0], 12.0f);
  Op::Light::ClearPointLight(&env_, 2);
  ExpectFloat4("pointLight2Attenuation", 1, 0, 0.001f, 0.1f);
  EXPECT_EQ(Values("pointLight2Range")[0], 0.0f);
  // Slots past the four write nothing.
  Op::Light::SetPointLightConstants(&env_, 4, lamp);
  Op::Light::SetPointLightConstants(&env_, -1, lamp);
  EXPECT_EQ(Values("pointLight3Color"), nullptr);
}

// The slots written at once hold what slot-by-slot writes hold; a repeat
// leaves the table's records as they are, and any change in between (a write
// of its own, other values, another state, a new frame whose memory lands at
// the same addresses) is written again.
TEST_F(LightShaderConstantsTest, SlotsWrittenAtOnceMatchSlotBySlot) {
  using Op::Light::PointConstants;
  KtShaderParameterManager* names = KtShaderParameterManager::GetInstance();
  const char* const kNames[4][4] = {
      {"pointLight0Color", "pointLight0Position", "pointLight0Attenuation", "pointLight0Range"},
      {"pointLight1Color", "pointLight1Position", "pointLight1Attenuation", "pointLight1Range"},
      {"pointLight2Color", "pointLight2Position", "pointLight2Attenuation", "pointLight2Range"},
      {"pointLight3Color", "pointLight3Position", "pointLight3Attenuation", "pointLight3Range"},
  };
  const auto records = [&](const KtRenderState* state) {
    std::vector<const KtConstantRecord*> out;
    for (const auto& slot : kNames)
      for (const char* name : slot) out.push_back(state->constant(names->GetIndex(name)));
    return out;
  };
  // The table's values of a state, slot by slot (NaN where unwritten).
  const auto values = [&](const KtRenderState* state) {
    std::vector<float> out;
    for (const auto& slot : kNames)
      for (int32_t k = 0; k < 4; ++k) {
        const KtConstantRecord* r = state->constant(names->GetIndex(slot[k]));
        for (int32_t i = 0; i < (k < 3 ? 4 : 1); ++i) out.push_back(r != nullptr ? r->values[i] : -12345.0f);
      }
    return out;
  };
  const PointConstants lamp{{2, 1, 0.5f, 1}, {1, 2, 3, 1}, {1, 0.2f, 0.01f, 0.3f}, 12.0f};
  const PointConstants slots[4] = {lamp, {}, {}, {}};

  // A second env fed slot by slot is the reference for every step.
  KtDynamicPacket reference_packet("reference", 0x10000);
  KtEnv reference("reference", &reference_packet);
  reference.BeginFrame();
  for (int32_t s = 0; s < 4; ++s) Op::Light::SetPointLightConstants(&reference, s, slots[s]);

  Op::Light::SetPointLightSlots(&env_, slots, 4);
  EXPECT_EQ(values(env_.current_state()), values(reference.current_state()));

  struct Case {
    const char* what;
    PointConstants slot0;
    int32_t count;
    void (*between)(KtEnv* env);
    bool same_records;
  };
  PointConstants brighter = lamp;
  brighter.color.x = 3.0f;
  const Case cases[] = {
      {"the same slots again", lamp, 4, [](KtEnv*) {}, true},
      {"one constant written by someone else", lamp, 4,
       [](KtEnv* env) {
         env->SetShaderFloat4(KtShaderParameterManager::GetInstance()->GetIndex("pointLight0Position"), 9, 9, 9, 9);
       },
       false},
      {"another colour", brighter, 4, [](KtEnv*) {}, false},
      {"fewer slots", lamp, 2, [](KtEnv*) {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Op::Light::SetPointLightSlots(&env_, slots, 4);
    const std::vector<const KtConstantRecord*> before = records(env_.current_state());
    c.between(&env_);
    PointConstants now[4] = {c.slot0, {}, {}, {}};
    Op::Light::SetPointLightSlots(&env_, now, c.count);
    for (int32_t s = 0; s < c.count; ++s) Op::Light::SetPointLightConstants(&reference, s, now[s]);
    EXPECT_EQ(values(env_.current_state()), values(reference.current_state()));
    EXPECT_EQ(records(env_.current_state()) == before, c.same_records);
  }

  // A value that never equals itself is written each time, as slot by slot.
  PointConstants nan = lamp;
  nan.range = std::numeric_limits<float>::quiet_NaN();
  const PointConstants with_nan[1] = {nan};
  Op::Light::SetPointLightSlots(&env_, with_nan, 1);
  const KtConstantRecord* range = env_.current_state()->constant(names->GetIndex("pointLight0Range"));
  Op::Light::SetPointLightSlots(&env_, with_nan, 1);
  EXPECT_NE(env_.current_state()->constant(names->GetIndex("pointLight0Range")), range);
  // -0 equals 0: the record holding 0 stays, as slot by slot.
  PointConstants zero = lamp;
  zero.range = 0.0f;
  PointConstants minus = lamp;
  minus.range = -0.0f;
  const PointConstants with_zero[1] = {zero}, with_minus[1] = {minus};
  Op::Light::SetPointLightSlots(&env_, with_zero, 1);
  range = env_.current_state()->constant(names->GetIndex("pointLight0Range"));
  Op::Light::SetPointLightSlots(&env_, with_minus, 1);
  EXPECT_EQ(env_.current_state()->constant(names->GetIndex("pointLight0Range")), range);
  EXPECT_FALSE(std::signbit(range->values[0]));
}

// The frames-later tests' lamp, and a copy of a lamp in another colour.
constexpr Op::Light::PointConstants kLamp{{2, 1, 0.5f, 1}, {1, 2, 3, 1}, {1, 0.2f, 0.01f, 0.3f}, 12.0f};
Op::Light::PointConstants InAnotherColour(Op::Light::PointConstants lamp) {
  lamp.color = KtVector{0.25f, 0.5f, 0.75f, 1.0f};
  return lamp;
}

// Frame memory comes round again: three frames on, the same requests get the
// same addresses. Records at the remembered addresses then hold what this
// frame wrote, not what was remembered, so the next frame's write goes in.
TEST_F(LightShaderConstantsTest, SlotsAreWrittenAgainInANewFrameAtTheSameAddresses) {
  using Op::Light::PointConstants;
  const int32_t colour = KtShaderParameterManager::GetInstance()->GetIndex("pointLight0Color");
  const PointConstants first[1] = {kLamp};
  const PointConstants other = InAnotherColour(kLamp);
  Op::Light::SetPointLightSlots(&env_, first, 1);
  const KtRenderState* state = env_.current_state();
  const KtConstantRecord* record = state->constant(colour);
  ASSERT_NE(record, nullptr);

  env_.EndFrame();
  for (int32_t i = 0; i < kKtDynamicPacketPoolCount; ++i) server_.EndFrame();
  env_.BeginFrame();
  ASSERT_NE(env_.InitRenderState(), nullptr);
  // The same allocations as the first frame's, with another colour.
  Op::Light::SetPointLightConstants(&env_, 0, other);
  ASSERT_EQ(env_.current_state(), state) << "the new frame's state is not where the last one was";
  ASSERT_EQ(env_.current_state()->constant(colour), record) << "the new record is not where the last one was";
  EXPECT_EQ(record->values[0], 0.25f);

  Op::Light::SetPointLightSlots(&env_, first, 1);
  ExpectFloat4("pointLight0Color", 2, 1, 0.5f, 1);
}

// An environment made where another one was, with its frame memory at the
// same addresses again, does not take the old one's remembered records for
// its own.
TEST_F(LightShaderConstantsTest, SlotsAreWrittenAgainByAnEnvMadeWhereAnotherWas) {
  using Op::Light::PointConstants;
  const int32_t colour = KtShaderParameterManager::GetInstance()->GetIndex("pointLight0Color");
  const PointConstants first[1] = {kLamp};
  const PointConstants other = InAnotherColour(kLamp);
  env_.EndFrame();
  KtDynamicPacket packet("worker", 0x10000);
  alignas(KtEnv) unsigned char storage[sizeof(KtEnv)];
  const auto frame = [&](const PointConstants* slots, bool slot_by_slot) {
    for (int32_t i = 0; i < kKtDynamicPacketPoolCount; ++i) server_.EndFrame();
    auto* env = new (storage) KtEnv("worker", &packet);
    env->BeginFrame();
    if (slot_by_slot) {
      Op::Light::SetPointLightConstants(env, 0, slots[0]);
    } else {
      Op::Light::SetPointLightSlots(env, slots, 1);
    }
    return env;
  };
  KtEnv* env = frame(first, false);
  const KtRenderState* state = env->current_state();
  const KtConstantRecord* record = state->constant(colour);
  env->~KtEnv();
  // The same allocations again, from a new environment, with another colour.
  const PointConstants second[1] = {other};
  env = frame(second, true);
  ASSERT_EQ(env->current_state(), state) << "the new env's state is not where the last one was";
  ASSERT_EQ(env->current_state()->constant(colour), record) << "the new record is not where the last one was";
  Op::Light::SetPointLightSlots(env, first, 1);
  ASSERT_NE(env->current_state()->constant(colour), nullptr);
  EXPECT_EQ(env->current_state()->constant(colour)->values[0], 2.0f);
  env->~KtEnv();
  env_.BeginFrame();
}

}  // namespace
