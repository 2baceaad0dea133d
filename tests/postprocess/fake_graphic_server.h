#pragma once
// A graphic server that records the copies it is asked for and reports fixed
// sizes and targets.
#include <utility>
#include <vector>

#include "kernel/engine_servers.h"

class FakeGraphicServer : public KtIGraphicServer {
 public:
  int32_t GetDisplayWidth() override { return display_width; }
  int32_t GetDisplayHeight() override { return display_height; }
  void SetDisplaySize(int32_t width, int32_t height) override {
    display_width = width;
    display_height = height;
  }
  bool ResizeSwapChainBuffers(int32_t, int32_t) override { return true; }
  bool ResizeSwapChainTarget(int32_t, int32_t) override { return true; }
  void GetSwapChainBufferSize(int32_t* width, int32_t* height) override {
    *width = display_width;
    *height = display_height;
  }
  bool IsExclusiveFullScreen() override { return false; }
  bool SetExclusiveFullScreen(bool, int32_t) override { return false; }
  bool GetContainingOutput(int32_t*, KtOutputDesc*) override { return false; }
  int32_t ChooseRestoreAdapter() override { return 0; }
  void EnumerateAdapters() override {}
  bool RestoreD3DDevice(int32_t) override { return true; }
  void VideoBegin() override {}
  void VideoEnd() override {}
  void EndFrame() override {}
  int32_t Present(int32_t, uint32_t) override { return kKtPresentOk; }
  bool FinishAndExecuteCommandList(bool) override { return true; }
  // Playback copies go to the deferred context; an immediate copy here would be a fault.
  void CopyResource(KtRenderTarget*, KtRenderTarget*) override { ++immediate_copies; }
  void CopyTarget(KtRenderTarget* destination, KtRenderTarget* source) override {
    copies.emplace_back(destination, source);
  }
  int32_t immediate_copies = 0;
  KtRenderTarget* GetDisplayColorTarget() override { return display_color; }
  KtRenderTarget* GetDisplayDepthTarget() override { return nullptr; }
  KtRenderTarget* GetRenderColorTarget() override { return nullptr; }
  KtRenderTarget* GetRenderDepthTarget() override { return nullptr; }
  KtRenderTarget* GetFrameTarget() override { return frame; }
  void GetTargetSize(KtRenderTarget*, int32_t* width, int32_t* height) override {
    *width = display_width;
    *height = display_height;
  }
  float GetWidthFactor() override { return 1.0f; }
  float GetHeightFactor() override { return 1.0f; }

  int32_t display_width = 1920;
  int32_t display_height = 1080;
  KtRenderTarget* frame = nullptr;
  KtRenderTarget* display_color = nullptr;
  std::vector<std::pair<KtRenderTarget*, KtRenderTarget*>> copies;  // (destination, source)
};
