#include "postprocess/postprocess_server.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "graphics/env.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_servers.h"
#include "kernel/game_server.h"
#include "kernel/module.h"
#include "postprocess/postprocess_install.h"
#include "postprocess/postprocess_settings.h"
#include "support/fake_servers.h"
#include "support/scoped_engine_globals.h"

namespace {

// Distinct addresses that stand for GPU targets; never dereferenced.
char g_target_bytes[4];
KtRenderTarget* Target(int i) { return reinterpret_cast<KtRenderTarget*>(&g_target_bytes[i]); }

using Copy = std::pair<KtRenderTarget*, KtRenderTarget*>;  // (destination, source)

class PostprocessTest : public ::testing::Test {
 protected:
  PostprocessTest() : packet_server_(1 << 20), packet_("main", 0x10000), env_("main", &packet_) {
    KtGetEngineServers() = KtEngineServers{};
    graphic_.frame = Target(0);
    graphic_.display_color = Target(1);
  }

  // Gathers the env's commands and plays the frame back.
  void PlayBack() {
    KtEnv::GatherCommands(env_.root(), &env_.commands(), 1);
    KtEnv::ExecuteNodes(env_.root());
  }

  ScopedEngineGlobals globals_;
  FakeGraphicServer graphic_;
  KtDynamicPacketServer packet_server_;
  KtDynamicPacket packet_;
  KtEnv env_;
};

TEST_F(PostprocessTest, CopyTargetRecordsOneSystemTermCommandThatCopiesOnPlayBack) {
  KtGetEngineServers().graphic = &graphic_;
  KtPostprocessServer server(nullptr, kKtPostprocessTableCount);
  env_.BeginFrame();
  const KtRenderState* state_before = env_.state();

  server.CopyTarget(&env_, Target(0), Target(1));

  ASSERT_EQ(env_.commands().count, 1);
  const KtDrawCommand* command = env_.commands().first;
  EXPECT_EQ(command->node, env_.GetPassNode(kKtPassSystemTerm));
  EXPECT_STREQ(command->node->name, "SYSTEM_TERM");
  EXPECT_EQ(command->callback, &KtPostprocessServer::CopyCallback);
  // The caller's state is as it was: later commands draw normally.
  EXPECT_EQ(env_.state(), state_before);
  EXPECT_EQ(env_.state()->draw_callback(), &KtEngineDefaultDrawCallback);
  EXPECT_EQ(env_.state_depth(), 0);
  EXPECT_TRUE(graphic_.copies.empty());  // nothing is copied while recording

  PlayBack();
  EXPECT_EQ(graphic_.copies, (std::vector<Copy>{{Target(1), Target(0)}}));
  EXPECT_EQ(graphic_.immediate_copies, 0);
}

TEST_F(PostprocessTest, CopyTargetWithoutSourceOrPassTreeRecordsNothing) {
  KtGetEngineServers().graphic = &graphic_;
  KtPostprocessServer server(nullptr, kKtPostprocessTableCount);
  server.CopyTarget(&env_, Target(0), Target(1));  // no frame begun: no pass tree
  server.CopyTarget(nullptr, Target(0), Target(1));
  env_.BeginFrame();
  const struct {
    KtRenderTarget* source;
    KtRenderTarget* destination;
  } cases[] = {{nullptr, Target(1)}, {Target(0), nullptr}, {nullptr, nullptr}, {Target(2), Target(2)}};
  for (const auto& c : cases) server.CopyTarget(&env_, c.source, c.destination);
  EXPECT_EQ(env_.commands().count, 0);
  PlayBack();
  EXPECT_TRUE(graphic_.copies.empty());
}

TEST_F(PostprocessTest, RecordedCopyIsSkippedWhenTheGraphicServerIsGoneAtPlayBack) {
  KtPostprocessServer server(nullptr, kKtPostprocessTableCount);
  env_.BeginFrame();
  server.CopyTarget(&env_, Target(0), Target(1));
  EXPECT_EQ(env_.commands().count, 1);
  PlayBack();  // no graphic server: nothing to call, no crash
  EXPECT_TRUE(graphic_.copies.empty());
}

TEST_F(PostprocessTest, FinalTargetIsTheFrameTargetAndTheCaptureRingIsEmpty) {
  KtPostprocessServer server(nullptr, kKtPostprocessTableCount);
  EXPECT_EQ(server.GetFinalTarget(), nullptr);
  KtGetEngineServers().graphic = &graphic_;
  EXPECT_EQ(server.GetFinalTarget(), Target(0));
  for (int32_t index : {0, 1, 2, 3, 4, 7, -1, -4, -5, INT32_MIN, INT32_MAX})
    EXPECT_EQ(server.GetCaptureTexture(index), nullptr) << index;
}

TEST_F(PostprocessTest, TargetSizesFollowTheDisplaySize) {
  {
    KtPostprocessServer no_graphic(nullptr, kKtPostprocessTableCount);
    no_graphic.RefreshTargetSizes();
    EXPECT_EQ(no_graphic.target_width(), 0);
  }

  KtGetEngineServers().graphic = &graphic_;
  KtPostprocessServer server(nullptr, kKtPostprocessTableCount);
  EXPECT_EQ(server.target_width(), 1920);
  EXPECT_EQ(server.target_height(), 1080);
  graphic_.SetDisplaySize(1280, 720);
  server.RefreshTargetSizes();
  EXPECT_EQ(server.target_width(), 1280);
  EXPECT_EQ(server.target_height(), 720);
}

TEST_F(PostprocessTest, FactoryMakesTheSingletonInForce) {
  KtGetEngineServerFactories() = KtEngineServerFactories{};
  KtPostprocessInstall();
  ASSERT_NE(KtGetEngineServerFactories().postprocess, nullptr);
  static const char table[1] = {};  // the entries are the effects' business
  KtGameServerParameters parameters;
  parameters.postprocess_table = reinterpret_cast<const KtPostprocessTargetDesc*>(table);
  parameters.postprocess_count = kKtPostprocessTableCount;
  KtIPostprocessServer* server = KtGetEngineServerFactories().postprocess(parameters);
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(KtGetEngineServers().postprocess, server);
  EXPECT_EQ(static_cast<KtIPostprocessServer*>(KtPostprocessServer::GetInstance()), server);
  EXPECT_EQ(static_cast<const void*>(KtPostprocessServer::GetInstance()->table()), table);
  EXPECT_EQ(KtPostprocessServer::GetInstance()->count(), 5);
  delete server;
  EXPECT_EQ(KtGetEngineServers().postprocess, nullptr);
  EXPECT_EQ(KtPostprocessServer::GetInstance(), nullptr);
}

TEST_F(PostprocessTest, ModuleHardInitResetsThePassDefaults) {
  KtModule* modules = KtGetHardwareLayerModules();
  KtModule* module = nullptr;
  for (int32_t i = 0; i < kKtHardwareLayerModuleCount; ++i)
    if (std::strncmp(modules[i].name, "Postprocess ", 12) == 0) module = &modules[i];
  ASSERT_NE(module, nullptr);
  const KtModule saved = *module;
  KtPostprocessInstall();
  ASSERT_NE(module->HardInit, nullptr);
  EXPECT_NE(module->SoftInit, nullptr);
  EXPECT_NE(module->SoftFinal, nullptr);

  KtPostprocessPassDefaults& defaults = KtGetPostprocessPassDefaults();
  defaults.source = Target(0);
  defaults.stencil_test = 1;
  defaults.sort_key = 3.0f;
  ASSERT_TRUE(KtPushPassDefaults(KtPostprocessPassDefaults{}));
  module->HardInit();
  EXPECT_EQ(defaults.source, nullptr);
  EXPECT_EQ(defaults.stencil_test, 0);
  EXPECT_EQ(defaults.sort_key, 0.0f);
  EXPECT_EQ(KtPassDefaultsDepth(), 0);
  module->SoftInit();
  module->SoftFinal();
  *module = saved;
}

}  // namespace

namespace {

KtRenderTarget* SizedTarget(const char* name, int32_t width, int32_t height,
                            platform::GpuFormat format = platform::GpuFormat::kUnknown) {
  KtRenderTargetRecord record;
  record.name = name;
  record.width = record.pitch = width;
  record.height = height;
  record.format = format;
  return new KtRenderTarget(record);
}

TEST_F(PostprocessTest, WorkBuffersAreLentOnceAndOnlyAtTheRequestedSizeAndFormat) {
  const std::unique_ptr<KtRenderTarget> frame(SizedTarget("frame", 64, 32)), full(SizedTarget("full", 64, 32)),
      full2(SizedTarget("full 2", 64, 32)), square(SizedTarget("square", 64, 64)), half(SizedTarget("half", 32, 16)),
      quarter(SizedTarget("quarter", 16, 8)),
      other_format(SizedTarget("bgra", 64, 32, platform::GpuFormat::kBgra8Unorm));
  KtPostprocessServer server(nullptr, 0);
  EXPECT_EQ(server.AcquireWorkBufferLike(frame.get(), 0), nullptr);  // an empty pool
  for (KtRenderTarget* buffer : {square.get(), other_format.get(), quarter.get(), full.get(), half.get()})
    ASSERT_TRUE(server.AddWorkBuffer(buffer));
  // Neither a buffer of another size nor one of another format, whatever the shift.
  EXPECT_EQ(server.AcquireWorkBufferLike(frame.get(), 0), full.get());
  EXPECT_EQ(server.AcquireWorkBufferLike(frame.get(), 0), nullptr);
  EXPECT_EQ(server.AcquireWorkBufferLike(frame.get(), 1), half.get());
  EXPECT_EQ(server.AcquireWorkBufferLike(frame.get(), 2), quarter.get());
  EXPECT_EQ(server.AcquireWorkBufferLike(frame.get(), 3), nullptr);
  EXPECT_EQ(server.AcquireWorkBufferLike(frame.get(), -1), nullptr);
  EXPECT_EQ(server.AcquireWorkBufferLike(nullptr, 0), nullptr);
  EXPECT_EQ(server.busy_work_buffers(), 3);
  server.ReleaseWorkBufferOf(full.get(), 0);
  server.ReleaseWorkBufferOf(full2.get(), 0);  // not in the pool: nothing
  EXPECT_EQ(server.busy_work_buffers(), 2);
  // Never the target itself.
  ASSERT_TRUE(server.AddWorkBuffer(full2.get()));
  EXPECT_EQ(server.AcquireWorkBufferLike(full.get(), 0), full2.get());
  EXPECT_EQ(server.AcquireWorkBufferLike(full.get(), 0), nullptr);
}

TEST_F(PostprocessTest, TheServersOwnWorkBuffersFollowTheFrameTargetsSize) {
  const std::unique_ptr<KtRenderTarget> frame(SizedTarget("frame", 101, 61)), lent(SizedTarget("lent", 40, 40));
  graphic_.frame = frame.get();
  const KtPostprocessServer::WorkBufferSet sets[] = {{0, 2}, {1, 1}, {4, 1}};
  {
    KtPostprocessServer no_graphic(nullptr, 0);
    EXPECT_EQ(no_graphic.CreateWorkBuffers(sets, 3), 0);
  }
  KtGetEngineServers().graphic = &graphic_;
  KtPostprocessServer server(nullptr, 0);
  ASSERT_TRUE(server.AddWorkBuffer(lent.get()));
  ASSERT_EQ(server.CreateWorkBuffers(sets, 3), 4);
  EXPECT_EQ(server.work_buffer_count(), 5);
  const auto lend_all = [&](int32_t shift) {
    std::vector<std::pair<int32_t, int32_t>> sizes;
    std::vector<KtRenderTarget*> taken;
    while (KtRenderTarget* buffer = server.AcquireWorkBufferLike(frame.get(), shift)) {
      sizes.emplace_back(buffer->width, buffer->height);
      taken.push_back(buffer);
    }
    for (KtRenderTarget* buffer : taken) server.ReleaseWorkBufferOf(buffer, 0);
    return sizes;
  };
  using Sizes = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(lend_all(0), (Sizes{{101, 61}, {101, 61}}));
  EXPECT_EQ(lend_all(1), (Sizes{{50, 30}}));
  EXPECT_EQ(lend_all(4), (Sizes{{6, 3}}));

  // The display size changed: the graphic server resized the frame target, the server resizes its own buffers.
  KtRenderTarget* view_target = server.AcquireWorkBufferLike(frame.get(), 0);  // held across the change
  ASSERT_NE(view_target, nullptr);
  frame->SetSize(1280, 720);
  server.RefreshTargetSizes();
  EXPECT_EQ(view_target->width, 1280);
  EXPECT_EQ(view_target->height, 720);
  EXPECT_EQ(lend_all(0), (Sizes{{1280, 720}}));
  EXPECT_EQ(lend_all(1), (Sizes{{640, 360}}));
  EXPECT_EQ(lend_all(4), (Sizes{{80, 45}}));
  EXPECT_EQ(lent->width, 40);  // a buffer someone else owns keeps its size
}

}  // namespace

namespace {

TEST_F(PostprocessTest, PassDefaultsArePushedAndPoppedOverTheCurrentRecord) {
  KtPostprocessResetSettings();
  KtGetPostprocessPassDefaults().sort_key = 2.0f;
  KtGetPostprocessPassDefaults().source = Target(0);
  // The region variant keeps the rest of the current record.
  ASSERT_TRUE(KtPushRegionPassDefaults(Target(1), 1, kKtPostprocessStencilEqual, 7));
  KtPostprocessPassDefaults record = KtInitPassRecord();
  EXPECT_EQ(record.source, Target(0));
  EXPECT_EQ(record.sort_key, 2.0f);
  EXPECT_EQ(record.depth_stencil, Target(1));
  EXPECT_EQ(record.stencil_test, 1);
  EXPECT_EQ(record.stencil_mode, kKtPostprocessStencilEqual);
  EXPECT_EQ(record.stencil_reference, 7);
  KtPostprocessPassDefaults other;
  other.sort_key = 5.0f;
  ASSERT_TRUE(KtPushPassDefaults(other));
  EXPECT_EQ(KtPassDefaultsDepth(), 2);
  EXPECT_EQ(KtGetPostprocessPassDefaults().source, nullptr);
  ASSERT_TRUE(KtPopPassDefaults());
  EXPECT_EQ(KtGetPostprocessPassDefaults().stencil_reference, 7);
  ASSERT_TRUE(KtPopPassDefaults());
  EXPECT_EQ(KtGetPostprocessPassDefaults().depth_stencil, nullptr);
  EXPECT_EQ(KtGetPostprocessPassDefaults().sort_key, 2.0f);
  EXPECT_FALSE(KtPopPassDefaults());  // nothing saved: the current record stays
  EXPECT_EQ(KtGetPostprocessPassDefaults().sort_key, 2.0f);
  // A full stack refuses and changes nothing.
  int32_t pushed = 0;
  while (KtPushPassDefaults(other)) ++pushed;
  EXPECT_GT(pushed, 0);
  EXPECT_EQ(KtPassDefaultsDepth(), pushed);
  KtPostprocessResetSettings();
  EXPECT_EQ(KtPassDefaultsDepth(), 0);
}

TEST_F(PostprocessTest, LuminanceTargetsAreMadeLikeTheFrameAndTheHighOneFollowsIt) {
  const std::unique_ptr<KtRenderTarget> frame(SizedTarget("frame", 64, 48));
  graphic_.frame = frame.get();
  {
    KtPostprocessServer no_graphic(nullptr, 0);
    EXPECT_FALSE(no_graphic.CreateLuminanceTargets());
    EXPECT_EQ(no_graphic.GetHighLuminanceTarget(), nullptr);
  }
  KtGetEngineServers().graphic = &graphic_;
  KtPostprocessServer server(nullptr, 0);
  ASSERT_TRUE(server.CreateLuminanceTargets());
  KtRenderTarget* high = server.GetHighLuminanceTarget();
  KtRenderTarget* average = server.GetAverageLuminanceTarget();
  EXPECT_EQ(std::make_pair(high->width, high->height), std::make_pair(16, 12));
  EXPECT_EQ(std::make_pair(average->width, average->height), std::make_pair(1, 1));
  ASSERT_TRUE(server.CreateLuminanceTargets());  // made once
  EXPECT_EQ(server.GetHighLuminanceTarget(), high);
  frame->SetSize(128, 96);
  server.RefreshTargetSizes();
  EXPECT_EQ(std::make_pair(high->width, high->height), std::make_pair(32, 24));
  EXPECT_EQ(average->width, 1);
  // Never lent as work buffers.
  EXPECT_EQ(server.AcquireWorkBufferLike(frame.get(), 2), nullptr);
}

}  // namespace
