#include "shell/view_target_clear.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "graphics/draw_command.h"
#include "graphics/env.h"
#include "kernel/dynamic_packet.h"

namespace {

class ViewTargetClearTest : public ::testing::Test {
 protected:
  ViewTargetClearTest() : server_(1 << 20), packet_("main", 0x4000), env_("main", &packet_) {
    env_.BeginFrame();
    views_.BuildFramePassNodes(&env_);
  }
  ~ViewTargetClearTest() override {
    env_.EndFrame();
    server_.EndFrame();
  }

  // Only the addresses of the targets matter here.
  KtRenderTarget* color_ = reinterpret_cast<KtRenderTarget*>(&color_storage_);
  KtRenderTarget* depth_ = reinterpret_cast<KtRenderTarget*>(&depth_storage_);
  int color_storage_ = 0, depth_storage_ = 0;
  KtDynamicPacketServer server_;
  KtDynamicPacket packet_;
  KtEnv env_;
  GameViews views_;
};

TEST_F(ViewTargetClearTest, ClearColourBytesAreRedGreenBlueAlphaLowestFirst) {
  float rgba[4];
  ClearColorToFloats(0x80000000u, rgba);
  EXPECT_EQ(rgba[0], 0.0f);
  EXPECT_EQ(rgba[1], 0.0f);
  EXPECT_EQ(rgba[2], 0.0f);
  EXPECT_FLOAT_EQ(rgba[3], 128.0f / 255.0f);
  ClearColorToFloats(0x00FF33FFu, rgba);
  EXPECT_EQ(rgba[0], 1.0f);
  EXPECT_FLOAT_EQ(rgba[1], 0x33 / 255.0f);
  EXPECT_EQ(rgba[2], 1.0f);
  EXPECT_EQ(rgba[3], 0.0f);
}

TEST_F(ViewTargetClearTest, ViewClearLandsFirstAtItsInitNodeWithItsTargets) {
  const KtRenderState* before = env_.state();
  const KtDrawCommand* command = ClearViewTargetFull(views_, 1, &env_, color_, depth_, 0x80000000u, 1);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->node, views_.GetViewInitNode(1));
  EXPECT_EQ(command->sort_key, FLT_MAX);
  EXPECT_EQ(command->callback, &KtEngineClearColorDepthCallback);
  EXPECT_EQ(command->pipeline->targets->targets[kKtRenderTargetColor0], color_);
  EXPECT_EQ(command->pipeline->targets->targets[kKtRenderTargetDepth], depth_);
  EXPECT_EQ(command->pipeline->targets->clear_color >> 24, 128u);
  EXPECT_EQ(env_.state(), before);  // the caller's state is untouched
  EXPECT_EQ(env_.state_depth(), 0);

  // Clear flag 0: depth and stencil only, the colour stays.
  command = ClearViewTargetFull(views_, 2, &env_, color_, depth_, 0x80000000u, 0);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->callback, &KtEngineClearDepthCallback);
  EXPECT_EQ(command->pipeline->targets->targets[kKtRenderTargetColor0], nullptr);

  // Views without nodes this frame, or out of range, record nothing.
  EXPECT_EQ(ClearViewTargetFull(views_, 3, &env_, color_, depth_, 0, 1), nullptr);
  EXPECT_EQ(ClearViewTargetFull(views_, 8, &env_, color_, depth_, 0, 1), nullptr);
  EXPECT_EQ(env_.commands().count, 2);
}

TEST_F(ViewTargetClearTest, DisplayClearOnlyWhenTheViewsDoNotCoverTheDisplay) {
  KtPassNode* screen_root = env_.GetPassNode(kKtPassDisplay);
  // No view exists yet: cleared.
  const KtDrawCommand* command = RecordDisplayClear(views_, &env_, screen_root, color_, depth_, 0x80000000u);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->node, screen_root);
  EXPECT_EQ(command->sort_key, FLT_MAX);
  // A view draws straight into the display target: it clears it itself.
  views_.SetViewTarget(0, color_);
  EXPECT_EQ(RecordDisplayClear(views_, &env_, screen_root, color_, depth_, 0x80000000u), nullptr);
  // Views into their own targets: the display is cleared again.
  views_.SetViewTargetsOn(1);
  EXPECT_NE(RecordDisplayClear(views_, &env_, screen_root, color_, depth_, 0x80000000u), nullptr);
  EXPECT_EQ(env_.commands().count, 2);
}

}  // namespace
