// The debug viewer windows on lavapipe: a texture viewer and a render-target
// viewer, recorded into the "DEBUG" node over a dark picture, gathered and
// played into the deferred context as the video thread plays them, show their
// pictures in their rectangles: the texture (8 x 8 quadrants with a black
// diagonal) four pixels a texel at the top left, and the selected target (a
// green square holding the texture in its top-left quarter) at the bottom
// right, cut where its rectangle runs off the picture. Skipped when no Vulkan
// device starts.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/d3d_resource.h"
#include "graphics/debug_draw_settings.h"
#include "graphics/debug_render_target_window.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "platform/gpu/gpu_context.h"
#include "support/golden_image.h"
#include "support/small_graphic_server.h"

namespace {

constexpr int32_t kSize = 64;  // the overlay's target, and the virtual screen in pixels

// 8 x 8: four quadrants (orange, teal, white, violet), the main diagonal
// black, so that a turned or mirrored picture shows.
std::vector<uint8_t> TexturePixels() {
  static const uint8_t kQuadrants[4][4] = {
      {255, 140, 0, 255}, {0, 160, 160, 255}, {250, 250, 250, 255}, {120, 40, 200, 255}};
  static const uint8_t kBlack[4] = {0, 0, 0, 255};
  std::vector<uint8_t> rgba;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint8_t* c = x == y ? kBlack : kQuadrants[(y / 4) * 2 + x / 4];
      rgba.insert(rgba.end(), c, c + 4);
    }
  return rgba;
}

KtRenderTarget* MakeTarget(const char* name, int32_t size) {
  KtRenderTargetRecord record;
  record.name = name;
  record.width = record.height = record.pitch = size;
  return new KtRenderTarget(record);
}

class DebugWindowRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gpu_.Start("DebugWindowRender", platform::GpuBackendKind::kVulkan);
    if (gpu_.server->GetBackendKind() != platform::GpuBackendKind::kVulkan || gpu_.server->GetDevice() == nullptr)
      GTEST_SKIP() << "no Vulkan device";
    server_ = gpu_.server.get();
    KtDebugDrawSettingsSetDefaults();
    KtDebugDrawSetPointFilter(1);  // whole texels: the same picture on every driver

    pixels_ = TexturePixels();  // the wrapper keeps pointing at its initial texels
    platform::GpuTextureDesc desc;
    desc.width = desc.height = 8;
    platform::GpuInitialData initial{pixels_.data(), 8 * 4};
    texture_ = KtD3DResourceTexture2D::Create("debug window texture", desc, &initial, 1);
    ASSERT_NE(texture_, nullptr);
    overlay_ = MakeTarget("debug overlay", kSize);
    viewed_ = MakeTarget("viewed target", 16);
    ASSERT_NE(overlay_->GetColorView(), nullptr);
    ASSERT_NE(viewed_->GetColorView(), nullptr);

    // The viewed target's picture, made before the frame.
    platform::GpuContext* context = server_->GetImmediateContext();
    const float green[4] = {0.1f, 0.7f, 0.2f, 1.0f};
    context->ClearRenderTargetView(viewed_->GetColorView(), green);
    context->BlitTexture(viewed_->GetTexture(), platform::GpuRect{0, 0, 8, 8}, texture_->GetTexture(),
                         platform::GpuRect{0, 0, 8, 8}, platform::GpuFilter::kPoint);
  }
  void TearDown() override {
    if (texture_ != nullptr) texture_->Release();
    KtReleaseRenderTarget(viewed_);
    KtReleaseRenderTarget(overlay_);
    KtDebugDrawSettingsSetDefaults();
    gpu_.Stop();
  }

  static int32_t PositionOf(const KtRenderTarget* wanted) {
    int32_t index = 0;
    for (KtRenderTarget* target = KtRenderTarget::GetFirst(); target != nullptr; target = target->GetNext(), ++index)
      if (target == wanted) return index;
    return -1;
  }

  q7test::SmallGraphicServer gpu_;
  KtGraphicServer* server_ = nullptr;
  KtDynamicPacketServer pool_{1 << 22};
  std::vector<uint8_t> pixels_;
  KtD3DResourceTexture2D* texture_ = nullptr;
  KtRenderTarget* overlay_ = nullptr;
  KtRenderTarget* viewed_ = nullptr;
};

TEST_F(DebugWindowRenderTest, TextureAndRenderTargetViewersDrawTheirPictures) {
  Kt2DebugTextureWindow texture_window("debug window texture - Texture2 Viewer");
  texture_window.SetTexture(texture_);
  texture_window.SetRect(4, 4, 36, 36);
  Kt2DebugRenderTargetWindow target_window;
  target_window.SetTarget(PositionOf(viewed_));
  target_window.SetRect(40, 40, 72, 72);  // a quarter of it lies off the picture

  KtDynamicPacket packet("main", 0x10000);
  KtEnv env("main", &packet);
  env.BeginFrame();
  KtPassNode* debug = env.GetPassNode(kKtPassDebug);  // larger key first: the clear, then the windows
  env.SetPassNode(debug);
  env.SetRenderTarget(0, overlay_);
  env.SetVirtualScreen(float(kSize), float(kSize));
  env.SetClearColor(KtPackColor(24 / 255.0f, 28 / 255.0f, 40 / 255.0f, 1.0f));
  env.SetDrawCallback(&KtEngineClearColorCallback);
  ASSERT_NE(env.AddDrawCommand(debug, 1.0f, 0), nullptr);
  env.SetDefaultDrawCallback();
  ASSERT_TRUE(texture_window.DrawTo(&env));
  ASSERT_TRUE(target_window.DrawTo(&env));

  const KtDrawCommandList lists[1] = {env.commands()};
  KtEnv::GatherCommands(env.root(), lists, 1);
  EXPECT_EQ(KtEnv::ExecuteNodes(env.root()), 3);
  ASSERT_TRUE(server_->FinishAndExecuteCommandList(true));
  env.EndFrame();
  std::vector<uint8_t> rgba;
  int32_t width = 0, height = 0;
  ASSERT_TRUE(server_->ReadBackTarget(overlay_, &rgba, &width, &height));
  ASSERT_EQ(width, kSize);
  ASSERT_EQ(height, kSize);
  EXPECT_TRUE(q7test::MatchesGolden("debug_windows", kSize, kSize, rgba.data()));
}

}  // namespace
