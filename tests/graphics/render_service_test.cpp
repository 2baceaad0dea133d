// The graphics core's render service: what the game server asks of it.
#include "graphics/render_service.h"

#include <gtest/gtest.h>

#include <thread>

#include "graphics/env.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/graphics_install.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_servers.h"
#include "kernel/engine_services.h"
#include "kernel/thread.h"
#include "support/scoped_engine_globals.h"

namespace {

class RenderServiceTest : public ::testing::Test {
 protected:
  RenderServiceTest() : server_(1 << 20), packet_("main", 0x10000), env_("main", &packet_) {}
  void SetUp() override {
    ASSERT_EQ(KtDynamicPacketServer::GetInstance(), &server_);
    env_.BeginFrame();
  }

  KtDynamicPacketServer server_;
  KtDynamicPacket packet_;
  KtEnv env_;
  char frame_ = 0, display_ = 0, depth_ = 0;
};

TEST_F(RenderServiceTest, LetterboxRecordsAClearAndTheInsetRectangle) {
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
    const KtTargetBlock* targets = command->pipeline->targets;
    EXPECT_EQ(targets->targets[kKtRenderTargetColor0], &display_);
    for (int32_t slot = 1; slot < kKtRenderTargetSlots; ++slot) EXPECT_EQ(targets->targets[slot], nullptr);
    EXPECT_EQ(targets->clear_color, 0u);
    const uint8_t* fixed = command->pipeline->fixed->bytes;
    EXPECT_EQ(fixed[0] & 0x3, 0);  // no depth test, no depth write
    EXPECT_EQ(fixed[4] & 0xF, 7);  // compare: always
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

TEST_F(RenderServiceTest, DisplayDrawingTargetsTheBackBufferInTheDebugPass) {
  env_.SetRenderTarget(2, &frame_);
  KtGraphicsBeginDisplayDrawing(&env_, &display_, &depth_);
  const KtRenderState* state = env_.state();
  EXPECT_EQ(state->render_target(kKtRenderTargetColor0), &display_);
  EXPECT_EQ(state->render_target(2), nullptr);
  EXPECT_EQ(state->render_target(kKtRenderTargetDepth), &depth_);
  EXPECT_EQ(state->pass_node, env_.GetPassNode(kKtPassDebug));
}

TEST_F(RenderServiceTest, InstallPutsTheGraphicsCoreBehindTheKernelsServices) {
  ScopedEngineGlobals globals(/*clear=*/true);
  KtGraphicsInstall();
  EXPECT_NE(dynamic_cast<KtGraphicsRenderService*>(KtGetEngineServices().render), nullptr);
  EXPECT_NE(KtGetEngineServices().video_resources, nullptr);
  EXPECT_NE(KtGetEngineServerFactories().graphic, nullptr);
  KtIRenderService& render = KtGetRenderService();

  KtEnv* worker = render.CreateEnv("thread", &packet_);
  ASSERT_NE(worker, nullptr);
  EXPECT_STREQ(worker->name(), "thread");
  render.AttachWorker(worker, &env_);
  EXPECT_EQ(render.EnvRoot(worker), env_.root());
  worker->AddDrawCommand(env_.GetPassNode(kKtPassRender), 0.0f, 0);
  KtDrawCommandList list;
  render.EnvCommands(worker, &list);
  EXPECT_EQ(list.count, 1);

  KtEnv* workers[1] = {worker};
  KtDynamicPacket* packets[1] = {&packet_};
  render.SetThreadEnvironments(&env_, &packet_, nullptr, workers, packets, 1);
  EXPECT_EQ(KtGraphicGetThreadTables().main_env, &env_);
  EXPECT_EQ(KtGraphicGetThreadTables().worker_envs[0], worker);
  // The thread hook binds a starting window thread to the main environment.
  KtEnv* bound = nullptr;
  std::thread thread([&] {
    render.OnThreadHook(kKtThreadHookWindow, 0);
    bound = render.CurrentEnv();
  });
  thread.join();
  EXPECT_EQ(bound, &env_);
  KtGraphicSetThreadTables(KtGraphicThreadTables{});
  render.DestroyEnv(worker);
}

}  // namespace
