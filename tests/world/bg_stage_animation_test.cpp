// The stage model's own animations: the package's "anime_in.san" (played
// once) and "anime_loop.san" (looped), selected by kind, stepped by the
// stage animation speed on the logic thread and handed to the stage model,
// whose drawn nodes follow; the stage objects play the same kind. And
// exploration's appearance, which shows the stage with its entry animation,
// waits for it, and goes on to the loop.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "files/package_index.h"
#include "model/kt2_model_animation.h"
#include "model/kt2_model_node_drawer.h"
#include "model/kt2_model_scene_tree.h"
#include "resource/model_data.h"
#include "resource/resource_install.h"
#include "support/job_server_fixture.h"
#include "support/loaded_packages.h"
#include "support/package_fixture.h"
#include "world/stage/bg_model.h"
#include "world/stage/bg_stage_model.h"
#include "world/exploration/tansaku_manager.h"
#include "writers/srd_model_writer.h"

namespace {

using q7test::KtcFile;

// The world x of each drawn node, by name.
class NodeXDrawer : public Kt2IModelMeshDrawer {
 public:
  void DrawMesh(KtEnv*, Kt2ModelMesh*, const Kt2ModelSceneTree&, const Kt2ModelSceneTreeNode& node,
                const Kt2ModelDrawMatrices& matrices, const Kt2ModelSceneTreeDrawRecord&) override {
    std::lock_guard<std::mutex> hold(lock_);
    draws_.push_back({node.source->name, matrices.world.m[3][0]});
  }
  float Take(const std::string& node) {
    std::lock_guard<std::mutex> hold(lock_);
    float x = NAN;
    for (const auto& [name, at] : draws_) {
      if (name == node) x = at;
    }
    draws_.clear();
    return x;
  }

 private:
  std::mutex lock_;
  std::vector<std::pair<std::string, float>> draws_;
};

// A ".san" moving NODE along x from 0 to `reach` over `frames` frames.
std::vector<uint8_t> Slide(const char* node, float frames, float reach) {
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

struct StageFiles {
  float in_frames = 10.0f;  // 0: no "anime_in.san"
  float loop_frames = 20.0f;
  float object_in_frames = 15.0f;  // object 7's "obj007_in.san"
};

class BgStageAnimationTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(EnsureTestJobServer(), nullptr);
    KtResourceInstall();
  }
  void TearDown() override {
    TansakuManager::Destroy();
    BgModel::Destroy();
    packages_.Release();
    KtResourceUninstall();
  }

  // A stage whose "sign" node the stage animations slide (the in-animation
  // to x = 10, the loop to x = 100), and object 7 with an in-animation of
  // its own and a loop.
  PackageIndex* LoadStage(const StageFiles& files) {
    KtcNode root;
    root.directory = true;
    q7test::LoadedPackages::AddModel(&root, "model", "mesh board box 1 1 0.1\ntree sign\nnode sign mesh board\n");
    q7test::LoadedPackages::AddModel(&root, "obj007_model",
                                     "mesh door box 1 2 0.1\ntree obj007\nnode door mesh door\n");
    if (files.in_frames > 0.0f)
      root.children.push_back(KtcFile("anime_in.san", Slide("sign", files.in_frames, 10.0f), KtcStorage::kStored));
    root.children.push_back(
        KtcFile("anime_loop.san", Slide("sign", files.loop_frames, 100.0f), KtcStorage::kStored));
    root.children.push_back(
        KtcFile("obj007_in.san", Slide("door", files.object_in_frames, 1.0f), KtcStorage::kStored));
    root.children.push_back(KtcFile("obj007_loop.san", Slide("door", 30.0f, 1.0f), KtcStorage::kStored));
    return packages_.Load(root, "model/bg/QUAY.KTC");
  }

  // The stage as its load sets it up: the stage model, which stage
  // animations the package has, object 7 with its model made.
  BgModel* SetUpStage(const PackageIndex& package) {
    BgModel* stage = BgModel::GetInstance();
    stage->SetVisible(1);  // a fresh stage is hidden
    stage->GetStageModel().SetMeshDrawer(&drawer_);
    EXPECT_TRUE(stage->GetStageModel().Make(package));
    stage->SetUpStageAnimations(package);
    const StageSettings none;
    stage->GetStageObject(7)->Setup(&package, none, stage->GetStageModel());
    return stage;
  }

  // One logic frame and one window frame: the sign's drawn x.
  float Frame(BgModel* stage) {
    stage->Update();
    stage->GetStageModel().Step();
    stage->GetStageModel().Draw();
    return drawer_.Take("sign");
  }

  NodeXDrawer drawer_;
  q7test::LoadedPackages packages_;
};

TEST_F(BgStageAnimationTest, SelectAnimationPlaysTheKindOnceThenLoopsAndTheDrawnStageFollows) {
  PackageIndex* package = LoadStage(StageFiles{});
  ASSERT_NE(package, nullptr);
  BgModel* stage = SetUpStage(*package);
  BgModelStageObject* object = stage->GetStageObject(7);
  EXPECT_EQ(stage->HasStageAnimation(0), 1);
  EXPECT_EQ(stage->HasStageAnimation(1), 1);
  EXPECT_EQ(stage->IsAnimationFinished(), 1) << "nothing plays yet";
  EXPECT_EQ(stage->SelectAnimation(2), 0) << "only kinds 0 and 1";
  EXPECT_EQ(stage->IsAnimationPlaying(), 0);

  // The in-animation: 10 frames to x = 10, the object's 15 frames.
  EXPECT_EQ(stage->SelectAnimation(0), 1);
  EXPECT_EQ(stage->IsAnimationPlaying(), 1);
  EXPECT_EQ(stage->GetAnimationKind(), 0);
  EXPECT_FLOAT_EQ(stage->GetAnimationEnd(), 10.0f);
  EXPECT_EQ(object->GetAnimeKind(), 0) << "the objects play the same kind";
  EXPECT_FALSE(object->IsLooping());
  EXPECT_NEAR(Frame(stage), 1.0f, 1e-4f) << "a logic frame moved it by the speed";
  const uint32_t serial = stage->GetStageModel().GetStageAnimation().serial;
  EXPECT_EQ(stage->GetStageModel().GetStageAnimation().animation, package->GetAnimation("anime_in.san"));
  EXPECT_EQ(stage->GetStageModel().GetStageAnimation().play_mode, Kt2ModelAnimation::kOnce);
  EXPECT_NEAR(Frame(stage), 2.0f, 1e-4f);

  // The same kind again while it plays: nothing starts over.
  EXPECT_EQ(stage->SelectAnimation(0), 1);
  EXPECT_FLOAT_EQ(stage->GetAnimationFrame(), 2.0f);
  EXPECT_NEAR(Frame(stage), 3.0f, 1e-4f);
  EXPECT_EQ(stage->GetStageModel().GetStageAnimation().serial, serial) << "no new command";

  // At twice the speed to its end, where it holds; finished only once the
  // object's in-animation has finished too.
  stage->SetAnimationSpeed(2.0f);
  for (int i = 0; i < 4; ++i) Frame(stage);
  EXPECT_FLOAT_EQ(stage->GetAnimationFrame(), 10.0f);
  EXPECT_NEAR(Frame(stage), 10.0f, 1e-4f) << "held on its last frame";
  EXPECT_EQ(stage->IsAnimationFinished(), 0) << "object 7 is at frame " << object->frame << " of 15";
  while (!object->IsAnimeFinished()) Frame(stage);
  EXPECT_EQ(stage->IsAnimationFinished(), 1);

  // The loop: 20 frames to x = 100, wrapping; finished whatever the frame.
  stage->SetAnimationSpeed(1.0f);
  EXPECT_EQ(stage->SelectAnimation(1), 1);
  EXPECT_EQ(stage->IsAnimationFinished(), 1);
  EXPECT_TRUE(object->IsLooping());
  EXPECT_EQ(object->GetAnimeKind(), 1);
  EXPECT_NEAR(Frame(stage), 5.0f, 1e-3f);
  EXPECT_EQ(stage->GetStageModel().GetStageAnimation().play_mode, Kt2ModelAnimation::kLoop);
  EXPECT_GT(stage->GetStageModel().GetStageAnimation().serial, serial);
  stage->SetAnimationSpeed(4.0f);
  for (int i = 0; i < 5; ++i) Frame(stage);
  EXPECT_FLOAT_EQ(stage->GetAnimationFrame(), 1.0f) << "21 frames of a 20-frame loop";
  EXPECT_NEAR(Frame(stage), 25.0f, 1e-3f);
  stage->GetStageModel().SetMeshDrawer(nullptr);
}

TEST_F(BgStageAnimationTest, WithoutAnInAnimationTheStageCountsAsFinishedAndTheObjectsStillStartTheirs) {
  StageFiles files;
  files.in_frames = 0.0f;
  PackageIndex* package = LoadStage(files);
  ASSERT_NE(package, nullptr);
  BgModel* stage = SetUpStage(*package);
  BgModelStageObject* object = stage->GetStageObject(7);
  EXPECT_EQ(stage->HasStageAnimation(0), 0);
  const float before = Frame(stage);
  EXPECT_EQ(stage->SelectAnimation(0), 0);
  EXPECT_EQ(stage->IsAnimationPlaying(), 0);
  EXPECT_FLOAT_EQ(stage->GetAnimationFrame(), 0.0f);
  EXPECT_FLOAT_EQ(stage->GetAnimationEnd(), 0.0f);
  EXPECT_EQ(stage->IsAnimationFinished(), 1);
  EXPECT_EQ(object->GetAnimeKind(), 0);
  EXPECT_TRUE(object->IsPlaying());
  EXPECT_FALSE(object->IsAnimeFinished());
  EXPECT_NEAR(Frame(stage), before, 1e-4f) << "the stage model is not moved";
  EXPECT_EQ(stage->GetStageModel().GetStageAnimation().serial, 0u) << "nothing handed over";
  stage->GetStageModel().SetMeshDrawer(nullptr);
}

// ---------------------------------------------------------------- the appearance

// Links that record what the appearance asks of them.
class RecordingLinks : public TansakuManager::AppearanceLinks {
 public:
  bool AreCharactersReady() override { return characters_ready; }
  void ShowStage() override { calls.push_back("show"); }
  int32_t SelectStageAnimation(int32_t kind) override {
    calls.push_back("select " + std::to_string(kind));
    return 1;
  }
  int32_t IsStageAnimationFinished() override { return finished; }
  void SetStageAnimationSpeed(float speed) override { this->speed = speed; }
  bool IsCancelHeld() override { return cancel_held; }

  bool characters_ready = false;
  int32_t finished = 0;
  bool cancel_held = false;
  float speed = 0.0f;
  std::vector<std::string> calls;
};

TEST(TansakuAppearanceTest, TheStepsWaitForTheCharactersTheTurnAndTheEntryAnimation) {
  for (const bool cancel_held : {false, true}) {
    SCOPED_TRACE(cancel_held ? "cancel held: twice as fast" : "at speed 1");
    TansakuManager* explore = TansakuManager::GetInstance();
    RecordingLinks links;
    links.cancel_held = cancel_held;
    explore->SetAppearanceLinks(links);
    EXPECT_EQ(explore->GetEndCode(), -1) << "no run has ended yet";
    explore->StartAppearance(0);
    EXPECT_EQ(explore->IsActive(), 1);
    EXPECT_EQ(explore->GetMode(), TansakuManager::kModeAppearance);
    EXPECT_EQ(explore->GetEndCode(), -1);

    // Step 0 waits for the character models.
    for (int i = 0; i < 3; ++i) explore->Update();
    EXPECT_EQ(explore->GetStep(), 0);
    EXPECT_TRUE(links.calls.empty());
    links.characters_ready = true;
    explore->Update();
    EXPECT_EQ(links.calls, (std::vector<std::string>{"show", "select 0"}));
    EXPECT_EQ(explore->GetStep(), 1);
    EXPECT_FLOAT_EQ(links.speed, cancel_held ? 2.0f : 1.0f) << "the stage animation runs at the speed factor";

    // Step 1 turns the camera for 240 frames (120 with cancel held).
    const int turn = cancel_held ? 120 : 240;
    for (int i = 0; i < turn - 1; ++i) explore->Update();
    EXPECT_EQ(explore->GetStep(), 1);
    explore->Update();
    EXPECT_EQ(explore->GetStep(), 2);

    // Step 2 waits for the entry animation, then selects the loop at speed 1.
    for (int i = 0; i < 5; ++i) explore->Update();
    EXPECT_EQ(explore->GetStep(), 2);
    links.finished = 1;
    explore->Update();
    EXPECT_EQ(links.calls.back(), "select 1");
    EXPECT_EQ(explore->GetStep(), 3);
    explore->Update();
    EXPECT_EQ(explore->IsActive(), 0);
    EXPECT_EQ(explore->GetEndCode(), 0);
    EXPECT_FLOAT_EQ(links.speed, 1.0f);
    EXPECT_EQ(links.calls.size(), 3u);
    explore->ClearAppearanceLinks(links);
    TansakuManager::Destroy();
  }
}

TEST(TansakuAppearanceTest, FlagOneShowsTheStageWithItsLoopAtOnceAndLeavesTheMode) {
  TansakuManager* explore = TansakuManager::GetInstance();
  RecordingLinks links;
  links.speed = 3.0f;
  explore->SetAppearanceLinks(links);
  explore->ShowStage(1);
  EXPECT_EQ(links.calls, (std::vector<std::string>{"show", "select 1"}));
  EXPECT_FLOAT_EQ(links.speed, 1.0f);
  EXPECT_EQ(explore->IsActive(), 0);
  EXPECT_EQ(explore->GetMode(), TansakuManager::kModeExplore);
  explore->ClearAppearanceLinks(links);
  TansakuManager::Destroy();
}

// Links to the stage of the test, as the game's are to the game's.
class StageLinks : public TansakuManager::AppearanceLinks {
 public:
  explicit StageLinks(BgModel& stage) : stage_(stage) {}
  void ShowStage() override { stage_.SetVisible(true); }
  int32_t SelectStageAnimation(int32_t kind) override { return stage_.SelectAnimation(kind); }
  int32_t IsStageAnimationFinished() override { return stage_.IsAnimationFinished(); }
  void SetStageAnimationSpeed(float speed) override { stage_.SetAnimationSpeed(speed); }

 private:
  BgModel& stage_;
};

TEST_F(BgStageAnimationTest, TheAppearanceGoesOnToTheLoopOnceTheEntryAnimationHasFinished) {
  for (const float in_frames : {300.0f, 0.0f}) {
    SCOPED_TRACE(in_frames > 0.0f ? "an entry animation longer than the camera's turn" : "no anime_in.san");
    StageFiles files;
    files.in_frames = in_frames;
    files.object_in_frames = 200.0f;
    PackageIndex* package = LoadStage(files);
    ASSERT_NE(package, nullptr);
    BgModel* stage = SetUpStage(*package);
    stage->SetVisible(false);
    TansakuManager* explore = TansakuManager::GetInstance();
    StageLinks links(*stage);
    explore->SetAppearanceLinks(links);
    explore->StartAppearance(0);
    int frames = 0;
    while (explore->IsActive() != 0 && frames < 1000) {
      explore->Update();
      Frame(stage);
      ++frames;
      if (explore->GetStep() == 1) {
        EXPECT_TRUE(stage->IsVisible());
        EXPECT_EQ(stage->GetAnimationKind(), 0);
      }
    }
    EXPECT_EQ(explore->GetEndCode(), 0);
    EXPECT_EQ(stage->GetAnimationKind(), 1) << "the loop plays";
    EXPECT_EQ(stage->IsAnimationPlaying(), 1);
    EXPECT_EQ(stage->GetStageObject(7)->GetAnimeKind(), 1);
    // With the entry animation the run waits for its 300 frames; without
    // it the camera's 240-frame turn is all (the object's longer
    // in-animation does not hold a stage that has none of its own).
    if (in_frames > 0.0f) {
      EXPECT_GE(frames, 300);
      EXPECT_LE(frames, 304);
    } else {
      EXPECT_GE(frames, 240);
      EXPECT_LE(frames, 244);
    }
    explore->ClearAppearanceLinks(links);
    TansakuManager::Destroy();
    stage->GetStageModel().SetMeshDrawer(nullptr);
    BgModel::Destroy();
  }
}

}  // namespace
