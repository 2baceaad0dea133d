// The colour filter on lavapipe: four pictures of one colour each (a red, a
// green, a blue and a light grey) through the filter's three types, read
// back and laid out as one picture for the golden: the pictures in the top
// row, then sepia (type 1: the luminance times a warm brown, fully mixed),
// the negative (type 2) and a half-mixed blue tint of the colour itself
// (type 0). The defaults leave a picture as it is; sepia keeps a grey's
// brightness order and makes every colour warm (red over green over blue).
// The blend colour filter (the chains' cheaper form, drawn in place as they
// run it) is held to the same picture colours and to its blend's values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_state.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "postprocess/postprocess_effect.h"
#include "postprocess/postprocess_filter_effects.h"
#include "postprocess/postprocess_server.h"
#include "support/golden_image.h"
#include "support/render_engine.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace postprocess_color_filter_render_test {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kSide = 16;

KtRenderTarget* Target(const char* name) {
  KtRenderTargetRecord record;
  record.name = name;
  record.kind = kKtRenderTargetKindColor;
  record.width = record.pitch = kSide;
  record.height = kSide;
  return new KtRenderTarget(record);
}

struct Filter {
  const char* what;
  uint32_t type;
  float factor0[4];
  float intensity0, intensity1;
};

class ColorFilterRenderTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!engine_.Start("ColorFilterRender", platform::GpuBackendKind::kVulkan,
                       {.graphics = false, .vertex_declarations = false, .engine_server = true}))
      GTEST_SKIP() << "no Vulkan device";
  }
  void TearDown() override { engine_.Stop(); }

  // One frame: a picture cleared to `colour` through the filter; the result read back.
  Bytes Run(const float colour[3], const Filter& f) {
    KtPostprocessColorFilter filter;
    filter.SetType(f.type);
    filter.SetFactor0(f.factor0);
    filter.SetIntensity0(f.intensity0);
    filter.SetIntensity1(f.intensity1);
    return RunEffect(colour, filter, false, f.what);
  }

  // `effect` over a picture cleared to `colour`, into another target or
  // (`in_place`) into the picture itself through a work buffer.
  Bytes RunEffect(const float colour[3], KtPostprocessEffect& effect, bool in_place, const char* what) {
    KtDynamicPacketServer pool(1 << 22);
    KtDynamicPacket packet("main", 1 << 20);
    KtEnv env("main", &packet);
    KtGraphicBindThread(&env, &packet, 0);
    KtRenderTarget* picture = Target("picture");
    KtRenderTarget* filtered = in_place ? picture : Target("filtered");
    KtRenderTarget* work = Target("work");
    KtPostprocessServer postprocess(nullptr, 0);
    EXPECT_TRUE(postprocess.AddWorkBuffer(work));

    env.BeginFrame();
    KtPassNode* render = env.GetPassNode(kKtPassRender);
    KtPassNode* clear = env.CreateNode(render, "OPAQ", 0, kKtSortNone);
    KtPassNode* post = env.CreateNode(render, "3DPP", 0, kKtSortNone);
    EXPECT_TRUE(clear != nullptr && post != nullptr);
    env.SetPassNode(clear);
    env.SetRenderTarget(kKtRenderTargetColor0, picture);
    env.SetClearColor(KtPackColor(colour[0], colour[1], colour[2], 1.0f));
    env.SetDrawCallback(&KtEngineClearColorCallback);
    EXPECT_NE(env.AddDrawCommand(clear, FLT_MAX, 0), nullptr);
    env.SetDefaultDrawCallback();
    env.SetPassNode(post);
    env.SetRenderTarget(kKtRenderTargetColor0, filtered);
    KtPostprocessDrawInputs inputs;
    inputs.source = picture;
    inputs.destination = filtered;
    EXPECT_NE(effect.Draw(&env, post, inputs), nullptr) << what << ": the filter recorded no pass";
    EXPECT_EQ(postprocess.busy_work_buffers(), 0) << what << ": the work buffer is lent for the draw only";

    const KtDrawCommandList lists[1] = {env.commands()};
    KtEnv::GatherCommands(env.root(), lists, 1);
    KtEnv::ExecuteNodes(env.root());
    EXPECT_TRUE(engine_.server()->FinishAndExecuteCommandList(true));
    env.EndFrame();
    Bytes rgba;
    int32_t width = 0, height = 0;
    EXPECT_TRUE(engine_.server()->ReadBackTarget(filtered, &rgba, &width, &height));
    if (!in_place) KtReleaseRenderTarget(filtered);
    for (KtRenderTarget* t : {picture, work}) KtReleaseRenderTarget(t);
    KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
    return rgba;
  }

  q7test::RenderEngine engine_;
};

TEST_F(ColorFilterRenderTest, SepiaNegativeAndTintOverFourColours) {
  const float colours[4][3] = {{0.8f, 0.2f, 0.2f}, {0.2f, 0.7f, 0.3f}, {0.2f, 0.3f, 0.8f}, {0.75f, 0.75f, 0.75f}};
  const Filter plain{"defaults", 0, {1.0f, 1.0f, 1.0f, 0.0f}, 1.0f, 1.0f};
  const Filter filters[3] = {
      {"sepia", 1, {1.0f, 0.82f, 0.6f, 0.0f}, 1.05f, 1.0f},
      {"negative", 2, {1.0f, 1.0f, 1.0f, 0.0f}, 1.0f, 1.0f},
      {"half blue tint", 0, {0.4f, 0.6f, 1.2f, 0.0f}, 1.0f, 0.5f},
  };
  constexpr int32_t kColumns = 4, kRows = 4;
  Bytes sheet(size_t{kColumns} * kSide * kRows * kSide * 4, 0);
  const auto place = [&](const Bytes& tile, int32_t column, int32_t row) {
    ASSERT_EQ(tile.size(), size_t{kSide} * kSide * 4);
    for (int32_t y = 0; y < kSide; ++y)
      for (int32_t x = 0; x < kSide * 4; ++x)
        sheet[(size_t(row * kSide + y) * kColumns * kSide) * 4 + size_t(column * kSide) * 4 + size_t(x)] =
            tile[size_t(y) * kSide * 4 + size_t(x)];
  };
  for (int32_t c = 0; c < kColumns; ++c) {
    SCOPED_TRACE(c);
    const Bytes original = Run(colours[c], plain);
    if (HasFailure()) return;
    ASSERT_EQ(original.size(), size_t{kSide} * kSide * 4);
    for (int32_t k = 0; k < 3; ++k)
      EXPECT_NEAR(original[k], colours[c][k] * 255.0f, 1.5f) << "the defaults changed the picture";
    place(original, c, 0);
    for (int32_t r = 0; r < 3; ++r) {
      const Bytes tile = Run(colours[c], filters[r]);
      if (HasFailure()) return;
      place(tile, c, r + 1);
      const uint8_t* p = tile.data() + (size_t{kSide} * 8 + 8) * 4;  // the middle
      if (r == 0) {
        EXPECT_GT(p[0], p[1]) << "sepia is warm";
        EXPECT_GT(p[1], p[2]) << "sepia is warm";
      } else if (r == 1) {
        for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR(p[k], (1.0f - colours[c][k]) * 255.0f, 1.5f) << "negative";
      }
    }
  }
  // Sepia follows the luminance: the light grey is the brightest, the blue the darkest.
  const auto sepia_red = [&](int32_t c) {
    return sheet[(size_t(1 * kSide + 8) * kColumns * kSide + size_t(c * kSide + 8)) * 4];
  };
  EXPECT_GT(sepia_red(3), sepia_red(1));
  EXPECT_GT(sepia_red(1), sepia_red(2));
  q7test::GoldenOptions golden;
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 2;
  EXPECT_TRUE(q7test::MatchesGolden("postprocess_color_filter", kColumns * kSide, kRows * kSide, sheet.data(), golden));
}

// The blend colour filter in place, by its three modes, against its blend:
// out = picture x (1 - f3) + g(picture) x f012 (g the colour, its luminance
// or its negative). Rows: the pictures, the defaults (no change), a warm
// luminance tint fully replacing the picture (mode 1, the chains' sepia),
// the negative at a third (mode 2), and a blue tint added over half the
// picture (mode 0).
TEST_F(ColorFilterRenderTest, BlendColorFilterInPlaceByItsModes) {
  const float colours[4][3] = {{0.8f, 0.2f, 0.2f}, {0.2f, 0.7f, 0.3f}, {0.2f, 0.3f, 0.8f}, {0.75f, 0.75f, 0.75f}};
  struct Blend {
    const char* what;
    uint32_t mode;
    float factors[4];
  };
  const Blend blends[4] = {
      {"defaults", 0, {1.0f, 1.0f, 1.0f, 1.0f}},
      {"warm luminance", 1, {1.05f, 0.86f, 0.63f, 1.0f}},
      {"negative at a third", 2, {0.33f, 0.33f, 0.33f, 0.33f}},
      {"blue tint over half", 0, {0.1f, 0.2f, 0.6f, 0.5f}},
  };
  const auto expected = [](const float* c, const Blend& b, int32_t k) {
    const float luminance = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
    const float g = b.mode == 1 ? luminance : b.mode == 2 ? 1.0f - c[k] : c[k];
    return std::clamp(c[k] * (1.0f - b.factors[3]) + g * b.factors[k], 0.0f, 1.0f) * 255.0f;
  };
  constexpr int32_t kColumns = 4, kRows = 5;
  Bytes sheet(size_t{kColumns} * kSide * kRows * kSide * 4, 0);
  const auto place = [&](const Bytes& tile, int32_t column, int32_t row) {
    ASSERT_EQ(tile.size(), size_t{kSide} * kSide * 4);
    for (int32_t y = 0; y < kSide; ++y)
      for (int32_t x = 0; x < kSide * 4; ++x)
        sheet[(size_t(row * kSide + y) * kColumns * kSide) * 4 + size_t(column * kSide) * 4 + size_t(x)] =
            tile[size_t(y) * kSide * 4 + size_t(x)];
  };
  const Filter plain{"picture", 0, {1.0f, 1.0f, 1.0f, 0.0f}, 1.0f, 1.0f};
  for (int32_t c = 0; c < kColumns; ++c) {
    SCOPED_TRACE(c);
    const Bytes original = Run(colours[c], plain);
    if (HasFailure()) return;
    place(original, c, 0);
    for (int32_t r = 0; r < 4; ++r) {
      SCOPED_TRACE(blends[r].what);
      KtPostprocessBlendColorFilter filter;
      filter.SetMode(blends[r].mode);
      filter.SetFactor(blends[r].factors);
      const Bytes tile = RunEffect(colours[c], filter, true, blends[r].what);
      if (HasFailure()) return;
      place(tile, c, r + 1);
      const uint8_t* p = tile.data() + (size_t{kSide} * 8 + 8) * 4;  // the middle
      for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR(p[k], expected(colours[c], blends[r], k), 2.0f) << "channel " << k;
    }
  }
  q7test::GoldenOptions golden;
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 2;
  EXPECT_TRUE(q7test::MatchesGolden("postprocess_blend_color_filter", kColumns * kSide, kRows * kSide, sheet.data(),
                                    golden));
}

}  // namespace

}  // namespace postprocess_color_filter_render_test
