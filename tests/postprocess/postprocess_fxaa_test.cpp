#include "postprocess/postprocess_fxaa.h"

#include <gtest/gtest.h>

#include <memory>

#include "graphics/env.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "postprocess/postprocess_server.h"
#include "support/fake_servers.h"
#include "support/scoped_engine_globals.h"

namespace {

KtRenderTarget* Target(int i) {
  static int tags[4];
  return reinterpret_cast<KtRenderTarget*>(&tags[i]);
}

class PostprocessFxaaTest : public ::testing::Test {
 protected:
  PostprocessFxaaTest() : packets_(1 << 20), packet_("main", 0x4000), env_("main", &packet_) { env_.BeginFrame(); }
  ~PostprocessFxaaTest() override {
    env_.EndFrame();
    packets_.EndFrame();
  }

  ScopedEngineGlobals globals_{/*clear=*/true};
  KtDynamicPacketServer packets_;
  KtDynamicPacket packet_;
  KtEnv env_;
};

TEST_F(PostprocessFxaaTest, IsActiveOnlyWhenEnabledAndSwitchedOn) {
  KtPostprocessFXAA fxaa;
  EXPECT_FALSE(fxaa.IsActive());  // made disabled; the game server enables it
  fxaa.SetEnabled(1);
  EXPECT_TRUE(fxaa.IsActive());
  fxaa.SetSetting(0);
  EXPECT_FALSE(fxaa.IsActive());
}

TEST_F(PostprocessFxaaTest, DrawRecordsOnePassThatCopiesUntilTheShaderExists) {
  KtPostprocessFXAA fxaa;
  KtPassNode* node = env_.CreateNode(env_.GetPassNode(kKtPassDisplay), "FXAA");
  EXPECT_EQ(fxaa.Draw(&env_, nullptr, Target(0), Target(1)), nullptr);
  EXPECT_EQ(fxaa.Draw(&env_, node, Target(0), Target(0)), nullptr);
  EXPECT_EQ(fxaa.Draw(&env_, node, nullptr, Target(1)), nullptr);
  const KtRenderState* before = env_.state();
  KtDrawCommand* command = fxaa.Draw(&env_, node, Target(0), Target(1));
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(env_.state(), before);  // the state is put back
  EXPECT_EQ(command->node, node);
  EXPECT_EQ(command->pipeline->targets->targets[kKtRenderTargetColor0], Target(1));

  FakeGraphicServer graphic;
  KtGetEngineServers().graphic = &graphic;
  KtPostprocessFXAA::DrawCallback(command, command->pipeline, command->payload());
  ASSERT_EQ(graphic.copies.size(), 1u);
  EXPECT_EQ(graphic.copies[0].first, Target(1));
  EXPECT_EQ(graphic.copies[0].second, Target(0));
}

TEST_F(PostprocessFxaaTest, WorkBuffersAreLentOnce) {
  KtPostprocessServer server(nullptr, 0);
  EXPECT_EQ(server.AcquireWorkBufferLike(Target(0), 0), nullptr);  // an empty pool
  ASSERT_TRUE(server.AddWorkBuffer(Target(2)));
  ASSERT_TRUE(server.AddWorkBuffer(Target(3)));
  EXPECT_EQ(server.AcquireWorkBufferLike(Target(2), 0), Target(3));  // never the target itself
  EXPECT_EQ(server.AcquireWorkBufferLike(Target(0), 0), Target(2));
  EXPECT_EQ(server.AcquireWorkBufferLike(Target(0), 0), nullptr);
  EXPECT_EQ(server.busy_work_buffers(), 2);
  server.ReleaseWorkBufferOf(Target(2), 0);
  EXPECT_EQ(server.AcquireWorkBufferLike(Target(0), 0), Target(2));
  server.ReleaseWorkBufferOf(Target(1), 0);  // not a work buffer: nothing
  EXPECT_EQ(server.busy_work_buffers(), 2);
}

TEST_F(PostprocessFxaaTest, AShiftedRequestTakesOnlyABufferOfTheShiftedSize) {
  auto sized = [](int32_t width, int32_t height) {
    KtRenderTargetRecord record;
    record.name = "sized";
    record.width = record.pitch = width;
    record.height = height;
    return std::make_unique<KtRenderTarget>(record);
  };
  const auto full = sized(64, 32), other = sized(64, 64), half = sized(32, 16), quarter = sized(16, 8);
  KtPostprocessServer server(nullptr, 0);
  ASSERT_TRUE(server.AddWorkBuffer(other.get()));
  ASSERT_TRUE(server.AddWorkBuffer(quarter.get()));
  EXPECT_EQ(server.AcquireWorkBufferLike(full.get(), 1), nullptr);  // no buffer of 32 x 16 yet
  ASSERT_TRUE(server.AddWorkBuffer(half.get()));
  EXPECT_EQ(server.AcquireWorkBufferLike(full.get(), 1), half.get());
  EXPECT_EQ(server.AcquireWorkBufferLike(full.get(), 2), quarter.get());
  EXPECT_EQ(server.AcquireWorkBufferLike(full.get(), 1), nullptr);  // lent already
  EXPECT_EQ(server.AcquireWorkBufferLike(full.get(), -1), nullptr);
}

TEST_F(PostprocessFxaaTest, CopyTargetAtRecordsIntoTheGivenNode) {
  KtPostprocessServer server(nullptr, 0);
  KtPassNode* node = env_.CreateNode(env_.GetPassNode(kKtPassDisplay), "FXAA");
  server.CopyTargetAt(&env_, node, Target(0), Target(1));
  server.CopyTargetAt(&env_, nullptr, Target(0), Target(1));
  ASSERT_EQ(env_.commands().count, 1);
  EXPECT_EQ(env_.commands().first->node, node);
  EXPECT_EQ(env_.commands().first->callback, &KtPostprocessServer::CopyCallback);
}

}  // namespace
