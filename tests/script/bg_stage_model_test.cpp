// The stage's engine model: made from every model container of a stage
// package, stepped (its animation turns a node) and drawn through the model's
// mesh drawer, dropped on release; a package without model blocks makes none.
#include "world/bg_stage_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "files/package_index.h"
#include "kernel/heap.h"
#include "kernel/job_server.h"
#include "model/kt2_model_mesh.h"
#include "model/kt2_model_node_drawer.h"
#include "model/kt2_model_scene_tree.h"
#include "model/kt_light_probe.h"
#include "model/sh_basis.h"
#include "resource/model_data.h"
#include "platform/thread.h"
#include "resource/resource_install.h"
#include "support/job_server_fixture.h"
#include "support/package_fixture.h"
#include "writers/ktc_writer.h"
#include "writers/light_probe_writer.h"
#include "writers/model_description.h"

namespace {

using q7test::KtcFile;

class RecordingDrawer : public Kt2IModelMeshDrawer {
 public:
  void DrawMesh(KtEnv*, Kt2ModelMesh*, const Kt2ModelSceneTree&, const Kt2ModelSceneTreeNode& node,
                const Kt2ModelDrawMatrices& matrices, const Kt2ModelSceneTreeDrawRecord&) override {
    std::lock_guard<std::mutex> hold(lock_);
    names.push_back(node.source->name);
    if (names.back() == "board") board_world = matrices.world;
  }
  std::vector<std::string> names;
  KtMatrix board_world{};

 private:
  std::mutex lock_;
};

class BgStageModelTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(EnsureTestJobServer(), nullptr);
    KtResourceInstall();
  }
  void TearDown() override {
    stage_.Release();
    for (PackageIndex* index : indexes_) {
      index->Release();
      KtHeapFree(index);
    }
    KtResourceUninstall();
  }

  static void AddModel(KtcNode* root, const std::string& name, const std::string& description) {
    SrdImages images;
    std::string error;
    ASSERT_TRUE(BuildModelFromDescription(description, "", nullptr, &images, &error)) << error;
    root->children.push_back(KtcFile(name + ".srd", images.srd, KtcStorage::kStored));
    if (!images.srdv.empty()) root->children.push_back(KtcFile(name + ".srdv", images.srdv, KtcStorage::kStored));
    if (!images.srdi.empty()) root->children.push_back(KtcFile(name + ".srdi", images.srdi, KtcStorage::kStored));
  }

  PackageIndex* Load(const KtcNode& root) {
    std::string error;
    images_.emplace_back();
    EXPECT_TRUE(KtcWrite(root, KtcWriterOptions(), &images_.back(), nullptr, &error)) << error;
    PackageIndex* index = PackageIndex::Build(images_.back().data(), images_.back().size(), "model/bg/QUAY.KTC", 0);
    if (index == nullptr) return nullptr;
    indexes_.push_back(index);
    for (int i = 0; i < 5000 && !index->AreCopyJobsDone(); ++i) platform::SleepMilliseconds(1);
    index->StartResourceJobs();
    for (int i = 0; i < 5000 && !index->AreResourceJobsDone(); ++i) platform::SleepMilliseconds(1);
    return index;
  }

  // A floor of the given size, as a stage package.
  PackageIndex* LoadFloor(const char* size) {
    KtcNode root;
    root.directory = true;
    AddModel(&root, "floor", std::string("mesh paving plane ") + size + "\ntree floor\nnode floor_root mesh paving\n");
    return Load(root);
  }

  // A character of two joints and a skinned box, as its package.
  PackageIndex* LoadMika() {
    KtcNode root;
    root.directory = true;
    AddModel(&root, "mika", R"(material mika_coat color 0.3 0.3 0.6
joint RESERVE at 0 0 0
joint WAIST parent RESERVE at 0 0.9 0
mesh mika_body box 0.3 0.6 0.2 material mika_coat joints RESERVE WAIST along y at 0 0.6 0
tree mika
node mika_root mesh mika_body
)");
    return Load(root);
  }

  BgStageModel stage_;
  std::vector<std::vector<uint8_t>> images_;
  std::vector<PackageIndex*> indexes_;
};

TEST_F(BgStageModelTest, EveryModelOfThePackageIsDrawnAndTheAnimationTurnsItsNode) {
  KtcNode root;
  root.directory = true;
  AddModel(&root, "floor", "mesh paving plane 4 4\ntree floor\nnode floor_root mesh paving\n");
  AddModel(&root, "lamp", R"(mesh pole box 0.2 3 0.2
mesh sign plane 1 0.5
tree lamp
node lamp_root mesh pole
node board parent lamp_root translate 0 1 0 mesh sign
animation 40
key board 0 rotate 0 0 0
key board 40 rotate 0 180 0
key board 0 translate 0 1 0
key board 40 translate 0 1 0
)");
  root.children.push_back(KtcFile("notes.txt", std::vector<uint8_t>(10, 'x'), KtcStorage::kStored));
  PackageIndex* package = Load(root);
  ASSERT_NE(package, nullptr);

  RecordingDrawer drawer;
  stage_.SetMeshDrawer(&drawer);
  ASSERT_TRUE(stage_.Make(*package));
  EXPECT_EQ(stage_.GetMeshCount(), 3u);
  stage_.Step();
  stage_.Draw();
  std::vector<std::string> names = drawer.names;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"board", "floor_root", "lamp_root"}));
  // One frame in, the sign has turned by 4.5 degrees about y; twenty frames in, by 90.
  EXPECT_NEAR(drawer.board_world.m[0][0], 0.99692f, 1e-4f);
  for (int frame = 1; frame < 20; ++frame) stage_.Step();
  drawer.names.clear();
  stage_.Draw();
  EXPECT_NEAR(drawer.board_world.m[0][0], 0.0f, 1e-3f);
  EXPECT_NEAR(drawer.board_world.m[3][1], 1.0f, 1e-4f);

  // Hidden with the stage, nothing is drawn; released, nothing is left.
  stage_.SetShown(false);
  drawer.names.clear();
  stage_.Draw();
  EXPECT_TRUE(drawer.names.empty());
  stage_.SetShown(true);
  stage_.Release();
  EXPECT_FALSE(stage_.HasModel());
  stage_.Step();
  stage_.Draw();
  EXPECT_TRUE(drawer.names.empty());
}

// The stage and its characters are game models: stepped through the stage's
// updater (every phase's step once a frame, the list emptied after) and drawn
// through the game model's drawer, the draw hooks, unless a drawer is set.
TEST_F(BgStageModelTest, StageAndCharactersAreGameModelsSteppedByTheUpdater) {
  PackageIndex* stage = LoadFloor("4 4");
  ASSERT_NE(stage, nullptr);
  PackageIndex* chara = LoadMika();
  ASSERT_NE(chara, nullptr);

  ASSERT_TRUE(stage_.Make(*stage));
  const float at[3] = {1, 0, 0};
  ASSERT_TRUE(stage_.AddCharacter(*chara, 7, at, 90.0f, 1.0f));
  Op::Model* floor = stage_.GetModel();
  Op::Model* mika = stage_.GetCharacterModel(0);
  ASSERT_NE(floor, nullptr);
  ASSERT_NE(mika, nullptr);
  EXPECT_EQ(stage_.GetCharacterModel(1), nullptr);
  // Their own drawers run the draw hooks.
  EXPECT_NE(dynamic_cast<Op::ModelMeshDrawer*>(&floor->GetMeshDrawer()), nullptr);
  EXPECT_NE(dynamic_cast<Op::ModelMeshDrawer*>(&mika->GetMeshDrawer()), nullptr);
  EXPECT_NE(&floor->GetMeshDrawer(), &mika->GetMeshDrawer());

  stage_.Step();
  using U = Op::ModelUpdater;
  const uint32_t every = U::kStarted | U::kAnimationApplied | U::kSpecialDirection | U::kSkeleton |
                         U::kMaterialLights | U::kCloth | U::kAbilityUpdate | U::kWorldMatrices | U::kSkinning |
                         U::kAbilityDraw | U::kFootIkSolved | U::kFootIkApplied;
  for (Op::Model* m : {floor, mika}) {
    EXPECT_EQ(m->update_frame_flags & every, every);
    EXPECT_FALSE(m->updater_linked);  // the end of the frame emptied the list
  }
  // No foot bones: the foot-IK skeleton steps are skipped.
  EXPECT_EQ(mika->update_frame_flags & (U::kFootIkSkeleton | U::kFootIkSkeletonFinished), 0u);
  // The next frame lists them again (a model still listed would be refused).
  stage_.Step();
  EXPECT_EQ(floor->update_frame_flags & every, every);

  // A drawer set from outside takes the models' place, and null gives them back.
  RecordingDrawer drawer;
  stage_.SetMeshDrawer(&drawer);
  EXPECT_EQ(&floor->GetMeshDrawer(), &drawer);
  stage_.SetMeshDrawer(nullptr);
  EXPECT_NE(dynamic_cast<Op::ModelMeshDrawer*>(&mika->GetMeshDrawer()), nullptr);
}

// The stage's probe set shades its characters by where they stand: one in the
// shade at the quay's far end, one in the sun; each character's probe
// component holds an instance and its texels follow its own place.
TEST_F(BgStageModelTest, TheStagesProbeSetShadesEachCharacterByWhereItStands) {
  BuildShBasisTable();
  PackageIndex* stage = LoadFloor("30 10");
  ASSERT_NE(stage, nullptr);
  PackageIndex* chara = LoadMika();
  ASSERT_NE(chara, nullptr);
  ASSERT_TRUE(stage_.Make(*stage));
  const float shade[3] = {-10, 0, 0}, sun[3] = {10, 0, 0};
  ASSERT_TRUE(stage_.AddCharacter(*chara, 1, shade, 0.0f, 1.0f));

  // Dim probes at the shaded end, bright ones at the sunny end, at the characters' middle height.
  std::vector<LightProbeSource> sources;
  for (float x : {-12.0f, -8.0f, 8.0f, 12.0f}) {
    for (float z : {-2.0f, 2.0f}) {
      LightProbeSource p{};
      p.position[0] = x, p.position[1] = BgStageModel::kProbeHeight, p.position[2] = z;
      const float level = x < 0 ? 0.15f : 1.6f;
      p.sh[0] = p.sh[16] = p.sh[32] = level;
      sources.push_back(p);
    }
  }
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(BuildLightProbeSet(sources, &bytes, &error)) << error;
  auto probe = std::make_unique<KtLightProbe>();
  ASSERT_TRUE(probe->SetUp(4, bytes.data(), bytes.size(), &error)) << error;
  stage_.SetLightProbe(std::move(probe));
  // A character added after the set is bound to it as well.
  ASSERT_TRUE(stage_.AddCharacter(*chara, 2, sun, 0.0f, 1.0f));
  Op::Model* dark = stage_.GetCharacterModel(0);
  Op::Model* bright = stage_.GetCharacterModel(1);
  ASSERT_NE(dark, nullptr);
  ASSERT_NE(bright, nullptr);
  EXPECT_NE(dark->GetLightProbe().GetInstance(), -1);
  EXPECT_NE(bright->GetLightProbe().GetInstance(), -1);
  EXPECT_NE(dark->GetLightProbe().GetInstance(), bright->GetLightProbe().GetInstance());
  EXPECT_EQ(stage_.GetModel()->GetLightProbe().GetInstance(), -1);  // the stage itself takes none

  // Frames until both evaluations have settled (each frame's job smooths towards the place).
  auto mean = [](const uint8_t* texels) {
    int sum = 0;
    for (int i = 0; i < 256; ++i) sum += (i % 4 == 3) ? 0 : texels[i];
    return sum / 192;
  };
  // The probe jobs run after the job server's end of frame, as between two window frames.
  KtJobServer* jobs = EnsureTestJobServer();
  for (int frame = 0; frame < 60; ++frame) {
    stage_.Step();
    jobs->EndFrame();
  }
  const uint8_t* dark_texels = dark->GetLightProbe().GetProbeTexels();
  const uint8_t* bright_texels = bright->GetLightProbe().GetProbeTexels();
  ASSERT_NE(dark_texels, nullptr);
  ASSERT_NE(bright_texels, nullptr);
  EXPECT_LT(mean(dark_texels) + 40, mean(bright_texels)) << "the shaded character is not darker";

  // Without a set the instances are given back.
  stage_.SetLightProbe(nullptr);
  EXPECT_EQ(dark->GetLightProbe().GetInstance(), -1);
  EXPECT_EQ(bright->GetLightProbe().GetInstance(), -1);
  stage_.Step();
  jobs->EndFrame();
}

TEST_F(BgStageModelTest, APackageWithoutModelBlocksMakesNoModel) {
  KtcNode root;
  root.directory = true;
  root.children.push_back(KtcFile("notes.txt", std::vector<uint8_t>(10, 'x'), KtcStorage::kStored));
  PackageIndex* package = Load(root);
  ASSERT_NE(package, nullptr);
  EXPECT_FALSE(stage_.Make(*package));
  EXPECT_FALSE(stage_.HasModel());
  EXPECT_EQ(stage_.GetMeshCount(), 0u);
}

}  // namespace
