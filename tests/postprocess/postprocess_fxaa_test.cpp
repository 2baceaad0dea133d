// The FXAA pass on a graphic server of the null backend: what one draw
// records (the shader, the source bound as texture 0, the destination, the
// state put back), the refusals, and the work buffer the frame's pass keeps.
#include "postprocess/postprocess_fxaa.h"

#include <gtest/gtest.h>

#include "graphics/env.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "postprocess/postprocess_server.h"
#include "resource/texture.h"
#include "support/render_engine.h"
#include "support/scoped_engine_globals.h"

namespace {

KtRenderTarget* MakeTarget(const char* name, int32_t width, int32_t height) {
  KtRenderTargetRecord record;
  record.name = name;
  record.width = record.pitch = width;
  record.height = height;
  record.image_size = uint64_t{4} * uint64_t(width) * uint64_t(height);
  return new KtRenderTarget(record);
}

class PostprocessFxaaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine_.Start("PostprocessFxaa", platform::GpuBackendKind::kNull,
                              {.shaders = false, .vertex_declarations = false, .engine_server = true}));
    frame_ = MakeTarget("frame", 64, 64);
    work_ = MakeTarget("work", 64, 64);
    env_.BeginFrame();
    node_ = env_.CreateNode(env_.GetPassNode(kKtPassDisplay), "FXAA");
  }
  void TearDown() override {
    env_.EndFrame();
    KtReleaseRenderTarget(frame_);
    KtReleaseRenderTarget(work_);
    engine_.Stop();
  }

  int32_t CommandsAt(const KtPassNode* node) const {
    int32_t count = 0;
    for (const KtDrawCommand* c = env_.commands().first; c != nullptr; c = c->next) count += c->node == node;
    return count;
  }

  ScopedEngineGlobals globals_{/*clear=*/true};
  q7test::RenderEngine engine_;
  KtDynamicPacketServer packets_{1 << 20};
  KtDynamicPacket packet_{"main", 0x4000};
  KtEnv env_{"main", &packet_};
  KtPassNode* node_ = nullptr;
  KtRenderTarget* frame_ = nullptr;
  KtRenderTarget* work_ = nullptr;
};

TEST_F(PostprocessFxaaTest, IsActiveOnlyWhenEnabledAndSwitchedOn) {
  KtPostprocessFXAA fxaa;
  EXPECT_FALSE(fxaa.IsActive());  // made disabled; the game server enables it
  fxaa.SetEnabled(1);
  EXPECT_TRUE(fxaa.IsActive());
  fxaa.SetSetting(0);
  EXPECT_FALSE(fxaa.IsActive());
}

TEST_F(PostprocessFxaaTest, DrawRecordsAFullScreenQuadThroughTheShaderReadingTheSource) {
  KtPostprocessFXAA fxaa;
  const KtRenderState* before = env_.state();
  KtDrawCommand* command = fxaa.Draw(&env_, node_, frame_, work_);
  ASSERT_NE(command, nullptr);
  ASSERT_NE(fxaa.pixel_shader(), nullptr);
  EXPECT_EQ(env_.state(), before);  // the state is put back
  EXPECT_EQ(command->node, node_);
  const KtRenderPipeline* p = command->pipeline;
  EXPECT_EQ(p->targets->targets[kKtRenderTargetColor0], work_);
  EXPECT_EQ(p->targets->targets[kKtRenderTargetDepth], nullptr);
  EXPECT_EQ(p->shaders->pixel_shader, fxaa.pixel_shader());
  EXPECT_EQ(p->shaders->vertex_shader, fxaa.vertex_shader());
  EXPECT_EQ(p->shaders->declaration, fxaa.declaration());
  ASSERT_NE(p->textures[0], nullptr);
  const auto* texture = static_cast<const Kt2Texture*>(p->textures[0]->texture);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetView(), frame_->GetViewWrapper());
  EXPECT_EQ(p->streams[0]->count, 4u);
  // The same source keeps its texture item from draw to draw.
  KtDrawCommand* again = fxaa.Draw(&env_, node_, frame_, work_);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->pipeline->textures[0]->texture, texture);

  KtRenderTarget* unreadable = engine_.server()->GetDisplayColorTarget();  // the swap chain's buffer has no shader view
  ASSERT_NE(unreadable, nullptr);
  const struct {
    KtPassNode* node;
    KtRenderTarget* source;
    KtRenderTarget* destination;
  } refused[] = {{nullptr, frame_, work_}, {node_, frame_, frame_}, {node_, nullptr, work_}, {node_, frame_, nullptr},
                 {node_, unreadable, work_}};
  for (const auto& r : refused) EXPECT_EQ(fxaa.Draw(&env_, r.node, r.source, r.destination), nullptr);
  EXPECT_EQ(CommandsAt(node_), 2);
}

TEST_F(PostprocessFxaaTest, TheFramePassKeepsItsWorkBufferUntilSwitchedOff) {
  KtPostprocessServer postprocess(nullptr, 0);
  KtPostprocessFXAA fxaa;
  EXPECT_FALSE(fxaa.Record(&env_, node_, frame_));  // an empty pool
  ASSERT_TRUE(postprocess.AddWorkBuffer(work_));
  ASSERT_TRUE(fxaa.Record(&env_, node_, frame_));
  EXPECT_EQ(fxaa.work_buffer(), work_);
  EXPECT_EQ(CommandsAt(node_), 2);  // the draw into the buffer, the copy back
  const KtDrawCommand* copy = env_.commands().first->next;
  EXPECT_EQ(copy->callback, &KtPostprocessServer::CopyCallback);
  const auto* payload = static_cast<const KtPostprocessCopy*>(copy->payload());
  EXPECT_EQ(payload->source, work_);
  EXPECT_EQ(payload->destination, frame_);
  // Kept from frame to frame: nobody else is lent it meanwhile.
  EXPECT_EQ(postprocess.AcquireWorkBufferLike(frame_, 0), nullptr);
  ASSERT_TRUE(fxaa.Record(&env_, node_, frame_));
  EXPECT_EQ(postprocess.busy_work_buffers(), 1);
  fxaa.ReleaseWorkBuffer();
  EXPECT_EQ(postprocess.busy_work_buffers(), 0);
  EXPECT_EQ(fxaa.work_buffer(), nullptr);
}

}  // namespace
