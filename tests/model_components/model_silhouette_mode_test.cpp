// A silhouette group's mode per mask set (its nodes drawn as themselves or
// as silhouette there), and the light maps over a loaded game tree.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/kt2_model.h"
#include "model/model_test_support.h"
#include "model_components/model_items.h"
#include "model_components/model_light_components.h"
#include "model_components/model_scene_tree.h"

namespace {

TEST(ModelSilhouetteMode, GroupNodesSwapTheirMaskAndSilhouetteBits) {
  auto loaded = q7test::LoadModelDescription(
      "tree t\nnode root\nnode a parent root\nnode b parent root\nnode sea_only parent root\nnode other parent root\n"
      "node-attribute a SilhouetteParts 3\nnode-attribute b SilhouetteParts 3\n"
      "node-attribute sea_only Op2SeaReflection 2\nnode-attribute sea_only SilhouetteParts 3\n"
      "node-attribute other SilhouetteParts 4\n");
  ASSERT_NE(loaded, nullptr);
  Kt2Model model(Op::ModelItemFactory::GetInstance(), 0);
  model.AddResourceFile(&loaded->file, nullptr, 0);
  model.Rebuild();
  ASSERT_GT(model.GetSceneTreeCount(), 0u);
  auto* tree = static_cast<Op::ModelSceneTree*>(model.GetSceneTree(0));
  auto flags = [&](const char* name) { return tree->FindNode(name)->draw_flags & 0x63u; };
  const uint32_t sea_only = flags("sea_only"), other = flags("other");
  Op::ModelSilhouetteNode* group = tree->FindSilhouetteNode(3);
  ASSERT_NE(group, nullptr);
  EXPECT_FLOAT_EQ(group->entries[0].value, 0.5f);
  EXPECT_EQ(group->entries[1].mode, 0);

  // Bits: 0x1 / 0x2 drawn in mask set 0 / 1, 0x20 / 0x40 silhouette there.
  const struct {
    int32_t k, mode;
    uint32_t expected;
  } steps[] = {{0, 1, 0x62}, {1, 2, 0x60}, {0, 0, 0x41}, {1, 0, 0x03}, {1, 7, 0x41}};
  for (const auto& s : steps) {
    SCOPED_TRACE("mask set " + std::to_string(s.k) + " mode " + std::to_string(s.mode));
    EXPECT_TRUE(tree->SetSilhouetteMode(3, s.k, s.mode));
    EXPECT_EQ(group->entries[s.k].mode, s.mode);
    EXPECT_EQ(flags("a"), s.expected);
    EXPECT_EQ(flags("b"), s.expected);
    EXPECT_EQ(flags("sea_only"), sea_only);  // the mode is only stored
    EXPECT_EQ(flags("other"), other);        // another group
  }
  EXPECT_FALSE(tree->SetSilhouetteMode(3, 2, 0));  // no third mask set
  EXPECT_FALSE(tree->SetSilhouetteMode(9, 0, 0));  // no such group
  EXPECT_EQ(flags("a"), 0x41u);
}

}  // namespace

namespace {

// The light maps over a loaded model's game tree: only nodes with light-map
// data take a file's texture, into their own records.
TEST(ModelTreeLightMapNodes, FilesReachTheRecordsOfMappedNodes) {
  auto loaded = q7test::LoadModelDescription(
      "tree t\nnode root\nnode mapped parent root\nnode plain parent root\n"
      "node-attribute mapped OpbbLighMapData 1 0x7A11CE55\n");
  ASSERT_NE(loaded, nullptr);
  Kt2Model model(Op::ModelItemFactory::GetInstance(), 0);
  model.AddResourceFile(&loaded->file, nullptr, 0);
  model.Rebuild();
  ASSERT_GT(model.GetSceneTreeCount(), 0u);
  auto* tree = static_cast<Op::ModelSceneTree*>(model.GetSceneTree(0));
  struct Trees : Op::ModelTreeLightMapNodes::Trees {
    uint32_t GetGameTreeCount() const override { return 2; }  // the second one missing
    Op::ModelSceneTree* GetGameTree(uint32_t index) const override { return index == 0 ? tree : nullptr; }
    Op::ModelSceneTree* tree = nullptr;
  } trees;
  trees.tree = tree;
  static const int kTexture = 0;
  const auto* texture = reinterpret_cast<const Kt2Texture*>(&kTexture);
  struct Nodes : Op::ModelTreeLightMapNodes {
    using ModelTreeLightMapNodes::ModelTreeLightMapNodes;
    const Kt2Texture* FindTextureByHash(const Kt2ResourceFile*, uint32_t hash) const override {
      return hash == 0x7A11CE55u ? found : nullptr;
    }
    const Kt2Texture* found = nullptr;
  } nodes(&trees);
  nodes.found = texture;
  ASSERT_EQ(nodes.GetNodeCount(), int32_t(tree->GetNodeCount()));
  Op::ModelLightMap maps(&nodes);
  const auto* file = reinterpret_cast<const Kt2ResourceFile*>(&loaded->file);
  ASSERT_TRUE(maps.AddFile(file));
  const Op::ModelNodeRecord* mapped = tree->GetRecord(tree->FindNode("mapped")->index);
  const Op::ModelNodeRecord* plain = tree->GetRecord(tree->FindNode("plain")->index);
  EXPECT_EQ(mapped->light_map_slot, texture);
  EXPECT_EQ(plain->light_map_slot, nullptr);
  EXPECT_EQ(nodes.GetLightMapSlot(int32_t(tree->FindNode("mapped")->index)), texture);
  EXPECT_EQ(nodes.GetLightMapHash(int32_t(tree->FindNode("plain")->index)), 0u);
  EXPECT_EQ(nodes.GetLightMapHash(nodes.GetNodeCount()), 0u);  // past the trees
  maps.RemoveFile(file);
  EXPECT_EQ(mapped->light_map_slot, nullptr);
}

}  // namespace
