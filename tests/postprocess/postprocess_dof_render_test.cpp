// The depth of field on lavapipe: a picture of wide white and blue stripes
// over a depth of three bands (1 m, 3.8 m and 30 m from a camera with clip
// distances 0.1 and 100), through the courtroom's look (the ranges: near
// blur up to 1.5 m, far blur from 6 m on) and through a lens focused at
// 3.8 m. The golden lays the picture and the two results side by side. The
// band in focus stays as sharp as the picture; the others lose their stripes'
// contrast by their blur. A scene depth target as the game draws it (a
// depth-stencil target, cleared) is read as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <vector>

#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_state.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "platform/gpu/gpu_context.h"
#include "postprocess/postprocess_depth_effects.h"
#include "postprocess/postprocess_effect.h"
#include "support/golden_image.h"
#include "support/render_engine.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace postprocess_dof_render_test {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kWidth = 64, kHeight = 48, kBand = 16;
constexpr float kNear = 0.1f, kFar = 100.0f;
constexpr float kBandDistances[3] = {1.0f, 3.8f, 30.0f};

KtRenderTarget* DofTarget(const char* name, int32_t width, int32_t height,
                       int32_t kind = kKtRenderTargetKindColor,
                       platform::GpuFormat format = platform::GpuFormat::kUnknown) {
  KtRenderTargetRecord record;
  record.name = name;
  record.kind = kind;
  record.width = record.pitch = width;
  record.height = height;
  record.format = format;
  return new KtRenderTarget(record);
}

// The depth a distance is drawn at (the projection of the engine's cameras).
float DepthOf(float z) { return kFar / (kFar - kNear) * (1.0f - kNear / z); }

// The courtroom's look (dof_saiban): the ranges, in focus from 1.5 to 6 m.
void CourtroomLook(KtPostprocessDOF* dof) {
  dof->SetDOFType(1);
  dof->SetNearBlurDegree(1.0f);
  dof->SetNearStartDistance(0.0f);
  dof->SetNearEndDistance(1.5f);
  dof->SetFarBlurDegree(1.0f);
  dof->SetFarStartDistance(6.0f);
  dof->SetFarEndDistance(20.0f);
}

// A lens of 50 mm at f/2.8 focused at 3.8 m.
void Lens(KtPostprocessDOF* dof) {
  dof->SetDOFType(2);
  dof->SetAperture(2.8f);
  dof->SetFocalLength(0.05f);
  dof->SetPlaneInFocus(3.8f);
}

class DofRenderTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!engine_.Start("DofRender", platform::GpuBackendKind::kVulkan,
                       {.graphics = false, .vertex_declarations = false, .engine_server = true}))
      GTEST_SKIP() << "no Vulkan device";
  }
  void TearDown() override { engine_.Stop(); }

  // The striped picture through `dof` over the banded depth (or, with
  // `cleared_depth` at or above 0, a depth-stencil target cleared to it).
  Bytes Run(KtPostprocessDOF& dof, float cleared_depth = -1.0f) {
    KtDynamicPacketServer pool(1 << 22);
    KtDynamicPacket packet("main", 1 << 20);
    KtEnv env("main", &packet);
    KtGraphicBindThread(&env, &packet, 0);
    KtRenderTarget* picture = DofTarget("picture", kWidth, kHeight);
    KtRenderTarget* result = DofTarget("result", kWidth, kHeight);
    KtRenderTarget* depth = cleared_depth >= 0.0f
                                ? DofTarget("scene depth", kWidth, kHeight, kKtRenderTargetKindDepth)
                                : DofTarget("banded depth", kWidth, kHeight, kKtRenderTargetKindColor,
                                         platform::GpuFormat::kR32Float);
    KtRenderTarget* levels[3] = {DofTarget("small", kWidth / 4, kHeight / 4), DofTarget("medium", kWidth / 4, kHeight / 4),
                                 DofTarget("large", kWidth / 4, kHeight / 4)};
    Bytes stripes(size_t{kWidth} * kHeight * 4);
    std::vector<float> distances(size_t{kWidth} * kHeight);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        uint8_t* p = stripes.data() + (size_t(y) * kWidth + size_t(x)) * 4;
        const bool white = (x / 8) % 2 == 0;
        p[0] = p[1] = white ? 255 : 30;
        p[2] = white ? 255 : 160;
        p[3] = 255;
        distances[size_t(y) * kWidth + size_t(x)] = DepthOf(kBandDistances[y / kBand]);
      }
    }
    platform::GpuContext* context = engine_.server()->GetDeferredContext();
    context->UpdateTexture(picture->GetTexture(), 0, nullptr, stripes.data(), kWidth * 4);
    if (cleared_depth >= 0.0f) engine_.server()->ClearDepthTarget(depth, cleared_depth, 0);
    else context->UpdateTexture(depth->GetTexture(), 0, nullptr, distances.data(), kWidth * 4);

    env.BeginFrame();
    KtPassNode* post = env.CreateNode(env.GetPassNode(kKtPassRender), "3DPP", 0, kKtSortNone);
    EXPECT_NE(post, nullptr);
    env.SetPassNode(post);
    KtPostprocessDrawInputs inputs;
    inputs.source = picture;
    inputs.destination = result;
    inputs.depth = depth;
    inputs.near_clip = kNear;
    inputs.far_clip = kFar;
    for (KtRenderTarget* level : levels) inputs.work[inputs.work_count++] = level;
    EXPECT_NE(dof.Draw(&env, post, inputs), nullptr) << "the depth of field recorded no pass";

    const KtDrawCommandList lists[1] = {env.commands()};
    KtEnv::GatherCommands(env.root(), lists, 1);
    KtEnv::ExecuteNodes(env.root());
    EXPECT_TRUE(engine_.server()->FinishAndExecuteCommandList(true));
    env.EndFrame();
    Bytes rgba;
    int32_t width = 0, height = 0;
    EXPECT_TRUE(engine_.server()->ReadBackTarget(result, &rgba, &width, &height));
    for (KtRenderTarget* t : {picture, result, depth, levels[0], levels[1], levels[2]}) KtReleaseRenderTarget(t);
    KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
    return rgba;
  }

  // The red channel's range along the middle row of a band, away from the sides.
  static int32_t Contrast(const Bytes& rgba, int32_t band) {
    const int32_t y = band * kBand + kBand / 2;
    uint8_t low = 255, high = 0;
    for (int32_t x = 12; x < kWidth - 12; ++x) {
      const uint8_t r = rgba[(size_t(y) * kWidth + size_t(x)) * 4];
      low = std::min(low, r);
      high = std::max(high, r);
    }
    return int32_t(high) - int32_t(low);
  }

  q7test::RenderEngine engine_;
};

TEST_F(DofRenderTest, TheBandInFocusStaysSharpTheOthersBlurByTheirDistance) {
  KtPostprocessDOF ranges, lens;
  CourtroomLook(&ranges);
  Lens(&lens);
  struct Look {
    const char* what;
    KtPostprocessDOF* dof;
  };
  const Look looks[2] = {{"the ranges", &ranges}, {"the lens", &lens}};
  Bytes results[2];
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(looks[i].what);
    results[i] = Run(*looks[i].dof);
    if (HasFailure()) return;
    ASSERT_EQ(results[i].size(), size_t{kWidth} * kHeight * 4);
    const int32_t near = Contrast(results[i], 0), focus = Contrast(results[i], 1), far = Contrast(results[i], 2);
    EXPECT_GE(focus, 222) << "the band in focus lost its stripes";
    EXPECT_LT(near, 180) << "the near band stayed sharp";
    EXPECT_LT(far, 180) << "the far band stayed sharp";
    // The ranges blur 30 m fully and 1 m by a third; the lens the other way round.
    if (i == 0) EXPECT_LT(far, near);
    else EXPECT_LT(near, far);
  }
  // The picture, then the two results, side by side.
  Bytes sheet(size_t{kWidth} * 3 * kHeight * 4);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      uint8_t* p = sheet.data() + (size_t(y) * kWidth * 3 + size_t(x)) * 4;
      const bool white = (x / 8) % 2 == 0;
      p[0] = p[1] = white ? 255 : 30;
      p[2] = white ? 255 : 160;
      p[3] = 255;
      for (int32_t i = 0; i < 2; ++i)
        std::copy_n(results[i].data() + (size_t(y) * kWidth + size_t(x)) * 4, 4,
                    sheet.data() + (size_t(y) * kWidth * 3 + size_t((i + 1) * kWidth + x)) * 4);
    }
  }
  q7test::GoldenOptions golden;
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 2;
  EXPECT_TRUE(q7test::MatchesGolden("postprocess_dof", kWidth * 3, kHeight, sheet.data(), golden));
}

TEST_F(DofRenderTest, ReadsTheSceneDepthTarget) {
  KtPostprocessDOF ranges;
  CourtroomLook(&ranges);
  // The whole scene at 30 m: blurred; at 3.8 m: as sharp as the picture.
  const Bytes far = Run(ranges, DepthOf(30.0f));
  if (HasFailure()) return;
  const Bytes focus = Run(ranges, DepthOf(3.8f));
  if (HasFailure()) return;
  for (int32_t band = 0; band < 3; ++band) {
    SCOPED_TRACE(band);
    EXPECT_LT(Contrast(far, band), 120);
    EXPECT_GE(Contrast(focus, band), 222);
  }
}

}  // namespace

}  // namespace postprocess_dof_render_test
