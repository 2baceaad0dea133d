#include "model_components/model_shadow_receive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "graphics/env.h"
#include "kernel/dynamic_packet.h"
#include "kernel/matrix_functions.h"
#include "model_components/model_scene_tree.h"
#include "model_components/shadow_server.h"
#include "resource/shader_parameter_manager.h"

namespace {

KtMatrix Translation(float x, float y, float z) {
  KtMatrix m;
  MatrixIdentity(&m);
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return m;
}

// A receiving node gets each cascade's light matrix times the parent and the
// model's shadow colour; one cascade (or single-map mode) serves as both; a
// node that receives nothing gets nothing; without a server only the colour.
TEST(ModelShadowReceiveTest, TheReceiversConstantsByCascades) {
  KtDynamicPacketServer pool{1 << 20};
  KtDynamicPacket packet{"shadow receive", 1 << 16};
  KtEnv env{"shadow receive", &packet};
  env.BeginFrame();
  KtShaderParameterManager* parameters = KtShaderParameterManager::GetInstance();
  ASSERT_NE(parameters, nullptr);
  const int32_t matrix[2] = {parameters->GetIndex("shadow_matrix0"), parameters->GetIndex("shadow_matrix1")};
  const int32_t colour = parameters->GetIndex("shadowColor");
  const KtMatrix lights[2] = {Translation(1, 0, 0), Translation(0, 2, 0)};
  const KtMatrix parent = Translation(0, 0, 3);
  auto translation_of = [&](int32_t i, float out[3]) {
    const KtConstantRecord* value = env.state()->constants[matrix[i]];
    if (value == nullptr) return false;
    for (int32_t k = 0; k < 3; ++k) out[k] = value->values[12 + k];
    return true;
  };

  Op::ModelShadowReceive receive;
  receive.SetShadowColor(0x80402010u);
  Op::ModelNodeRecord receiver{}, other{};
  receiver.flags = Op::ModelNodeRecord::kShadowReceiver;

  const struct {
    int32_t cascades;  // 0: no server
    bool single;
    bool receives;
    float first[3], second[3];  // the two matrices' translations (NaN: unset)
  } cases[] = {
      // First: the env keeps constants across its pushes.
      {2, false, false, {NAN}, {NAN}},
      {0, false, true, {NAN}, {NAN}},
      {2, false, true, {1, 0, 3}, {0, 2, 3}},
      {1, false, true, {1, 0, 3}, {1, 0, 3}},
      {2, true, true, {1, 0, 3}, {1, 0, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cascades << " cascades, single " << c.single << ", receives " << c.receives);
    if (c.cascades > 0) {
      ASSERT_NE(Op::ShadowServer::Create(0.5f, 40.0f, 50.0f, c.cascades), nullptr);
      Op::ShadowServer::GetInstance()->SetSingleMapMode(c.single ? 1 : 0);
    }
    env.PushState();
    // What an earlier case left (the table outlives the pushes) made stale.
    KtMatrix stale;
    MatrixIdentity(&stale);
    for (int32_t i = 0; i < 2; ++i)
      if (env.state()->constants[matrix[i]] != nullptr) env.current_state()->SetConstantMatrix(matrix[i], stale);
    receive.SetNodeConstants(env, c.receives ? receiver : other, lights, &parent);
    for (int32_t i = 0; i < 2; ++i) {
      const float* want = i == 0 ? c.first : c.second;
      float got[3];
      if (std::isnan(want[0])) {
        EXPECT_FALSE(translation_of(i, got)) << "matrix " << i;
        continue;
      }
      ASSERT_TRUE(translation_of(i, got)) << "matrix " << i;
      for (int32_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(got[k], want[k]) << "matrix " << i;
    }
    const KtConstantRecord* shade = env.state()->constants[colour];
    if (c.receives) {
      ASSERT_NE(shade, nullptr);
      EXPECT_FLOAT_EQ(shade->values[0], 0x10 / 255.0f);
      EXPECT_FLOAT_EQ(shade->values[3], 0x80 / 255.0f);
    } else {
      EXPECT_EQ(shade, nullptr);
    }
    env.PopState();
    Op::ShadowServer::Destroy();
  }
  env.EndFrame();
}

}  // namespace
