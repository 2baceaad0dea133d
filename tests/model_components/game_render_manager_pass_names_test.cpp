// The views' pass-node names of the alpha layers: the table of names and
// hashes, and the nodes made under the env's current pass node.
#include <gtest/gtest.h>

#include <string>

#include "graphics/env.h"
#include "graphics/pass_node.h"
#include "graphics/render_state.h"
#include "kernel/dynamic_packet.h"
#include "kernel/string_hash.h"
#include "model_components/game_render_manager.h"

namespace {

TEST(GameRenderManagerPassNames, NamesAndHashesByViewAndNumber) {
  const struct {
    int32_t view, number;
    bool hdr;
    const char* name;
  } cases[] = {
      {0, 0, false, "cam0_alpha"},     {0, 1, false, "cam0_alpha0"},     {0, 16, false, "cam0_alpha15"},
      {1, 11, false, "cam1_alpha10"},  {2, 0, true, "cam2_alphaHdr"},    {2, 16, true, "cam2_alphaHdr15"},
      {3, 2, false, "cam0_alpha1"},    {-1, 5, true, "cam0_alphaHdr4"},  {7, 0, true, "cam0_alphaHdr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const char* name = c.hdr ? GameRenderManager::GetAlphaHdrPassName(c.view, c.number)
                             : GameRenderManager::GetAlphaPassName(c.view, c.number);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, c.name);
    const uint32_t hash = c.hdr ? GameRenderManager::GetAlphaHdrPassHash(c.view, c.number)
                                : GameRenderManager::GetAlphaPassHash(c.view, c.number);
    EXPECT_EQ(hash, KtStringHash(c.name));
  }
  EXPECT_STREQ(GameRenderManager::GetPassPrefix(2), "cam2_");
  EXPECT_STREQ(GameRenderManager::GetPassPrefix(3), "cam0_");
  for (int32_t number : {-1, 17}) {
    EXPECT_EQ(GameRenderManager::GetAlphaPassName(0, number), nullptr);
    EXPECT_EQ(GameRenderManager::GetAlphaHdrPassHash(0, number), 0u);
  }
}

// The 17 nodes go after the current node's children, in order, each found by
// its hash; without a current node nothing is made.
TEST(GameRenderManagerPassNames, NodesUnderTheCurrentPassNode) {
  KtDynamicPacketServer pool{1 << 20};
  KtDynamicPacket packet{"pass names", 1 << 16};
  KtEnv env{"pass names", &packet};
  env.BeginFrame();
  KtPassNode* parent = env.GetPassNode(kKtPassRender);
  ASSERT_NE(parent, nullptr);
  KtPassNode* before = env.CreateNode(parent, "before");
  env.SetPassNode(parent);
  KtPassNode* nodes[GameRenderManager::kPassNameCount] = {};
  ASSERT_EQ(GameRenderManager::CreateAlphaHdrPassNodes(env, 1, nodes), GameRenderManager::kPassNameCount);
  KtPassNode* walk = parent->first_child;
  ASSERT_EQ(walk, before);
  for (int32_t k = 0; k < GameRenderManager::kPassNameCount; ++k) {
    walk = walk->next_sibling;
    ASSERT_EQ(walk, nodes[k]) << k;
    EXPECT_STREQ(walk->name, GameRenderManager::GetAlphaHdrPassName(1, k));
    EXPECT_EQ(walk->name_hash, KtStringHash(walk->name));
  }
  EXPECT_EQ(walk->next_sibling, nullptr);
  EXPECT_EQ(GameRenderManager::FindPassNode(nodes, GameRenderManager::kPassNameCount, KtStringHash("cam1_alphaHdr7")),
            nodes[8]);
  EXPECT_EQ(GameRenderManager::FindPassNode(nodes, GameRenderManager::kPassNameCount, KtStringHash("cam0_alphaHdr7")),
            nullptr);
  // A list of names of its own, hashes worked out where none is given.
  const char* const names[2] = {"first", "second"};
  const uint32_t hashes[2] = {0, 1234};
  KtPassNode* own[2] = {};
  EXPECT_EQ(GameRenderManager::CreatePassNodes(env, before, names, hashes, 2, own), 2);
  EXPECT_EQ(own[0]->name_hash, KtStringHash("first"));
  EXPECT_EQ(own[1]->name_hash, 1234u);
  EXPECT_EQ(GameRenderManager::CreatePassNodes(env, nullptr, names, nullptr, 2), 0);
  env.EndFrame();
}

}  // namespace
