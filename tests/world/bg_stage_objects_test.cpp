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
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "files/package_index.h"
#include "kernel/heap.h"
#include "kernel/job_server.h"
#include "model/kt2_model_animation.h"
#include "model/kt2_model_mesh.h"
#include "model/kt2_model_node_drawer.h"
#include "model/kt2_model_scene_tree.h"
#include "kernel/task.h"
#include "platform/thread.h"
#include "resource/model_data.h"
#include "resource/resource_file.h"
#include "resource/resource_install.h"
#include "support/job_server_fixture.h"
#include "support/loaded_packages.h"
#include "support/package_fixture.h"
#include "world/managers/game_model_object.h"
#include "world/managers/game_model_resource.h"
#include "world/stage/bg_model.h"
#include "world/stage/bg_stage_model.h"
#include "world/characters/chara_model.h"
#include "world/characters/chara_model_manager.h"
#include "writers/dat_writer.h"
#include "writers/ktc_writer.h"
#include "writers/model_description.h"
#include "writers/srd_model_writer.h"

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

// A guest model (the courtroom's ring) is drawn with the stage while its
// shown bit is set, where its transform puts it (position, turn in radians,
// scale), and no longer once its owner takes it out; a resource without a
// model file is refused.
TEST_F(BgStageObjectsTest, AGuestModelIsDrawnWhileShownWhereItsTransformPutsIt) {
  KtcNode root;
  root.directory = true;
  AddModel(&root, "floor", "mesh paving plane 8 8\ntree floor\nnode floor_root mesh paving\n");
  AddModel(&root, "ring", "mesh hoop box 2 0.1 2\ntree ring\nnode ring_root mesh hoop\n");
  PackageIndex* package = Load(root);
  ASSERT_NE(package, nullptr);
  KtcNode stage_root;
  stage_root.directory = true;
  AddModel(&stage_root, "floor", "mesh paving plane 8 8\ntree floor\nnode floor_root mesh paving\n");
  PackageIndex* stage_package = packages_.Load(stage_root, "model/bg/RING.KTC");
  ASSERT_NE(stage_package, nullptr);
  stage_.SetMeshDrawer(&drawer_);
  ASSERT_TRUE(stage_.Make(*stage_package));

  KtTask parent(static_cast<KtTask*>(nullptr), "guest owner");
  GameModelResource empty;
  GameModelObject nothing(&parent, &empty, nullptr, nullptr, 256, 0);
  EXPECT_FALSE(stage_.AddGuest(&nothing));
  EXPECT_EQ(stage_.GetGuestCount(), 0u);

  GameModelResource resource;
  resource.SetResource(GameModelResource::kModelSlot, const_cast<Kt2ResourceFile*>(File(*package, "ring.srd")));
  GameModelObject ring(&parent, &resource, nullptr, nullptr, 256, 0);
  ASSERT_TRUE(stage_.AddGuest(&ring));
  EXPECT_EQ(stage_.GetGuestCount(), 1u);
  EXPECT_EQ(FindDraw(Frame(), "ring_root"), nullptr) << "a guest starts hidden";

  ring.SetFlags(GameModelObject::kFlagShown);
  GameModelObject::Transform& t = ring.GetTransform();
  t.position[1] = 1.5f;
  t.rotation[1] = 3.14159265f / 2.0f;
  for (int i = 0; i < 3; ++i) t.scale[i] = 2.0f;
  std::vector<RecordingDrawer::Draw> draws = Frame();
  EXPECT_NE(FindDraw(draws, "floor_root"), nullptr);
  const RecordingDrawer::Draw* drawn = FindDraw(draws, "ring_root");
  ASSERT_NE(drawn, nullptr);
  EXPECT_NEAR(drawn->world.m[3][1], 1.5f, 1e-5f);
  // A quarter turn about the vertical, scaled by 2: x along -z.
  EXPECT_NEAR(drawn->world.m[0][0], 0.0f, 1e-5f);
  EXPECT_NEAR(drawn->world.m[0][2], -2.0f, 1e-5f);

  ring.ClearFlags(GameModelObject::kFlagShown);
  EXPECT_EQ(FindDraw(Frame(), "ring_root"), nullptr);
  ring.SetFlags(GameModelObject::kFlagShown);
  stage_.RemoveGuest(&ring);
  EXPECT_EQ(stage_.GetGuestCount(), 0u);
  EXPECT_EQ(FindDraw(Frame(), "ring_root"), nullptr);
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

// A ".san" moving NODE along x from 0 to `reach` over `frames` frames.
std::vector<uint8_t> SlideAnimation(const char* node, float frames, float reach) {
  SrdModelAnimation desc;
  desc.duration = frames;
  SrdModelAnimation::Track slide;
  slide.name = node;
  slide.times[0] = {0.0f, frames};
  slide.translations = {{0, 0, 0, 1}, {reach, 0, 0, 1}};
  desc.tracks[1] = {slide};
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(SrdModelWriter::WriteAnimationFile(SrdInfo("slide"), desc, &file, &error)) << error;
  return file;
}

// Object 7 of a stage: one box, its animations kind 0 ("in", 10 frames,
// to x = 10) and kind 3 ("anime001", 30 frames, to x = 30), and kind 4's
// ("anime002") going the other way (30 frames, to x = -30).
PackageIndex* LoadAnimatedObject(q7test::LoadedPackages& packages) {
  KtcNode root;
  root.directory = true;
  q7test::LoadedPackages::AddModel(&root, "floor", "mesh paving plane 8 8\ntree floor\nnode floor_root mesh paving\n");
  q7test::LoadedPackages::AddModel(&root, "obj007_model", "mesh door box 1 2 0.1\ntree obj007\nnode door mesh door\n");
  root.children.push_back(KtcFile("obj007_in.san", SlideAnimation("door", 10.0f, 10.0f), KtcStorage::kStored));
  root.children.push_back(KtcFile("obj007_anime001.san", SlideAnimation("door", 30.0f, 30.0f), KtcStorage::kStored));
  root.children.push_back(KtcFile("obj007_anime002.san", SlideAnimation("door", 30.0f, -30.0f), KtcStorage::kStored));
  return packages.Load(root, "model/bg/HALL.KTC");
}

TEST_F(BgStageObjectsTest, AnimationCommandsFromAnotherThreadAreTakenWholeAtTheNextStep) {
  PackageIndex* package = LoadAnimatedObject(packages_);
  ASSERT_NE(package, nullptr);
  const Kt2ModelAnimationData* forward = package->GetAnimation("obj007_anime001.san");
  const Kt2ModelAnimationData* back = package->GetAnimation("obj007_anime002.san");
  ASSERT_NE(forward, nullptr);
  ASSERT_NE(back, nullptr);
  stage_.SetMeshDrawer(&drawer_);
  ASSERT_TRUE(stage_.Make(*package));
  ASSERT_TRUE(stage_.SetObjectModel(7, File(*package, "obj007_model.srd"), nullptr, nullptr));
  stage_.PostObjectPlacement(7, Placement(1, 0.0f, 0.0f, 0.0f, 0.0f));
  auto door_x = [&](const std::vector<RecordingDrawer::Draw>& draws) {
    const RecordingDrawer::Draw* door = FindDraw(draws, "door");
    return door != nullptr ? door->world.m[3][0] : NAN;
  };
  EXPECT_FLOAT_EQ(door_x(Frame()), 0.0f) << "nothing plays yet";

  // One command a step, in order: each is what the next frame shows.
  struct Step {
    const char* what;
    BgModelObjAnime block;
    float x;
  };
  const Step steps[] = {
      {"play forward from frame 12", {1, forward, Kt2ModelAnimation::kOnce, 12.0f}, 12.0f},
      {"the frame moved", {1, forward, Kt2ModelAnimation::kOnce, 20.0f}, 20.0f},
      {"nothing new: held", {}, 20.0f},
      {"a new play of the other animation", {2, back, Kt2ModelAnimation::kLoop, 5.0f}, -5.0f},
      {"stopped: the pose last shown stays", {3, nullptr, 0, 0.0f}, -5.0f},
      {"the same serial without an animation moves nothing", {3, nullptr, 0, 9.0f}, -5.0f},
      {"played again", {4, forward, Kt2ModelAnimation::kOnce, 29.0f}, 29.0f},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.block.serial != 0) stage_.PostObjectAnimation(7, s.block);
    EXPECT_NEAR(door_x(Frame()), s.x, 1e-4f);
  }

  // The logic thread plays and moves the two animations while the window
  // thread steps and draws: odd commands play forward at an odd frame, even
  // ones back at an even frame, so a block torn between two commands would
  // show an odd frame going back or an even one going forward.
  std::atomic<bool> done{false};
  std::thread logic([&] {
    for (uint32_t i = 5; i <= 400; ++i) {
      const bool odd = (i % 2) != 0;
      const float frame = float(i % 30);  // as odd as i
      stage_.PostObjectAnimation(7, BgModelObjAnime{i, odd ? forward : back, Kt2ModelAnimation::kOnce, frame});
      if (i % 50 == 0) platform::SleepMilliseconds(1);
    }
    done = true;
  });
  int drawn = 0;
  while (!done.load() || drawn == 0) {
    const float x = door_x(Frame());
    if (std::isnan(x)) continue;
    ++drawn;
    const int32_t frame = int32_t(std::lround(std::fabs(x)));
    EXPECT_NEAR(std::fabs(x), float(frame), 1e-4f);
    if (x > 0.0f) {
      EXPECT_EQ(frame % 2, 1) << "forward at an even frame: x = " << x;
    } else if (x < 0.0f) {
      EXPECT_EQ(frame % 2, 0) << "back at an odd frame: x = " << x;
    }
  }
  logic.join();
  EXPECT_NEAR(door_x(Frame()), -10.0f, 1e-4f) << "the last command: back at frame 10";
  stage_.SetMeshDrawer(nullptr);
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

}  // namespace
