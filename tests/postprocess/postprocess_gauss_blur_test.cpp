// The Gauss blur's pass: its weights for a dispersion, and what a draw
// records on a graphic server of the null backend (two passes through a work
// buffer of the downsized size, or one pass for one direction; the values
// each vertex carries), and when it records nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/env.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "postprocess/postprocess_blur_effects.h"
#include "postprocess/postprocess_screen_pass.h"
#include "postprocess/postprocess_server.h"
#include "resource/texture.h"
#include "support/render_engine.h"
#include "support/scoped_engine_globals.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace postprocess_gauss_blur_test {

namespace {

TEST(GaussBlurKernel, RadiusFollowsTheDispersionAndTheWeightsAddUpToOne) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float dispersion;
    int32_t radius;
    float centre;  // weights[0]
  } cases[] = {
      {0.0f, 0, 1.0f},  {-2.0f, 0, 1.0f},   {nan, 0, 1.0f},
      {0.2f, 1, 0.99999f},  // exp(-12.5) on each side: almost all in the centre
      {1.0f, 3, 0.39905f},  // ceil(3 d)
      {1.5f, 5, 0.26601f},  {3.0f, 9, 0.13318f},
      {4.0f, 12, 0.09991f},  // 12 taps exactly
      {10.0f, 12, 0.05057f},  // capped at 12: a wide, almost flat kernel
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dispersion);
    float weights[kKtGaussBlurMaxRadius + 1];
    const int32_t radius = KtGaussBlurKernel(c.dispersion, weights);
    EXPECT_EQ(radius, c.radius);
    EXPECT_NEAR(weights[0], c.centre, 2e-4f);
    float total = weights[0];
    for (int32_t i = 1; i <= radius; ++i) {
      total += 2.0f * weights[i];
      EXPECT_LT(weights[i], weights[i - 1]);  // falls off from the centre
      EXPECT_GT(weights[i], 0.0f);
    }
    for (int32_t i = radius + 1; i <= kKtGaussBlurMaxRadius; ++i) EXPECT_EQ(weights[i], 0.0f);
    EXPECT_NEAR(total, 1.0f, 1e-5f);
    if (radius > 0) {  // the Gauss shape: neighbouring taps in the ratio exp((2i + 1) / (2 d^2))
      const float d = c.dispersion;
      EXPECT_NEAR(weights[0] / weights[1], std::exp(1.0f / (2.0f * d * d)), 1e-3f * weights[0] / weights[1]);
    }
  }
}

KtRenderTarget* PostprocessGaussBlurMakeTarget(const char* name, int32_t width, int32_t height) {
  KtRenderTargetRecord record;
  record.name = name;
  record.width = record.pitch = width;
  record.height = height;
  record.image_size = uint64_t{4} * uint64_t(width) * uint64_t(height);
  return new KtRenderTarget(record);
}

class PostprocessGaussBlurTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine_.Start("PostprocessGaussBlur", platform::GpuBackendKind::kNull,
                              {.shaders = false, .vertex_declarations = false, .engine_server = true}));
    source_ = PostprocessGaussBlurMakeTarget("source", 64, 32);
    destination_ = PostprocessGaussBlurMakeTarget("destination", 64, 32);
    half_ = PostprocessGaussBlurMakeTarget("half", 32, 16);
    quarter_ = PostprocessGaussBlurMakeTarget("quarter", 16, 8);
    env_.BeginFrame();
    node_ = env_.CreateNode(env_.GetPassNode(kKtPassDisplay), "BLUR");
  }
  void TearDown() override {
    env_.EndFrame();
    for (KtRenderTarget* target : {source_, destination_, half_, quarter_}) KtReleaseRenderTarget(target);
    engine_.Stop();
  }

  std::vector<const KtDrawCommand*> Commands() const {
    std::vector<const KtDrawCommand*> commands;
    for (const KtDrawCommand* c = env_.commands().first; c != nullptr; c = c->next)
      if (c->node == node_) commands.push_back(c);
    return commands;
  }
  static const KtRenderTarget* Destination(const KtDrawCommand* c) {
    return static_cast<const KtRenderTarget*>(c->pipeline->targets->targets[kKtRenderTargetColor0]);
  }
  static const void* TextureView(const KtDrawCommand* c, int32_t slot) {
    const KtTextureSlot* s = c->pipeline->textures[slot];
    return s != nullptr && s->texture != nullptr ? static_cast<const Kt2Texture*>(s->texture)->GetView() : nullptr;
  }
  // The four values of the quad's first vertex.
  static void Values(const KtDrawCommand* c, float out[4]) {
    const auto* vertices = static_cast<const KtPostprocessParamVertex*>(c->pipeline->streams[0]->data);
    for (int32_t i = 0; i < 4; ++i) out[i] = vertices[0].values[i];
  }
  KtPostprocessDrawInputs Inputs() const {
    KtPostprocessDrawInputs inputs;
    inputs.source = source_;
    inputs.destination = destination_;
    return inputs;
  }

  ScopedEngineGlobals globals_{/*clear=*/true};
  q7test::RenderEngine engine_;
  KtDynamicPacketServer packets_{1 << 20};
  KtDynamicPacket packet_{"main", 0x4000};
  KtEnv env_{"main", &packet_};
  KtPassNode* node_ = nullptr;
  KtRenderTarget* source_ = nullptr;
  KtRenderTarget* destination_ = nullptr;
  KtRenderTarget* half_ = nullptr;
  KtRenderTarget* quarter_ = nullptr;
};

TEST_F(PostprocessGaussBlurTest, BothDirectionsGoThroughAWorkBufferOfTheDownsizedSize) {
  KtPostprocessServer postprocess(nullptr, 0);
  ASSERT_TRUE(postprocess.AddWorkBuffer(half_));
  ASSERT_TRUE(postprocess.AddWorkBuffer(quarter_));
  KtPostprocessGaussBlur blur;
  blur.SetOffset(2.0f);
  blur.SetDispersion(3.0f);
  blur.SetIntensity(0.75f);
  const KtRenderState* before = env_.state();
  ASSERT_NE(blur.Draw(&env_, node_, Inputs()), nullptr);  // level 1 (the default): the half-size buffer
  EXPECT_EQ(env_.state(), before);
  EXPECT_EQ(postprocess.busy_work_buffers(), 0);  // lent for the draw only
  std::vector<const KtDrawCommand*> commands = Commands();
  ASSERT_EQ(commands.size(), 2u);
  // Across, from the source into the buffer, not mixed; then down into the
  // destination, mixed over the source by the intensity.
  EXPECT_EQ(Destination(commands[0]), half_);
  EXPECT_EQ(TextureView(commands[0], 0), source_->GetViewWrapper());
  EXPECT_EQ(Destination(commands[1]), destination_);
  EXPECT_EQ(TextureView(commands[1], 0), half_->GetViewWrapper());
  EXPECT_EQ(TextureView(commands[1], 1), source_->GetViewWrapper());
  ASSERT_NE(blur.pass(), nullptr);
  EXPECT_EQ(commands[1]->pipeline->shaders->pixel_shader, blur.pass()->pixel_shader());
  float across[4], down[4];
  Values(commands[0], across);
  Values(commands[1], down);
  EXPECT_FLOAT_EQ(across[0], 2.0f / 32.0f);  // a tap is 2 pixels of the buffer
  EXPECT_EQ(across[1], 0.0f);
  EXPECT_EQ(across[2], 3.0f);
  EXPECT_EQ(across[3], 1.0f);
  EXPECT_EQ(down[0], 0.0f);
  EXPECT_FLOAT_EQ(down[1], 2.0f / 16.0f);
  EXPECT_EQ(down[2], 3.0f);
  EXPECT_EQ(down[3], 0.75f);

  // Level 2 takes the quarter; a level past 4 counts as 4, where no buffer
  // is: the next larger one. Intensity is held to 0-1.
  const struct {
    uint32_t level;
    const KtRenderTarget* buffer;
  } levels[] = {{2, quarter_}, {9, quarter_}, {0, half_}};
  blur.SetIntensity(3.0f);
  for (const auto& l : levels) {
    SCOPED_TRACE(l.level);
    blur.SetDownsizeLevel(l.level);
    const size_t first = Commands().size();
    ASSERT_NE(blur.Draw(&env_, node_, Inputs()), nullptr);
    commands = Commands();
    ASSERT_EQ(commands.size(), first + 2);
    EXPECT_EQ(Destination(commands[first]), l.buffer);
    Values(commands[first + 1], down);
    EXPECT_EQ(down[3], 1.0f);
  }
  // With the quarter lent elsewhere, level 2 falls back to the half.
  KtRenderTarget* lent = postprocess.AcquireWorkBufferLike(source_, 2);
  ASSERT_EQ(lent, quarter_);
  blur.SetDownsizeLevel(2);
  const size_t first = Commands().size();
  ASSERT_NE(blur.Draw(&env_, node_, Inputs()), nullptr);
  EXPECT_EQ(Destination(Commands()[first]), half_);
  postprocess.ReleaseWorkBufferOf(lent, 0);
}

TEST_F(PostprocessGaussBlurTest, OneDirectionIsOnePassStraightIntoTheDestination) {
  KtPostprocessServer postprocess(nullptr, 0);  // no work buffer needed
  KtPostprocessGaussBlur blur;
  blur.SetOffset(1.0f);
  blur.SetDownsizeLevel(1);
  for (const uint32_t type : {KtPostprocessGaussBlur::kHorizontal, KtPostprocessGaussBlur::kVertical}) {
    SCOPED_TRACE(type);
    blur.SetType(type);
    const size_t first = Commands().size();
    ASSERT_NE(blur.Draw(&env_, node_, Inputs()), nullptr);
    const std::vector<const KtDrawCommand*> commands = Commands();
    ASSERT_EQ(commands.size(), first + 1);
    EXPECT_EQ(Destination(commands[first]), destination_);
    float values[4];
    Values(commands[first], values);
    // Offsets count pixels of the downsized picture (64 x 32 at level 1: 32 x 16).
    EXPECT_FLOAT_EQ(values[0], type == KtPostprocessGaussBlur::kHorizontal ? 1.0f / 32.0f : 0.0f);
    EXPECT_FLOAT_EQ(values[1], type == KtPostprocessGaussBlur::kVertical ? 1.0f / 16.0f : 0.0f);
    EXPECT_EQ(values[2], 2.0f);  // the default dispersion
  }
}

TEST_F(PostprocessGaussBlurTest, RecordsNothingWithoutTargetsOrAWorkBuffer) {
  KtPostprocessGaussBlur blur;
  // No postprocess server: no work buffer for both directions.
  EXPECT_EQ(blur.Draw(&env_, node_, Inputs()), nullptr);
  KtPostprocessServer postprocess(nullptr, 0);
  EXPECT_EQ(blur.Draw(&env_, node_, Inputs()), nullptr);  // an empty pool
  ASSERT_TRUE(postprocess.AddWorkBuffer(half_));
  KtPostprocessDrawInputs onto_itself = Inputs();
  onto_itself.destination = source_;
  KtPostprocessDrawInputs no_source = Inputs();
  no_source.source = nullptr;
  KtPostprocessDrawInputs no_destination = Inputs();
  no_destination.destination = nullptr;
  EXPECT_EQ(blur.Draw(&env_, nullptr, Inputs()), nullptr);
  EXPECT_EQ(blur.Draw(nullptr, node_, Inputs()), nullptr);
  for (const KtPostprocessDrawInputs& inputs : {onto_itself, no_source, no_destination})
    EXPECT_EQ(blur.Draw(&env_, node_, inputs), nullptr);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(postprocess.busy_work_buffers(), 0);
}

}  // namespace

}  // namespace postprocess_gauss_blur_test
