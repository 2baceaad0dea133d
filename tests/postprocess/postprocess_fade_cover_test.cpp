// The fade's pass over the finished frame: the frame copied into the kept
// work buffer and drawn back through the fade shader with the cover's values,
// both at the given key; nothing for a clear cover (the buffer goes back) or
// for a cross-fade without its still.
#include "postprocess/postprocess_fade_cover.h"

#include <gtest/gtest.h>

#include "graphics/env.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "postprocess/postprocess_screen_pass.h"
#include "postprocess/postprocess_server.h"
#include "support/render_engine.h"
#include "support/scoped_engine_globals.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace postprocess_fade_cover_test {

namespace {

KtRenderTarget* MakeCoverTarget(const char* name, int32_t width, int32_t height) {
  KtRenderTargetRecord record;
  record.name = name;
  record.width = record.pitch = width;
  record.height = height;
  record.image_size = uint64_t{4} * uint64_t(width) * uint64_t(height);
  return new KtRenderTarget(record);
}

class PostprocessFadeCoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine_.Start("PostprocessFadeCover", platform::GpuBackendKind::kNull,
                              {.shaders = false, .vertex_declarations = false, .engine_server = true}));
    frame_ = MakeCoverTarget("frame", 64, 64);
    work_ = MakeCoverTarget("work", 64, 64);
    still_ = MakeCoverTarget("still", 64, 64);
    env_.BeginFrame();
    node_ = env_.CreateNode(env_.GetPassNode(kKtPassDisplay), "DISPLAY");
  }
  void TearDown() override {
    env_.EndFrame();
    KtReleaseRenderTarget(frame_);
    KtReleaseRenderTarget(work_);
    KtReleaseRenderTarget(still_);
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
  KtRenderTarget* still_ = nullptr;
};

TEST_F(PostprocessFadeCoverTest, ShaderValuesCarryColourAndCoverageNegativeForTheStill) {
  float values[4];
  FadeScreenCover cover;
  cover.color[0] = 1.0f;
  cover.coverage = 0.25f;
  KtPostprocessFadeCover::ShaderValues(cover, values);
  EXPECT_EQ(values[0], 1.0f);
  EXPECT_EQ(values[1], 0.0f);
  EXPECT_EQ(values[3], 0.25f);
  cover.still = 1;
  cover.coverage = 2.0f;  // held to full
  KtPostprocessFadeCover::ShaderValues(cover, values);
  EXPECT_EQ(values[3], -1.0f);
}

TEST_F(PostprocessFadeCoverTest, ACoverCopiesTheFrameAndDrawsItBackMixed) {
  KtPostprocessServer postprocess(nullptr, 0);
  ASSERT_TRUE(postprocess.AddWorkBuffer(work_));
  KtPostprocessFadeCover fade;
  FadeScreenCover clear;
  EXPECT_FALSE(fade.Record(&env_, node_, frame_, nullptr, clear, -1.0f));
  EXPECT_EQ(CommandsAt(node_), 0);
  EXPECT_EQ(postprocess.busy_work_buffers(), 0);

  FadeScreenCover still;
  still.still = 1;
  still.coverage = 0.5f;
  EXPECT_FALSE(fade.Record(&env_, node_, frame_, nullptr, still, -1.0f));  // no still to lay
  EXPECT_EQ(CommandsAt(node_), 0);

  ASSERT_TRUE(fade.Record(&env_, node_, frame_, still_, still, -1.0f));
  EXPECT_EQ(fade.work_buffer(), work_);
  ASSERT_EQ(CommandsAt(node_), 2);
  const KtDrawCommand* copy = env_.commands().first;
  EXPECT_EQ(copy->callback, &KtPostprocessServer::CopyCallback);
  const auto* payload = static_cast<const KtPostprocessCopy*>(copy->payload());
  EXPECT_EQ(payload->source, frame_);
  EXPECT_EQ(payload->destination, work_);
  const KtDrawCommand* draw = copy->next;
  EXPECT_EQ(draw->pipeline->targets->targets[kKtRenderTargetColor0], frame_);
  ASSERT_NE(draw->pipeline->textures[1], nullptr);
  ASSERT_NE(draw->pipeline->textures[0], nullptr);
  EXPECT_NE(draw->pipeline->textures[0]->texture, draw->pipeline->textures[1]->texture);
  EXPECT_EQ(copy->sort_key, draw->sort_key);

  // Kept while the cover shows, given back once it clears.
  ASSERT_TRUE(fade.Record(&env_, node_, frame_, nullptr, FadeScreenCover{{0, 0, 0}, 1.0f, 0}, -1.0f));
  EXPECT_EQ(postprocess.busy_work_buffers(), 1);
  EXPECT_FALSE(fade.Record(&env_, node_, frame_, nullptr, clear, -1.0f));
  EXPECT_EQ(postprocess.busy_work_buffers(), 0);
  EXPECT_EQ(fade.work_buffer(), nullptr);
}

}  // namespace

}  // namespace postprocess_fade_cover_test
