// The stage's model slots, lights and appliers: a slot handed files makes,
// then shows its model, and handed other files or none kills it at once and
// deletes its record four frames later; the stage slot brings its flares,
// touch filter and preset with it. The light task keeps five lights of a
// kind from the stage settings, drives the scene's first lights by key while
// the stage is visible, and takes key changes from the logic thread through
// the window thread's queue. The appliers hand their records to their
// servers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "files/package_index.h"
#include "graphics/draw_entries.h"
#include "kernel/degree_math.h"
#include "kernel/task.h"
#include "model/kt2_light.h"
#include "model/kt2_model_mesh.h"
#include "model/kt2_model_node_drawer.h"
#include "model/kt2_model_scene_tree.h"
#include "resource/model_data.h"
#include "model/light_module.h"
#include "model_components/bloom_ndr_manager.h"
#include "model_components/light_manager.h"
#include "model_components/light_manager_list.h"
#include "resource/resource_install.h"
#include "shell/render_command_queue.h"
#include "support/job_server_fixture.h"
#include "support/loaded_packages.h"
#include "support/log_capture.h"
#include "tables/data_table.h"
#include "world/managers/game_model_object.h"
#include "world/stage/bg_model_appliers.h"
#include "world/stage/bg_model_light_task.h"
#include "world/stage/bg_model_place.h"
#include "world/stage/bg_model_task.h"
#include "world/stage/bg_model_task_slots.h"
#include "world/stage/bg_stage_model.h"
#include "world/stage/stage_settings.h"
#include "writers/dat_writer.h"
#include "writers/ktc_writer.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace bg_model_task_test {

namespace {

const char* const kHeader =
    "種類:ASCII\tNo.:ASCII\tint1:s16\tfloat1:f32\tfloat2:f32\tfloat3:f32\tfloat4:f32\tfloat5:f32\tfloat6:f32\t"
    "float7:f32\tfloat8:f32\tascii:ASCII\n";

std::string SettingRow(const char* kind, const char* no, std::vector<float> values) {
  std::string row = std::string(kind) + "\t" + no + "\t0";
  values.resize(8, 0.0f);
  for (float v : values) {
    char text[32];
    std::snprintf(text, sizeof(text), "\t%g", double(v));
    row += text;
  }
  return row + "\t-\n";
}

// Stage settings built from rows of a setting table.
class BuiltSettings {
 public:
  explicit BuiltSettings(const std::string& rows) {
    std::string error;
    EXPECT_TRUE(DatBuildFromText(std::string(kHeader) + rows, &image_, &error)) << error;
    EXPECT_TRUE(table_.Parse(image_.data(), image_.size()));
    settings.Build(table_);
  }
  StageSettings settings;

 private:
  std::vector<uint8_t> image_;
  DataTable table_;
};

// What the stage slot asked of the game, in order.
class RecordingLinks : public BgModelTaskLinks {
 public:
  void SetupLensFlares() override { calls.push_back("flares"); }
  void ApplyTouchFilter() override { calls.push_back("touch"); }
  void KillLensFlares() override { calls.push_back("kill flares"); }
  void SetTouchFilterEnabled(int32_t on) override { calls.push_back("touch " + std::to_string(on)); }
  void SetViewPostprocess(int32_t view, const void* block, size_t size) override {
    calls.push_back("view " + std::to_string(view) + (block != nullptr ? " " + std::to_string(size) : " none"));
  }
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(calls);
    return out;
  }
  std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

class BgModelTaskTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(EnsureTestJobServer(), nullptr);
    KtResourceInstall();
    KtcNode root;
    root.directory = true;
    q7test::LoadedPackages::AddModel(&root, "model", "mesh paving plane 8 8\ntree floor\nnode floor_root mesh paving\n");
    q7test::LoadedPackages::AddModel(&root, "other", "mesh rail box 1 0.5 0.1\ntree rail\nnode rail_root mesh rail\n");
    PackageIndex* package = packages_.Load(root, "model/bg/SLOTS.KTC");
    ASSERT_NE(package, nullptr);
    model_ = package->GetResourceFile("model.srd");
    other_ = package->GetResourceFile("other.srd");
    ASSERT_NE(model_, nullptr);
    ASSERT_NE(other_, nullptr);
  }
  void TearDown() override {
    root_.DestroyChildrenNow();  // the slots and their models, before their files
    packages_.Release();
    KtResourceUninstall();
  }
  // `frames` window frames of the slot.
  static void Frames(BgModelTask& slot, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) slot.PrePhase1();
  }

  KtTask root_{static_cast<KtTask*>(nullptr), "root"};
  q7test::LoadedPackages packages_;
  const Kt2ResourceFile* model_ = nullptr;
  const Kt2ResourceFile* other_ = nullptr;
  RecordingLinks links_;
};

TEST_F(BgModelTaskTest, HandedFilesTheSlotMakesThenShowsItsModel) {
  BgModelTask* slot = new BgModelTask(&root_, 0, 0, &links_);
  const char preset[] = "preset";
  slot->SetVisible(1);
  // Nothing handed: the slot rests empty.
  Frames(*slot, 3);
  EXPECT_EQ(slot->GetState(), BgModelTask::kStateEmpty);
  EXPECT_EQ(slot->GetModel(), nullptr);

  slot->SetResources(model_, nullptr, nullptr, preset, sizeof(preset));
  EXPECT_EQ(slot->HasResourcesChanged(), 1);
  // One state a frame: create, wait, shown.
  const int32_t states[] = {BgModelTask::kStateCreate, BgModelTask::kStateWait, BgModelTask::kStateShown};
  for (int32_t want : states) {
    Frames(*slot, 1);
    EXPECT_EQ(slot->GetState(), want);
  }
  GameModelObject* model = slot->GetModel();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->GetParent(), slot);
  EXPECT_EQ(slot->HasResourcesChanged(), 0);
  EXPECT_NE(model->GetFlags() & GameModelObject::kFlagShown, 0u);
  EXPECT_EQ(links_.Take(), (Calls{"flares", "touch", "view 0 7", "view 1 7", "view 2 7"}));
  EXPECT_EQ(slot->IsPostProcessApplied(), 1);

  // Hidden with the stage; the same file again changes nothing.
  slot->SetVisible(0);
  slot->SetResources(model_, nullptr, nullptr, preset, sizeof(preset));
  Frames(*slot, 2);
  EXPECT_EQ(slot->GetState(), BgModelTask::kStateShown);
  EXPECT_EQ(slot->GetModel(), model);
  EXPECT_EQ(model->GetFlags() & GameModelObject::kFlagShown, 0u);
  EXPECT_TRUE(links_.Take().empty());

  // The preset off and on again on the views.
  slot->SetPostProcessApplied(0);
  slot->SetPostProcessApplied(0);
  EXPECT_EQ(links_.Take(), (Calls{"view 0 none", "view 1 none", "view 2 none"}));
  slot->SetPostProcessApplied(1);
  EXPECT_EQ(links_.Take(), (Calls{"view 0 7", "view 1 7", "view 2 7"}));
}

TEST_F(BgModelTaskTest, NoFilesKillTheModelAtOnceAndDeleteTheRecordFourFramesLater) {
  BgModelTask* slot = new BgModelTask(&root_, 0, 0, &links_);
  slot->SetResources(model_, nullptr, nullptr);
  Frames(*slot, 3);
  GameModelObject* model = slot->GetModel();
  ASSERT_NE(model, nullptr);
  links_.Take();

  slot->SetResources(nullptr, nullptr, nullptr);
  Frames(*slot, 1);
  EXPECT_EQ(slot->GetState(), BgModelTask::kStateRelease);
  Frames(*slot, 1);
  EXPECT_EQ(slot->GetState(), BgModelTask::kStateDrain);
  EXPECT_EQ(slot->GetModel(), nullptr);
  EXPECT_TRUE(model->IsDead());
  // No preset came with these files: the views are left alone.
  EXPECT_EQ(links_.Take(), (Calls{"kill flares", "touch 0"}));
  for (int32_t frame = 1; frame < BgModelTask::kReleaseFrames; ++frame) {
    Frames(*slot, 1);
    EXPECT_NE(slot->GetResource(), nullptr) << frame;
    EXPECT_EQ(slot->GetReleaseCounter(), frame);
  }
  Frames(*slot, 1);
  EXPECT_EQ(slot->GetResource(), nullptr);
  EXPECT_EQ(slot->GetState(), BgModelTask::kStateEmpty);
  Frames(*slot, 5);
  EXPECT_EQ(slot->GetState(), BgModelTask::kStateEmpty);
  EXPECT_EQ(slot->HasResourcesChanged(), 0);
}

TEST_F(BgModelTaskTest, OtherFilesReleaseTheModelBeforeTheNewOne) {
  struct Case {
    const char* what;
    int32_t sky, third;
    Calls release_calls;
  };
  const Case cases[] = {
      {"stage slot", 0, 0, {"kill flares", "touch 0"}},
      {"sky slot", 1, 0, {}},
      {"third slot", 0, 1, {}},
  };
  for (const Case& c : cases) {
    BgModelTask* slot = new BgModelTask(&root_, c.sky, c.third, &links_);
    slot->SetVisible(1);
    slot->SetResources(model_, nullptr, nullptr);
    Frames(*slot, 3);
    GameModelObject* first = slot->GetModel();
    ASSERT_NE(first, nullptr) << c.what;
    EXPECT_EQ(slot->HasResourcesChanged(), 0) << c.what;
    Frames(*slot, 3);
    EXPECT_EQ(slot->GetModel(), first) << c.what;
    links_.Take();

    slot->SetResources(other_, nullptr, nullptr);
    // Release (4), drain (5) four frames, empty (0), create (1), wait (2), shown (3).
    Frames(*slot, 2);
    EXPECT_TRUE(first->IsDead()) << c.what;
    EXPECT_EQ(links_.Take(), c.release_calls) << c.what;
    Frames(*slot, BgModelTask::kReleaseFrames - 1);
    EXPECT_EQ(slot->GetState(), BgModelTask::kStateDrain) << c.what;
    Frames(*slot, 1);
    EXPECT_EQ(slot->GetState(), BgModelTask::kStateEmpty) << c.what;
    Frames(*slot, 3);
    EXPECT_EQ(slot->GetState(), BgModelTask::kStateShown) << c.what;
    GameModelObject* second = slot->GetModel();
    ASSERT_NE(second, nullptr) << c.what;
    EXPECT_NE(second, first) << c.what;
    EXPECT_NE(second->GetFlags() & GameModelObject::kFlagShown, 0u) << c.what;
    // Only the stage slot brings the stage's flares and filter.
    EXPECT_EQ(links_.Take(), c.sky == 0 && c.third == 0 ? (Calls{"flares", "touch"}) : Calls{}) << c.what;
  }
}

// Files handed while the model is being made are not lost: that model goes
// as soon as it is made, and the newest files are made after it; handing
// the first files back before it is made keeps it.
TEST_F(BgModelTaskTest, FilesHandedWhileTheModelIsMadeTakeEffectOnceItIsMade) {
  struct Case {
    const char* what;
    std::vector<const Kt2ResourceFile*> handed;  // while waiting, in order
    bool kept;                                   // the model being made is shown
    bool remade;                                 // a second model is made after it
  };
  const Case cases[] = {
      {"other files", {other_}, false, true},
      {"none", {nullptr}, false, false},
      {"none, then the same again", {nullptr, model_}, true, false},
  };
  for (const Case& c : cases) {
    BgModelTask* slot = new BgModelTask(&root_, 0, 0, &links_);
    slot->SetResources(model_, nullptr, nullptr);
    Frames(*slot, 2);
    ASSERT_EQ(slot->GetState(), BgModelTask::kStateWait) << c.what;
    GameModelObject* first = slot->GetModel();
    ASSERT_NE(first, nullptr) << c.what;
    links_.Take();
    for (const Kt2ResourceFile* file : c.handed) slot->SetResources(file, nullptr, nullptr);
    Frames(*slot, 1);
    EXPECT_EQ(slot->GetState(), c.kept ? BgModelTask::kStateShown : BgModelTask::kStateRelease) << c.what;
    Frames(*slot, 2 + BgModelTask::kReleaseFrames + 3);
    if (c.kept) {
      EXPECT_EQ(slot->GetModel(), first) << c.what;
      EXPECT_EQ(links_.Take(), (Calls{"flares", "touch"})) << c.what;
      continue;
    }
    EXPECT_TRUE(first->IsDead()) << c.what;
    EXPECT_EQ(slot->GetState(), c.remade ? BgModelTask::kStateShown : BgModelTask::kStateEmpty) << c.what;
    EXPECT_EQ(slot->GetModel() != nullptr, c.remade) << c.what;
    // The first model was never shown: its release is the only end of it.
    Calls want{"kill flares", "touch 0"};
    if (c.remade) want.insert(want.end(), {"flares", "touch"});
    EXPECT_EQ(links_.Take(), want) << c.what;
  }
}

TEST_F(BgModelTaskTest, AStageWithoutAPresetNeverSetsOneOnTheViews) {
  BgModelTask* slot = new BgModelTask(&root_, 0, 0, &links_);
  slot->SetResources(model_, nullptr, nullptr);
  Frames(*slot, 3);
  links_.Take();
  slot->SetPostProcessApplied(1);
  EXPECT_EQ(slot->IsPostProcessApplied(), 1);
  EXPECT_TRUE(links_.Take().empty());
}

// The draws the stage's mesh drawer is asked for: node names.
class RecordingDrawer : public Kt2IModelMeshDrawer {
 public:
  void DrawMesh(KtEnv*, Kt2ModelMesh*, const Kt2ModelSceneTree&, const Kt2ModelSceneTreeNode& node,
                const Kt2ModelDrawMatrices&, const Kt2ModelSceneTreeDrawRecord&) override {
    std::lock_guard<std::mutex> hold(lock_);
    nodes.push_back(node.source->name);
  }
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<std::string> out;
    out.swap(nodes);
    return out;
  }
  std::vector<std::string> nodes;

 private:
  std::mutex lock_;
};

// The stage draws through its slots: the stage slot's model as the stage's
// own while its object is shown, the sky's as a guest; a release lets both go
// before their objects are killed, and the objects keep their models.
TEST_F(BgModelTaskTest, TheStageDrawsTheModelsItsSlotsHold) {
  BgModelPlace place;
  BgStageModel stage;
  RecordingDrawer drawer;
  stage.SetMeshDrawer(&drawer);
  BgModelGameTaskLinks links(nullptr, &place, &stage);
  BgModelTask* stage_slot = new BgModelTask(&root_, 0, 0, &links);
  BgModelTask* sky_slot = new BgModelTask(&root_, 1, 0, &links);
  auto frame = [&] {
    stage_slot->PrePhase1();
    sky_slot->PrePhase1();
    stage.Step();
    stage.Draw(false);
    std::vector<std::string> nodes = drawer.Take();
    std::sort(nodes.begin(), nodes.end());
    return nodes;
  };
  stage_slot->SetVisible(1);
  sky_slot->SetVisible(1);
  stage_slot->SetResources(model_, nullptr, nullptr);
  sky_slot->SetResources(other_, nullptr, nullptr);
  EXPECT_TRUE(frame().empty());
  EXPECT_TRUE(frame().empty());
  EXPECT_EQ(frame(), (std::vector<std::string>{"floor_root", "rail_root"}));
  GameModelObject* held = stage_slot->GetModel();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(stage.GetSlotObject(), held);
  EXPECT_EQ(stage.GetModel(), held->GetModel());
  EXPECT_EQ(stage.GetGuestCount(), 1u);

  // Hidden slots draw nothing.
  stage_slot->SetVisible(0);
  EXPECT_TRUE(frame().empty());
  stage_slot->SetVisible(1);
  EXPECT_EQ(frame().size(), 2u);

  // The stage's release: both let go as their objects are killed.
  stage_slot->SetResources(nullptr, nullptr, nullptr);
  sky_slot->SetResources(nullptr, nullptr, nullptr);
  frame();
  EXPECT_TRUE(frame().empty());
  EXPECT_TRUE(held->IsDead());
  EXPECT_FALSE(stage.HasModel());
  EXPECT_EQ(stage.GetSlotObject(), nullptr);
  EXPECT_EQ(stage.GetGuestCount(), 0u);
  ASSERT_NE(held->GetModel(), nullptr);
  EXPECT_GT(held->GetModel()->GetMeshCount(), 0u);  // still the object's

  // A slot that goes with its model shown lets the stage go of it too.
  stage_slot->SetResources(model_, nullptr, nullptr);
  for (int32_t i = 0; i < BgModelTask::kReleaseFrames + 4; ++i) frame();
  ASSERT_NE(stage.GetSlotObject(), nullptr);
  stage_slot->DestroyNow();
  EXPECT_EQ(stage.GetSlotObject(), nullptr);
  EXPECT_TRUE(frame().empty());
}

// The load machine's hand-overs reach the slots through the window thread's
// queue: the wait for the stage model ends only once the stage slot shows
// the model of the latest hand-over (not one a release has not reached yet),
// and a release lets the stage model go in the command that hands the
// slots none.
TEST_F(BgModelTaskTest, TheGameSlotsTakeTheMachinesHandOversOnTheWindowThread) {
  RenderCommandQueue queue;
  queue.SetWindowThreadId(0xFFFFFFFFu);  // this thread only posts
  BgStageModel stage;
  BgModelTaskSlots slots(&root_, stage, nullptr, queue);
  auto frame = [&] {
    EXPECT_TRUE(queue.PostFrameMarker());
    queue.Publish();
    queue.AdvanceLogicFrame();
    queue.Drain();
    for (int32_t i = 0; i < BgModelTaskSlots::kTaskCount; ++i) slots.GetTask(i)->PrePhase1();
  };
  BgModelResources load;
  load.apply = 1;
  load.model = model_;
  slots.ApplyResources(load);
  EXPECT_TRUE(slots.HasStageModel());
  EXPECT_FALSE(slots.IsStageModelReady());
  EXPECT_EQ(slots.GetTask(0)->GetState(), BgModelTask::kStateEmpty);  // nothing before the drain
  for (int32_t i = 0; i < 3; ++i) frame();
  EXPECT_TRUE(slots.IsStageModelReady());
  EXPECT_EQ(slots.GetCollisionModel(), stage.GetModel());
  ASSERT_NE(stage.GetSlotObject(), nullptr);

  // Released and loaded again before the window thread ran either: the old
  // model shown does not end the wait.
  BgModelResources release;
  release.apply = 0;
  slots.ApplyResources(release);
  EXPECT_FALSE(slots.HasStageModel());
  EXPECT_TRUE(slots.IsStageModelReady());  // nothing to wait for
  slots.ApplyResources(load);
  EXPECT_FALSE(slots.IsStageModelReady());
  frame();
  EXPECT_FALSE(stage.HasModel());  // let go with the release's command
  EXPECT_FALSE(slots.IsStageModelReady());
  for (int32_t i = 0; i < BgModelTask::kReleaseFrames + 4; ++i) frame();
  EXPECT_TRUE(slots.IsStageModelReady());
  EXPECT_TRUE(stage.HasModel());

  // The visibility reaches the slots by the queue too.
  slots.SetVisible(0);
  EXPECT_EQ(slots.GetTask(0)->IsVisible(), 1);
  frame();
  EXPECT_EQ(slots.GetTask(0)->IsVisible(), 0);
  EXPECT_EQ(slots.GetTask(1)->IsVisible(), 0);
  slots.ApplyResources(release);
  frame();
  EXPECT_FALSE(stage.HasModel());
}

// --- lights ---

class BgModelLightTaskTest : public testing::Test {
 protected:
  void SetUp() override {
    LightModuleSoftInit();
    Op::Light::CreateManagerList();
    queue_.SetWindowThreadId(0xFFFFFFFFu);  // this thread only posts
    lights_ = new Op::Light::Manager(&root_);
    // The scene's own first lights, as the game model manager makes them.
    const Op::Light::LightRecord ambient = BgModelLightTask::DefaultAmbientRecord();
    const Op::Light::LightRecord directional = BgModelLightTask::DefaultDirectionalRecord();
    ASSERT_NE(lights_->AddRecordCopy(&ambient, 0, nullptr, -1), 0);
    ASSERT_NE(lights_->AddRecordCopy(&directional, 0, nullptr, -1), 0);
    task_ = new BgModelLightTask(&root_, lights_, queue_);
  }
  void TearDown() override {
    root_.DestroyChildrenNow();
    Op::Light::DestroyManagerList();
    LightModuleSoftFinal();
  }
  // The logic frame's end and the window thread's drain: the key changes run.
  void RunWindowFrame() {
    EXPECT_TRUE(queue_.PostFrameMarker());
    queue_.Publish();
    queue_.AdvanceLogicFrame();
    queue_.Drain();
    task_->PrePhase1();
  }
  Kt2LightAmbient* FirstAmbient() const {
    return static_cast<Kt2LightAmbient*>(lights_->FindLight(Op::Light::kLightAmbient, 0));
  }
  Kt2LightDirectional* FirstDirectional() const {
    return static_cast<Kt2LightDirectional*>(lights_->FindLight(Op::Light::kLightDirectional, 0));
  }

  KtTask root_{static_cast<KtTask*>(nullptr), "root"};
  RenderCommandQueue queue_;
  Op::Light::Manager* lights_ = nullptr;
  BgModelLightTask* task_ = nullptr;
};

std::string SixAmbientsTwoParallels() {
  std::string rows;
  for (int i = 0; i < 6; ++i) {
    const std::string no = std::to_string(i + 1);
    rows += SettingRow("環境光", no.c_str(), {0.1f * float(i), 0.2f, 0.3f, 2.0f + float(i)});
  }
  // Colour, intensity, then yaw (mirrored into world turns) and pitch.
  rows += SettingRow("平行光源", "4", {0.5f, 0.6f, 0.7f, 3.0f, -90.0f, 30.0f});
  rows += SettingRow("平行光源", "5", {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f});
  return rows;
}

TEST_F(BgModelLightTaskTest, FiveOfAKindAreKeptAndTheSixthIgnoredWithALogLine) {
  BuiltSettings b(SixAmbientsTwoParallels());
  const int32_t before = lights_->CountNodes();
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] { task_->Rebuild(&b.settings); });
  EXPECT_NE(log.find("6 ambient lights in the stage settings; the first 5 are kept"), std::string::npos) << log;
  EXPECT_EQ(log.find("parallel"), std::string::npos) << log;
  EXPECT_EQ(task_->GetAmbientCount(), BgModelLightTask::kSlotCount);
  EXPECT_EQ(task_->GetParallelCount(), 2);
  EXPECT_EQ(lights_->CountNodes(), before + 5 + 2);
  for (int32_t i = 0; i < BgModelLightTask::kSlotCount; ++i) {
    const BgModelAmbientLight* light = task_->GetAmbientLight(i);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->id, i + 1);
    EXPECT_EQ(light->index, i);
    EXPECT_FLOAT_EQ(light->intensity, 2.0f + float(i));
    EXPECT_NE(lights_->FindLightById(light->light_handle), nullptr);
  }
  EXPECT_EQ(task_->GetParallelLight(2), nullptr);

  // A rebuild from no settings removes them; the keys stay.
  task_->EnableKey(BgModelLightTask::kKindAmbient, 3);
  RunWindowFrame();
  task_->Rebuild(nullptr);
  EXPECT_EQ(task_->GetAmbientCount(), 0);
  EXPECT_EQ(lights_->CountNodes(), before);
  EXPECT_EQ(task_->GetActiveKey(BgModelLightTask::kKindAmbient), 3);
}

TEST_F(BgModelLightTaskTest, AnEnabledKeyDrivesTheScenesFirstLightsWhileTheStageIsVisible) {
  BuiltSettings b(SixAmbientsTwoParallels());
  task_->Rebuild(&b.settings);
  task_->SetStageVisible(1);
  task_->EnableKey(BgModelLightTask::kKindAmbient, 3);
  task_->EnableKey(BgModelLightTask::kKindParallel, 4);
  // Posted: nothing changes before the window thread runs them.
  task_->PrePhase1();
  EXPECT_EQ(task_->GetActiveKey(BgModelLightTask::kKindAmbient), -1);
  EXPECT_FLOAT_EQ(FirstAmbient()->GetIntensity(), 1.0f);

  RunWindowFrame();
  EXPECT_EQ(task_->GetActiveKey(BgModelLightTask::kKindAmbient), 3);
  EXPECT_EQ(task_->GetActiveKey(BgModelLightTask::kKindParallel), 4);
  // Record 3 (the third row): colour (0.2, 0.2, 0.3), intensity 4.
  EXPECT_FLOAT_EQ(FirstAmbient()->GetIntensity(), 4.0f);
  EXPECT_FLOAT_EQ(FirstAmbient()->GetColor().x, 0.2f);
  EXPECT_FLOAT_EQ(FirstAmbient()->GetColor().z, 0.3f);
  // Yaw 90 (the row's -90 mirrored), pitch 30.
  const KtVector want = BgModelLightTask::ParallelDirection(90.0f, 30.0f);
  EXPECT_NEAR(want.x, 0.5f, 1e-5f);
  EXPECT_NEAR(want.y, 0.5f, 1e-5f);
  EXPECT_NEAR(want.z, 0.0f, 1e-5f);
  const KtVector got = FirstDirectional()->GetDirection();
  EXPECT_NEAR(got.x, want.x, 1e-5f);
  EXPECT_NEAR(got.y, want.y, 1e-5f);
  EXPECT_NEAR(got.z, want.z, 1e-5f);
  EXPECT_FLOAT_EQ(FirstDirectional()->GetIntensity(), 3.0f);

  // Hiding the stage returns them to white at intensity 1.
  task_->SetStageVisible(0);
  task_->PrePhase1();
  EXPECT_FLOAT_EQ(FirstAmbient()->GetIntensity(), 1.0f);
  EXPECT_FLOAT_EQ(FirstAmbient()->GetColor().x, 1.0f);
  EXPECT_FLOAT_EQ(FirstDirectional()->GetIntensity(), 1.0f);
  EXPECT_NEAR(FirstDirectional()->GetDirection().y, -0.2f, 1e-6f);
  EXPECT_NEAR(FirstDirectional()->GetDirection().z, -0.7f, 1e-6f);

  // Suspended (the concentration view) and restored: the keys stay.
  task_->SetStageVisible(1);
  task_->SuspendActiveLights();
  RunWindowFrame();
  EXPECT_FLOAT_EQ(FirstAmbient()->GetIntensity(), 1.0f);
  EXPECT_EQ(task_->GetActiveKey(BgModelLightTask::kKindAmbient), 3);
  task_->RestoreActiveLights();
  RunWindowFrame();
  EXPECT_FLOAT_EQ(FirstAmbient()->GetIntensity(), 4.0f);

  // Disabled: back to white and no key.
  task_->DisableKey(BgModelLightTask::kKindAmbient, 3);
  RunWindowFrame();
  EXPECT_EQ(task_->GetActiveKey(BgModelLightTask::kKindAmbient), -1);
  EXPECT_FLOAT_EQ(FirstAmbient()->GetIntensity(), 1.0f);
}

TEST_F(BgModelLightTaskTest, KeysOfAKindWithoutObjectsOrOfAnotherKindChangeNothing) {
  BuiltSettings b(SettingRow("環境光", "1", {1, 1, 1, 2}));
  task_->Rebuild(&b.settings);
  task_->EnableKey(BgModelLightTask::kKindAmbient, 1);
  task_->EnableKey(BgModelLightTask::kKindParallel, 7);  // no parallel lights
  task_->EnableKey(2, 1);
  RunWindowFrame();
  EXPECT_EQ(task_->GetActiveKey(BgModelLightTask::kKindParallel), -1);
  task_->DisableKey(BgModelLightTask::kKindParallel, 7);
  task_->DisableKey(5, 1);
  RunWindowFrame();
  EXPECT_EQ(task_->GetActiveKey(BgModelLightTask::kKindAmbient), 1);
  EXPECT_EQ(task_->GetAmbientLight(0)->enabled, 1);
}

TEST(BgModelLightDirectionTest, YawWrapsAndPitchLiftsTheDirection) {
  struct Case {
    float yaw, pitch;
    KtVector want;
  };
  const Case cases[] = {
      {0.0f, 0.0f, {0.0f, 0.0f, 1.0f, 0.0f}},
      {450.0f, 0.0f, {1.0f, 0.0f, 0.0f, 0.0f}},
      {-90.0f, 0.0f, {-1.0f, 0.0f, 0.0f, 0.0f}},
      {180.0f, -90.0f, {0.0f, -1.0f, 0.0f, 0.0f}},
      {NAN, NAN, {0.0f, 0.0f, 1.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    const KtVector got = BgModelLightTask::ParallelDirection(c.yaw, c.pitch);
    EXPECT_NEAR(got.x, c.want.x, 1e-5f) << c.yaw << " " << c.pitch;
    EXPECT_NEAR(got.y, c.want.y, 1e-5f) << c.yaw << " " << c.pitch;
    EXPECT_NEAR(got.z, c.want.z, 1e-5f) << c.yaw << " " << c.pitch;
  }
}

// --- appliers ---

// The quay's water rows: the applier hands the sea what the stage's place
// reading gives it.
const char kWaterRows[] =
    "水面\tNo.0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t-\n"
    "水面1：設定1\tNo.0\t0\t0.5\t-10\t0.02\t60\t20000\t20000\t0\t0\t-\n"
    "水面2：設定2\tNo.0\t0\t-0.25\t0.35\t0.9\t0.005\t0.005\t0.2\t2\t0\t-\n"
    "水面3：法線マップ1\tNo.0\t0\t180\t180\t0.00004\t0.00003\t0\t0\t0\t0\t-\n"
    "水面4：法線マップ2\tNo.0\t0\t290\t290\t-0.00009\t0.00007\t0\t0\t0\t0\t-\n"
    "水面5：色\tNo.0\t0\t0.8\t0.95\t1\t0.3\t0.27\t0.22\t0\t0\t-\n"
    "水面Windows6：水面板\tNo.0\t0\t1\t0\t0\t0\t0\t0\t0\t0\t-\n";

TEST(BgModelAppliersTest, TheWaterRecordBecomesTheStagesSeaAndItsDrawSwitch) {
  BuiltSettings b(kWaterRows);
  std::vector<uint8_t> image;
  std::string error;
  ASSERT_TRUE(DatBuildFromText(std::string(kHeader) + kWaterRows, &image, &error)) << error;
  BgModelPlace place;
  ASSERT_TRUE(place.ReadTable(image.data(), image.size()));
  ASSERT_NE(place.GetWater(), nullptr);

  BgStageModel sea;
  BgModelWater water;
  water.Apply(&b.settings, &sea, 42);
  EXPECT_EQ(water.enabled, 1);
  EXPECT_EQ(water.water_plate, 1);
  EXPECT_EQ(KtGetDrawSwitch(3), 1);
  MapSeaParams got;
  uint64_t frame = 0;
  ASSERT_TRUE(sea.GetSea(&got, &frame));
  EXPECT_EQ(frame, 42u);
  const float* g = reinterpret_cast<const float*>(&got);
  const float* w = reinterpret_cast<const float*>(&place.GetWater()->params);
  for (size_t i = 0; i < sizeof(MapSeaParams) / sizeof(float); ++i) EXPECT_FLOAT_EQ(g[i], w[i]) << "word " << i;

  // A word that is not a number gives no sea; no record, none either.
  BuiltSettings bad(SettingRow("水面", "0", {}) + SettingRow("水面1：設定1", "0", {NAN, 0, 0, 0, 1, 1}));
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] { water.Apply(&bad.settings, &sea, 43); });
  EXPECT_NE(log.find("not a number"), std::string::npos) << log;
  EXPECT_EQ(water.enabled, 0);
  EXPECT_FALSE(sea.GetSea(&got));
  EXPECT_EQ(KtGetDrawSwitch(3), 0);
  water.Apply(&b.settings, &sea, 44);
  water.Off(&sea);
  EXPECT_EQ(water.enabled, 0);
  EXPECT_FALSE(sea.GetSea(&got));
  EXPECT_EQ(KtGetDrawSwitch(3), 0);
  water.Apply(nullptr, nullptr, 0);
  EXPECT_EQ(water.enabled, 0);
}

class RecordingSets : public BgModelFlashEffectSets {
 public:
  void LoadSet(int32_t set) override { calls.push_back("load " + std::to_string(set)); }
  void ReleaseSet(int32_t set) override { calls.push_back("release " + std::to_string(set)); }
  std::vector<std::string> calls;
};

TEST(BgModelAppliersTest, BloomAndSandDustFollowTheirRecords) {
  BloomNdrManager bloom(nullptr, 0, 0);
  BgModelBloom bloom_applier;
  BuiltSettings with_bloom(SettingRow("ブルーム", "0", {}) + SettingRow("6章砂塵", "0", {1, 0, 1}));
  BuiltSettings without(SettingRow("環境光", "0", {1, 1, 1, 1}));
  bloom_applier.Apply(&with_bloom.settings, &bloom);
  EXPECT_EQ(bloom_applier.value, 1);
  EXPECT_EQ(bloom.GetMode(), 1);
  bloom_applier.Apply(&without.settings, &bloom);
  EXPECT_EQ(bloom.GetMode(), 0);
  bloom_applier.Apply(&with_bloom.settings, &bloom);
  bloom_applier.Off(&bloom);
  EXPECT_EQ(bloom_applier.value, 0);
  EXPECT_EQ(bloom.GetMode(), 0);
  bloom_applier.Apply(nullptr, nullptr);
  EXPECT_EQ(bloom_applier.value, 0);

  RecordingSets sets;
  BgModelSandDust sand;
  sand.Apply(&with_bloom.settings, &sets);
  EXPECT_EQ(sand.value, 1);
  sand.Apply(&without.settings, &sets);
  EXPECT_EQ(sand.value, 0);
  sand.Apply(&with_bloom.settings, nullptr);
  sand.Off(&sets);
  EXPECT_EQ(sand.value, 0);
  EXPECT_EQ(sets.calls, (std::vector<std::string>{"load 1", "release 1", "release 1"}));
}

}  // namespace

}  // namespace bg_model_task_test
