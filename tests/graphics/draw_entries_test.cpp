// The draw entries over a fake game: which passes run, in which node, with
// which state, and how the draw switches latch.
#include "graphics/draw_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <thread>
#include <vector>

#include "graphics/env.h"
#include "kernel/dynamic_packet.h"

namespace {

const char* const kNodeNames[kKtDrawNodeCount] = {"INIT", "SDW0", "SDW1", "OPAQ", "PROJ", "SEA", "TRAN", "TRAN2",
                                                  "ANHD", "ANHD2", "BLOOM", "CONS_OPAQ", "CONS", "CONS_TRAN",
                                                  "OPAQCHA", "OPAQCHA2", "3DUI"};

int render_color, render_depth, touch_target, bloom_color, bloom_depth, output_target[3];

const char* TargetName(const void* t) {
  if (t == nullptr) return "none";
  if (t == &render_color) return "render";
  if (t == &touch_target) return "touch";
  if (t == &bloom_color) return "bloom";
  for (int v = 0; v < 3; ++v)
    if (t == &output_target[v]) return "output";
  return "?";
}

class FakeHost : public KtDrawEntryHost {
 public:
  explicit FakeHost(KtEnv* env) : env_(env) {}

  void BuildNodes() {
    for (int v = 0; v < 3; ++v)
      for (int n = 0; n < kKtDrawNodeCount; ++n) {
        names_[v][n] = "CAMERA" + std::to_string(v) + "_" + kNodeNames[n];
        nodes_[v][n] = env_->CreateNode(env_->GetPassNode(kKtPassRender), names_[v][n].c_str());
      }
  }

  int32_t GetViewCount() override { return view_count; }
  bool IsViewDrawn(int32_t view) override { return view != hidden_view; }
  void SetCurrentView(int32_t view, int32_t drawn) override {
    events.push_back("view " + std::to_string(view) + " drawn " + std::to_string(drawn));
  }
  void GetViewStencil(int32_t view, int32_t* enable, int32_t* reference) override {
    *enable = 1;
    *reference = 10 + view;
  }
  void GetViewProjection(int32_t, float* fov, float* near_z, float* far_z) override {
    *fov = 50.0f;
    *near_z = 1.0f;
    *far_z = 100.0f;
  }
  bool GetViewMatrices(int32_t, KtMatrix*, KtMatrix*) override { return false; }
  KtPassNode* GetViewNode(int32_t view, KtDrawEntryNode node) override { return nodes_[view][node]; }
  void* GetViewOutputTarget(int32_t view) override { return &output_target[view]; }
  void* GetRenderColorTarget() override { return &render_color; }
  void* GetRenderDepthTarget() override { return &render_depth; }

  // "pass node target0 stencil depth-write", the state each pass runs with.
  void RunPhase3(int32_t pass) override {
    const KtRenderState* s = env_->state();
    const KtFixedState* f = s->fixed();
    const char* node = s->pass_node != nullptr ? s->pass_node->name : "none";
    std::string line = "pass " + std::to_string(pass) + " " + node + " " + TargetName(s->render_target(0));
    if (f->bytes[1] & 1) line += " stencil" + std::to_string(f->bytes[20]);
    if (!(f->bytes[0] & 2)) line += " nowrite";
    events.push_back(line);
    callbacks[pass] = s->draw_callback();
  }

  bool HasShadowServer() override { return shadows; }
  void ShadowFrameBegin() override { events.push_back("shadow begin"); }
  void ShadowUpdate(int32_t view) override { events.push_back("shadow update " + std::to_string(view)); }
  void ShadowMapSetup() override { events.push_back("shadow map setup"); }
  void ShadowDepthPass(int32_t view) override { events.push_back("shadow depth " + std::to_string(view)); }
  bool IsTouchFilterActive() override { return touch; }
  void* GetTouchFilterTarget() override { return &touch_target; }
  bool IsBloomActive() override { return bloom; }
  void* GetBloomColorTarget() override { return &bloom_color; }
  void* GetBloomDepthTarget() override { return &bloom_depth; }
  bool ClearBloomColor(KtPassNode* node, float sort_key) override {
    events.push_back(std::string("bloom colour clear ") + (node != nullptr ? node->name : "none") +
                     (sort_key == FLT_MAX ? " first" : " later"));
    return game_bloom_clear;
  }
  bool IsConcentrationActive() override { return concentration; }
  void OffscreenPass() override { events.push_back("offscreen"); }

  int32_t view_count = 1;
  int32_t hidden_view = -1;
  bool shadows = true, touch = false, bloom = false, concentration = false, game_bloom_clear = false;
  std::vector<std::string> events;
  // The draw callback a pass's own draws would get, by pass.
  KtDrawCallback callbacks[32] = {};

 private:
  KtEnv* env_;
  std::string names_[3][kKtDrawNodeCount];
  KtPassNode* nodes_[3][kKtDrawNodeCount] = {};
};

class DrawEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KtResetDrawSwitches();
    env_.BeginFrame();
    host_.BuildNodes();
  }
  void TearDown() override {
    env_.EndFrame();
    KtResetDrawSwitches();
  }
  // One frame's events.
  std::vector<std::string> Frame() {
    host_.events.clear();
    KtDrawEntries(&env_, &host_);
    return host_.events;
  }
  static bool Has(const std::vector<std::string>& events, const std::string& event) {
    for (const std::string& e : events)
      if (e == event) return true;
    return false;
  }

  KtDynamicPacketServer pool_{1 << 20};
  KtDynamicPacket packet_{"main", 0x10000};
  KtEnv env_{"main", &packet_};
  FakeHost host_{&env_};
};

TEST_F(DrawEntriesTest, AViewRunsItsPassesInOrderWithTheirNodesAndState) {
  host_.touch = true;
  host_.bloom = true;
  env_.SetPassNode(env_.GetPassNode(kKtPassDebug));
  EXPECT_EQ(Frame(), (std::vector<std::string>{
                         "shadow begin",
                         "view 0 drawn 0",
                         "offscreen",
                         "shadow update 0",
                         "pass 0 CAMERA0_SDW0 render",
                         "shadow map setup",
                         "shadow depth 0",
                         "pass 1 CAMERA0_OPAQ render stencil10 nowrite",
                         "pass 2 CAMERA0_OPAQ render stencil10",
                         "pass 16 CAMERA0_PROJ touch nowrite",
                         "pass 3 CAMERA0_SEA render",
                         "pass 4 CAMERA0_TRAN render stencil10 nowrite",
                         "pass 5 CAMERA0_TRAN2 render stencil10 nowrite",
                         "pass 7 CAMERA0_ANHD render stencil10 nowrite",
                         "pass 8 CAMERA0_ANHD2 render stencil10 nowrite",
                         "bloom colour clear CAMERA0_BLOOM first",
                         "pass 15 CAMERA0_BLOOM bloom",
                         "pass 9 CAMERA0_OPAQCHA output stencil10",
                         "pass 10 CAMERA0_OPAQCHA2 output stencil10",
                         "pass 17 CAMERA0_3DUI output stencil10",
                         // Pass 18 keeps the node the outer state had.
                         "pass 18 DEBUG render",
                     }));
  // The touch filter's and the bloom's clears: the largest key, clear callbacks.
  const KtPassNode* init = host_.GetViewNode(0, kKtDrawNodeInit);
  ASSERT_EQ(env_.commands().count, 2);
  const KtDrawCommand* touch_clear = env_.commands().first;
  EXPECT_EQ(touch_clear->node, init);
  EXPECT_EQ(touch_clear->sort_key, FLT_MAX);
  EXPECT_EQ(touch_clear->callback, &KtEngineClearColorCallback);
  EXPECT_EQ(touch_clear->pipeline->targets->clear_color, 0xFF000000u);
  const KtDrawCommand* bloom_clear = touch_clear->next;
  EXPECT_EQ(bloom_clear->node, host_.GetViewNode(0, kKtDrawNodeBloom));
  EXPECT_EQ(bloom_clear->callback, &KtEngineClearColorDepthCallback);
  EXPECT_EQ(bloom_clear->pipeline->targets->targets[kKtRenderTargetDepth], &bloom_depth);
  // The state is back as it was.
  EXPECT_EQ(env_.state_depth(), 0);
  EXPECT_EQ(env_.state()->pass_node, env_.GetPassNode(kKtPassDebug));
}

// The passes that clear their target first (the touch filter's, the bloom's)
// hand their tasks the default draw callback: a draw left with the clear's
// would clear the target again instead of drawing into it.
TEST_F(DrawEntriesTest, PassesThatClearFirstDrawWithTheDefaultCallback) {
  host_.touch = true;
  host_.bloom = true;
  Frame();
  EXPECT_EQ(host_.callbacks[16], &KtEngineDefaultDrawCallback);
  EXPECT_EQ(host_.callbacks[15], &KtEngineDefaultDrawCallback);
  EXPECT_EQ(host_.callbacks[2], &KtEngineDefaultDrawCallback);
}

// The game's screen pass clears the bloom target's colour ahead of the pass's
// draws; the entries then clear only its depth. Without it they clear both.
TEST_F(DrawEntriesTest, TheBloomPassTakesTheGamesColourClear) {
  host_.bloom = true;
  for (const bool game : {true, false}) {
    SCOPED_TRACE(game ? "the game's clear" : "the entries' clear");
    host_.game_bloom_clear = game;
    env_.EndFrame();
    env_.BeginFrame();
    const std::vector<std::string> events = Frame();
    const auto asked = std::find(events.begin(), events.end(), "bloom colour clear CAMERA0_BLOOM first");
    ASSERT_NE(asked, events.end());
    EXPECT_EQ(*(asked + 1), "pass 15 CAMERA0_BLOOM bloom");
    ASSERT_EQ(env_.commands().count, 1);
    const KtDrawCommand* clear = env_.commands().first;
    EXPECT_EQ(clear->node, host_.GetViewNode(0, kKtDrawNodeBloom));
    EXPECT_EQ(clear->sort_key, FLT_MAX);
    EXPECT_EQ(clear->callback, game ? &KtEngineClearDepthCallback : &KtEngineClearColorDepthCallback);
    EXPECT_EQ(clear->pipeline->targets->targets[kKtRenderTargetDepth], &bloom_depth);
  }
  // Switched off (switch 8), the bloom pass asks nothing.
  KtSetDrawSwitch(8, 0);
  KtLatchDrawSwitches();
  EXPECT_FALSE(Has(Frame(), "bloom colour clear CAMERA0_BLOOM first"));
}

TEST_F(DrawEntriesTest, ConcentrationViewReplacesPassesOneAndThree) {
  host_.concentration = true;
  const std::vector<std::string> events = Frame();
  EXPECT_FALSE(Has(events, "pass 1 CAMERA0_OPAQ render stencil10 nowrite"));
  EXPECT_FALSE(Has(events, "pass 3 CAMERA0_SEA render"));
  EXPECT_TRUE(Has(events, "pass 12 CAMERA0_CONS_OPAQ render stencil10"));
  EXPECT_TRUE(Has(events, "pass 13 CAMERA0_CONS render stencil10 nowrite"));
  EXPECT_TRUE(Has(events, "pass 14 CAMERA0_CONS_TRAN render stencil10 nowrite"));
}

TEST_F(DrawEntriesTest, HiddenViewsDoNotCountAndOnlyViewZeroRunsTheOffscreenPass) {
  host_.view_count = 3;
  host_.hidden_view = 1;
  std::vector<std::string> views;
  for (const std::string& e : Frame())
    if (e.rfind("view", 0) == 0 || e == "offscreen") views.push_back(e);
  EXPECT_EQ(views, (std::vector<std::string>{"view 0 drawn 0", "offscreen", "view 2 drawn 1"}));
  KtSetDrawSwitch(7, 0);
  Frame();  // latched at the end of this frame
  EXPECT_FALSE(Has(Frame(), "offscreen"));
}

TEST_F(DrawEntriesTest, ShadowSwitchLatchesAfterTheFrameAndClearsTheMapOnce) {
  struct Step {
    const char* name;
    bool update, pass0, depth, setup;
  } const steps[] = {
      {"frame N (switched off during it)", true, true, true, true},
      {"frame N + 1: only the map's clear", false, false, false, true},
      {"frame N + 2: nothing", false, false, false, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (&step == &steps[0]) KtSetDrawSwitch(0, 0);
    const std::vector<std::string> events = Frame();
    EXPECT_EQ(Has(events, "shadow update 0"), step.update);
    EXPECT_EQ(Has(events, "pass 0 CAMERA0_SDW0 render"), step.pass0);
    EXPECT_EQ(Has(events, "shadow depth 0"), step.depth);
    EXPECT_EQ(Has(events, "shadow map setup"), step.setup);
  }
  EXPECT_EQ(KtGetDrawSwitchLatched(0), 0);

  // Off and on again within one frame changes nothing.
  KtResetDrawSwitches();
  KtSetDrawSwitch(4, 0);
  KtSetDrawSwitch(4, 1);
  Frame();
  EXPECT_EQ(KtGetDrawSwitchLatched(4), 1);
  EXPECT_EQ(KtGetDrawSwitchWentOff(4), 0);
  EXPECT_TRUE(Has(Frame(), "pass 4 CAMERA0_TRAN render stencil10 nowrite"));
}

// The logic thread sets switches while the window thread latches them (the
// thread sanitizer flags a plain store here); the last value set is latched.
TEST_F(DrawEntriesTest, SwitchesSetOnAnotherThreadAreLatchedWhole) {
  KtResetDrawSwitches();
  std::thread logic([] {
    for (int32_t i = 0; i < 2000; ++i) KtSetDrawSwitch(5, i & 1);
    KtSetDrawSwitch(5, 0);
  });
  for (int32_t i = 0; i < 2000; ++i) KtLatchDrawSwitches();
  logic.join();
  KtLatchDrawSwitches();
  EXPECT_EQ(KtGetDrawSwitchLatched(5), 0);
  EXPECT_EQ(KtGetDrawSwitch(5), 0);
  KtResetDrawSwitches();
}

TEST_F(DrawEntriesTest, WithoutAShadowServerPassZeroStillRuns) {
  host_.shadows = false;
  const std::vector<std::string> events = Frame();
  EXPECT_TRUE(Has(events, "pass 0 CAMERA0_SDW0 render"));
  EXPECT_FALSE(Has(events, "shadow update 0"));
  EXPECT_FALSE(Has(events, "shadow map setup"));
  EXPECT_FALSE(Has(events, "shadow begin"));
}

}  // namespace
