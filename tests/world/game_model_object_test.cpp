// The game model objects: set up at once or on a worker (under the package
// manager's resource lock), drawn only after two phase-2 hooks, killed ones
// drawing nothing at once and freed two frames later but never under their
// set-up job; the node name matching and node queries; the animation layer
// choice and cross-fade; which draw each pass makes (a recorder in place of
// the model's components); and the model manager's singleton and sea queue.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "files/package_index.h"
#include "files/package_manager.h"
#include "graphics/env.h"
#include "graphics/graphic_thread_hook.h"
#include "kernel/dynamic_packet.h"
#include "kernel/task.h"
#include "kernel/task_server.h"
#include "model/kt2_model_animation.h"
#include "model/kt2_model_node_drawer.h"
#include "model/kt2_model_scene_tree.h"
#include "model/kt2_model_mesh.h"
#include "model_components/model.h"
#include "model_components/model_items.h"
#include "model_components/model_sea_renderer.h"
#include "resource/model_data.h"
#include "resource/resource_install.h"
#include "support/job_server_fixture.h"
#include "support/loaded_packages.h"
#include "world/managers/game_model_manager.h"
#include "world/managers/game_model_object.h"
#include "world/managers/game_model_resource.h"
#include "writers/ktc_writer.h"

namespace {

// The draws a pass asks for, as words.
class RecordingDraw : public GameModelDraw {
 public:
  void Draw(Op::Model&, const KtMatrix&) override { calls.push_back("draw"); }
  void DrawFlagged(Op::Model&, const KtMatrix&) override { calls.push_back("flagged"); }
  void DrawMasked(Op::Model&, const KtMatrix&) override { calls.push_back("masked"); }
  void DrawHdrAlphaLayer(Op::Model&, const KtMatrix&) override { calls.push_back("hdr"); }
  void DrawAlphaLayer(Op::Model&, const KtMatrix&) override { calls.push_back("alpha"); }
  void DrawOffscreen(Op::Model&, const KtMatrix&) override { calls.push_back("offscreen"); }
  void DrawConcentration(Op::Model&, const KtMatrix&, int32_t which) override {
    calls.push_back("concentration" + std::to_string(which));
  }
  void DrawBloom(Op::Model&, const KtMatrix&) override { calls.push_back("bloom"); }
  void DrawProjectionMap(Op::Model&, const KtMatrix&) override { calls.push_back("projection"); }
  void DrawAttachments(Op::Model&, const KtMatrix&) override { calls.push_back("attachments"); }
  void PushShadowCaster(Op::Model&, const KtMatrix&) override { calls.push_back("shadow"); }
  void SetOverlay(Op::Model&, bool on) override { calls.push_back(on ? "overlay on" : "overlay off"); }
  void SetSceneColor(Op::Model&, const KtVector& c) override { calls.push_back("colour " + std::to_string(int(c.x))); }

  std::string Take() {
    std::string out;
    for (const std::string& c : calls) out += (out.empty() ? "" : ",") + c;
    calls.clear();
    return out;
  }
  std::vector<std::string> calls;
};

// The meshes the model's own draw reaches: node names and world matrices.
class RecordingMeshDrawer : public Kt2IModelMeshDrawer {
 public:
  void DrawMesh(KtEnv*, Kt2ModelMesh*, const Kt2ModelSceneTree&, const Kt2ModelSceneTreeNode& node,
                const Kt2ModelDrawMatrices& matrices, const Kt2ModelSceneTreeDrawRecord&) override {
    std::lock_guard<std::mutex> hold(lock_);
    draws.push_back({node.source->name, matrices.world});
  }
  struct Draw {
    std::string node;
    KtMatrix world;
  };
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

class TestViews : public GameModelViews {
 public:
  int32_t GetCurrentView() override { return view; }
  KtVector ProjectToCurrentView(const KtVector& p) override { return {p.x, p.y, p.z, depth}; }
  float GetCameraYaw(int32_t) override { return yaw; }
  int32_t view = 0;
  float depth = 10.0f;
  float yaw = 0.0f;
};

constexpr const char* kCrate =
    "mesh lid box 1 1 1\n"
    "tree crate\n"
    "node crate_root mesh lid\n"
    "node aab parent crate_root translate 1 2 3 mesh lid\n"
    "node a|ab parent crate_root mesh lid\n"
    "node lab parent crate_root\n";

class GameModelObjectTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(EnsureTestJobServer(), nullptr);
    KtResourceInstall();
    server_ = new KtTaskServer;
    root_ = new KtTask(server_, "TaskRoot");
    ASSERT_NE(GameModelManager::Create(root_), nullptr);
    manager_ = GameModelManager::GetInstance();
    manager_->SetDraw(&draw_);
    manager_->SetViews(&views_);
    KtcNode package;
    package.directory = true;
    q7test::LoadedPackages::AddModel(&package, "crate", kCrate);
    PackageIndex* index = packages_.Load(package, "model/obj/CRATE.KTC");
    ASSERT_NE(index, nullptr);
    const PackageEntry* entry = index->FindEntry("crate.srd");
    ASSERT_NE(entry, nullptr);
    resource_.SetResource(GameModelResource::kModelSlot, entry->resource_file);
  }
  void TearDown() override {
    GameModelManager::Destroy();
    delete server_;
    packages_.Release();
    KtResourceUninstall();
  }

  GameModelObject* Make(int32_t asynchronous = 0, int32_t animation_size = 64) {
    return new GameModelObject(manager_, &resource_, manager_->GetUpdater(), manager_->GetSeaRenderer(),
                               animation_size, asynchronous);
  }

  // One frame: phase 2, then the draw passes 0-18; the draws made.
  std::string Frame() {
    server_->RunPhase2();
    for (int32_t pass = 0; pass <= 18; ++pass) server_->RunPhase3(pass);
    server_->DeleteDeadTasks();
    return draw_.Take();
  }

  bool IsChildOfManager(const KtTask* task) const {
    for (const KtTask* c = manager_->GetFirstChild(); c != nullptr; c = c->GetNext()) {
      if (c == task) return true;
    }
    return false;
  }

  KtTaskServer* server_ = nullptr;
  KtTask* root_ = nullptr;
  GameModelManager* manager_ = nullptr;
  RecordingDraw draw_;
  TestViews views_;
  q7test::LoadedPackages packages_;
  GameModelResource resource_;
};

constexpr const char* kFullFrame = "shadow,draw,flagged,hdr,alpha,offscreen,bloom";

TEST_F(GameModelObjectTest, ASynchronousObjectDrawsAfterTwoPhaseTwoHooks) {
  GameModelObject* object = Make();
  EXPECT_EQ(object->IsReady(), 1);
  ASSERT_NE(object->GetModel(), nullptr);
  EXPECT_EQ(object->GetStartDelay(), 2);
  EXPECT_EQ(Frame(), "");
  EXPECT_EQ(object->GetStartDelay(), 1);
  EXPECT_EQ(Frame(), kFullFrame);
  EXPECT_EQ(object->GetStartDelay(), 0);

  GameModelResource empty;
  GameModelObject* nothing = new GameModelObject(manager_, &empty, nullptr, nullptr, 0, 0);
  EXPECT_EQ(nothing->IsReady(), 0);
  EXPECT_EQ(nothing->SetUp(), 0);
  object->Kill();
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Frame(), "") << "an object without a resource never draws";
}

TEST_F(GameModelObjectTest, AnAsynchronousObjectWaitsForItsJobAndThenTwoHooks) {
  GameModelObject* object = nullptr;
  {
    // The set-up holds the package manager's resource lock: while the test
    // holds it, the job cannot finish.
    std::lock_guard<std::mutex> hold(KtResourceBuildLock());
    object = Make(1);
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(Frame(), "");
      EXPECT_EQ(object->IsReady(), 0);
      EXPECT_EQ(object->GetStartDelay(), 2) << "the delay runs only once ready";
      EXPECT_EQ(object->GetModel(), nullptr) << "nothing reads the model under its set-up";
      EXPECT_EQ(object->CountNodes(nullptr), 0);
    }
  }
  object->GetSetupJob().Wait(1);
  EXPECT_EQ(object->IsReady(), 0) << "ready is set by the hook, not by the worker";
  EXPECT_EQ(Frame(), "") << "the frame whose hook saw the job done";
  EXPECT_EQ(object->IsReady(), 1);
  EXPECT_EQ(object->CountNodes(nullptr), 4);
  EXPECT_EQ(Frame(), kFullFrame);
}

TEST_F(GameModelObjectTest, AKilledObjectDrawsNothingAtOnceAndIsGoneTwoFramesLater) {
  GameModelObject* object = Make();
  Frame();
  ASSERT_EQ(Frame(), kFullFrame);
  object->Kill();
  for (int32_t pass = 0; pass <= 18; ++pass) object->PrePhase3(pass);
  EXPECT_EQ(draw_.Take(), "") << "killed: nothing more in the same frame";
  EXPECT_EQ(Frame(), "");
  EXPECT_TRUE(object->IsDead());
  EXPECT_TRUE(IsChildOfManager(object));
  Frame();
  EXPECT_FALSE(IsChildOfManager(object)) << "freed by the second deletion pass";
}

TEST_F(GameModelObjectTest, AKilledObjectIsNotMarkedDeadUnderItsRunningSetUp) {
  GameModelObject* object = nullptr;
  {
    std::lock_guard<std::mutex> hold(KtResourceBuildLock());
    object = Make(1);
    object->Kill();
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(Frame(), "");
      EXPECT_FALSE(object->IsDead()) << "its job still sets the model up";
    }
  }
  object->GetSetupJob().Wait(1);
  EXPECT_EQ(Frame(), "");
  EXPECT_TRUE(object->IsDead());
  Frame();
  EXPECT_FALSE(IsChildOfManager(object));
}

TEST(GameModelNodeNames, ThePatternEndsTheNameOrThePartBeforeABar) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"ab", "ab", true},
      {"cab", "ab", true},
      {"aab", "ab", false},  // the second a is the mismatch: not tried as the pattern's start
      {"a|ab", "ab", true},
      {"ab|x", "ab", true},
      {"abc", "ab", false},
      {"abab", "ab", true},
      {"", "ab", false},
      {"ab", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GameModelObject::NodeNameMatches(c.name, c.pattern), c.matches) << c.name << " / " << c.pattern;
  }
}

TEST_F(GameModelObjectTest, FindNodesTellsWhetherEveryMatchFitted) {
  GameModelObject* object = Make();
  Kt2ModelSceneTreeNode* nodes[8] = {};
  struct Case {
    const char* pattern;
    int32_t capacity;
    int32_t result;
  };
  const Case cases[] = {
      {"", 0, 1}, {"", 1, 0}, {nullptr, 4, 1}, {nullptr, 3, 0}, {"ab", 2, 1}, {"ab", 1, 0}, {"root", 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(object->FindNodes(nodes, c.capacity, c.pattern), c.result)
        << (c.pattern != nullptr ? c.pattern : "null") << " capacity " << c.capacity;
  }
  EXPECT_EQ(object->CountNodes(nullptr), 4);
  EXPECT_EQ(object->CountNodes("ab"), 2);  // "a|ab" and "lab"; "aab" fails
  EXPECT_EQ(object->CountNodes(""), 0);
  ASSERT_EQ(object->FindNodes(nodes, 2, "ab"), 1);
  EXPECT_STREQ(nodes[0]->source->name, "a|ab");
  EXPECT_STREQ(nodes[1]->source->name, "lab");
}

TEST_F(GameModelObjectTest, NodeWorldMatricesAndAMissingName) {
  GameModelObject* object = Make();
  object->SetPosition({10.0f, 0.0f, 0.0f, 1.0f});
  KtMatrix out;
  out.m[3][0] = -7.0f;
  EXPECT_EQ(object->GetNodeWorldMatrix(&out, "no such node"), 0);
  EXPECT_EQ(out.m[3][0], -7.0f) << "a missing name leaves out untouched";
  EXPECT_EQ(object->GetNodeWorldMatrix(nullptr, "aab"), 0);
  ASSERT_EQ(object->GetNodeWorldMatrix(&out, "aab"), 1);
  EXPECT_NEAR(out.m[3][0], 11.0f, 1e-5f);
  EXPECT_NEAR(out.m[3][1], 2.0f, 1e-5f);
  EXPECT_NEAR(out.m[3][2], 3.0f, 1e-5f);

  // Turned by a quarter about the vertical, the node's yaw position turns with it.
  object->SetRotation({0.0f, 3.14159265f / 2.0f, 0.0f, 1.0f});
  KtVector at{};
  ASSERT_EQ(object->GetNodeYawPosition(&at, "aab"), 1);
  KtMatrix world;
  views_.view = 1;  // a fresh view: the matrix is composed again
  ASSERT_EQ(object->GetNodeWorldMatrix(&world, "aab"), 1);
  EXPECT_NEAR(at.x, world.m[3][0], 1e-4f);
  EXPECT_NEAR(at.y, world.m[3][1], 1e-4f);
  EXPECT_NEAR(at.z, world.m[3][2], 1e-4f);
}

TEST_F(GameModelObjectTest, NodeListOperations) {
  GameModelObject* object = Make();
  Kt2ModelSceneTreeNode* aab[1] = {};
  ASSERT_EQ(object->FindNodes(aab, 1, "aab"), 1);
  Kt2ModelSceneTreeNode* node = aab[0];
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->state & Kt2ModelSceneTreeNode::kOwnsLocal, 0u) << "a node of its own matrix";
  KtMatrix m{};
  struct Case {
    const char* name;
    int32_t result;
  };
  const Case refused[] = {
      {"offset", object->OffsetNodes(nullptr, 1, {1, 1, 1, 0})},
      {"matrices", object->SetNodeMatrices(aab, 0, m)},
      {"visible", object->SetNodesVisible(nullptr, 0, 1)},
      {"colour", object->SetNodesColor(nullptr, 1, {1, 1, 1, 1})},
      {"matrix", object->GetNodeMatrix(&m, aab, 0)},
  };
  for (const Case& c : refused) EXPECT_EQ(c.result, 0) << c.name << ": a null list or a zero count";

  ASSERT_EQ(object->OffsetNodes(aab, 1, {5.0f, 0.0f, 0.0f, 0.0f}), 1);
  EXPECT_FLOAT_EQ(node->local->m[3][0], 6.0f);
  EXPECT_NE(node->state & Kt2ModelSceneTreeNode::kLocalChanged, 0u);
  ASSERT_EQ(object->ResetNodeMatrices(aab, 1), 1);
  EXPECT_FLOAT_EQ(node->local->m[3][0], 1.0f) << "back to its rest matrix";
  ASSERT_EQ(object->GetNodeMatrix(&m, aab, 1), 1);
  EXPECT_FLOAT_EQ(m.m[3][1], 2.0f);

  ASSERT_EQ(object->SetNodesHidden(aab, 1, 0), 1);
  EXPECT_EQ(node->draw_flags & 0xC0000000u, Kt2ModelSceneTreeNode::kNeverDrawn);
  ASSERT_EQ(object->SetNodesHidden(aab, 1, 1), 1);
  EXPECT_EQ(node->draw_flags & 0xC0000000u, 0u);
  ASSERT_EQ(object->SetNodesVisible(aab, 1, 0), 1);
  EXPECT_EQ(node->draw_flags & Kt2ModelSceneTreeNode::kVisible, 0u);
  ASSERT_EQ(object->SetAllNodesVisible(1), 1);
  EXPECT_NE(node->draw_flags & Kt2ModelSceneTreeNode::kVisible, 0u);

  ASSERT_EQ(object->SetNodesColor(aab, 1, {0.5f, 0.25f, 1.0f, 0.75f}), 1);
  const Op::ModelMaterial* material =
      Op::AsGameMaterial(static_cast<const Kt2ModelMesh*>(node->attachments[0].item)->GetMaterial());
  ASSERT_NE(material, nullptr);
  EXPECT_FLOAT_EQ(material->GetFirstColour()[1], 0.25f);
  EXPECT_FLOAT_EQ(material->GetFirstColour()[3], 0.75f);
  ASSERT_EQ(object->ClearNodesColor(aab, 1), 1);
  EXPECT_FLOAT_EQ(material->GetFirstColour()[1], 1.0f);
}

TEST_F(GameModelObjectTest, PlaysTakeTheLightestLayerAndFadesSnapBelowOneIn256) {
  resource_.SetLayerCount(2);
  GameModelObject* object = Make();
  Kt2ModelAnimation* animation = object->GetAnimation();
  ASSERT_NE(animation, nullptr);
  object->PlayAnimation(nullptr, Kt2ModelAnimation::kLoop, 0.0f, -1.0f);
  EXPECT_EQ(object->GetCurrentLayer(), 0) << "no current layer: layer 0";
  EXPECT_FLOAT_EQ(animation->GetTrack(0)->time, 0.0f) << "a negative start frame: the first frame";
  object->PlayAnimation(nullptr, Kt2ModelAnimation::kLoop, 0.0f, 3.0f);
  EXPECT_EQ(object->GetCurrentLayer(), 1) << "layer 1 weighs less";
  EXPECT_FLOAT_EQ(animation->GetTrack(1)->weight, 1.0f);
  EXPECT_FLOAT_EQ(animation->GetTrack(0)->weight, 0.0f);
  EXPECT_FLOAT_EQ(animation->GetTrack(1)->time, 3.0f);

  // A fade of 10 frames onto layer 0, stepped by 5: half way.
  object->PlayAnimation(nullptr, Kt2ModelAnimation::kLoop, 10.0f, 0.0f);
  ASSERT_EQ(object->GetCurrentLayer(), 0);
  object->AddAnimationTime(5.0f);
  object->StepAnimationBlend();
  EXPECT_NEAR(animation->GetTrack(0)->weight, 0.5f, 1e-6f);
  EXPECT_NEAR(animation->GetTrack(1)->weight, 0.5f, 1e-6f);
  object->AddAnimationTime(5.0f);
  object->StepAnimationBlend();
  EXPECT_FLOAT_EQ(animation->GetTrack(0)->weight, 1.0f);
  EXPECT_FLOAT_EQ(animation->GetTrack(1)->weight, 0.0f);
  EXPECT_EQ(object->GetFadeLength(), 0.0f);

  // The other layer nearly weightless: the fade snaps at the next step.
  object->PlayAnimation(nullptr, Kt2ModelAnimation::kLoop, 100.0f, 0.0f);
  ASSERT_EQ(object->GetCurrentLayer(), 1);
  animation->GetTrack(0)->weight = 1.0f / 512.0f;
  object->AddAnimationTime(1.0f);
  object->StepAnimationBlend();
  EXPECT_FLOAT_EQ(animation->GetTrack(1)->weight, 1.0f);
  EXPECT_FLOAT_EQ(animation->GetTrack(0)->weight, 0.0f);

  object->StopAnimation();
  EXPECT_EQ(object->GetCurrentLayer(), -1);
  EXPECT_EQ(object->IsAnimationFinished(), 1);
}

TEST_F(GameModelObjectTest, WithOneLayerTheFadeIsIgnored) {
  GameModelObject* object = Make();
  object->PlayAnimation(nullptr, Kt2ModelAnimation::kOnce, 10.0f, 0.0f);
  EXPECT_EQ(object->GetFadeLength(), 0.0f);
  EXPECT_FLOAT_EQ(object->GetAnimation()->GetTrack(0)->weight, 1.0f);
  EXPECT_EQ(object->IsAnimationFinished(), 1) << "played once, no motion, frame 0";
  object->PlayAnimation(nullptr, Kt2ModelAnimation::kLoop, 0.0f, 0.0f);
  EXPECT_EQ(object->IsAnimationFinished(), 0) << "a loop never finishes";
}

TEST_F(GameModelObjectTest, EachPassMakesTheDrawOfItsRow) {
  struct Case {
    const char* name;
    std::function<void(GameModelObject*)> set;
    int32_t pass;
    const char* draws;
  };
  const Case cases[] = {
      {"pass 0: the shadow caster", nullptr, 0, "shadow"},
      {"pass 0 without the caster bit", [](GameModelObject* o) { o->ClearFlags(GameModelObject::kDrawShadowCaster); }, 0, ""},
      {"pass 0 with the early pass", [](GameModelObject* o) { o->SetEarlyPass(1); }, 0, ""},
      {"pass 1 without the early pass", nullptr, 1, ""},
      {"pass 1 with it", [](GameModelObject* o) { o->SetEarlyPass(1); }, 1, "draw"},
      {"pass 2", nullptr, 2, "draw"},
      {"pass 2 in a view of mask A", [](GameModelObject* o) { o->SetViewMaskA(1); }, 2, ""},
      {"pass 2 in the alt-draw mode", [](GameModelObject* o) { o->SetAltDrawMode(1); }, 2, ""},
      {"pass 2 concentration only", [](GameModelObject* o) { o->SetConcentrationOnly(1); }, 2, ""},
      {"pass 3: the flagged draw", nullptr, 3, "flagged"},
      {"pass 4: the HDR alpha layer", nullptr, 4, "hdr"},
      {"pass 4 alt mode", [](GameModelObject* o) { o->SetAltDrawMode(1); }, 4, "masked"},
      {"pass 4 alt mode and flag", [](GameModelObject* o) { o->SetAltDrawMode(1); o->SetAltDrawFlag(1); }, 4, ""},
      {"pass 4 with attachments", [](GameModelObject* o) { o->SetFlags(GameModelObject::kDrawAttachments); }, 4, "hdr,attachments"},
      {"pass 5", nullptr, 5, ""},
      {"pass 5 alt mode and flag", [](GameModelObject* o) { o->SetAltDrawMode(1); o->SetAltDrawFlag(1); }, 5, "masked"},
      {"pass 6", nullptr, 6, ""},
      {"pass 7: the alpha layer", nullptr, 7, "alpha"},
      {"pass 7 without bit 3", [](GameModelObject* o) { o->ClearFlags(GameModelObject::kDrawAlpha); }, 7, ""},
      {"pass 8 alt mode and flag", [](GameModelObject* o) { o->SetAltDrawMode(1); o->SetAltDrawFlag(1); }, 8, "masked"},
      {"pass 9 outside mask A", nullptr, 9, ""},
      {"pass 9 in mask A", [](GameModelObject* o) { o->SetViewMaskA(1); }, 9, "colour 2,overlay on,draw,overlay off"},
      {"pass 9 alt mode", [](GameModelObject* o) { o->SetViewMaskA(1); o->SetAltDrawMode(1); }, 9, "colour 2,overlay on,masked,overlay off"},
      {"pass 10 alt mode and flag", [](GameModelObject* o) { o->SetViewMaskA(1); o->SetAltDrawMode(1); o->SetAltDrawFlag(1); }, 10, "overlay on,masked,overlay off"},
      {"pass 11: the offscreen draw", nullptr, 11, "offscreen"},
      {"pass 11 nearer than its window", [](GameModelObject* o) { o->SetPass11Window(20.0f, 0.0f); }, 11, ""},
      {"pass 11 farther than its window", [](GameModelObject* o) { o->SetPass11Window(0.0f, 5.0f); }, 11, ""},
      {"pass 11 inside its window", [](GameModelObject* o) { o->SetPass11Window(5.0f, 20.0f); }, 11, "offscreen"},
      {"pass 12 not concentration only", nullptr, 12, ""},
      {"pass 12", [](GameModelObject* o) { o->SetConcentrationOnly(1); }, 12, "concentration0"},
      {"pass 14", [](GameModelObject* o) { o->SetConcentrationOnly(1); }, 14, "concentration2"},
      {"pass 15: bloom", nullptr, 15, "bloom"},
      {"pass 16 without the projection map", nullptr, 16, ""},
      {"pass 16 with it", [](GameModelObject* o) { o->GetProjectionMap().enabled = 1; }, 16, "projection"},
      {"pass 17", nullptr, 17, ""},
      {"hidden nearer than the hide-near distance", [](GameModelObject* o) { o->SetHideNearDistance(20.0f); }, 2, ""},
      {"a view outside the view mask", [](GameModelObject* o) { o->SetViewMask(2); }, 2, ""},
      {"not visible", [](GameModelObject* o) { o->ClearFlags(GameModelObject::kFlagShown); }, 3, ""},
  };
  for (const Case& c : cases) {
    GameModelObject* object = Make();
    object->SetPass9Color({2.0f, 2.0f, 2.0f, 1.0f});
    Frame();
    Frame();
    draw_.Take();
    if (c.set) c.set(object);
    object->PrePhase2();  // the projection map reaches the model, the matrix is fetched again
    object->PrePhase3(c.pass);
    EXPECT_EQ(draw_.Take(), c.draws) << c.name;
    object->Kill();
    Frame();
  }
}

TEST_F(GameModelObjectTest, ThePassNineColourIsAppliedOnTheWayInAndColourAOnTheWayOut) {
  GameModelObject* object = Make();
  object->SetViewMaskA(1);
  object->SetColor({3.0f, 3.0f, 3.0f, 1.0f});
  object->SetPass9Color({4.0f, 4.0f, 4.0f, 1.0f});
  Frame();
  draw_.Take();
  object->PrePhase2();
  object->PrePhase3(3);
  EXPECT_EQ(draw_.Take(), "colour 3,flagged") << "colour A changed";
  object->PrePhase3(9);
  EXPECT_EQ(draw_.Take(), "colour 4,overlay on,draw,overlay off");
  object->PrePhase3(9);
  EXPECT_EQ(draw_.Take(), "overlay on,draw,overlay off") << "B unchanged and pass 9 again";
  object->PrePhase3(15);
  EXPECT_EQ(draw_.Take(), "colour 3,bloom") << "back from pass 9";
  object->PrePhase3(15);
  EXPECT_EQ(draw_.Take(), "bloom");
}

TEST_F(GameModelObjectTest, ScreenPositionsComeFromTheProjectedTranslation) {
  GameModelObject* object = Make();
  object->SetPosition({0.5f, -0.5f, 0.0f, 1.0f});
  views_.depth = 1.0f;
  KtMatrix world;
  ASSERT_EQ(object->GetWorldMatrix(&world), 1);
  EXPECT_FLOAT_EQ(object->GetScreenPosition(0).x, 1440.0f);
  EXPECT_FLOAT_EQ(object->GetScreenPosition(0).y, 810.0f);
  EXPECT_FLOAT_EQ(object->GetScreenPosition(0).depth, 1.0f);
  // A w too near 0 counts as 0.001.
  views_.view = 2;
  views_.depth = 0.0f;
  object->GetWorldMatrix(&world);
  EXPECT_FLOAT_EQ(object->GetScreenPosition(2).depth, 0.001f);
  // A quarter turn about y: x runs along -z, scaled by 2 (scale first, translation last).
  object->SetRotation({0.0f, 3.14159265f / 2.0f, 0.0f, 1.0f});
  object->SetScale({2.0f, 2.0f, 2.0f, 1.0f});
  views_.view = 1;
  object->GetWorldMatrix(&world);
  EXPECT_NEAR(world.m[0][0], 0.0f, 1e-5f);
  EXPECT_NEAR(world.m[0][2], -2.0f, 1e-5f);
  EXPECT_NEAR(world.m[3][0], 0.5f, 1e-6f);
  // Facing the camera: the yaw follows the camera's plus 180 degrees.
  object->SetRotation({0.0f, 0.0f, 0.0f, 1.0f});
  object->SetFaceCamera(1);
  views_.yaw = 270.0f;
  views_.view = 0;
  object->GetWorldMatrix(&world);
  EXPECT_NEAR(world.m[0][0], 0.0f, 1e-5f);
  EXPECT_NEAR(world.m[0][2], -2.0f, 1e-5f) << "270 + 180 wraps to 90";
}

TEST_F(GameModelObjectTest, TheComponentDrawsReachTheModelsMeshesWherePlaced) {
  manager_->SetDraw(nullptr);
  GameModelObject* object = Make();
  RecordingMeshDrawer meshes;
  object->GetModel()->SetMeshDrawer(&meshes);
  object->SetPosition({4.0f, 0.0f, -2.0f, 1.0f});
  auto frame = [&] {
    server_->RunPhase2();
    object->PrePhase3(2);
    object->GetModel()->WaitJobs();
    return meshes.Take();
  };
  EXPECT_TRUE(frame().empty()) << "the start delay";
  std::vector<RecordingMeshDrawer::Draw> draws = frame();
  ASSERT_FALSE(draws.empty());
  bool root = false;
  for (const RecordingMeshDrawer::Draw& d : draws) {
    if (d.node != "crate_root") continue;
    root = true;
    EXPECT_NEAR(d.world.m[3][0], 4.0f, 1e-5f);
    EXPECT_NEAR(d.world.m[3][2], -2.0f, 1e-5f);
  }
  EXPECT_TRUE(root);
  object->Kill();
  EXPECT_TRUE(frame().empty());
  object->GetModel()->SetMeshDrawer(nullptr);
}

TEST_F(GameModelObjectTest, ASecondCreateDoesNothing) {
  int32_t children = 0;
  for (const KtTask* c = root_->GetFirstChild(); c != nullptr; c = c->GetNext()) ++children;
  EXPECT_EQ(GameModelManager::Create(root_), manager_);
  int32_t after = 0;
  for (const KtTask* c = root_->GetFirstChild(); c != nullptr; c = c->GetNext()) ++after;
  EXPECT_EQ(after, children);
  EXPECT_STREQ(manager_->GetName(), "GameModelManager");
  ASSERT_NE(manager_->GetLightManager(), nullptr);
  EXPECT_EQ(manager_->GetLightManager()->CountNodes(), 3) << "ambient, point and directional";
}

TEST_F(GameModelObjectTest, AFrameWithoutSeaModelsLeavesTheQueueEmptyWhileTheSeaRuns) {
  Make();
  Frame();
  Frame();
  EXPECT_EQ(manager_->GetSeaRenderer()->GetCount(), 0) << "the crate has no sea";
  KtDynamicPacketServer pool{1 << 22};
  KtDynamicPacket packet{"main", 0x10000};
  KtEnv env{"main", &packet};
  KtGraphicBindThread(&env, &packet, 0);
  env.BeginFrame();
  const uint32_t before = manager_->GetSeaPassCount();
  server_->RunPhase2();
  server_->RunPhase3(GameModelManager::kSeaPass);
  env.EndFrame();
  KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
  EXPECT_EQ(manager_->GetSeaPassCount(), before + 1);
  EXPECT_EQ(manager_->GetSeaRenderer()->GetCount(), 0);
  draw_.Take();
}

}  // namespace
