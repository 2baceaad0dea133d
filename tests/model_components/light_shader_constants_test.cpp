#include "model_components/light_shader_constants.h"

#include <gtest/gtest.h>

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

}  // namespace
