// The stage's engine model: made from every model container of a stage
// package, stepped (its animation turns a node) and drawn through the model's
// mesh drawer, dropped on release; a package without model blocks makes none.
#include "world/stage/bg_stage_model.h"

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
#include "model/kt2_model_animation.h"
#include "model/kt2_model_cloth_manager.h"
#include "model/kt2_model_mesh.h"
#include "model/kt2_model_node_drawer.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree.h"
#include "model/kt2_model_skeleton_manager.h"
#include "model/kt_light_probe.h"
#include "model/sh_basis.h"
#include "resource/model_data.h"
#include "platform/thread.h"
#include "resource/resource_install.h"
#include "support/job_server_fixture.h"
#include "support/loaded_packages.h"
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
    packages_.Release();
    KtResourceUninstall();
  }

  static void AddModel(KtcNode* root, const std::string& name, const std::string& description) {
    q7test::LoadedPackages::AddModel(root, name, description);
  }

  PackageIndex* Load(const KtcNode& root) { return packages_.Load(root, "model/bg/QUAY.KTC"); }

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
  q7test::LoadedPackages packages_;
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

// What the stage shows after a number of game frames does not depend on how
// many window frames drew them (a window thread that falls behind steps by
// several game frames at once): the sign's turn, the character's idle frame
// and the light its probe smoothed in from the dark. A window frame with no
// new game frame moves nothing.
TEST_F(BgStageModelTest, TheStageFollowsGameFramesHoweverManyWindowFramesDrawThem) {
  BuildShBasisTable();
  KtcNode root;
  root.directory = true;
  AddModel(&root, "floor", "mesh paving plane 30 10\ntree floor\nnode floor_root mesh paving\n");
  AddModel(&root, "lamp", R"(mesh pole box 0.2 3 0.2
mesh sign plane 1 0.5
tree lamp
node lamp_root mesh pole
node board parent lamp_root translate 0 1 0 mesh sign
animation 400
key board 0 rotate 0 0 0
key board 400 rotate 0 180 0
key board 0 translate 0 1 0
key board 400 translate 0 1 0
)");
  PackageIndex* stage = Load(root);
  ASSERT_NE(stage, nullptr);
  KtcNode mika_root;
  mika_root.directory = true;
  AddModel(&mika_root, "mika", R"(material mika_coat color 0.3 0.3 0.6
joint RESERVE at 0 0 0
joint WAIST parent RESERVE at 0 0.9 0
mesh mika_body box 0.3 0.6 0.2 material mika_coat joints RESERVE WAIST along y at 0 0.6 0
tree mika
node mika_root mesh mika_body
animation 60
key WAIST 0 rotate 0 0 0
key WAIST 60 rotate 0 90 0
)");
  PackageIndex* chara = Load(mika_root);
  ASSERT_NE(chara, nullptr);
  std::vector<LightProbeSource> sources;
  for (float x : {-4.0f, 4.0f}) {
    for (float z : {-2.0f, 2.0f}) {
      LightProbeSource p{};
      p.position[0] = x, p.position[1] = BgStageModel::kProbeHeight, p.position[2] = z;
      p.sh[0] = p.sh[16] = p.sh[32] = 1.2f;
      sources.push_back(p);
    }
  }
  std::vector<uint8_t> probe_bytes;
  std::string error;
  ASSERT_TRUE(BuildLightProbeSet(sources, &probe_bytes, &error)) << error;
  KtJobServer* jobs = EnsureTestJobServer();

  struct Shown {
    float board = 0.0f;  // the sign's turn: its world matrix's m[0][0]
    float idle = -1.0f;  // the character's idle frame
    std::vector<uint8_t> light;
  };
  // 30 game frames after the character's first step, drawn as listed; one
  // more game frame after them shows the light evaluated at frame 30 (a
  // probe's texels are those of the evaluation before the last).
  // With `markers` the character came in at logic frame `added` and each
  // step shows the next marker (the first step's, then one per window frame,
  // then the last one's successor).
  auto run = [&](const std::vector<uint32_t>& window_frames, Shown* shown, uint64_t added = BgStageModel::kNoFrame,
                 const std::vector<uint64_t>& markers = {}) {
    auto marker = [&](size_t i) {
      if (markers.empty()) return BgStageModel::kNoFrame;
      return i < markers.size() ? markers[i] : markers.back() + 1;
    };
    stage_.Release();
    RecordingDrawer drawer;
    ASSERT_TRUE(stage_.Make(*stage));
    auto probe = std::make_unique<KtLightProbe>();
    ASSERT_TRUE(probe->SetUp(1, probe_bytes.data(), probe_bytes.size(), &error)) << error;
    stage_.SetLightProbe(std::move(probe));
    const float at[3] = {0, 0, 0};
    ASSERT_TRUE(stage_.AddCharacter(*chara, 3, at, 0.0f, 1.0f, added));
    stage_.Step(0, marker(0));  // the first step of both: the stage's frame 1, the character's idle frame 0
    jobs->EndFrame();
    for (size_t i = 0; i < window_frames.size(); ++i) {
      stage_.Step(window_frames[i], marker(i + 1));
      jobs->EndFrame();
    }
    stage_.Step(1, marker(window_frames.size() + 1));
    jobs->EndFrame();
    stage_.SetMeshDrawer(&drawer);
    stage_.Draw();
    stage_.SetMeshDrawer(nullptr);
    shown->board = drawer.board_world.m[0][0];
    Op::Model* mika = stage_.GetCharacterModel(0);
    ASSERT_NE(mika, nullptr);
    ASSERT_NE(mika->GetAnimation(), nullptr);
    ASSERT_NE(mika->GetAnimation()->GetTrack(0), nullptr);
    shown->idle = mika->GetAnimation()->GetTrack(0)->time;
    const uint8_t* texels = mika->GetLightProbe().GetProbeTexels();
    ASSERT_NE(texels, nullptr);
    shown->light.assign(texels, texels + 256);
  };

  struct Case {
    const char* name;
    std::vector<uint32_t> window_frames;
  };
  const Case cases[] = {
      {"a window frame per game frame", std::vector<uint32_t>(30, 1)},
      {"three window frames", {10, 10, 10}},
      {"one window frame", {30}},
      {"window frames without a new game frame between", {0, 7, 0, 0, 23, 0}},
  };
  Shown first;
  run(cases[0].window_frames, &first);
  ASSERT_FALSE(HasFatalFailure());
  // 32 stage frames of a half turn over 400: cos(14.4 degrees); idle frame 31.
  EXPECT_NEAR(first.board, 0.96858f, 1e-4f);
  EXPECT_EQ(first.idle, 31.0f);
  // Thirty frames at 0.2 a frame have all but brought the light in: as it
  // stands ten seconds later.
  Shown settled;
  run({600}, &settled);
  ASSERT_FALSE(HasFatalFailure());
  int mean = 0;
  for (int i = 0; i < 256; ++i) {
    if (i % 4 == 3) continue;
    EXPECT_NEAR(first.light[i], settled.light[i], 1) << "byte " << i;
    mean += first.light[i];
  }
  EXPECT_GT(mean / 192, 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shown shown;
    run(c.window_frames, &shown);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NEAR(shown.board, first.board, 1e-5f);
    EXPECT_EQ(shown.idle, first.idle);
    for (int i = 0; i < 256; ++i) EXPECT_NEAR(shown.light[i], first.light[i], 1) << "byte " << i;
  }

  // A window thread behind the logic thread steps the character first at a
  // later frame than the one it came in (logic frame 100): it shows the idle
  // frame and the light of one stepped from its first frame; one stepped
  // first at an earlier frame's marker counts only the frames from its own.
  struct Late {
    const char* name;
    std::vector<uint32_t> window_frames;
    std::vector<uint64_t> markers;
  };
  const Late late_cases[] = {
      {"first shown 12 frames after it came", {18}, {112, 130}},
      {"first shown 30 frames after it came", {}, {130}},
      {"first shown at an earlier frame", {35}, {95, 130}},
  };
  for (const Late& c : late_cases) {
    SCOPED_TRACE(c.name);
    Shown shown;
    run(c.window_frames, &shown, 100, c.markers);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(shown.idle, first.idle);
    for (int i = 0; i < 256; ++i) EXPECT_NEAR(shown.light[i], first.light[i], 1) << "byte " << i;
  }

  // An idle loop of 60 frames wraps however far one window frame jumps.
  stage_.Step(60 * 1000 + 5);
  jobs->EndFrame();
  EXPECT_EQ(stage_.GetCharacterModel(0)->GetAnimation()->GetTrack(0)->time, 36.0f);
}

// Hair blown by the wind goes on by game frames, not window frames: thirty
// game frames leave its tip where thirty window frames of one game frame
// each do, however few window frames show them.
TEST_F(BgStageModelTest, ClothFollowsGameFramesHoweverManyWindowFramesDrawThem) {
  PackageIndex* stage = LoadFloor("4 4");
  ASSERT_NE(stage, nullptr);
  KtcNode root;
  root.directory = true;
  AddModel(&root, "mika", R"(material mika_coat color 0.3 0.3 0.6
joint RESERVE at 0 0 0
joint HEAD parent RESERVE at 0 1.6 0
joint H0 parent HEAD at 0 1.6 -0.1
joint H1 parent H0 at 0 1.4 -0.1
joint H2 parent H1 at 0 1.2 -0.1
joint H3 parent H2 at 0 1.0 -0.1
cloth hair 1 4 root HEAD thickness 0.02
pin hair 0 0 H0 mobility 0
pin hair 0 1 H1
pin hair 0 2 H2
pin hair 0 3 H3
mesh mika_body box 0.3 1.6 0.2 material mika_coat joints RESERVE HEAD along y at 0 0.8 0
tree mika
node mika_root mesh mika_body
)");
  PackageIndex* chara = Load(root);
  ASSERT_NE(chara, nullptr);
  KtJobServer* jobs = EnsureTestJobServer();
  // The tip's position after the first step and the listed window frames.
  auto tip = [&](const std::vector<uint32_t>& window_frames, KtVector* at) {
    stage_.Release();
    ASSERT_TRUE(stage_.Make(*stage));
    const float place[3] = {0, 0, 0};
    ASSERT_TRUE(stage_.AddCharacter(*chara, 3, place, 0.0f, 1.0f));
    Op::Model* mika = stage_.GetCharacterModel(0);
    ASSERT_NE(mika, nullptr);
    Kt2ModelClothManager* cloth = mika->GetModelScene()->GetClothManager();
    ASSERT_NE(cloth, nullptr);
    cloth->SetWind(KtVector{0, 0, -1, 0}, 4.0f, 0.0f, 1.0f);
    stage_.Step(0);
    jobs->EndFrame();
    for (uint32_t frames : window_frames) {
      stage_.Step(frames);
      jobs->EndFrame();
    }
    Kt2ModelSkeletonManager& s = *mika->GetModelScene()->GetSkeletonManager();
    const int32_t h3 = s.FindJoint("H3");
    ASSERT_GE(h3, 0);
    const KtMatrix& m = *s.GetMatrix(uint32_t(h3), Kt2ModelSkeletonManager::kModel);
    *at = KtVector{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
  };
  KtVector each{};
  tip(std::vector<uint32_t>(30, 1), &each);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_LT(each.z, -0.1f - 0.02f) << "the wind blew the tip back";
  const std::vector<uint32_t> cases[] = {{10, 10, 10}, {30}, {0, 7, 0, 0, 23, 0}};
  for (const std::vector<uint32_t>& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c));
    KtVector at{};
    tip(c, &at);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NEAR(at.y, each.y, 1e-4f);
    EXPECT_NEAR(at.z, each.z, 1e-4f);
  }
}

// The game frames a window frame shows: those whose end marker ran since the
// last window frame; none before any ran, one for the first marker seen, none
// when the marker stands or goes back (taken as the new start).
TEST(BgStageFrameCountTest, CountsTheLogicFramesWhoseMarkersRanSinceTheLastWindowFrame) {
  BgStageFrameCount count;
  struct Step {
    uint64_t marker;
    uint32_t frames;
  };
  const Step steps[] = {{BgStageFrameCount::kNone, 0}, {0, 1}, {0, 0}, {1, 1}, {11, 10}, {11, 0},
                        {4, 0},  // back: a new start
                        {7, 3},  {BgStageFrameCount::kNone, 0}, {8, 1}};
  for (const Step& s : steps) EXPECT_EQ(count.Advance(s.marker), s.frames) << "marker " << s.marker;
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
