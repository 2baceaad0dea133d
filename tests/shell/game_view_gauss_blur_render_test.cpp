// The Gauss blur in a window frame on lavapipe: the scene of the chains'
// render test (64 x 64, hard-edged) lies in the render-size colour target;
// the view's post effect slot 0 holds a Gauss blur block, whose two passes
// (across into a half-size work buffer, down into the view's own target)
// carry it blurred into the view. Skipped when no Vulkan device starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/graphic_server.h"
#include "graphics/render_buffer.h"
#include "graphics/render_service.h"
#include "graphics/render_target.h"
#include "kernel/engine_services.h"
#include "kernel/thread.h"
#include "platform/gpu/gpu_context.h"
#include "postprocess/postprocess_server.h"
#include "resource/resource_install.h"
#include "shell/frame_draw_lists.h"
#include "shell/game_config.h"
#include "shell/game_config_apply.h"
#include "shell/game_server.h"
#include "shell/render_command_queue.h"
#include "shell/window_frame.h"
#include "support/golden_image.h"
#include "support/headless_game_server.h"
#include "support/scoped_engine_globals.h"

namespace {

// A Gauss blur record (type 4) with its stored parameters at the 16-byte
// boundary: both directions, taps 1 pixel apart in the half-size buffer
// (2 of the scene's), dispersion 1 (so 3 taps each way), fully mixed,
// downsize level 1; then the end record.
struct alignas(16) GaussBlock {
  uint8_t head[16] = {1, 0, 4, 32};  // 12 bytes of padding, 20 of data
  uint32_t type = 0;
  float offset = 1.0f;
  float dispersion = 1.0f;
  float intensity = 1.0f;
  uint32_t downsize_level = 1;
  uint8_t end = 0;
};
const GaussBlock kGauss;

constexpr int32_t kSize = 64;

// The scene, RGBA rows: every pixel takes one of four flat colours, so every
// edge is a hard step.
std::vector<uint8_t> Scene() {
  std::vector<uint8_t> rgba(size_t(kSize) * kSize * 4);
  for (int32_t y = 0; y < kSize; ++y) {
    for (int32_t x = 0; x < kSize; ++x) {
      uint32_t color = 0xFF402818u;  // dark ground, red in the lowest byte
      if (std::abs(float(y) - (0.6f * float(x) + 4.0f)) < 5.0f) color = 0xFF30D0F0u;  // slanted band
      const float dx = float(x) - 44.5f, dy = float(y) - 18.5f;
      if (dx * dx + dy * dy < 110.0f) color = 0xFFF0F0F0u;  // disc
      if (y > 44 && float(x) > 8.0f + 2.6f * float(y - 44)) color = 0xFF2040C8u;  // shallow wedge
      uint8_t* p = &rgba[(size_t(y) * kSize + size_t(x)) * 4];
      for (int32_t c = 0; c < 4; ++c) p[c] = uint8_t(color >> (8 * c));
    }
  }
  return rgba;
}

class GaussBlurRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = q7test::UseRealFrameServers(&render_, platform::GpuBackendKind::kVulkan);
    KtResourceInstall();  // texture items bind as shader views
    queue_.SetWindowThreadId(KtGetCurrentThreadId());
    GameConfig::Create();
  }
  void TearDown() override {
    Stop();
    *GameConfig::GetInstance() = GameConfig();
    KtResourceUninstall();
    KtGraphicsSetBackend(backend_);
  }

  // A server that read "config.txt" with the given "fxaa" value, the scene in
  // its frame target; false when no Vulkan device starts.
  bool Start(bool fxaa) {
    GameConfig written;
    written.fxaa = fxaa ? 1 : 0;
    written.BuildText();
    GameConfig* config = GameConfig::GetInstance();
    *config = GameConfig();
    config->SetText(written.GetText());
    config->Parse();
    server_ = std::make_unique<q7test::HeadlessGameServer>(queue_, pacer_, lists_);
    GameServerConfigOwners owners(*server_);
    ApplyConfig(*config, owners);
    KtGameServerParameters parameters;
    parameters.frame_memory_size = 0x80000;
    parameters.size_index = 0;
    parameters.custom_width = parameters.custom_height = kSize;
    parameters.graphics_settings[0] = 0;  // the render size: the same
    parameters.graphics_settings[1] = parameters.graphics_settings[2] = kSize;
    if (!server_->Initialize(parameters, "english")) return false;
    KtGraphicServer* graphic = KtGraphicServer::GetInstance();
    if (graphic == nullptr || graphic->GetDevice() == nullptr ||
        graphic->GetBackendKind() != platform::GpuBackendKind::kVulkan)
      return false;
    buffer_ = std::make_unique<Kt2RenderBuffer>(kKtRenderTargetKindColor, uint32_t(kSize), uint32_t(kSize), 1u, 0x300u,
                                                Kt2RenderBuffer::kMemoryVram);
    view_target_ = buffer_->CreateRenderTarget("view_target", kKtRenderTargetDisplayable);
    server_->views().SetViewTargetsOn(1);
    server_->views().SetViewTarget(0, view_target_);

    const std::vector<uint8_t> scene = Scene();
    platform::GpuTextureDesc desc;
    desc.width = desc.height = uint32_t(kSize);
    platform::GpuInitialData initial{scene.data(), uint32_t(kSize) * 4};
    scene_ = graphic->GetDevice()->CreateTexture2D(desc, &initial);
    KtRenderTarget* frame = graphic->GetFrameTarget();
    if (frame == nullptr || frame->width != kSize || frame->height != kSize) return false;
    graphic->GetImmediateContext()->BlitTexture(frame->GetTexture(), platform::GpuRect{0, 0, kSize, kSize},
                                                scene_.get(), platform::GpuRect{0, 0, kSize, kSize},
                                                platform::GpuFilter::kPoint);
    return true;
  }
  void Stop() {
    delete view_target_;
    view_target_ = nullptr;
    buffer_.reset();
    scene_.reset();
    server_.reset();
  }

  // One window frame, its deferred work run on the device at once (the next
  // frame's start would run it otherwise), then `target` read back.
  std::vector<uint8_t> FrameAndRead(KtRenderTarget* target) {
    RunWindowFrame(*server_);
    server_->WaitVideoThread();
    KtGraphicServer* graphic = KtGraphicServer::GetInstance();
    EXPECT_TRUE(graphic->FinishAndExecuteCommandList(true));
    std::vector<uint8_t> rgba;
    int32_t width = 0, height = 0;
    EXPECT_TRUE(graphic->ReadBackTarget(target, &rgba, &width, &height));
    EXPECT_EQ(width, kSize);
    EXPECT_EQ(height, kSize);
    return rgba;
  }

  ScopedEngineGlobals globals_{/*clear=*/true};
  KtGraphicsRenderService render_;
  RenderCommandQueue queue_;
  q7test::SteppedPacingClock clock_;
  LogicFramePacer pacer_{clock_};
  FrameDrawLists lists_;
  std::unique_ptr<q7test::HeadlessGameServer> server_;
  std::unique_ptr<Kt2RenderBuffer> buffer_;
  KtRenderTarget* view_target_ = nullptr;
  platform::GpuPtr<platform::GpuTexture2D> scene_;
  platform::GpuBackendKind backend_{};
};

// The view's post effect slot 0 blurs the scene on its way into the view's
// own target: the flat insides stay as they were, every hard edge becomes a
// ramp; cleared, the scene comes through unchanged again.
TEST_F(GaussBlurRenderTest, PostEffectSlotZeroBlursTheViewAndClearingItBringsTheSceneBack) {
  if (!Start(false)) GTEST_SKIP() << "no Vulkan device";
  const std::vector<uint8_t> scene = Scene();
  KtGraphicServer* graphic = KtGraphicServer::GetInstance();
  ASSERT_TRUE(server_->SetPostEffect(0, 1, &kGauss, sizeof(kGauss), 1.0f));
  EXPECT_FALSE(server_->SetPostEffect(3, 1, &kGauss, sizeof(kGauss), 1.0f));  // slots 0-2
  FrameAndRead(graphic->GetFrameTarget());
  std::vector<uint8_t> view;
  int32_t width = 0, height = 0;
  ASSERT_TRUE(graphic->ReadBackTarget(view_target_, &view, &width, &height));
  ASSERT_EQ(view.size(), scene.size());

  // A pixel whose 17 x 17 neighbourhood is one colour keeps it (the taps
  // reach 6 pixels, the half-size buffer's filtering 2 more); a pixel next to
  // an edge moves towards the other side.
  auto flat = [&](int32_t x, int32_t y) {
    for (int32_t dy = -8; dy <= 8; ++dy)
      for (int32_t dx = -8; dx <= 8; ++dx) {
        const int32_t nx = std::clamp(x + dx, 0, kSize - 1), ny = std::clamp(y + dy, 0, kSize - 1);
        if (std::memcmp(&scene[(size_t(y) * kSize + size_t(x)) * 4], &scene[(size_t(ny) * kSize + size_t(nx)) * 4],
                        3) != 0)
          return false;
      }
    return true;
  };
  int32_t flat_pixels = 0, flat_moved = 0, edge_pixels = 0, edge_moved = 0;
  for (int32_t y = 0; y < kSize; ++y) {
    for (int32_t x = 0; x < kSize; ++x) {
      const size_t at = (size_t(y) * kSize + size_t(x)) * 4;
      int32_t largest = 0;
      for (int32_t c = 0; c < 3; ++c) largest = std::max(largest, std::abs(int32_t(view[at + c]) - int32_t(scene[at + c])));
      if (flat(x, y)) {
        ++flat_pixels;
        flat_moved += largest > 3 ? 1 : 0;
      } else if (x > 0 && std::memcmp(&scene[at], &scene[at - 4], 3) != 0) {
        ++edge_pixels;
        edge_moved += largest > 16 ? 1 : 0;
      }
    }
  }
  EXPECT_GT(flat_pixels, 100);
  EXPECT_EQ(flat_moved, 0);
  EXPECT_GT(edge_pixels, 50);
  EXPECT_GT(edge_moved, edge_pixels * 9 / 10);
  q7test::GoldenOptions golden;
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  EXPECT_TRUE(q7test::MatchesGolden("view_gauss_blur", kSize, kSize, view.data(), golden));

  ASSERT_TRUE(server_->SetPostEffect(0, 0, nullptr, 0, 1.0f));
  FrameAndRead(graphic->GetFrameTarget());
  ASSERT_TRUE(graphic->ReadBackTarget(view_target_, &view, &width, &height));
  EXPECT_EQ(view, scene);
}

}  // namespace
