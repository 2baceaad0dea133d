// The graphics side of the game server's bridge entries.
#include "graphics/env_bridge.h"

#include <gtest/gtest.h>

#include "graphics/env.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/graphics_install.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_bridge.h"

namespace {

class EnvBridgeTest : public ::testing::Test {
 protected:
  EnvBridgeTest() : server_(1 << 20), packet_("main", 0x10000), env_("main", &packet_) {}
  void SetUp() override {
    ASSERT_EQ(KtDynamicPacketServer::GetInstance(), &server_);
    env_.BeginFrame();
  }

  KtDynamicPacketServer server_;
  KtDynamicPacket packet_;
  KtEnv env_;
  char frame_ = 0, display_ = 0, depth_ = 0;
};

TEST_F(EnvBridgeTest, LetterboxRecordsAClearAndTheInsetRectangle) {
  const KtRenderState* before = env_.state();
  KtGraphicsDrawLetterbox(&env_, &frame_, &display_, 0.25f, 0.0f);
  EXPECT_EQ(env_.state(), before);  // the state is saved and restored
  EXPECT_EQ(env_.state_depth(), 0);

  const KtDrawCommandList& commands = env_.commands();
  ASSERT_EQ(commands.count, 2);
  KtPassNode* term = env_.GetPassNode(kKtPassSystemTerm);
  const KtDrawCommand* clear = commands.first;
  const KtDrawCommand* draw = clear->next;
  EXPECT_EQ(clear->node, term);
  EXPECT_EQ(draw->node, term);
  EXPECT_EQ(clear->callback, &KtEngineClearColorCallback);
  EXPECT_EQ(draw->callback, &KtGraphicsLetterboxCallback);
  for (const KtDrawCommand* command : {clear, draw}) {
    const KtRenderState* state = command->state;
    EXPECT_EQ(state->render_targets[kKtRenderTargetColor0], &display_);
    for (int32_t slot = 1; slot < kKtRenderTargetSlots; ++slot) EXPECT_EQ(state->render_targets[slot], nullptr);
    for (float channel : state->clear_color) EXPECT_EQ(channel, 0.0f);
    EXPECT_EQ(state->depth_test, 0);
    EXPECT_EQ(state->depth_compare, 7);
    EXPECT_EQ(state->depth_write, 0);
  }
  ASSERT_EQ(draw->payload_size, sizeof(KtLetterboxDraw));
  const auto* payload = static_cast<const KtLetterboxDraw*>(draw->payload());
  EXPECT_EQ(payload->texture, &frame_);
  const KtLetterboxVertex expected[4] = {{-0.75f, 1.0f, 0.0f, 0.0f, 0.0f},
                                         {0.75f, 1.0f, 0.0f, 1.0f, 0.0f},
                                         {0.75f, -1.0f, 0.0f, 1.0f, 1.0f},
                                         {-0.75f, -1.0f, 0.0f, 0.0f, 1.0f}};
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(payload->vertices[i].x, expected[i].x);
    EXPECT_FLOAT_EQ(payload->vertices[i].y, expected[i].y);
    EXPECT_FLOAT_EQ(payload->vertices[i].z, expected[i].z);
    EXPECT_FLOAT_EQ(payload->vertices[i].u, expected[i].u);
    EXPECT_FLOAT_EQ(payload->vertices[i].v, expected[i].v);
  }
}

TEST_F(EnvBridgeTest, DisplayDrawingTargetsTheBackBufferInTheDebugPass) {
  env_.SetRenderTarget(2, &frame_);
  KtGraphicsBeginDisplayDrawing(&env_, &display_, &depth_);
  const KtRenderState* state = env_.state();
  EXPECT_EQ(state->render_targets[kKtRenderTargetColor0], &display_);
  EXPECT_EQ(state->render_targets[2], nullptr);
  EXPECT_EQ(state->render_targets[kKtRenderTargetDepth], &depth_);
  EXPECT_EQ(state->pass_node, env_.GetPassNode(kKtPassDebug));
}

TEST_F(EnvBridgeTest, InstallFillsTheBridge) {
  const KtEngineBridge saved = KtGetEngineBridge();
  KtGraphicsInstall();
  const KtEngineBridge& bridge = KtGetEngineBridge();
  ASSERT_NE(bridge.create_env, nullptr);
  ASSERT_NE(bridge.env_commands, nullptr);
  EXPECT_EQ(bridge.thread_hook, &KtGraphicThreadHook);
  EXPECT_EQ(bridge.gather_commands, &KtEnv::GatherCommands);

  KtEnv* worker = bridge.create_env("thread", &packet_);
  ASSERT_NE(worker, nullptr);
  EXPECT_STREQ(worker->name(), "thread");
  bridge.env_attach_worker(worker, &env_);
  EXPECT_EQ(bridge.env_root(worker), env_.root());
  worker->AddDrawCommand(env_.GetPassNode(kKtPassRender), 0.0f, 0);
  KtDrawCommandList list;
  bridge.env_commands(worker, &list);
  EXPECT_EQ(list.count, 1);

  KtEnv* workers[1] = {worker};
  KtDynamicPacket* packets[1] = {&packet_};
  bridge.set_thread_environments(&env_, &packet_, nullptr, workers, packets, 1);
  EXPECT_EQ(KtGraphicGetThreadTables().main_env, &env_);
  EXPECT_EQ(KtGraphicGetThreadTables().worker_envs[0], worker);
  KtGraphicSetThreadTables(KtGraphicThreadTables{});
  bridge.destroy_env(worker);
  KtGetEngineBridge() = saved;
}

}  // namespace
