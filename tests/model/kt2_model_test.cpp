// The engine model, its item factory and the simple items: building from
// resource files in layers, finding items, falling back when a file goes,
// the scene's mask groups and cull views, lights and volume trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "kernel/string_hash.h"
#include "model/kt2_model.h"
#include "model/kt2_model_item_factory.h"
#include "model/kt2_model_items.h"
#include "model/kt2_model_mesh.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree.h"
#include "model/model_test_support.h"
#include "resource/model_data.h"
#include "support/log_capture.h"
#include "writers/srd_model_writer.h"

namespace {

using q7test::LoadModelDescription;

const char kCrates[] = R"(
material wood color 0.6 0.4 0.2
material tin color 0.7 0.7 0.75
mesh crate_a box 1 1 1 material wood group crates
mesh crate_b box 1 2 1 material tin group crates
mesh sign plane 2 1 material tin group signs
node quay
node stack parent quay translate 0 0.5 0
node crate_1 parent stack mesh crate_a
node crate_2 parent stack translate 1.5 0 0 mesh crate_b
node sign_post parent quay translate 0 3 0 mesh sign
)";

TEST(Kt2Model, ItemsArePerKindAndFoundByIdNameOrIndex) {
  auto loaded = LoadModelDescription(kCrates);
  ASSERT_NE(loaded, nullptr);
  Kt2Model model(Kt2ModelItemFactory::GetDefault(), 0);
  EXPECT_EQ(model.AddResourceFile(&loaded->file, nullptr, 0), 1);
  EXPECT_EQ(model.AddResourceFile(&loaded->file, nullptr, 0), 0);  // a file is taken once
  model.Rebuild();

  EXPECT_EQ(model.GetMeshCount(), 3u);
  EXPECT_EQ(model.GetMaterialCount(), 2u);
  EXPECT_EQ(model.GetVertexBufferCount(), 3u);
  EXPECT_EQ(model.GetSceneTreeCount(), 1u);
  EXPECT_EQ(model.GetTextureCount(), 2u);  // each colour material's colour map
  Kt2ModelMesh* crate = model.FindMesh(KtStringHash("crate_a"));
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate, model.FindOrCreateMesh("crate_a", 0));  // found, not made again
  EXPECT_EQ(model.GetMeshCount(), 3u);
  EXPECT_EQ(crate->GetModel(), &model);
  EXPECT_EQ(crate->GetMaterial(), model.FindMaterial(KtStringHash("wood")));
  EXPECT_EQ(model.GetMesh(model.GetMeshCount()), nullptr);  // an index equal to the count
  EXPECT_EQ(model.FindMesh(KtStringHash("no_such_mesh")), nullptr);

  // Index order is key (name-hash) order; first/next walks the same order.
  std::vector<Kt2ModelMesh*> walked;
  for (Kt2ModelMesh* mesh = model.GetFirstMesh(); mesh != nullptr; mesh = model.GetNextMesh()) walked.push_back(mesh);
  ASSERT_EQ(walked.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(walked[i], model.GetMesh(i));
  uint32_t previous = 0;
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t key = model.GetMesh(i)->GetResource()->GetNameHash();
    EXPECT_LT(previous, key);
    previous = key;
  }
  // Blocks of another kind are refused by the per-kind add.
  EXPECT_EQ(model.AddMaterial(crate->GetResource(), 0), nullptr);

  Kt2ModelSceneTree* tree = model.GetSceneTree(0);
  ASSERT_EQ(tree->GetNodeCount(), 5u);
  EXPECT_EQ(crate->GetNode(), tree->FindNode("crate_1"));
  EXPECT_EQ(model.GetModelScene()->FindTreeNode("sign_post"), tree->GetNode(4));
  EXPECT_EQ(model.GetModelScene()->GetMaskGroupCount(), 2u);
}

TEST(Kt2Model, FindOrCreateOfANullNameUsesIdZero) {
  Kt2Model model(nullptr, 0);
  Kt2ModelTexture* texture = model.FindOrCreateTexture(nullptr, 0);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(model.FindTexture(0), texture);
}

TEST(Kt2Model, ALaterFileLayersOverTheFirstAndRemovingItFallsBack) {
  auto first = LoadModelDescription(kCrates);
  auto second = LoadModelDescription("material wood color 1 0 0\nmesh crate_a box 3 3 3 material wood group crates\n");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  Kt2Model model(nullptr, 0);
  model.AddResourceFile(&first->file, nullptr, 0);
  Kt2ModelMaterial* wood = model.FindMaterial(KtStringHash("wood"));
  const Kt2ResourceItem* first_block = wood->GetResource();
  model.AddResourceFile(&second->file, nullptr, 0);
  EXPECT_EQ(model.GetMaterialCount(), 2u);  // no new item: the block attached to "wood"
  EXPECT_EQ(wood->GetResourceList().GetCount(), 2u);
  EXPECT_NE(wood->GetResource(), first_block);
  EXPECT_EQ(model.GetResourceFileCount(), 2u);
  EXPECT_EQ(model.GetResourceFile(1), &second->file);

  EXPECT_EQ(model.RemoveResourceFile(&second->file), 1);
  EXPECT_EQ(model.RemoveResourceFile(&second->file), 0);
  EXPECT_EQ(wood->GetResource(), first_block);
  EXPECT_EQ(model.GetMaterialCount(), 2u);  // removal never deletes items
  EXPECT_EQ(model.GetResourceFileCount(), 1u);
}

TEST(Kt2Model, ReuseOnlyTakesTreesFirstAndMakesNothingElse) {
  auto loaded = LoadModelDescription(kCrates + std::string("material spare color 0 0 1\n"));
  ASSERT_NE(loaded, nullptr);
  Kt2Model model(nullptr, 0);
  model.AddResourceFile(&loaded->file, nullptr, 1);
  // The tree is made although only reuse was asked; its nodes made the meshes,
  // and the meshes their materials and buffers, so their blocks found them.
  EXPECT_EQ(model.GetSceneTreeCount(), 1u);
  ASSERT_EQ(model.GetMeshCount(), 3u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_NE(model.GetMesh(i)->GetResource(), nullptr);
  EXPECT_NE(model.FindMaterial(KtStringHash("wood"))->GetResource(), nullptr);
  // Nothing asked for "spare": a reuse-only add does not make it.
  EXPECT_EQ(model.FindMaterial(KtStringHash("spare")), nullptr);
  EXPECT_EQ(model.GetRebuildFlags() & 0x13u, 0x13u);
}

class FailingFactory : public Kt2ModelItemFactory {
 public:
  Kt2ModelMesh* CreateMesh() override { return nullptr; }
};

TEST(Kt2Model, AnItemTheFactoryCannotMakeIsSkipped) {
  auto loaded = LoadModelDescription(kCrates);
  ASSERT_NE(loaded, nullptr);
  FailingFactory factory;
  Kt2Model model(&factory, 0);
  EXPECT_EQ(model.AddResourceFile(&loaded->file, nullptr, 0), 1);
  model.Rebuild();
  EXPECT_EQ(model.GetMeshCount(), 0u);
  Kt2ModelSceneTreeNode* node = model.GetSceneTree(0)->FindNode("crate_1");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->attachments[0].kind, Kt2ModelSceneTreeAttachment::kNone);
  EXPECT_EQ(node->attachments[0].item, nullptr);
}

// Each refusal says what was left out: an item the factory cannot make names
// its block (each time the model asks for it), and a seventeenth mask-group
// name is refused with one line.
TEST(Kt2Model, ItemsAndMaskGroupsLeftOutAreLogged) {
  auto loaded = LoadModelDescription(kCrates);
  ASSERT_NE(loaded, nullptr);
  FailingFactory factory;
  Kt2Model model(&factory, 0);
  const std::string made = q7test::CaptureLog(KtLogLevel::kError, [&] {
    model.AddResourceFile(&loaded->file, nullptr, 0);
    model.Rebuild();
  });
  for (const char* mesh : {"crate_a", "crate_b", "sign"}) {
    const std::string line = std::string("the item factory made no item of kind ") +
                             std::to_string(int(kKt2ModelKindMesh)) + " for \"" + mesh + "\"";
    EXPECT_NE(made.find(line), std::string::npos) << made;
  }

  Kt2Model groups(nullptr, 0);
  Kt2ModelScene* scene = groups.GetModelScene();
  for (int32_t i = 0; i < 16; ++i) ASSERT_EQ(scene->RegisterMaskGroup(("g" + std::to_string(i)).c_str()), i);
  int32_t refused = 0;
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
    refused = scene->RegisterMaskGroup("seventeenth");
    EXPECT_EQ(scene->RegisterMaskGroup("g3"), 3) << "a name it holds is still found";
  });
  EXPECT_EQ(refused, -1);
  EXPECT_NE(log.find("mask group \"seventeenth\" refused"), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

TEST(Kt2ModelItem, ResourceListKeepsTheBuiltInNodeFirstAndTheLastCurrent) {
  Kt2ResourceItem a(kKt2TypeTexture), b(kKt2TypeTexture), c(kKt2TypeTexture);
  Kt2ModelTexture item;
  item.AttachResource(&a);
  item.AttachResource(&b);
  item.AttachResource(&c);
  EXPECT_EQ(item.DetachResource(&a), 1);
  EXPECT_EQ(item.GetResource(), &c);
  EXPECT_TRUE(item.GetResourceList().IsBuiltIn(item.GetResourceList().GetFirst()));
  EXPECT_EQ(item.GetResourceList().GetFirst()->value, &b);
  EXPECT_EQ(item.DetachResource(&a), 0);
  EXPECT_EQ(item.DetachResource(&c), 1);
  EXPECT_EQ(item.GetResource(), &b);
  EXPECT_EQ(item.DetachResource(&b), 1);
  EXPECT_EQ(item.GetResource(), nullptr);
  EXPECT_EQ(item.GetResourceList().GetCount(), 0u);
  EXPECT_EQ(item.DetachResource(&b), 0);
}

TEST(Kt2ModelScene, MaskGroupsAndMaskWords) {
  Kt2Model model(nullptr, 0);
  Kt2ModelScene* scene = model.GetModelScene();
  EXPECT_EQ(scene->GetMaskWord(0), 0u);
  EXPECT_EQ(scene->GetMaskWord(1), 0xFFFFFFFFu);
  EXPECT_EQ(scene->RegisterMaskGroup("hull"), 0);
  EXPECT_EQ(scene->RegisterMaskGroup("sail"), 1);
  EXPECT_EQ(scene->RegisterMaskGroup("hull"), 0);
  int32_t found = 1;
  EXPECT_EQ(scene->FindNode("mast", &found), -1);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(scene->FindNode("sail", &found), 1);
  EXPECT_EQ(found, 1);
  for (int32_t i = 2; i < 16; ++i) EXPECT_EQ(scene->RegisterMaskGroup(("g" + std::to_string(i)).c_str()), i);
  EXPECT_EQ(scene->RegisterMaskGroup("seventeenth"), -1);  // a scene holds 16 names
  EXPECT_EQ(scene->GetMaskGroupCount(), 16u);

  struct Case {
    uint32_t bit, word;
    int32_t on;
    uint32_t expected;
  };
  const Case cases[] = {{3, 0, 1, 0x8u}, {35, 0, 1, 0x8u}, {4, 0, 1, 0x18u}, {3, 0, 0, 0x10u}, {36, 0, 0, 0x0u}};
  for (const Case& c : cases) {
    scene->SetNodeMask(c.bit, c.word, c.on);
    EXPECT_EQ(scene->GetMaskWord(0), c.expected) << "bit " << c.bit << " on " << c.on;
  }
  EXPECT_EQ(scene->GetNodeMask(35, 1), 1u);
  scene->SetNodeMask(1, 2, 1);  // no third word
  EXPECT_EQ(scene->GetMaskWord(2), 0u);
}

TEST(Kt2ModelScene, CullViewsAreAtMostEightAndIndexesAreChecked) {
  Kt2Model model(nullptr, 0);
  Kt2ModelScene* scene = model.GetModelScene();
  EXPECT_FALSE(scene->SetCullViewCount(9));
  EXPECT_EQ(scene->GetCullViewCount(), 0u);
  EXPECT_TRUE(scene->SetCullViewCount(2));
  KtFrustum frustum{};
  EXPECT_EQ(scene->SetCullViewFrustum(1, frustum), 1);
  EXPECT_EQ(scene->GetCullView(1)->mode, Kt2ModelCullView::kFrustum);
  EXPECT_EQ(scene->SetCullViewFrustum(2, frustum), -1);
  EXPECT_EQ(scene->SetCullViewMatrices(5, nullptr, nullptr), -1);
  EXPECT_EQ(scene->SetCullViewMatrices(0, nullptr, nullptr), 0);
  EXPECT_EQ(scene->GetCullView(0)->a.m[2][2], 1.0f);
  EXPECT_EQ(scene->DisableCullView(1), 1);
  EXPECT_EQ(scene->GetCullView(1)->mode, Kt2ModelCullView::kOff);
  // A second table replaces the first (the leak checker sees the first freed).
  EXPECT_TRUE(scene->SetCullViewCount(8));
  EXPECT_EQ(scene->GetCullViewCount(), 8u);
  EXPECT_EQ(scene->GetCullView(1)->mode, Kt2ModelCullView::kOff);
}

TEST(Kt2ModelLight, ASecondBlockOfTheSameKindKeepsTheLightAndAnotherKindMakesItAgain) {
  auto loaded = LoadModelDescription(
      "light lamp point color 1 0.5 0 intensity 2 range 1 9\n"
      "light lamp2 point color 0 0 1 intensity 3\n"
      "light beam spot cone 40\n");
  ASSERT_NE(loaded, nullptr);
  const Kt2ResourceItem* lamp = loaded->file.FindItem(kKt2TypeLight, "lamp");
  const Kt2ResourceItem* lamp2 = loaded->file.FindItem(kKt2TypeLight, "lamp2");
  const Kt2ResourceItem* beam = loaded->file.FindItem(kKt2TypeLight, "beam");
  ASSERT_TRUE(lamp && lamp2 && beam);
  Kt2ModelLight light;
  light.AttachResource(lamp);
  light.SetUp(lamp, nullptr);
  const Kt2ModelLightState* made = light.GetLight();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->kind, 3);
  EXPECT_FLOAT_EQ(made->color[1], 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(made->attenuation[1], 9.0f);
  EXPECT_FLOAT_EQ(made->cutoff, 0.1f);
  light.AttachResource(lamp2);
  light.SetUp(lamp2, lamp);
  EXPECT_EQ(light.GetLight(), made);  // the same kind: parameters only
  EXPECT_FLOAT_EQ(light.GetLight()->intensity, 3.0f);
  light.AttachResource(beam);
  light.SetUp(beam, lamp2);
  ASSERT_NE(light.GetLight(), nullptr);
  EXPECT_EQ(light.GetLight()->kind, 4);  // another kind: made again, no point parameters carried over
  EXPECT_FLOAT_EQ(light.GetLight()->angle, 20.0f);
  EXPECT_FLOAT_EQ(light.GetLight()->attenuation[1], 0.0f);

  KtMatrix place = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {4, 5, 6, 1}}};
  light.Apply(place, nullptr);
  EXPECT_FLOAT_EQ(light.GetLight()->position.y, 5.0f);
  EXPECT_FLOAT_EQ(light.GetLight()->direction.z, -1.0f);
  light.SetUp(nullptr, beam);
  EXPECT_EQ(light.GetLight(), nullptr);
}

TEST(Kt2ModelVolumeTree, DepthStepsLinkCellsAndTheSceneHangsTreesUnderItsRoot) {
  SrdWriter writer;
  SrdModelVolumeTree volume;
  volume.nodes = {{{0, 0, 0}, {4, 4, 4}, "room", "", 0, 0},
                  {{0, 0, 0}, {1, 1, 1}, "", "", 0, 1},
                  {{1, 1, 1}, {2, 2, 2}, "", "", 0, 2},
                  {{2, 2, 2}, {3, 3, 3}, "", "", 0, 1}};
  std::string error;
  ASSERT_TRUE(SrdModelWriter::AddVolumeTree(&writer, SrdInfo("rooms"), volume, &error)) << error;
  // Volume trees join the volume root when the scene trees are rebuilt.
  SrdModelSceneTree scene_tree;
  scene_tree.nodes.resize(1);
  scene_tree.nodes[0].name = "room";
  ASSERT_TRUE(SrdModelWriter::AddSceneTree(&writer, SrdInfo("house"), scene_tree, &error)) << error;
  q7test::LoadedModelFile loaded;
  ASSERT_TRUE(q7test::LoadWrittenModel(writer, &loaded));
  Kt2Model model(nullptr, 0);
  model.AddResourceFile(&loaded.file, nullptr, 0);
  EXPECT_EQ(model.GetRebuildFlags() & Kt2Model::kRebuildVolumes, Kt2Model::kRebuildVolumes);
  model.Rebuild();
  Kt2ModelVolumeTree* tree = model.GetVolumeTree(0);
  ASSERT_EQ(tree->GetCellCount(), 4u);
  EXPECT_EQ(tree->GetCell(1)->parent, tree->GetCell(0));
  EXPECT_EQ(tree->GetCell(2)->parent, tree->GetCell(1));  // step -1 made it the child
  EXPECT_EQ(tree->GetCell(3)->parent, tree->GetCell(0));  // step 1 went back up
  // Its volume, then its two children.
  ASSERT_EQ(tree->GetCell(0)->count, 3);
  EXPECT_EQ(tree->GetCell(0)->entries[0].kind, kKtCollisionEntryBox);
  KtCollisionTreeNode* root = model.GetModelScene()->GetVolumeRoot();
  EXPECT_EQ(tree->GetCell(0)->parent, root);
  EXPECT_EQ(root->count, 1);
  EXPECT_EQ(root->dirty, 1);
  root->RefitBounds();
  EXPECT_FLOAT_EQ(root->bounds.maximum.x, 4.0f);
}

// The volume root holds 16 trees: a seventeenth is left out with one line, the
// sixteen before it stay linked and the root's bounds are theirs.
TEST(Kt2ModelVolumeTree, TheVolumeRootRefusesASeventeenthTree) {
  SrdWriter writer;
  std::string error;
  for (int i = 0; i < 17; ++i) {
    SrdModelVolumeTree volume;
    const float x = float(i);
    volume.nodes = {{{x, 0, 0}, {x + 1, 1, 1}, "cell", "", 0, 0}};
    ASSERT_TRUE(SrdModelWriter::AddVolumeTree(&writer, SrdInfo(("room" + std::to_string(i)).c_str()), volume, &error))
        << error;
  }
  // Volume trees join the volume root when the scene trees are rebuilt.
  SrdModelSceneTree scene_tree;
  scene_tree.nodes.resize(1);
  scene_tree.nodes[0].name = "house";
  ASSERT_TRUE(SrdModelWriter::AddSceneTree(&writer, SrdInfo("house"), scene_tree, &error)) << error;
  q7test::LoadedModelFile loaded;
  ASSERT_TRUE(q7test::LoadWrittenModel(writer, &loaded));
  Kt2Model model(nullptr, 0);
  model.AddResourceFile(&loaded.file, nullptr, 0);
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] { model.Rebuild(); });
  KtCollisionTreeNode* root = model.GetModelScene()->GetVolumeRoot();
  EXPECT_EQ(root->count, 16);
  uint32_t linked = 0, loose = 0;
  for (uint32_t i = 0; i < 17; ++i) {
    Kt2ModelVolumeTree* tree = model.GetVolumeTree(i);
    ASSERT_NE(tree, nullptr) << i;
    (tree->GetCell(0)->parent == root ? linked : loose) += 1;
  }
  EXPECT_EQ(linked, 16u);
  EXPECT_EQ(loose, 1u);
  root->RefitBounds();
  EXPECT_FLOAT_EQ(root->bounds.maximum.x - root->bounds.minimum.x, 16.0f);  // sixteen unit cells side by side
  EXPECT_NE(log.find("the volume root holds 16 trees"), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

TEST(Kt2ModelTextureInfo, PatternIndexIsClampedAndNoPatternsKeepZero) {
  Kt2ModelTextureInfo info;
  info.SetPatternIndex(5);
  EXPECT_EQ(info.GetPatternIndex(), 0u);  // no patterns: 0, never -1
  info.SetPatternIndex(-3);
  EXPECT_EQ(info.GetPatternIndex(), 0u);
}

}  // namespace

namespace {

// A scene-tree block damaged one way; the loader must drop it, so the model
// gets no tree (and no node ever indexes past the block).
struct TreeDamage {
  const char* what;
  void (*damage)(std::vector<uint8_t>* data);
};

uint16_t Le16(const std::vector<uint8_t>& d, size_t at) { return uint16_t(d[at] | (d[at + 1] << 8)); }

const TreeDamage kTreeDamages[] = {
    {"a depth step that disagrees with the next node",
     [](std::vector<uint8_t>* d) { (*d)[Le16(*d, 4) + 16 + 10] = 5; }},
    {"a node that jumps a level",
     [](std::vector<uint8_t>* d) {
       const size_t table = Le16(*d, 4);
       (*d)[table + 32 + 9] = 3;  // node 2 at depth 3 below a node at depth 1
       (*d)[table + 16 + 10] = uint8_t(int8_t(1 - 3));
     }},
    {"a node count past the block", [](std::vector<uint8_t>* d) { (*d)[6] = 200; }},
    {"a node table past the block", [](std::vector<uint8_t>* d) { (*d)[4] = 0xF0, (*d)[5] = 0xFF; }},
    {"a link table past the block",
     [](std::vector<uint8_t>* d) {
       const size_t table = Le16(*d, 4);
       (*d)[table + 4] = 0xFF, (*d)[table + 5] = 0xFF;
     }},
    {"a matrix index past the block",
     [](std::vector<uint8_t>* d) { (*d)[Le16(*d, 4) + 12] = 0x7F; }},
    {"a link total that disagrees with the nodes' links", [](std::vector<uint8_t>* d) { (*d)[10] = 9; }},
    {"a cut block", [](std::vector<uint8_t>* d) { d->resize(10); }},
};

TEST(Kt2Model, DamagedSceneTreeBlocksAreRefusedAndGiveNoTree) {
  SrdModelSceneTree tree;
  tree.nodes.resize(3);
  tree.nodes[0].name = "root";
  tree.nodes[1].name = "arm";
  tree.nodes[1].depth = 1;
  tree.nodes[1].links = {{"hand_mesh", 1}};
  tree.nodes[2].name = "leg";
  tree.nodes[2].depth = 1;
  std::vector<uint8_t> good;
  std::string error;
  ASSERT_TRUE(SrdModelWriter::BuildSceneTree(tree, &good, &error)) << error;
  for (const TreeDamage& damage : kTreeDamages) {
    for (bool damaged : {false, true}) {
      std::vector<uint8_t> data = good;
      if (damaged) damage.damage(&data);
      SrdWriter writer;
      writer.AddItem(kKt2TagSceneTree, data, SrdInfo("body"));
      q7test::LoadedModelFile loaded;
      ASSERT_TRUE(q7test::LoadWrittenModel(writer, &loaded))
          << damage.what;
      Kt2Model model(nullptr, 0);
      model.AddResourceFile(&loaded.file, nullptr, 0);
      model.Rebuild();
      EXPECT_EQ(model.GetSceneTreeCount(), damaged ? 0u : 1u) << damage.what << (damaged ? "" : " (undamaged)");
    }
  }
}

// First/next keeps its place per thread: a walk on another thread in the
// middle of this one neither moves nor ends it.
TEST(Kt2Model, FirstAndNextKeepTheirPlacePerThread) {
  auto loaded = LoadModelDescription(kCrates);
  ASSERT_NE(loaded, nullptr);
  Kt2Model model(Kt2ModelItemFactory::GetDefault(), 0);
  model.AddResourceFile(&loaded->file, nullptr, 0);
  model.Rebuild();
  ASSERT_EQ(model.GetMeshCount(), 3u);
  EXPECT_EQ(model.GetFirstMesh(), model.GetMesh(0));
  std::vector<Kt2ModelMesh*> other;
  std::thread walker([&] {
    for (Kt2ModelMesh* mesh = model.GetFirstMesh(); mesh != nullptr; mesh = model.GetNextMesh()) other.push_back(mesh);
  });
  walker.join();
  EXPECT_EQ(other.size(), 3u);
  EXPECT_EQ(model.GetNextMesh(), model.GetMesh(1));
  EXPECT_EQ(model.GetNextMesh(), model.GetMesh(2));
  EXPECT_EQ(model.GetNextMesh(), nullptr);
  // Next of another kind than the walk's first gives nothing.
  model.GetFirstMesh();
  EXPECT_EQ(model.GetNextMaterial(), nullptr);
  // A node index past the tree is no node.
  Kt2ModelSceneTree* tree = model.GetSceneTree(0);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetNode(tree->GetNodeCount()), nullptr);
  EXPECT_EQ(tree->GetNode(0xFFFFFFFFu), nullptr);
}

}  // namespace
