// A view's chains in a window frame on lavapipe: the scene (four coloured
// quadrants in the render-size colour target) goes through a 3D chain of two
// effects and a post chain of one into the view's own target, and the picture
// arrives there whole, with FXAA off and on from "config.txt". Skipped when no
// Vulkan device starts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/graphic_server.h"
#include "graphics/render_buffer.h"
#include "graphics/render_service.h"
#include "graphics/render_target.h"
#include "kernel/engine_services.h"
#include "kernel/thread.h"
#include "postprocess/postprocess_server.h"
#include "shell/frame_draw_lists.h"
#include "shell/game_config.h"
#include "shell/game_server.h"
#include "shell/render_command_queue.h"
#include "shell/window_frame.h"
#include "support/golden_image.h"
#include "support/headless_game_server.h"
#include "support/scoped_engine_globals.h"

namespace {

// A box filter and a square blur; a box filter.
alignas(16) const uint8_t kBoxSquare[] = {1, 0, 2, 0, 3, 0, 0};
alignas(16) const uint8_t kBox[] = {1, 0, 2, 0, 0};

constexpr uint32_t kViewSize = 64;

class GameViewPostprocessRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = q7test::UseRealFrameServers(&render_, platform::GpuBackendKind::kVulkan);
    queue_.SetWindowThreadId(KtGetCurrentThreadId());
    GameConfig::Create();
  }
  void TearDown() override {
    Stop();
    *GameConfig::GetInstance() = GameConfig();
    KtGraphicsSetBackend(backend_);
  }

  // A server that read "config.txt" with the given "fxaa" value; false when no Vulkan device starts.
  bool Start(bool fxaa) {
    GameConfig written;
    written.fxaa = fxaa ? 1 : 0;
    written.BuildText();
    GameConfig* config = GameConfig::GetInstance();
    *config = GameConfig();
    config->SetText(written.GetText());
    config->Parse();
    server_ = std::make_unique<q7test::HeadlessGameServer>(queue_, pacer_, lists_);
    KtGameServerParameters parameters;
    parameters.frame_memory_size = 0x80000;
    parameters.size_index = 0;
    parameters.custom_width = 64;
    parameters.custom_height = 64;
    if (!server_->Initialize(parameters, "english")) return false;
    KtGraphicServer* graphic = KtGraphicServer::GetInstance();
    if (graphic == nullptr || graphic->GetDevice() == nullptr ||
        graphic->GetBackendKind() != platform::GpuBackendKind::kVulkan)
      return false;
    buffer_ = std::make_unique<Kt2RenderBuffer>(kKtRenderTargetKindColor, kViewSize, kViewSize, 1u, 0x300u,
                                                Kt2RenderBuffer::kMemoryVram);
    view_target_ = buffer_->CreateRenderTarget("view_target", kKtRenderTargetDisplayable);
    work_target_ = buffer_->CreateRenderTarget("fxaa_work", kKtRenderTargetDisplayable);
    KtPostprocessServer::GetInstance()->AddWorkBuffer(work_target_);
    server_->views().SetViewTargetsOn(1);
    server_->views().SetViewTarget(0, view_target_);

    // The scene: four quadrants, blitted from a 2 x 2 texture without filtering.
    static const uint8_t kTexels[16] = {230, 60, 40, 255, 40, 170, 90, 255, 50, 80, 220, 255, 240, 220, 60, 255};
    platform::GpuTextureDesc desc;
    desc.width = desc.height = 2;
    platform::GpuInitialData initial{kTexels, 8};
    platform::GpuDevice* device = graphic->GetDevice();
    scene_ = device->CreateTexture2D(desc, &initial);
    KtRenderTarget* render = graphic->GetRenderColorTarget();
    graphic->GetImmediateContext()->BlitTexture(render->GetTexture(),
                                                platform::GpuRect{0, 0, render->width, render->height}, scene_.get(),
                                                platform::GpuRect{0, 0, 2, 2}, platform::GpuFilter::kPoint);
    return true;
  }
  void Stop() {
    delete view_target_;
    delete work_target_;
    view_target_ = work_target_ = nullptr;
    buffer_.reset();
    scene_.reset();
    server_.reset();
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
  KtRenderTarget* work_target_ = nullptr;
  platform::GpuPtr<platform::GpuTexture2D> scene_;
  platform::GpuBackendKind backend_{};
};

TEST_F(GameViewPostprocessRenderTest, TheChainsCarryTheSceneIntoTheViewWithFxaaOffAndOn) {
  for (const bool fxaa : {false, true}) {
    SCOPED_TRACE(fxaa ? "fxaa = on" : "fxaa = off");
    Stop();
    if (!Start(fxaa)) GTEST_SKIP() << "no Vulkan device";
    ASSERT_TRUE(server_->SetViewPostprocess(0, 3, kBoxSquare, sizeof(kBoxSquare), 1.0f));
    ASSERT_TRUE(server_->SetViewPostChain(0, 1, kBox, sizeof(kBox), 1.0f));
    // The deferred work of a frame reaches the device at the next frame's start.
    for (int frame = 0; frame < 2; ++frame) {
      RunWindowFrame(*server_);
      server_->WaitVideoThread();
    }
    std::vector<uint8_t> view;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(KtGraphicServer::GetInstance()->ReadBackTarget(view_target_, &view, &width, &height));
    ASSERT_EQ(width, int32_t(kViewSize));
    // Until the effects and FXAA draw passes of their own, both pictures are the scene itself.
    EXPECT_TRUE(q7test::MatchesGolden(fxaa ? "view_chain_fxaa_on" : "view_chain_fxaa_off", kViewSize, kViewSize,
                                      view.data()));
  }
}

}  // namespace
