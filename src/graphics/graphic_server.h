#pragma once
// The graphic server: the GPU device with its immediate and deferred contexts,
// the swap chain of the game window and the engine's render targets (display
// colour = the back buffer, display depth, render colour and depth, frame
// target). While it lives it also owns heaps 2 "Ioram" and 3 "Vram".
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/engine_servers.h"
#include "kernel/weak_singleton.h"
#include "platform/gpu/gpu.h"

struct KtGameServerParameters;
struct KtRenderTarget;

// What the game server hands over at creation.
struct KtGraphicServerSettings {
  // Display size: 0 = the custom size, 1 = 3840x2160, 2 = 2880x1620,
  // 3 = 2560x1440, 4 = 1920x1080, 5 = 1600x900, 6 = 1280x720.
  int32_t size_index = 4;
  int32_t custom_width = 0;
  int32_t custom_height = 0;
  int32_t settings[4] = {1, 0, 0, 0};
  int32_t value = 1;             // the constant the game server passes
  int32_t graphics_setting = 0;  // the start-up record's last graphics field
  platform::GpuBackendKind backend = platform::GpuBackendKind::kVulkan;
};

// The display size the settings ask for; the window's client size (else
// 1920x1080) when they name none.
void KtGraphicServerDisplaySize(const KtGraphicServerSettings& settings, platform::Window* window, int32_t* width,
                                int32_t* height);

class KtGraphicServer : public KtIGraphicServer, public KtInterfaceWeakSingleton<KtGraphicServer> {
 public:
  // Vulkan that cannot start falls back to the null backend (with a warning).
  KtGraphicServer(const KtGraphicServerSettings& settings, platform::Window* window);
  ~KtGraphicServer() override;
  KtGraphicServer(const KtGraphicServer&) = delete;
  KtGraphicServer& operator=(const KtGraphicServer&) = delete;

  // KtIGraphicServer
  int32_t GetDisplayWidth() override { return display_width_; }
  int32_t GetDisplayHeight() override { return display_height_; }
  void SetDisplaySize(int32_t width, int32_t height) override;
  bool ResizeSwapChainBuffers(int32_t width, int32_t height) override;
  bool ResizeSwapChainTarget(int32_t width, int32_t height) override;
  void GetSwapChainBufferSize(int32_t* width, int32_t* height) override;
  bool IsExclusiveFullScreen() override;
  bool SetExclusiveFullScreen(bool on, int32_t output) override;
  bool GetContainingOutput(int32_t* output, KtOutputDesc* desc) override;
  int32_t ChooseRestoreAdapter() override;
  void EnumerateAdapters() override;
  bool RestoreD3DDevice(int32_t adapter) override;
  void VideoBegin() override;
  void VideoEnd() override;
  void EndFrame() override;
  int32_t Present(int32_t sync_interval, uint32_t flags) override;
  bool FinishAndExecuteCommandList(bool execute) override;
  void CopyResource(KtRenderTarget* destination, KtRenderTarget* source) override;
  KtRenderTarget* GetDisplayColorTarget() override { return display_color_; }
  KtRenderTarget* GetDisplayDepthTarget() override { return display_depth_; }
  KtRenderTarget* GetRenderColorTarget() override { return render_color_; }
  KtRenderTarget* GetRenderDepthTarget() override { return render_depth_; }
  KtRenderTarget* GetFrameTarget() override { return render_color_; }
  void GetTargetSize(KtRenderTarget* target, int32_t* width, int32_t* height) override;
  float GetWidthFactor() override { return width_factor_; }
  float GetHeightFactor() override { return height_factor_; }

  // The GPU objects (null while the device is missing after a failed restore).
  platform::GpuDevice* GetDevice() { return device_.get(); }
  platform::GpuContext* GetImmediateContext() { return device_ ? device_->GetImmediateContext() : nullptr; }
  platform::GpuContext* GetDeferredContext() { return deferred_.get(); }
  platform::GpuSwapChain* GetSwapChain() { return swap_chain_.get(); }
  platform::GpuBackendKind GetBackendKind() const { return backend_; }
  // True when frames reach the window through a swap chain on its surface.
  bool PresentsToSurface() const { return swap_chain_ && swap_chain_->HasSurface(); }
  const KtGraphicServerSettings& settings() const { return settings_; }
  int32_t GetRenderWidth() const { return render_width_; }
  int32_t GetRenderHeight() const { return render_height_; }

  // Adapters of the backend as last enumerated, and the one in use.
  int32_t GetAdapterCount() const { return static_cast<int32_t>(adapters_.size()); }
  const platform::GpuAdapterDesc* GetAdapterDesc(int32_t index) const;
  int32_t GetCurrentAdapter() const { return adapter_; }

  // A further target (`name` not copied), rebuilt with the device; null on
  // failure. Colour formats get a colour view, depth formats a depth view.
  KtRenderTarget* CreateRenderTarget(const char* name, int32_t width, int32_t height, platform::GpuFormat format);
  void DestroyRenderTarget(KtRenderTarget* target);
  // New size for a target of CreateRenderTarget (contents are lost).
  bool ResizeRenderTarget(KtRenderTarget* target, int32_t width, int32_t height);

  // Recording into the deferred context (the video thread's playback): the
  // engine's clear callbacks and copies between targets.
  void ClearTarget(KtRenderTarget* target, const float rgba[4]);
  void ClearDepthTarget(KtRenderTarget* target, float depth, uint8_t stencil);
  // Same size and format: an exact copy; otherwise a filtered stretch.
  void CopyTarget(KtRenderTarget* destination, KtRenderTarget* source) override;
  void BlitTarget(KtRenderTarget* destination, const platform::GpuRect& destination_rect, KtRenderTarget* source,
                  const platform::GpuRect& source_rect);

  // The back buffer's pixels as packed RGBA rows (the frame presented last
  // until the next frame draws); false without a device.
  bool ReadBackDisplay(std::vector<uint8_t>* rgba, int32_t* width, int32_t* height);
  // ReadBackDisplay written as a PNG file.
  bool WriteScreenshot(const std::string& path, std::string* error);

  int64_t frame_count() const { return frame_count_; }
  bool in_video() const { return in_video_; }

 private:
  bool _CreateDevice(int32_t adapter);
  void _ReleaseDevice();
  bool _MakeTarget(KtRenderTarget* target);
  bool _WrapBackBuffer();
  void _ResizeRenderTargets();
  void _ReserveHeaps();
  void _ReleaseHeaps();

  KtGraphicServerSettings settings_;
  platform::Window* window_;
  platform::GpuBackendKind backend_;
  std::vector<platform::GpuAdapterDesc> adapters_;
  int32_t adapter_ = -1;

  platform::GpuPtr<platform::GpuDevice> device_;
  platform::GpuPtr<platform::GpuContext> deferred_;
  platform::GpuPtr<platform::GpuSwapChain> swap_chain_;
  int32_t buffer_width_ = 0, buffer_height_ = 0;

  std::mutex targets_mutex_;
  std::vector<KtRenderTarget*> targets_;  // every target, the server's own first
  KtRenderTarget* display_color_ = nullptr;
  KtRenderTarget* display_depth_ = nullptr;
  KtRenderTarget* render_color_ = nullptr;
  KtRenderTarget* render_depth_ = nullptr;

  int32_t display_width_ = 0, display_height_ = 0;
  int32_t creation_width_ = 0, creation_height_ = 0;
  float width_factor_ = 1.0f, height_factor_ = 1.0f;
  float render_scale_x_ = 1.0f, render_scale_y_ = 1.0f;
  int32_t render_width_ = 0, render_height_ = 0;

  void* ioram_ = nullptr;
  void* vram_ = nullptr;
  int64_t ioram_size_ = 0, vram_size_ = 0;
  bool owns_heaps_ = false;

  bool in_video_ = false;
  int64_t frame_count_ = 0;
};

// The backend the next graphic server starts with (the application's choice;
// Vulkan unless told otherwise).
void KtGraphicsSetBackend(platform::GpuBackendKind kind);
platform::GpuBackendKind KtGraphicsGetBackend();

// The factory the graphics layer registers with the game server.
KtIGraphicServer* KtCreateGraphicServer(const KtGameServerParameters& parameters, platform::Window* window);
