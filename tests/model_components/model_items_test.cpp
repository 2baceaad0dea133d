// The game's model items read from containers written from model descriptions:
// node draw bits and records per attribute set, the edge-change mask and
// display states, the screen filter, short attribute arrays, and the
// material and scene attributes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/string_hash.h"
#include "model/kt2_model.h"
#include "model/model_test_support.h"
#include "model_components/model_items.h"
#include "model_components/model_scene_tree.h"
#include "resource/resource_factory.h"
#include "writers/srd_model_writer.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace model_items_test {

namespace {

using q7test::LoadModelDescription;

struct GameModel {
  std::unique_ptr<q7test::LoadedModelFile> loaded;
  std::unique_ptr<Kt2Model> model;
  Op::ModelSceneTree* tree = nullptr;
};

GameModel LoadItemsModel(const std::string& text) {
  GameModel g;
  g.loaded = LoadModelDescription(text);
  if (g.loaded == nullptr) return g;
  g.model = std::make_unique<Kt2Model>(Op::ModelItemFactory::GetInstance(), 0);
  g.model->AddResourceFile(&g.loaded->file, nullptr, 0);
  g.model->Rebuild();
  if (g.model->GetSceneTreeCount() > 0) g.tree = static_cast<Op::ModelSceneTree*>(g.model->GetSceneTree(0));
  return g;
}

const Kt2ModelSceneTreeNode* Node(const GameModel& g, const char* name) { return g.tree->FindNode(name); }
const Op::ModelNodeRecord* NodeRecord(const GameModel& g, const char* name) { return g.tree->GetRecord(Node(g, name)->index); }

TEST(ModelSceneTree, DrawBitsAndRecordsPerAttributeSet) {
  struct Case {
    const char* node;
    const char* attributes;  // "NAME VALUE" pairs separated by ';'
    bool mesh;
    uint32_t draw;  // bits 0-10
    uint32_t record;
  };
  const Case cases[] = {
      {"plain", "", false, 0x783, 0},
      {"plain_mesh", "", true, 0x683, 0},
      {"caster", "OpbbShadowCaster 1", false, 0x787, 0},
      {"caster_only", "OpbbShadowCaster 2", true, 0x204, 0x400},
      {"sea", "Op2SeaReflection 1", false, 0x793, 0},
      {"sea_only_sil", "Op2SeaReflection 2;SilhouetteParts 1", false, 0x7F0, 0},
      {"sil_caster_only", "SilhouetteParts 1;OpbbShadowCaster 2", false, 0x364, 0x400},
      {"edge", "Op2EdgeWriting 1", false, 0x78B, 0},
      {"edge_only", "Op2EdgeWriting 2", false, 0x788, 0},
      {"touch", "Q7TouchFilterVisible 1", false, 0x383, 0x1000},
      {"concentration", "Q7ConcentrationVisible 1", false, 0x703, 0x400},
      {"receiver", "OpbbShadowReceiver 1;OpbbNotDrawDepth 1;VertexAnimationAction 1", false, 0x783, 0x15},
      {"lightmapped", "OpbbLighMapData 1 0x7A11CE55", false, 0x783, 0x2},
  };
  std::string text = "material m color 1 1 1\nmesh box box 1 1 1 material m\ntree t\nnode root\n";
  for (const Case& c : cases) {
    text += std::string("node ") + c.node + " parent root" + (c.mesh ? " mesh box" : "") + "\n";
    std::string list = c.attributes;
    while (!list.empty()) {
      const size_t end = list.find(';');
      text += std::string("node-attribute ") + c.node + " " + list.substr(0, end) + "\n";
      list = end == std::string::npos ? "" : list.substr(end + 1);
    }
  }
  const GameModel g = LoadItemsModel(text);
  ASSERT_NE(g.tree, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    EXPECT_EQ(Node(g, c.node)->draw_flags & 0x7FF, c.draw);
    EXPECT_EQ(NodeRecord(g, c.node)->flags, c.record);
  }
  EXPECT_EQ(uint32_t(NodeRecord(g, "lightmapped")->light_map_data), 0x7A11CE55u);
  EXPECT_EQ(NodeRecord(g, "plain")->light_map_data, 0);
  EXPECT_EQ(NodeRecord(g, "plain")->alpha_reference, 127);
  EXPECT_EQ(NodeRecord(g, "plain")->edge_change_type, -1);
  EXPECT_EQ(NodeRecord(g, "sea_only_sil")->pass_only, 1);
  EXPECT_EQ(NodeRecord(g, "plain")->owner, g.tree);
  EXPECT_EQ(g.tree->GetVertexAnimationCount(), 1u);
}

TEST(ModelSceneTree, SilhouetteGroupsShareANode) {
  const GameModel g = LoadItemsModel(
      "tree t\nnode root\nnode a parent root\nnode b parent root\nnode c parent root\nnode d parent root\n"
      "node-attribute a SilhouetteParts 3\nnode-attribute b SilhouetteParts 3\n"
      "node-attribute c SilhouetteParts 1\nnode-attribute d SilhouetteParts 4\n");
  ASSERT_NE(g.tree, nullptr);
  EXPECT_EQ(g.tree->GetSilhouetteNodeCount(), 2u);
  ASSERT_NE(NodeRecord(g, "a")->silhouette, nullptr);
  EXPECT_EQ(NodeRecord(g, "a")->silhouette, NodeRecord(g, "b")->silhouette);
  EXPECT_EQ(NodeRecord(g, "a")->silhouette->node_count, 2u);
  EXPECT_EQ(NodeRecord(g, "c")->silhouette, nullptr);
  EXPECT_EQ(Node(g, "c")->draw_flags & 0x60, 0x60u);
  EXPECT_EQ(Node(g, "root")->draw_flags & 0x60, 0u);
}

TEST(ModelSceneTree, EdgeChangeMaskAndDisplayStates) {
  const GameModel g = LoadItemsModel(
      "tree t\nnode root\nnode five parent root\nnode also_five parent root\nnode two parent root\n"
      "node-attribute five Op2EdgeChangeType 5\nnode-attribute also_five Op2EdgeChangeType 5\n"
      "node-attribute two Op2EdgeChangeType 2\n");
  ASSERT_NE(g.tree, nullptr);
  Op::ModelSceneTree& tree = *g.tree;
  ASSERT_EQ(tree.GetEdgeChangeCount(), 3u);
  const auto shown = [&](const char* name) { return (Node(g, name)->draw_flags & Kt2ModelSceneTreeNode::kVisible) != 0; };
  tree.SetEdgeChangeMask(0x4);
  tree.SetEdgeChangeType(5, false);
  EXPECT_FALSE(shown("five"));
  EXPECT_FALSE(shown("also_five"));
  EXPECT_FALSE(shown("two"));
  tree.SetEdgeChangeType(5, true);
  EXPECT_TRUE(shown("five"));
  EXPECT_EQ(tree.GetEdgeChangeMask(), 0x4u);
  tree.SetAllEdgeChangeTypes(true);
  EXPECT_TRUE(shown("two"));

  // Forced to always drawn around skinning, then as they were.
  auto* five = const_cast<Kt2ModelSceneTreeNode*>(Node(g, "five"));
  five->draw_flags |= Kt2ModelSceneTreeNode::kNeverDrawn;
  EXPECT_EQ(tree.SaveDisplayStates(), 3u);
  EXPECT_EQ(five->draw_flags & 0xC0000000u, Kt2ModelSceneTreeNode::kAlwaysDrawn);
  tree.RestoreDisplayStates();
  EXPECT_EQ(five->draw_flags & 0xC0000000u, Kt2ModelSceneTreeNode::kNeverDrawn);
  EXPECT_EQ(Node(g, "two")->draw_flags & 0xC0000000u, 0u);

  const GameModel none = LoadItemsModel("tree t\nnode root\n");
  ASSERT_NE(none.tree, nullptr);
  EXPECT_EQ(none.tree->GetEdgeChangeCount(), 0u);
  EXPECT_EQ(none.tree->SaveDisplayStates(), 0u);
  none.tree->RestoreDisplayStates();
}

TEST(ModelSceneTree, ScreenFilterHidesOtherScreens) {
  const GameModel g = LoadItemsModel(
      "tree t\nnode root\nnode top parent root\nnode bottom parent root\n"
      "node-attribute top MultiScreenDisplay 1\nnode-attribute bottom MultiScreenDisplay 2\n");
  ASSERT_NE(g.tree, nullptr);
  g.tree->SetScreenFilter(1);
  EXPECT_EQ(Node(g, "top")->draw_flags & Kt2ModelSceneTreeNode::kNeverDrawn, 0u);
  EXPECT_NE(Node(g, "bottom")->draw_flags & Kt2ModelSceneTreeNode::kNeverDrawn, 0u);
  EXPECT_EQ(Node(g, "root")->draw_flags & Kt2ModelSceneTreeNode::kNeverDrawn, 0u);
  g.tree->SetScreenFilter(0);
  EXPECT_EQ(Node(g, "bottom")->draw_flags & Kt2ModelSceneTreeNode::kNeverDrawn, 0u);
}

// An array shorter than the tree would be read past its end: it counts as absent.
TEST(ModelSceneTree, ShortAttributeArraysAreAbsent) {
  const GameModel g = LoadItemsModel(
      "tree t\nnode root\nnode a parent root\nnode b parent root\n"
      "attribute t OpbbShadowCaster 2 2\nattribute t OpbbLighMapData 0 0 1\nattribute t Op2EdgeChangeType 4\n");
  ASSERT_NE(g.tree, nullptr);
  for (const char* name : {"root", "a", "b"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(NodeRecord(g, name)->shadow_caster, 0);
    EXPECT_EQ(NodeRecord(g, name)->flags & Op::ModelNodeRecord::kLightMapData, 0u);
    EXPECT_EQ(NodeRecord(g, name)->edge_change_type, -1);
  }
  EXPECT_EQ(g.tree->GetEdgeChangeCount(), 0u);
}

const Op::ModelMaterial* Material(const GameModel& g, const char* name) {
  return static_cast<const Op::ModelMaterial*>(g.model->FindMaterial(KtStringHash(name)));
}

TEST(ModelMaterial, GameAttributes) {
  const GameModel g = LoadItemsModel(
      "material shaded color 1 1 1\n"
      "attribute shaded OpShaderInfo @v0 @p0 @v1 @p1 @ @p2\n"
      "attribute shaded Op2MaterialEikyouId 33\n"
      "attribute shaded OpRimLightInfo 0.5 0.25 0.125 1.0\n"
      "attribute shaded ToonRendering 1\n"
      "material enabled color 1 1 1\nattribute enabled OpEnableFlag 0x40 2 3\n"
      "attribute enabled Op2MaterialEikyouId -1\nattribute enabled VertexAnimationType 2\n"
      "material too_many color 1 1 1\nattribute too_many OpEnableFlag 0 9 0\n"
      "attribute scene OpMdlVersion 7\n"
      "mesh m box 1 1 1 material shaded\ntree t\nnode root mesh m\n");
  ASSERT_NE(g.model, nullptr);
  const Op::ModelMaterial* shaded = Material(g, "shaded");
  ASSERT_NE(shaded, nullptr);
  EXPECT_STREQ(shaded->GetVertexShaderName(0), "v0");
  EXPECT_STREQ(shaded->GetPixelShaderName(1), "p1");
  EXPECT_EQ(shaded->GetVertexShaderName(2), nullptr);
  EXPECT_EQ(shaded->GetVertexShaderHash(2), 0u);
  EXPECT_EQ(shaded->GetPixelShaderHash(2), KtStringHash("p2"));
  for (uint32_t j = 3; j < 8; ++j) EXPECT_EQ(shaded->GetVertexShaderHash(j) | shaded->GetPixelShaderHash(j), 0u);
  EXPECT_EQ(shaded->GetFlags(), 0x101Cu | 0x1u | 0x400u);
  EXPECT_EQ(shaded->GetPointLightCount(), 4);
  EXPECT_EQ(shaded->GetThirdEnableValue(), 8);
  EXPECT_EQ(shaded->GetInfluenceMask(), 2u);
  EXPECT_FLOAT_EQ(shaded->GetRimColour(0)[1], 0.25f);
  EXPECT_EQ(shaded->GetSlotCount(), 19u);

  const Op::ModelMaterial* enabled = Material(g, "enabled");
  EXPECT_EQ(enabled->GetFlags(), 0x40u);
  EXPECT_EQ(enabled->GetPointLightCount(), 2);
  EXPECT_EQ(enabled->GetThirdEnableValue(), 3);
  EXPECT_EQ(enabled->GetInfluenceMask(), 0x80000000u);  // -1 names bit 31, not a negative shift
  EXPECT_EQ(enabled->GetVertexAnimationType(), 2);
  EXPECT_EQ(Material(g, "too_many")->GetPointLightCount(), 4);
  EXPECT_EQ(shaded->GetVertexAnimationType(), -1);

  EXPECT_EQ(static_cast<const Op::ModelScene*>(g.model->GetModelScene())->GetVersion(), 7);
  const GameModel plain = LoadItemsModel("tree t\nnode root\n");
  EXPECT_EQ(static_cast<const Op::ModelScene*>(plain.model->GetModelScene())->GetVersion(), 1);
  Op::ModelScene unset;
  unset.SetUp(nullptr, nullptr);
  EXPECT_EQ(unset.GetVersion(), 0);
}

// Entries {id, kind, names}: five names of each kind for a non-zero kind, two
// for kind 0; -1 ends the list; an entry running past the attribute ends it too.
TEST(ModelMaterial, AbilityEffectEntries) {
  const GameModel g = LoadItemsModel(
      "material full color 1 1 1\n"
      "attribute full Op2ShaderAbilityEffect 7 0 @a @b @c @d 9 1 @e @ @ @ @ @f @ @ @ @ -1\n"
      "material cut color 1 1 1\n"
      "attribute cut Op2ShaderAbilityEffect 7 0 @a @b @c @d 9 1 @e\n"
      "tree t\nnode root\n");
  ASSERT_NE(g.model, nullptr);
  const Op::ModelMaterial* full = Material(g, "full");
  EXPECT_EQ(full->GetAbilityEffect(0).id, 7);
  EXPECT_STREQ(full->GetAbilityEffect(0).second[1], "d");
  EXPECT_EQ(full->GetAbilityEffect(0).first_hash[0], KtStringHash("a"));
  EXPECT_EQ(full->GetAbilityEffect(1).kind, 1);
  EXPECT_STREQ(full->GetAbilityEffect(1).second[0], "f");
  EXPECT_EQ(full->GetAbilityEffect(1).first_hash[1], 0u);
  EXPECT_EQ(full->GetAbilityEffect(2).id, -1);
  const Op::ModelMaterial* cut = Material(g, "cut");
  EXPECT_EQ(cut->GetAbilityEffect(0).id, 7);
  EXPECT_EQ(cut->GetAbilityEffect(1).id, -1);
  EXPECT_EQ(cut->GetAbilityEffect(1).first[0], nullptr);
}

}  // namespace

namespace {

// A collision mesh of `leaves` mesh entries, each a cell of its own under
// cells of sixteen (a tree of depth 3, one extra level for the leaves past
// 4,096), read into a game model.
struct CollisionModel {
  q7test::LoadedModelFile loaded;
  std::unique_ptr<Kt2Model> model;
};

std::unique_ptr<CollisionModel> LoadCollisionLeaves(uint32_t leaves) {
  SrdModelCollisionMesh data;
  SrdModelCollisionMesh::Shape cell, leaf;
  cell.maximum = {1, 1, 1};
  leaf.maximum = {1, 1, 1};
  leaf.has_mesh = true;
  leaf.indices = {0, 1, 2};
  leaf.points = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}};
  cell.depth = 0;
  data.shapes.push_back(cell);
  uint32_t made = 0;
  for (uint32_t a = 0; a < 16 && made < leaves; ++a) {
    cell.depth = 1;
    data.shapes.push_back(cell);
    for (uint32_t b = 0; b < 16 && made < leaves; ++b) {
      cell.depth = 2;
      data.shapes.push_back(cell);
      for (uint32_t c = 0; c < 16 && made < leaves; ++c) {
        leaf.depth = 3;
        data.shapes.push_back(leaf);
        ++made;
        if (a == 15 && b == 15 && c == 15 && made < leaves) {
          leaf.depth = 4;
          data.shapes.push_back(leaf);
          ++made;
        }
      }
    }
  }
  auto out = std::make_unique<CollisionModel>();
  SrdWriter writer;
  std::string error;
  if (!SrdModelWriter::AddCollisionMesh(&writer, SrdInfo("floor_col"), data, &error) ||
      !writer.Finish(&out->loaded.images, &error)) {
    ADD_FAILURE() << error;
    return nullptr;
  }
  SrdImages& i = out->loaded.images;
  if (!Kt2ResourceFile::Load(&out->loaded.file, i.srd.data(), i.srd.size(), nullptr, 0, nullptr, 0,
                             Kt2ResourceFactory::GetInstance())) {
    ADD_FAILURE() << "container did not load";
    return nullptr;
  }
  out->model = std::make_unique<Kt2Model>(Op::ModelItemFactory::GetInstance(), 0);
  out->model->AddResourceFile(&out->loaded.file, nullptr, 0);
  out->model->Rebuild();
  return out;
}

// Leaves in cells of sixteen; levels of sixteen above them until the root
// holds sixteen or fewer (past 4,096 leaves two levels would overfill it).
TEST(ModelCollisionMesh, CellsOfSixteenUpToOneRoot) {
  struct Case {
    uint32_t leaves;
    uint32_t levels;
    uint32_t root_entries;
  };
  for (const Case& c : {Case{20, 1, 2}, Case{256, 1, 16}, Case{4096, 2, 16}, Case{4097, 3, 2}}) {
    SCOPED_TRACE(c.leaves);
    auto loaded = LoadCollisionLeaves(c.leaves);
    ASSERT_NE(loaded, nullptr);
    auto* mesh = static_cast<Op::ModelCollisionMesh*>(loaded->model->GetCollisionMesh(0));
    ASSERT_NE(mesh, nullptr);
    mesh->SetStoredGroup(5);
    KtCollisionTreeNode* root = mesh->BuildCells();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(mesh->GetLevelCount(), c.levels);
    EXPECT_EQ(uint32_t(root->count), c.root_entries);
    EXPECT_EQ(root->user, 5u);
    // Each leaf is the strip mesh of an engine cell, numbered in walk order.
    uint32_t appended = 0;
    for (uint32_t i = 0; i < mesh->GetLevelCellCount(0); ++i) {
      const KtCollisionTreeNode* cell = mesh->GetLevelCell(0, i);
      for (int32_t e = 0; e < cell->count; ++e) {
        EXPECT_EQ(cell->entries[e].kind, kKtCollisionEntryStripMesh);
        EXPECT_NE(cell->entries[e].StripMesh(), nullptr);
        EXPECT_EQ(cell->entries[e].value, appended);
        ++appended;
      }
    }
    EXPECT_EQ(appended, c.leaves);
    mesh->SetGroup(2);
    EXPECT_EQ(root->user, 2u);
    EXPECT_EQ(mesh->GetAppliedGroup(), 2);
    EXPECT_EQ(mesh->GetGroup(), 5);
    mesh->ReleaseCells();
    EXPECT_EQ(mesh->GetRootCell(), nullptr);
  }
}

}  // namespace

}  // namespace model_items_test
