// A view's chains and the FXAA pass in a window frame on lavapipe. The scene
// (64 x 64, hard-edged: a slanted band, a disc and a shallow wedge on a dark
// ground) lies in the render-size colour target, which is the frame target.
// A 3D chain of two effects and a post chain of one carry it whole into the
// view's own target; the FXAA pass, switched by "config.txt", then smooths
// the frame target's edges and nothing else. Skipped when no Vulkan device
// starts.
#include <gtest/gtest.h>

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
#include "postprocess/postprocess_fxaa.h"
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

// Named so that the file can share a chunk with the folder's other test files.
namespace game_view_postprocess_render_test {

namespace {

// A box filter and a square blur; a box filter.
alignas(16) const uint8_t kBoxSquare[] = {1, 0, 2, 0, 3, 0, 0};
alignas(16) const uint8_t kBox[] = {1, 0, 2, 0, 0};

constexpr int32_t kSize = 64;

// The scene, RGBA rows: every pixel takes one of four flat colours, so every
// edge is a hard step.
std::vector<uint8_t> GameViewPostprocessScene() {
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

bool SamePixel(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int32_t x, int32_t y) {
  const size_t at = (size_t(y) * kSize + size_t(x)) * 4;
  return a[at] == b[at] && a[at + 1] == b[at + 1] && a[at + 2] == b[at + 2];
}

class GameViewPostprocessRenderTest : public ::testing::Test {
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
    server_->fxaa()->SetEnabled(1);  // lavapipe is a software GPU, where the game leaves it off

    const std::vector<uint8_t> scene = GameViewPostprocessScene();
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

TEST_F(GameViewPostprocessRenderTest, TheChainsCarryTheSceneAndFxaaSmoothsOnlyItsEdges) {
  const std::vector<uint8_t> scene = GameViewPostprocessScene();
  for (const bool fxaa : {false, true}) {
    SCOPED_TRACE(fxaa ? "fxaa = on" : "fxaa = off");
    Stop();
    if (!Start(fxaa)) GTEST_SKIP() << "no Vulkan device";
    ASSERT_TRUE(server_->SetViewPostprocess(0, 3, kBoxSquare, sizeof(kBoxSquare), 1.0f));
    ASSERT_TRUE(server_->SetViewPostChain(0, 1, kBox, sizeof(kBox), 1.0f));
    const std::vector<uint8_t> frame = FrameAndRead(KtGraphicServer::GetInstance()->GetFrameTarget());
    ASSERT_EQ(frame.size(), scene.size());
    // The view's chains ran before the FXAA node: the view holds the scene itself.
    std::vector<uint8_t> view;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(KtGraphicServer::GetInstance()->ReadBackTarget(view_target_, &view, &width, &height));
    EXPECT_EQ(view, scene);

    // Off, the frame is the scene; on, pixels change only next to an edge
    // (a neighbour of another colour), and along the edges many do.
    int32_t changed = 0, changed_off_edge = 0;
    for (int32_t y = 0; y < kSize; ++y) {
      for (int32_t x = 0; x < kSize; ++x) {
        if (SamePixel(frame, scene, x, y)) continue;
        ++changed;
        bool edge = false;
        for (int32_t dy = -1; dy <= 1; ++dy)
          for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t nx = x + dx, ny = y + dy;
            const size_t a = (size_t(y) * kSize + size_t(x)) * 4, b = (size_t(ny) * kSize + size_t(nx)) * 4;
            if (nx >= 0 && ny >= 0 && nx < kSize && ny < kSize && std::memcmp(&scene[a], &scene[b], 3) != 0)
              edge = true;
          }
        changed_off_edge += edge ? 0 : 1;
      }
    }
    EXPECT_EQ(changed_off_edge, 0);
    if (fxaa) {
      EXPECT_GT(changed, 100);
    } else {
      EXPECT_EQ(changed, 0);
    }
    EXPECT_TRUE(q7test::MatchesGolden(fxaa ? "view_chain_fxaa_on" : "view_chain_fxaa_off", kSize, kSize,
                                      frame.data()));
  }
}

}  // namespace

}  // namespace game_view_postprocess_render_test
