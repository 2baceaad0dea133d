// The stage's objects: "objNNN_model.srd" files of a stage package are left
// out of the stage's own model and become object NNN's model, drawn only
// while the placement handed over from the logic thread shows it, where that
// placement puts it; the logic side hands a placement over only when it
// changed, visible only while the stage is, placed first by the stage
// settings' background object of its number. The stage's characters
// follow the character models of their ids (the argument battle moves the
// model of its slot; the drawn character goes with it).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "files/package_index.h"
#include "kernel/heap.h"
#include "kernel/job_server.h"
#include "model/kt2_model_mesh.h"
#include "model/kt2_model_node_drawer.h"
#include "model/kt2_model_scene_tree.h"
#include "platform/thread.h"
#include "resource/model_data.h"
#include "resource/resource_install.h"
#include "support/job_server_fixture.h"
#include "support/loaded_packages.h"
#include "support/package_fixture.h"
#include "world/bg_model.h"
#include "world/bg_stage_model.h"
#include "world/chara_model.h"
#include "world/chara_model_manager.h"
#include "writers/dat_writer.h"
#include "writers/ktc_writer.h"
#include "writers/model_description.h"

namespace {

using q7test::KtcFile;

// The draws as the mesh drawer is asked for them: node names and world matrices.
class RecordingDrawer : public Kt2IModelMeshDrawer {
 public:
  struct Draw {
    std::string node;
    KtMatrix world;
  };
  void DrawMesh(KtEnv*, Kt2ModelMesh*, const Kt2ModelSceneTree&, const Kt2ModelSceneTreeNode& node,
                const Kt2ModelDrawMatrices& matrices, const Kt2ModelSceneTreeDrawRecord&) override {
    std::lock_guard<std::mutex> hold(lock_);
    draws.push_back({node.source->name, matrices.world});
  }
  std::vector<Draw> Take() {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<Draw> out;
    out.swap(draws);
    return out;
  }
  std::vector<Draw> draws;

 private:
  std::mutex lock_;
};

const RecordingDrawer::Draw* FindDraw(const std::vector<RecordingDrawer::Draw>& draws, const std::string& node) {
  for (const RecordingDrawer::Draw& d : draws) {
    if (d.node == node) return &d;
  }
  return nullptr;
}

class BgStageObjectsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(EnsureTestJobServer(), nullptr);
    KtResourceInstall();
  }
  void TearDown() override {
    // Before the packages whose resource files their models use.
    BgModel::Destroy();
    CharaModelManager::Destroy();
    stage_.Release();
    packages_.Release();
    KtResourceUninstall();
  }

  static void AddModel(KtcNode* root, const std::string& name, const std::string& description) {
    q7test::LoadedPackages::AddModel(root, name, description);
  }

  PackageIndex* Load(const KtcNode& root) { return packages_.Load(root, "model/bg/COURT.KTC"); }

  // A floor, and stage object 18: one box at its origin.
  PackageIndex* LoadCourt() {
    KtcNode root;
    root.directory = true;
    AddModel(&root, "floor", "mesh paving plane 8 8\ntree floor\nnode floor_root mesh paving\n");
    AddModel(&root, "obj018_model", "mesh rail box 1 0.5 0.1\ntree obj018\nnode obj018_root mesh rail\n");
    return Load(root);
  }

  static const Kt2ResourceFile* File(const PackageIndex& package, const char* name) {
    const PackageEntry* entry = package.FindEntry(name);
    return entry != nullptr ? entry->resource_file : nullptr;
  }

  // One window frame: step, draw, the draws made.
  std::vector<RecordingDrawer::Draw> Frame() {
    stage_.Step();
    stage_.Draw();
    return drawer_.Take();
  }

  static BgModelObjPlacement Placement(int32_t visible, float x, float y, float z, float yaw) {
    BgModelObjPlacement block;
    block.visible = visible;
    block.position[0] = x;
    block.position[1] = y;
    block.position[2] = z;
    block.rotation[1] = yaw;
    for (float& s : block.scale) s = 1.0f;
    return block;
  }

  BgStageModel stage_;
  RecordingDrawer drawer_;
  q7test::LoadedPackages packages_;
};

TEST_F(BgStageObjectsTest, AnObjectIsDrawnOnlyWhileShownAndWhereItsLastPlacementPutsIt) {
  PackageIndex* package = LoadCourt();
  ASSERT_NE(package, nullptr);
  stage_.SetMeshDrawer(&drawer_);
  ASSERT_TRUE(stage_.Make(*package));
  EXPECT_EQ(stage_.GetMeshCount(), 1u) << "the object's file is not part of the stage's own model";
  ASSERT_TRUE(stage_.SetObjectModel(18, File(*package, "obj018_model.srd"), nullptr, nullptr));
  EXPECT_TRUE(stage_.HasObjectModel(18));
  EXPECT_FALSE(stage_.HasObjectModel(19));

  std::vector<RecordingDrawer::Draw> draws = Frame();
  EXPECT_NE(FindDraw(draws, "floor_root"), nullptr);
  EXPECT_EQ(FindDraw(draws, "obj018_root"), nullptr) << "an object starts hidden";

  struct Case {
    const char* what;
    std::vector<BgModelObjPlacement> posted;  // handed over before the frame, in order
    bool drawn;
    float x, z;
  };
  const Case cases[] = {
      {"shown", {Placement(1, 2.0f, 0.0f, -1.0f, 0.0f)}, true, 2.0f, -1.0f},
      {"nothing new: stays", {}, true, 2.0f, -1.0f},
      {"moved", {Placement(1, -3.0f, 0.0f, 0.5f, 0.0f)}, true, -3.0f, 0.5f},
      {"two blocks in one frame: the last counts",
       {Placement(1, 9.0f, 0.0f, 9.0f, 0.0f), Placement(1, 1.0f, 0.0f, 4.0f, 0.0f)},
       true,
       1.0f,
       4.0f},
      {"hidden", {Placement(0, 1.0f, 0.0f, 4.0f, 0.0f)}, false, 0.0f, 0.0f},
      {"shown again, turned", {Placement(1, 0.0f, 0.0f, 0.0f, 90.0f)}, true, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const BgModelObjPlacement& block : c.posted) stage_.PostObjectPlacement(18, block);
    draws = Frame();
    EXPECT_NE(FindDraw(draws, "floor_root"), nullptr);
    const RecordingDrawer::Draw* object = FindDraw(draws, "obj018_root");
    ASSERT_EQ(object != nullptr, c.drawn);
    if (object == nullptr) continue;
    EXPECT_NEAR(object->world.m[3][0], c.x, 1e-5f);
    EXPECT_NEAR(object->world.m[3][2], c.z, 1e-5f);
  }
  // The last case turned the object a quarter about the vertical: its x axis
  // now lies along -z (row vectors, as the stage's characters turn).
  const RecordingDrawer::Draw* turned = FindDraw(draws, "obj018_root");
  ASSERT_NE(turned, nullptr);
  EXPECT_NEAR(turned->world.m[0][0], 0.0f, 1e-5f);
  EXPECT_NEAR(turned->world.m[0][2], -1.0f, 1e-5f);

  // Numbers outside 0-29 are refused; a null model file leaves the object without one.
  EXPECT_FALSE(stage_.SetObjectModel(30, File(*package, "obj018_model.srd"), nullptr, nullptr));
  stage_.PostObjectPlacement(-1, Placement(1, 0, 0, 0, 0));
  EXPECT_FALSE(stage_.SetObjectModel(18, nullptr, nullptr, nullptr));
  EXPECT_EQ(FindDraw(Frame(), "obj018_root"), nullptr);
}

TEST_F(BgStageObjectsTest, PlacementsHandedOverFromAnotherThreadAreTakenWhole) {
  PackageIndex* package = LoadCourt();
  ASSERT_NE(package, nullptr);
  stage_.SetMeshDrawer(&drawer_);
  ASSERT_TRUE(stage_.Make(*package));
  ASSERT_TRUE(stage_.SetObjectModel(18, File(*package, "obj018_model.srd"), nullptr, nullptr));
  // The logic thread moves the object along x = z while the window thread
  // steps and draws: every drawn place is one the logic thread handed over.
  std::atomic<bool> done{false};
  std::thread logic([&] {
    for (int i = 1; i <= 400; ++i) {
      stage_.PostObjectPlacement(18, Placement(1, float(i), 0.0f, float(i), 0.0f));
      if (i % 50 == 0) platform::SleepMilliseconds(1);
    }
    done = true;
  });
  int drawn = 0;
  while (!done.load() || drawn == 0) {
    for (const RecordingDrawer::Draw& d : Frame()) {
      if (d.node != "obj018_root") continue;
      ++drawn;
      EXPECT_EQ(d.world.m[3][0], d.world.m[3][2]);
    }
  }
  logic.join();
  const std::vector<RecordingDrawer::Draw> final_frame = Frame();
  const RecordingDrawer::Draw* last = FindDraw(final_frame, "obj018_root");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->world.m[3][0], 400.0f);
}

// A character of two joints and a skinned box, as its package.
const char* const kOrdellLike = R"(material coat color 0.3 0.3 0.6
joint RESERVE at 0 0 0
joint CHEST parent RESERVE at 0 1.3 0
mesh body box 0.3 0.6 0.2 material coat joints RESERVE CHEST along y at 0 0.6 0
tree ordell
node ordell_root mesh body
)";

TEST_F(BgStageObjectsTest, TheStagesCharacterFollowsTheCharacterModelOfItsId) {
  KtcNode root;
  root.directory = true;
  AddModel(&root, "model", kOrdellLike);
  PackageIndex* chara = Load(root);
  ASSERT_NE(chara, nullptr);
  CharaModelManager* models = CharaModelManager::Create();
  BgModel* stage = BgModel::GetInstance();
  stage->GetStageModel().SetMeshDrawer(&drawer_);
  BgModelPlace::CharaPoint point;
  point.id = 7;
  point.position[0] = 0.5f;
  point.yaw = 30.0f;
  ASSERT_TRUE(stage->AddStageCharacter(*chara, point));
  Op::Model* drawn = stage->GetStageModel().GetCharacterModel(0);
  ASSERT_NE(drawn, nullptr);
  auto frame = [&] {
    stage->Update();
    stage->GetStageModel().Step();
    stage->GetStageModel().Draw();
    drawer_.Take();
    return drawn->GetModelScene()->GetWorldMatrix();
  };

  // No model of its id yet, then one at the manager's origin: the character
  // stays on its point.
  EXPECT_FLOAT_EQ(frame().m[3][0], 0.5f);
  const int32_t slot = models->LoadModel(7, 0, -1);
  ASSERT_GE(slot, 0);
  CharaModel* model = models->GetCharaModel(slot);
  EXPECT_FLOAT_EQ(frame().m[3][0], 0.5f);
  // The battle moves the model: the drawn character goes there, turned.
  model->position[0] = -1.5f;
  model->position[2] = 2.0f;
  model->rotation[1] = 90.0f;
  KtMatrix world = frame();
  EXPECT_FLOAT_EQ(world.m[3][0], -1.5f);
  EXPECT_FLOAT_EQ(world.m[3][2], 2.0f);
  EXPECT_NEAR(world.m[0][0], 0.0f, 1e-6f);
  EXPECT_NEAR(world.m[0][2], -1.0f, 1e-6f);
  // And stays there while the model does.
  world = frame();
  EXPECT_FLOAT_EQ(world.m[3][0], -1.5f);
  model->position[1] = 0.25f;
  EXPECT_FLOAT_EQ(frame().m[3][1], 0.25f);

  stage->GetStageModel().SetMeshDrawer(nullptr);
}

TEST(BgModelStageObjectTest, PlacementFromTheSettingsAndHandedOverOnlyWhenChanged) {
  std::vector<uint8_t> image;
  std::string error;
  ASSERT_TRUE(DatBuildFromText(
      "種類:ASCII\tNo.:ASCII\tint1:s16\tfloat1:f32\tfloat2:f32\tfloat3:f32\tfloat4:f32\tfloat5:f32\tfloat6:f32\t"
      "float7:f32\tfloat8:f32\tascii:ASCII\n"
      "背景オブジェクト\tNo.18\t0\t-200\t0\t300\t1\t2\t45\t0\t0\t-\n",
      &image, &error))
      << error;
  BgModelPlace place;
  ASSERT_TRUE(place.ReadTable(image.data(), image.size()));

  BgModelStageObject object;
  BgModelObjPlacement block;
  EXPECT_FALSE(object.TakeChangedPlacement(true, &block)) << "an object without a model hands nothing over";

  object.shown = true;
  object.scale[2] = 3.0f;
  object.Setup(18, place);
  EXPECT_EQ(object.GetNumber(), 18);
  EXPECT_FALSE(object.shown) << "objects start hidden after a load";
  EXPECT_FLOAT_EQ(object.position[0], 2.0f);
  EXPECT_FLOAT_EQ(object.position[2], 3.0f);
  EXPECT_FLOAT_EQ(object.angle, -45.0f);
  EXPECT_FLOAT_EQ(object.scale[0], 1.0f);
  EXPECT_FLOAT_EQ(object.scale[1], 2.0f);
  EXPECT_FLOAT_EQ(object.scale[2], 3.0f) << "scale z keeps its value";

  ASSERT_TRUE(object.TakeChangedPlacement(true, &block));
  EXPECT_EQ(block.visible, 0);
  EXPECT_FLOAT_EQ(block.rotation[1], -45.0f);
  // The same placement every frame is handed over once.
  for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(object.TakeChangedPlacement(true, &block));

  struct Step {
    const char* what;
    bool shown;
    bool stage_visible;
    float x;
    bool handed;
    int32_t visible;
  };
  const Step steps[] = {
      {"shown", true, true, 2.0f, true, 1},
      {"stage hidden: the object too", true, false, 2.0f, true, 0},
      {"still hidden with the stage", true, false, 2.0f, false, 0},
      {"the stage back: the object back", true, true, 2.0f, true, 1},
      {"moved", true, true, 5.0f, true, 1},
      {"hidden", false, true, 5.0f, true, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    object.shown = s.shown;
    object.position[0] = s.x;
    const bool handed = object.TakeChangedPlacement(s.stage_visible, &block);
    ASSERT_EQ(handed, s.handed);
    if (!handed) continue;
    EXPECT_EQ(block.visible, s.visible);
    EXPECT_FLOAT_EQ(block.position[0], s.x);
  }

  // Without a record of its number the object keeps its placement.
  BgModelStageObject other;
  other.position[1] = 7.0f;
  other.Setup(20, place);
  EXPECT_FLOAT_EQ(other.position[1], 7.0f);
  EXPECT_FLOAT_EQ(other.angle, 0.0f);
}

}  // namespace
