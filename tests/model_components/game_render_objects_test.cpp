// The render manager's objects beside the offscreen manager: the bloom
// manager (half-size targets, the mode taking effect on the window thread),
// the screen-pass object as the render manager owns it, and the deferred
// stores the logic thread's setters post.
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cstring>

#include "graphics/env.h"
#include "graphics/render_state.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "kernel/window_command_poster.h"
#include "kernel/window_post_batch.h"
#include "model_components/bloom_ndr_manager.h"
#include "model_components/deferred_setters.h"
#include "model_components/game_render_manager.h"
#include "model_components/game_screen_pass.h"
#include "model_components/shadow_server.h"
#include "support/holding_poster.h"
#include "support/render_engine.h"

namespace {

class GameRenderObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    q7test::RenderEngineParts parts;
    parts.engine_server = true;
    ASSERT_TRUE(engine_.Start("GameRenderObjects", platform::GpuBackendKind::kNull, parts));
    KtSetWindowCommandPoster(&poster_);
  }
  void TearDown() override {
    KtSetWindowCommandPoster(nullptr);
    engine_.Stop();
  }
  q7test::RenderEngine engine_;
  q7test::HoldingPoster poster_;
};

TEST_F(GameRenderObjects, TheManagerIsMadeOnceWithItsScreenPassAndHalfSizeBloomTargets) {
  engine_.server()->SetDisplaySize(1921, 1081);
  GameRenderManager* manager = GameRenderManager::Create();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(GameRenderManager::Create(), manager);
  ASSERT_NE(manager->GetScreenPass(), nullptr);
  EXPECT_TRUE(manager->GetScreenPass()->HasShaders());
  EXPECT_EQ(manager->GetScreenPass()->enabled, 1);
  EXPECT_EQ(manager->GetScreenPass()->GetColorTarget(), nullptr);
  BloomNdrManager* bloom = manager->GetBloomManager();
  ASSERT_NE(bloom, nullptr);
  EXPECT_STREQ(bloom->GetName(), "BloomNdrManager");
  ASSERT_NE(bloom->GetColorTarget(), nullptr);
  ASSERT_NE(bloom->GetDepthTarget(), nullptr);
  EXPECT_STREQ(bloom->GetColorTarget()->GetName(), "BloomNdr Color");
  EXPECT_STREQ(bloom->GetDepthTarget()->GetName(), "BloomNdr Depth");
  for (KtRenderTarget* target : {bloom->GetColorTarget(), bloom->GetDepthTarget()}) {
    EXPECT_EQ(target->GetWidth(), 960);
    EXPECT_EQ(target->GetHeight(), 540);
  }
  EXPECT_EQ(bloom->GetDepthTarget()->GetKind(), kKtRenderTargetKindDepth);
  GameRenderManager::Destroy();
  EXPECT_EQ(GameRenderManager::GetInstance(), nullptr);
  EXPECT_EQ(Op::ShadowServer::GetInstance(), nullptr);
}

// The draw entries' bloom pass as the render manager answers it: off while the
// mode in effect is 0; on, its colour clear is the screen pass's, into the
// bloom colour target alone, to opaque black, ahead of the pass's draws.
TEST_F(GameRenderObjects, TheBloomPassDrawsWhileItsModeIsOnAndTheScreenPassClearsIt) {
  engine_.server()->SetDisplaySize(640, 360);
  GameRenderManager* manager = GameRenderManager::Create();
  ASSERT_NE(manager, nullptr);
  BloomNdrManager* bloom = manager->GetBloomManager();
  ASSERT_NE(bloom, nullptr);
  EXPECT_FALSE(manager->IsBloomActive());
  bloom->SetModeNow(1);
  EXPECT_TRUE(manager->IsBloomActive());
  EXPECT_EQ(manager->GetBloomColorTarget(), bloom->GetColorTarget());
  EXPECT_EQ(manager->GetBloomDepthTarget(), bloom->GetDepthTarget());

  KtDynamicPacketServer pool(1 << 20);
  KtDynamicPacket packet("main", 0x10000);
  KtEnv env("main", &packet);
  env.BeginFrame();
  KtPassNode* node = env.CreateNode(env.GetPassNode(kKtPassRender), "CAMERA0_BLOOM");
  ASSERT_TRUE(manager->ClearBloomColor(env, node, FLT_MAX));
  EXPECT_EQ(manager->GetScreenPass()->GetColorTarget(), bloom->GetColorTarget());
  ASSERT_EQ(env.commands().count, 1);
  const KtDrawCommand* clear = env.commands().first;
  EXPECT_EQ(clear->node, node);
  EXPECT_EQ(clear->sort_key, FLT_MAX);
  EXPECT_EQ(clear->callback, &KtEngineClearColorCallback);
  EXPECT_EQ(clear->pipeline->targets->clear_color, 0xFF000000u);
  EXPECT_EQ(clear->pipeline->targets->targets[kKtRenderTargetColor0], bloom->GetColorTarget());
  EXPECT_EQ(clear->pipeline->targets->targets[kKtRenderTargetDepth], nullptr);
  EXPECT_EQ(env.state_depth(), 0);
  env.EndFrame();

  bloom->SetModeNow(0);
  EXPECT_FALSE(manager->IsBloomActive());
  GameRenderManager::Destroy();
}

TEST_F(GameRenderObjects, ABloomManagerWithoutADisplayHasNoTargets) {
  BloomNdrManager bloom(nullptr, 1, 1081);
  EXPECT_EQ(bloom.GetColorTarget(), nullptr);
  EXPECT_EQ(bloom.GetDepthTarget(), nullptr);
}

TEST_F(GameRenderObjects, TheBloomModeTakesEffectAtTheWindowThreadsNextFrame) {
  BloomNdrManager bloom(nullptr, 64, 64);
  bloom.SetMode(0);  // already requested and in effect
  EXPECT_EQ(poster_.size(), 0u);
  bloom.SetMode(2);
  EXPECT_EQ(bloom.GetRequestedMode(), 2);
  EXPECT_EQ(bloom.GetMode(), 0);  // the frame in progress keeps its mode
  EXPECT_EQ(poster_.size(), 1u);
  bloom.SetMode(2);  // requested, not yet in effect: posted again
  EXPECT_EQ(poster_.size(), 2u);
  poster_.RunAll();
  EXPECT_EQ(bloom.GetMode(), 2);
  bloom.SetMode(2);
  EXPECT_EQ(poster_.size(), 0u);
  // Asked back before the window thread ran: the last request wins.
  bloom.SetMode(1);
  bloom.SetMode(0);
  poster_.RunAll();
  EXPECT_EQ(bloom.GetMode(), 0);
  EXPECT_EQ(bloom.GetRequestedMode(), 0);
  bloom.SetModeNow(3);
  EXPECT_EQ(bloom.GetMode(), 3);
  EXPECT_EQ(poster_.size(), 0u);
  bloom.PostMode();
  EXPECT_EQ(poster_.size(), 1u);
}

// A sprite-like target of the deferred stores.
struct Target {
  int32_t flag = 0;
  float size[3] = {0, 0, 0};
  KtVector colour{0, 0, 0, 0};
  int32_t pairs[2][2] = {{0, 0}, {0, 0}};
  KtVector corners[4] = {};
  int32_t requested = 0, mode = 0;
};

TEST_F(GameRenderObjects, DeferredStoresLandOnlyWhenTheWindowThreadRunsThem) {
  Target t;
  Op::PostDeferredStore(&t.flag, int32_t{7});
  Op::PostDeferredStore<float, 2>(&t.size[0], std::array<float, 2>{640.0f, 360.0f});
  Op::PostDeferredStore(&t.colour, KtVector{1, 0.5f, 0.25f, 1});
  Op::PostDeferredPair(t.pairs, 2, 1, int32_t{1}, int32_t{0x3F800000});
  Op::PostDeferredVector4(&t.corners, 2, KtVector{2, 2, 2, 2});
  Op::PostDeferredStoreBoth(&t.requested, &t.mode, int32_t{5});
  EXPECT_EQ(poster_.size(), 6u);
  EXPECT_EQ(t.flag, 0);
  EXPECT_EQ(t.size[0], 0.0f);
  EXPECT_EQ(t.mode, 0);
  poster_.RunAll();
  EXPECT_EQ(t.flag, 7);
  EXPECT_EQ(t.size[0], 640.0f);
  EXPECT_EQ(t.size[1], 360.0f);
  EXPECT_EQ(t.size[2], 0.0f);  // only the two given
  EXPECT_EQ(t.colour.y, 0.5f);
  EXPECT_EQ(t.pairs[1][0], 1);
  EXPECT_EQ(t.pairs[1][1], 0x3F800000);
  EXPECT_EQ(t.pairs[0][1], 0);
  EXPECT_EQ(t.corners[2].x, 2.0f);
  EXPECT_EQ(t.corners[1].x, 0.0f);
  EXPECT_EQ(t.requested, 5);
  EXPECT_EQ(t.mode, 5);

  // A negative index sets all four vectors; what lies outside posts nothing.
  Op::PostDeferredVector4(&t.corners, -1, KtVector{3, 3, 3, 3});
  Op::PostDeferredVector4(&t.corners, 4, KtVector{9, 9, 9, 9});
  Op::PostDeferredPair(t.pairs, 2, 2, int32_t{9}, int32_t{9});
  Op::PostDeferredPair(t.pairs, 2, -1, int32_t{9}, int32_t{9});
  Op::PostDeferredStore(static_cast<int32_t*>(nullptr), int32_t{9});
  EXPECT_EQ(poster_.size(), 1u);
  poster_.RunAll();
  for (const KtVector& v : t.corners) EXPECT_EQ(v.w, 3.0f);
  EXPECT_EQ(t.pairs[1][0], 1);
}

TEST_F(GameRenderObjects, DeferredStoresKeepTheirOrderInsideAnOpenBatch) {
  Target t;
  {
    KtWindowPostBatch batch;
    Op::PostDeferredStore(&t.flag, int32_t{1});
    Op::PostDeferredStore(&t.flag, int32_t{2});
    EXPECT_EQ(poster_.size(), 0u);  // kept until the batch closes
  }
  poster_.RunAll();
  EXPECT_EQ(t.flag, 2);
}

}  // namespace
