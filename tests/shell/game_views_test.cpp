#include "shell/game_views.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/draw_command.h"
#include "graphics/env.h"
#include "kernel/dynamic_packet.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace game_views_test {

namespace {

std::vector<std::string> GameViewsChildNames(const KtPassNode* parent) {
  std::vector<std::string> names;
  for (const KtPassNode* node = parent->first_child; node != nullptr; node = node->next_sibling)
    names.emplace_back(node->name);
  return names;
}

// The scene passes as they must stand in the tree: camera by camera, with 3DPP after TOUCHCHA.
std::vector<std::string> ExpectedSceneNames() {
  const char* const words[] = {"INIT", "SDW0",    "SDW1",     "OPAQ",      "PROJ", "SEA",       "TRAN",  "TRAN2",
                               "ANHD", "ANHD2",   "BLOOM",    "CONS_OPAQ", "CONS", "CONS_TRAN", "TOUCH", "TOUCHCHA",
                               "3DPP", "OPAQCHA", "OPAQCHA2", "3DUI",      "DISP", "POST"};
  std::vector<std::string> names;
  for (int camera = 0; camera < 3; ++camera)
    for (const char* word : words) names.push_back("CAMERA" + std::to_string(camera) + "_" + word);
  return names;
}

class GameViewsTest : public ::testing::Test {
 protected:
  GameViewsTest() : server_(1 << 20), packet_("main", 0x4000), env_("main", &packet_) {}

  void BeginFrame() { env_.BeginFrame(); }
  void EndFrame() {
    env_.EndFrame();
    server_.EndFrame();
  }

  KtDynamicPacketServer server_;
  KtDynamicPacket packet_;
  KtEnv env_;
  GameViews views_;
};

TEST_F(GameViewsTest, OneBuildMakesTheNamedNodesInCreationOrder) {
  BeginFrame();
  views_.BuildFramePassNodes(&env_);
  const KtPassNode* scene = env_.GetPassNode(kKtPassRender);
  const KtPassNode* screen = env_.GetPassNode(kKtPassDisplay);
  EXPECT_EQ(GameViewsChildNames(scene), ExpectedSceneNames());
  EXPECT_EQ(GameViewsChildNames(screen), (std::vector<std::string>{"DIVISION0", "DIVISION1", "DIVISION2", "DIVISION3", "FXAA",
                                                          "INTEGRATE", "DISPLAY", "DEBUG"}));
  // Nothing else of the environment's tree gained children.
  for (int32_t pass = 0; pass < kKtPassCount; ++pass) {
    if (pass != kKtPassRender && pass != kKtPassDisplay) {
      EXPECT_EQ(env_.GetPassNode(pass)->first_child, nullptr) << pass;
    }
  }

  for (const KtPassNode* node = scene->first_child; node != nullptr; node = node->next_sibling) {
    EXPECT_EQ(node->parent, scene);
    EXPECT_EQ(node->env, &env_);
    EXPECT_EQ(node->first_child, nullptr);
    EXPECT_EQ(node->commands.count, 0);
  }
  EndFrame();
}

TEST_F(GameViewsTest, EachNodeOrdersItsCommandsByItsPasssKind) {
  const struct {
    const char* word;
    int32_t kind;
  } scene[] = {{"INIT", 1},  {"SDW0", 0},      {"SDW1", 0},  {"OPAQ", 2},      {"PROJ", 2},     {"SEA", 2},
               {"TRAN", 1},  {"TRAN2", 1},     {"ANHD", 1},  {"ANHD2", 1},     {"BLOOM", 2},    {"CONS_OPAQ", 2},
               {"CONS", 0},  {"CONS_TRAN", 1}, {"TOUCH", 0}, {"TOUCHCHA", 2},  {"3DPP", 0},     {"OPAQCHA", 1},
               {"OPAQCHA2", 1}, {"3DUI", 0},   {"DISP", 1},  {"POST", 0}};
  const struct {
    const char* name;
    int32_t kind;
  } screen[] = {{"DIVISION0", 0}, {"DIVISION1", 0}, {"DIVISION2", 0}, {"DIVISION3", 0},
                {"FXAA", 0},      {"INTEGRATE", 1}, {"DISPLAY", 1},   {"DEBUG", 0}};
  BeginFrame();
  views_.BuildFramePassNodes(&env_);
  const KtPassNode* node = env_.GetPassNode(kKtPassRender)->first_child;
  for (int camera = 0; camera < 3; ++camera) {
    for (const auto& pass : scene) {
      const std::string name = "CAMERA" + std::to_string(camera) + "_" + pass.word;
      ASSERT_NE(node, nullptr) << name;
      EXPECT_EQ(node->name, name);
      EXPECT_EQ(node->sort_mode, pass.kind) << name;
      node = node->next_sibling;
    }
  }
  node = env_.GetPassNode(kKtPassDisplay)->first_child;
  for (const auto& pass : screen) {
    ASSERT_NE(node, nullptr) << pass.name;
    EXPECT_STREQ(node->name, pass.name);
    EXPECT_EQ(node->sort_mode, pass.kind) << pass.name;
    node = node->next_sibling;
  }
  // The kind decides the order: an OPAQ node plays smaller keys first, a TRAN
  // node larger keys first, a CONS node as recorded.
  for (KtPassNode* target : {views_.GetViewOpaqNode(0), views_.GetViewTranNode(0), views_.GetViewConsNode(0)})
    for (float key : {2.0f, -1.0f, 5.0f}) ASSERT_NE(env_.AddDrawCommand(target, key, 0), nullptr);
  const KtDrawCommandList list = env_.commands();
  KtEnv::GatherCommands(env_.root(), &list, 1);
  auto keys = [](const KtPassNode* n) {
    std::vector<float> out;
    if (n->sorted != nullptr) {
      for (int32_t i = 0; i < n->commands.count; ++i) out.push_back(n->sorted[i]->sort_key);
    } else {
      for (const KtDrawCommand* c = n->commands.first; c != nullptr; c = c->next) out.push_back(c->sort_key);
    }
    return out;
  };
  EXPECT_EQ(keys(views_.GetViewOpaqNode(0)), (std::vector<float>{-1.0f, 2.0f, 5.0f}));
  EXPECT_EQ(keys(views_.GetViewTranNode(0)), (std::vector<float>{5.0f, 2.0f, -1.0f}));
  EXPECT_EQ(keys(views_.GetViewConsNode(0)), (std::vector<float>{2.0f, -1.0f, 5.0f}));
  EndFrame();
}

TEST_F(GameViewsTest, GettersReachTheNodeOfTheirPassAndView) {
  BeginFrame();
  views_.BuildFramePassNodes(&env_);
  struct Case {
    KtPassNode* (GameViews::*getter)(int32_t) const;
    const char* word;
  };
  const Case cases[] = {
      {&GameViews::GetViewInitNode, "INIT"},          {&GameViews::GetViewSdw0Node, "SDW0"},
      {&GameViews::GetViewSdw1Node, "SDW1"},          {&GameViews::GetViewOpaqNode, "OPAQ"},
      {&GameViews::GetViewProjNode, "PROJ"},          {&GameViews::GetViewSeaNode, "SEA"},
      {&GameViews::GetViewTranNode, "TRAN"},          {&GameViews::GetViewTran2Node, "TRAN2"},
      {&GameViews::GetView3dppNode, "3DPP"},          {&GameViews::GetViewAnhdNode, "ANHD"},
      {&GameViews::GetViewAnhd2Node, "ANHD2"},        {&GameViews::GetViewBloomNode, "BLOOM"},
      {&GameViews::GetViewConsOpaqNode, "CONS_OPAQ"}, {&GameViews::GetViewConsNode, "CONS"},
      {&GameViews::GetViewConsTranNode, "CONS_TRAN"}, {&GameViews::GetViewTouchNode, "TOUCH"},
      {&GameViews::GetViewTouchchaNode, "TOUCHCHA"},  {&GameViews::GetViewOpaqchaNode, "OPAQCHA"},
      {&GameViews::GetViewOpaqcha2Node, "OPAQCHA2"},  {&GameViews::GetView3duiNode, "3DUI"},
      {&GameViews::GetViewDispNode, "DISP"},          {&GameViews::GetViewPostNode, "POST"},
  };
  static_assert(sizeof(cases) / sizeof(cases[0]) == kViewPassCount);
  for (const Case& c : cases) {
    for (int32_t view = 0; view < 3; ++view) {
      const KtPassNode* node = (views_.*c.getter)(view);
      ASSERT_NE(node, nullptr) << c.word << " " << view;
      EXPECT_EQ(std::string(node->name), "CAMERA" + std::to_string(view) + "_" + c.word);
    }
    for (int32_t view = 3; view < kGameViewSlotCount; ++view) EXPECT_EQ((views_.*c.getter)(view), nullptr);
  }
  const char* const divisions[] = {"DIVISION0", "DIVISION1", "DIVISION2", "DIVISION3"};
  for (int32_t i = 0; i < 4; ++i) EXPECT_STREQ(views_.GetDivisionNode(i)->name, divisions[i]);
  EXPECT_STREQ(views_.GetFxaaNode()->name, "FXAA");
  EXPECT_STREQ(views_.Get2DCamera()->name, "INTEGRATE");
  EXPECT_STREQ(views_.GetFront2DCamera()->name, "DISPLAY");
  EXPECT_STREQ(views_.GetDebugNode()->name, "DEBUG");
  EndFrame();
}

TEST_F(GameViewsTest, EveryFrameBuildsAFreshTreeWithoutGrowth) {
  int64_t first_used = -1;
  for (int frame = 0; frame < 5; ++frame) {
    BeginFrame();
    views_.BuildFramePassNodes(&env_);
    EXPECT_EQ(GameViewsChildNames(env_.GetPassNode(kKtPassRender)), ExpectedSceneNames()) << frame;
    EXPECT_EQ(GameViewsChildNames(env_.GetPassNode(kKtPassDisplay)).size(), 8u) << frame;
    // The slots follow this frame's tree, not an earlier one.
    EXPECT_EQ(views_.GetViewInitNode(0), env_.GetPassNode(kKtPassRender)->first_child);
    EXPECT_EQ(views_.GetDivisionNode(0), env_.GetPassNode(kKtPassDisplay)->first_child);
    // A frame's nodes cost the same frame memory every frame.
    if (first_used < 0) first_used = server_.GetUsedSize();
    EXPECT_EQ(server_.GetUsedSize(), first_used) << frame;
    EndFrame();
  }
}

TEST_F(GameViewsTest, BuildWithoutATreeLeavesEverySlotNull) {
  // No BeginFrame: the environment has no tree, and an earlier frame's nodes must not linger.
  BeginFrame();
  views_.BuildFramePassNodes(&env_);
  ASSERT_NE(views_.GetViewOpaqNode(1), nullptr);
  EndFrame();
  views_.BuildFramePassNodes(&env_);
  for (int32_t pass = 0; pass < kViewPassCount; ++pass)
    for (int32_t view = 0; view < 3; ++view) EXPECT_EQ(views_.GetViewPassNode(pass, view), nullptr);
  for (int32_t pass = 0; pass < kScreenPassCount; ++pass) EXPECT_EQ(views_.GetScreenPassNode(pass), nullptr);
  views_.BuildFramePassNodes(nullptr);
  EXPECT_EQ(views_.GetFxaaNode(), nullptr);
}

TEST_F(GameViewsTest, ViewsHoldTheirConstructionValues) {
  EXPECT_EQ(views_.GetViewCount(), 3);
  EXPECT_EQ(views_.IsViewTargetsOn(), 0);
  for (int32_t view = 0; view < kGameViewSlotCount; ++view) {
    EXPECT_EQ(views_.GetViewTarget(view), nullptr);
    EXPECT_EQ(views_.GetViewShapeSlot(view), -1);
    const ViewRegion& region = views_.GetViewRegion(view);
    EXPECT_EQ(region.full_screen, 1);
    const float corners[8] = {-960, -540, 960, -540, -960, 540, 960, 540};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(region.corners[i], corners[i]);
    EXPECT_EQ(region.has_region, 0);
    EXPECT_EQ(region.stencil_reference, 0);
  }
}

TEST_F(GameViewsTest, ProjectionGettersReadViewZeroAboveSevenAndResetEachFrame) {
  auto* camera = reinterpret_cast<KtCamera*>(&views_);  // only its address matters
  auto* fallback = reinterpret_cast<KtCamera*>(&env_);
  views_.SetViewCamera(0, 45.0f, 1.0f, 100.0f, camera);
  views_.SetViewCamera(7, 30.0f, 2.0f, 200.0f, nullptr);
  views_.SetViewCamera(8, 10.0f, 3.0f, 300.0f, fallback);  // ignored
  views_.SetViewFieldOfView(-1, 20.0f);                    // ignored
  struct Case {
    int32_t view;
    float fov, near_clip, far_clip;
    KtCamera* camera;
  };
  const Case cases[] = {
      {0, 45, 1, 100, camera},   {7, 30, 2, 200, fallback},     {8, 45, 1, 100, camera},
      {100, 45, 1, 100, camera}, {3, 60, 0.1f, 5000, fallback},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(views_.GetViewFieldOfView(c.view), c.fov) << c.view;
    EXPECT_EQ(views_.GetViewNearClip(c.view), c.near_clip) << c.view;
    EXPECT_EQ(views_.GetViewFarClip(c.view), c.far_clip) << c.view;
    EXPECT_EQ(views_.GetViewCamera(c.view, fallback), c.camera) << c.view;
  }
  views_.ResetViewProjections();
  for (int32_t view = 0; view < kGameViewSlotCount; ++view) {
    EXPECT_EQ(views_.GetViewFieldOfView(view), 60.0f);
    EXPECT_EQ(views_.GetViewNearClip(view), 0.1f);
    EXPECT_EQ(views_.GetViewFarClip(view), 5000.0f);
    EXPECT_EQ(views_.GetViewCamera(view, fallback), fallback);
  }
}

TEST_F(GameViewsTest, OutputTargetFollowsTheTargetsSwitch) {
  auto* own = reinterpret_cast<KtRenderTarget*>(&packet_);
  auto* display = reinterpret_cast<KtRenderTarget*>(&server_);
  views_.SetViewTarget(1, own);
  EXPECT_EQ(views_.GetViewOutputTarget(1, display), display);
  views_.SetViewTargetsOn(1);
  EXPECT_EQ(views_.GetViewOutputTarget(1, display), own);
  EXPECT_EQ(views_.GetViewOutputTarget(2, display), nullptr);
}

TEST_F(GameViewsTest, DisplayIsClearedUnlessViewsRenderIntoIt) {
  auto* target = reinterpret_cast<KtRenderTarget*>(&packet_);
  struct Case {
    int32_t targets_on;
    int32_t view_with_target;  // -1: none
    bool clear;
  };
  const Case cases[] = {
      {0, -1, true},  // no view exists
      {0, 7, false},  // the views draw into the display target and clear it themselves
      {1, 7, true},
      {1, -1, true},
  };
  for (const Case& c : cases) {
    GameViews views;
    views.SetViewTargetsOn(c.targets_on);
    if (c.view_with_target >= 0) views.SetViewTarget(c.view_with_target, target);
    EXPECT_EQ(views.NeedsDisplayClear(), c.clear) << c.targets_on << " " << c.view_with_target;
  }
}

TEST_F(GameViewsTest, FrameStartDropsTheShapeSlotsOfTheDrawnViews) {
  for (int32_t view = 0; view < kGameViewSlotCount; ++view) views_.SetViewShapeSlot(view, 5);
  views_.ResetFrameShapeSlots();
  for (int32_t view = 0; view < kGameViewSlotCount; ++view)
    EXPECT_EQ(views_.GetViewShapeSlot(view), view < 3 ? -1 : 5) << view;
}

}  // namespace

}  // namespace game_views_test
