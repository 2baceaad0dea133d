// The swaying nodes of a game model: the nodes whose "VertexAnimationAction"
// is set are listed (their records marked as carrying the extra record),
// boxed in their own space, and a draw of one of them with a material of
// vertex-animation type 0 gets "windPower"; other nodes and types get none.
#include "model_components/model_vertex_animation_nodes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "graphics/env.h"
#include "graphics/render_state.h"
#include "kernel/dynamic_packet.h"
#include "model/kt2_model_scene_tree.h"
#include "model/model_test_support.h"
#include "model_components/model.h"
#include "model_components/model_scene_tree.h"
#include "resource/shader_parameter_manager.h"

namespace {

const char* const kReeds = R"(material reed color 0.3 0.6 0.2
attribute reed VertexAnimationType 0
material stone color 0.5 0.5 0.5
mesh blade box 0.05 1 0.05 at 0 0.5 0 material reed
mesh rock box 0.4 0.3 0.4 material stone
node root
node reed1 parent root translate 0 0 0 mesh blade
node reed2 parent root translate 0.5 0 0 rotate 0 90 0 mesh blade
node rock parent root translate -0.6 0 0 mesh rock
node-attribute reed1 VertexAnimationAction 1
node-attribute reed2 VertexAnimationAction 1
)";

TEST(ModelVertexAnimationNodesTest, SwayingNodesGetTheirWind) {
  auto file = q7test::LoadModelDescription(kReeds);
  ASSERT_NE(file, nullptr);
  Op::Model model;
  ASSERT_EQ(model.AddResourceFile(&file->file, nullptr, 0), 1);
  model.Rebuild();
  model.UpdateWorldMatrices();
  auto* tree = dynamic_cast<Op::ModelSceneTree*>(model.GetSceneTree(0));
  ASSERT_NE(tree, nullptr);
  const Kt2ModelSceneTreeNode* reed2 = tree->FindNode("reed2");
  const Kt2ModelSceneTreeNode* rock = tree->FindNode("rock");
  ASSERT_NE(reed2, nullptr);
  ASSERT_NE(rock, nullptr);

  Op::ModelVertexAnimationNodes sway(model);
  EXPECT_EQ(sway.GetNodeCount(), 2);
  EXPECT_EQ(sway.GetAnimation().CountAnimatedNodes(), 2);
  EXPECT_NE(tree->GetRecord(reed2->index)->flags & Op::ModelNodeRecord::kExtraRecord, 0u);
  EXPECT_EQ(tree->GetRecord(rock->index)->flags & Op::ModelNodeRecord::kExtraRecord, 0u);
  // The blade's box in its own space: 1 high from its root, however it is turned.
  const Op::VertexAnimationNode* n = sway.FindNode(reed2);
  ASSERT_NE(n, nullptr);
  EXPECT_NEAR(n->box_minimum.y, 0.0f, 1e-4f);
  EXPECT_NEAR(n->box_maximum.y, 1.0f, 1e-4f);
  EXPECT_NEAR(n->box_maximum.x - n->box_minimum.x, 0.05f, 1e-4f);
  ASSERT_TRUE(sway.BuildGrid(4, 2, 4));

  // A steady wind along +x: reed 2, turned a quarter about y, feels it along its own z.
  Op::VertexAnimationParameters& p = sway.GetAnimation().Parameters();
  p.wind = KtVector{1, 0, 0, 0};
  p.wind_strength = 1.0f;
  p.sway_amplitude = 0.0f;
  for (int32_t i = 0; i < 30; ++i) sway.Update();

  KtDynamicPacketServer server(1 << 20);
  KtDynamicPacket packet("main", 0x10000);
  KtEnv env("main", &packet);
  env.BeginFrame();
  ASSERT_NE(env.InitRenderState(), nullptr);
  const int32_t id = KtShaderParameterManager::GetInstance()->GetIndex("windPower");
  EXPECT_FALSE(sway.SetWindConstant(&env, 0, *rock, *rock->world));
  EXPECT_FALSE(sway.SetWindConstant(&env, -1, *reed2, *reed2->world));
  EXPECT_EQ(env.current_state()->constant(id), nullptr);
  ASSERT_TRUE(sway.SetWindConstant(&env, 0, *reed2, *reed2->world));
  const KtConstantRecord* wind = env.current_state()->constant(id);
  ASSERT_NE(wind, nullptr);
  // Offset o = o x 0.9 + 0.1 x gain (1 until the phase turns over) settles towards 1 x gain.
  EXPECT_GT(std::fabs(wind->values[2]), 0.1f);
  EXPECT_NEAR(wind->values[0], 0.0f, 1e-4f);
  EXPECT_NEAR(wind->values[1], 0.0f, 1e-4f);
}

}  // namespace
