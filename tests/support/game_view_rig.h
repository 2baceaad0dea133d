#pragma once
// The view post-processing render tests' game: a headless game server of
// 64 x 64 on the real frame servers (Vulkan), "config.txt" read with a given
// "fxaa" value, view 0 drawing into a target of its own and a hard-edged
// scene laid in the render-size frame target; one window frame at a time,
// its deferred work run on the device at once, a target read back. Made in
// a test's set-up and gone with the test (the engine's globals come back).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/graphic_server.h"
#include "graphics/render_buffer.h"
#include "graphics/render_service.h"
#include "graphics/render_target.h"
#include "kernel/engine_services.h"
#include "kernel/thread.h"
#include "platform/gpu/gpu_context.h"
#include "postprocess/postprocess_fxaa.h"
#include "resource/resource_install.h"
#include "shell/frame_draw_lists.h"
#include "shell/game_config.h"
#include "shell/game_config_apply.h"
#include "shell/game_server.h"
#include "shell/render_command_queue.h"
#include "shell/window_frame.h"
#include "support/headless_game_server.h"
#include "support/scoped_engine_globals.h"

namespace q7test {

class GameViewRig {
 public:
  static constexpr int32_t kSize = 64;

  // The scene, RGBA rows: every pixel takes one of four flat colours, so
  // every edge is a hard step.
  static std::vector<uint8_t> HardEdgedScene() {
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

  GameViewRig() {
    backend_ = UseRealFrameServers(&render_, platform::GpuBackendKind::kVulkan);
    KtResourceInstall();  // texture items bind as shader views
    queue_.SetWindowThreadId(KtGetCurrentThreadId());
    GameConfig::Create();
  }
  ~GameViewRig() {
    Stop();
    *GameConfig::GetInstance() = GameConfig();
    KtResourceUninstall();
    KtGraphicsSetBackend(backend_);
  }
  GameViewRig(const GameViewRig&) = delete;
  GameViewRig& operator=(const GameViewRig&) = delete;

  // The server with the scene in its frame target; false when no Vulkan
  // device starts. `fxaa_on_software` turns the FXAA on where the game
  // leaves it off (lavapipe is a software GPU).
  bool Start(bool fxaa, bool fxaa_on_software = false) {
    GameConfig written;
    written.fxaa = fxaa ? 1 : 0;
    written.BuildText();
    GameConfig* config = GameConfig::GetInstance();
    *config = GameConfig();
    config->SetText(written.GetText());
    config->Parse();
    server_ = std::make_unique<HeadlessGameServer>(queue_, pacer_, lists_);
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
    if (fxaa_on_software) server_->fxaa()->SetEnabled(1);

    const std::vector<uint8_t> scene = HardEdgedScene();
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

  HeadlessGameServer& server() { return *server_; }
  KtRenderTarget* view_target() const { return view_target_; }

 private:
  ScopedEngineGlobals globals_{/*clear=*/true};
  KtGraphicsRenderService render_;
  RenderCommandQueue queue_;
  SteppedPacingClock clock_;
  LogicFramePacer pacer_{clock_};
  FrameDrawLists lists_;
  std::unique_ptr<HeadlessGameServer> server_;
  std::unique_ptr<Kt2RenderBuffer> buffer_;
  KtRenderTarget* view_target_ = nullptr;
  platform::GpuPtr<platform::GpuTexture2D> scene_;
  platform::GpuBackendKind backend_{};
};

}  // namespace q7test
