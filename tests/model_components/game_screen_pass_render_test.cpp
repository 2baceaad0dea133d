// The render manager's screen passes and the monitor copy drawn on the GPU
// and read back: the clear of the screen-pass target to opaque black, the
// combine of that target with a second picture laid over it by its alpha,
// and the monitor manager's copy of a picture into its target at a
// brightness. Pixel values are checked, no golden: the pictures are flat.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "model_components/game_screen_pass.h"
#include "model_components/model_monitor_copier.h"
#include "model_components/model_screen_passes.h"
#include "platform/gpu/gpu_context.h"
#include "resource/render_target_textures.h"
#include "support/render_engine.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace game_screen_pass_render_test {

namespace {

constexpr int32_t kSize = 32;

class GameScreenPassRenderTest : public ::testing::TestWithParam<platform::GpuBackendKind> {
 protected:
  void SetUp() override {
    if (!engine_.Start("GameScreenPass", GetParam())) GTEST_SKIP() << "no device of that kind";
  }
  void TearDown() override {
    textures_.Clear();
    for (KtRenderTarget* t : targets_) KtReleaseRenderTarget(t);
    engine_.Stop();
  }

  // A colour target filled with `rgba` (left half) and `right` (right half).
  KtRenderTarget* Filled(const char* name, const uint8_t rgba[4], const uint8_t right[4]) {
    KtRenderTargetRecord record;
    record.width = record.height = record.pitch = kSize;
    record.name = name;
    auto* target = new KtRenderTarget(record);
    targets_.push_back(target);
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    for (int32_t y = 0; y < kSize; ++y)
      for (int32_t x = 0; x < kSize; ++x)
        for (int32_t c = 0; c < 4; ++c) pixels[(size_t(y) * kSize + x) * 4 + c] = x < kSize / 2 ? rgba[c] : right[c];
    engine_.server()->GetDeferredContext()->UpdateTexture(target->GetTexture(), 0, nullptr, pixels.data(), kSize * 4);
    return target;
  }

  // Records through `record` into a frame of its own, plays it, reads `target` back.
  template <class Record>
  std::vector<uint8_t> Draw(KtRenderTarget* target, Record record) {
    KtDynamicPacketServer pool(1 << 20);
    KtDynamicPacket packet("screen pass", 1 << 18);
    KtEnv env("screen pass", &packet);
    KtEnv* const previous_env = KtGraphicGetCurrentEnv();
    KtDynamicPacket* const previous_packet = KtGraphicGetCurrentPacket();
    const int32_t previous_slot = KtGraphicGetCurrentSlot();
    KtGraphicBindThread(&env, &packet, 0);
    env.BeginFrame();
    KtPassNode* node = env.GetPassNode(kKtPassRender);
    env.SetPassNode(node);
    env.SetScreenSize(float(kSize), float(kSize));
    record(env, node);
    const KtDrawCommandList lists[1] = {env.commands()};
    KtEnv::GatherCommands(env.root(), lists, 1);
    KtEnv::ExecuteNodes(env.root());
    EXPECT_TRUE(engine_.server()->FinishAndExecuteCommandList(true));
    env.EndFrame();
    KtGraphicBindThread(previous_env, previous_packet, previous_slot);
    std::vector<uint8_t> rgba;
    int32_t w = 0, h = 0;
    if (GetParam() == platform::GpuBackendKind::kVulkan) {
      EXPECT_TRUE(engine_.server()->ReadBackTarget(target, &rgba, &w, &h));
      EXPECT_EQ(w, kSize);
    }
    return rgba;
  }

  static void ExpectPixel(const std::vector<uint8_t>& rgba, int32_t x, int32_t y, int r, int g, int b, int a,
                          const char* what) {
    ASSERT_EQ(rgba.size(), size_t(kSize) * kSize * 4) << what;
    const uint8_t* p = &rgba[(size_t(y) * kSize + x) * 4];
    const int want[4] = {r, g, b, a};
    for (int c = 0; c < 4; ++c)
      EXPECT_LE(std::abs(int(p[c]) - want[c]), 2) << what << " at " << x << "," << y << " channel " << c;
  }

  bool Vulkan() const { return GetParam() == platform::GpuBackendKind::kVulkan; }
  q7test::RenderEngine engine_;
  std::vector<KtRenderTarget*> targets_;
  KtRenderTargetTextures<4> textures_{KtRenderTargetTextureCache::WhenFull::kRefuse,
                                      KtRenderTargetTextureCache::Release::kAtOnce};
};

TEST_P(GameScreenPassRenderTest, ClearAndCombine) {
  GameScreenPass pass;
  ASSERT_TRUE(pass.HasShaders());
  const uint8_t red[4] = {200, 40, 20, 255}, blue[4] = {20, 40, 200, 255};
  const uint8_t clear_green[4] = {0, 250, 0, 0}, half_white[4] = {255, 255, 255, 128};
  KtRenderTarget* first = Filled("first", red, blue);
  KtRenderTarget* second = Filled("second", clear_green, half_white);
  KtRenderTarget* out = Filled("out", blue, blue);

  // Without a colour target the clear records nothing.
  Draw(out, [&](KtEnv& env, KtPassNode* node) { pass.ClearTarget(env, node, 1.0f); });
  pass.SetColorTarget(first);
  const std::vector<uint8_t> combined = Draw(out, [&](KtEnv& env, KtPassNode* node) {
    EXPECT_EQ(pass.CombineTextures(env, out, textures_.Get(second), node), 1);
  });
  if (Vulkan()) {
    // Left: the second picture's alpha is 0, the first shows; right: half white over blue.
    ExpectPixel(combined, 3, 5, 200, 40, 20, 255, "first through a clear second");
    ExpectPixel(combined, 27, 20, 20 + (255 - 20) * 128 / 255, 40 + (255 - 40) * 128 / 255,
                200 + (255 - 200) * 128 / 255, 255, "half white over blue");
  }
  const std::vector<uint8_t> cleared =
      Draw(first, [&](KtEnv& env, KtPassNode* node) { pass.ClearTarget(env, node, 1.0f); });
  if (Vulkan()) {
    ExpectPixel(cleared, 0, 0, 0, 0, 0, 255, "cleared");
    ExpectPixel(cleared, 31, 31, 0, 0, 0, 255, "cleared");
  }
  // Disabled: nothing recorded, the target keeps its picture.
  pass.enabled = 0;
  const std::vector<uint8_t> kept = Draw(out, [&](KtEnv& env, KtPassNode* node) {
    EXPECT_EQ(pass.CombineTextures(env, out, textures_.Get(second), node), 0);
  });
  if (Vulkan()) ExpectPixel(kept, 27, 20, 20 + (255 - 20) * 128 / 255, 40 + (255 - 40) * 128 / 255,
                            200 + (255 - 200) * 128 / 255, 255, "kept");
}

TEST_P(GameScreenPassRenderTest, TheMonitorCopyDrawsTheSourceIntoTheMonitorTarget) {
  Op::ModelMonitorManager* manager = Op::ModelMonitorManager::Create(kSize, kSize);
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(manager->GetRenderTarget(), nullptr);
  const uint8_t left[4] = {240, 120, 60, 255}, right[4] = {10, 200, 100, 255};
  KtRenderTarget* source = Filled("monitor source", left, right);
  const struct {
    float value;
    float scale;
  } cases[] = {{1.0f, 1.0f}, {0.5f, 0.5f}, {3.0f, 1.0f}, {-1.0f, 0.0f}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> shown = Draw(manager->GetRenderTarget(), [&](KtEnv& env, KtPassNode* node) {
      Op::ModelMonitorDrawCopier copier(env, node);
      EXPECT_EQ(manager->Copy(copier, textures_.Get(source), 0, c.value), 1);
      EXPECT_EQ(manager->IsDrawnThisFrame(), 1);
    });
    if (!Vulkan()) continue;
    ExpectPixel(shown, 2, 2, int(240 * c.scale + 0.5f), int(120 * c.scale + 0.5f), int(60 * c.scale + 0.5f), 255,
                "left");
    ExpectPixel(shown, 30, 29, int(10 * c.scale + 0.5f), int(200 * c.scale + 0.5f), int(100 * c.scale + 0.5f), 255,
                "right");
  }
  // Its own picture as the source: nothing issued.
  Draw(manager->GetRenderTarget(), [&](KtEnv& env, KtPassNode* node) {
    Op::ModelMonitorDrawCopier copier(env, node);
    EXPECT_EQ(manager->Copy(copier, manager->GetTargetInUse(), 0, 1.0f), 0);
  });
  Op::ModelMonitorManager::Destroy();
}

INSTANTIATE_TEST_SUITE_P(Backends, GameScreenPassRenderTest,
                         ::testing::Values(platform::GpuBackendKind::kNull, platform::GpuBackendKind::kVulkan),
                         [](const auto& info) {
                           return info.param == platform::GpuBackendKind::kVulkan ? std::string("Vulkan")
                                                                                  : std::string("Null");
                         });

}  // namespace

}  // namespace game_screen_pass_render_test
