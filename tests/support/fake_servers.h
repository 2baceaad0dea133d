#pragma once
// Fakes of the engine servers of kernel/engine_servers.h. Each records its
// calls ("graphic.Present 0 0", "pad.Update", ...) in its FakeCallLog and
// answers with the values its public fields hold.
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "kernel/engine_servers.h"
#include "kernel/timer.h"
#include "platform/window.h"
#include "support/fake_call_log.h"

// A graphic server over an optional window (full screen, outputs and the
// swap-chain size come from it). Its targets are the fake targets of
// fake_call_log.h unless a test puts others in.
class FakeGraphicServer : public KtIGraphicServer, public FakeCallLog {
 public:
  explicit FakeGraphicServer(platform::Window* window = nullptr) : window_(window) {
    if (window != nullptr) {
      buffer_width = window->GetClientRect().Width();
      buffer_height = window->GetClientRect().Height();
    }
  }
  ~FakeGraphicServer() override { Note("graphic.delete"); }

  int32_t GetDisplayWidth() override { return display_width; }
  int32_t GetDisplayHeight() override { return display_height; }
  void SetDisplaySize(int32_t width, int32_t height) override {
    Note("graphic.SetDisplaySize %d %d", width, height);
    display_width = width;
    display_height = height;
  }
  bool ResizeSwapChainBuffers(int32_t width, int32_t height) override {
    Note("graphic.ResizeSwapChainBuffers %d %d", width, height);
    if (resize_failures > 0) {
      --resize_failures;
      return false;
    }
    buffer_width = width;
    buffer_height = height;
    return true;
  }
  bool ResizeSwapChainTarget(int32_t width, int32_t height) override {
    Note("graphic.ResizeSwapChainTarget %d %d", width, height);
    return true;
  }
  void GetSwapChainBufferSize(int32_t* width, int32_t* height) override {
    *width = buffer_width;
    *height = buffer_height;
  }
  bool IsExclusiveFullScreen() override { return window_ != nullptr && window_->IsExclusiveFullScreen(); }
  bool SetExclusiveFullScreen(bool on, int32_t output) override {
    Note("graphic.SetExclusiveFullScreen %d %d", on ? 1 : 0, output);
    return window_ != nullptr && window_->SetExclusiveFullScreen(on, output);
  }
  bool GetContainingOutput(int32_t* output, KtOutputDesc* desc) override {
    if (!has_containing_output || window_ == nullptr) return false;
    const int32_t index = window_->GetContainingOutput();
    if (index < 0) return false;
    const platform::Rect rect = window_->GetOutputRect(index);
    *output = index;
    *desc = KtOutputDesc{rect.left, rect.top, rect.right, rect.bottom, 1};
    return true;
  }
  int32_t ChooseRestoreAdapter() override {
    Note("graphic.ChooseRestoreAdapter");
    return 3;
  }
  void EnumerateAdapters() override { Note("graphic.EnumerateAdapters"); }
  bool RestoreD3DDevice(int32_t adapter) override {
    Note("graphic.RestoreD3DDevice %d", adapter);
    return true;
  }
  void VideoBegin() override { Note("graphic.VideoBegin"); }
  void VideoEnd() override { Note("graphic.VideoEnd"); }
  void EndFrame() override { Note("graphic.EndFrame"); }
  int32_t Present(int32_t sync_interval, uint32_t flags) override {
    Note("graphic.Present %d %u", sync_interval, flags);
    present_times.push_back(GetTimeMicroseconds());
    int32_t result = kKtPresentOk;
    if (!present_results.empty()) {
      result = present_results.front();
      present_results.pop_front();
    }
    return result;
  }
  bool FinishAndExecuteCommandList(bool execute) override {
    Note("graphic.FinishAndExecuteCommandList %d", execute ? 1 : 0);
    return true;
  }
  void CopyResource(KtRenderTarget* destination, KtRenderTarget* source) override {
    Note("graphic.CopyResource %s %s", FakeTargetName(destination), FakeTargetName(source));
    ++immediate_copies;
  }
  // Copies recorded during playback are kept apart from the immediate ones.
  void CopyTarget(KtRenderTarget* destination, KtRenderTarget* source) override {
    Note("graphic.CopyTarget %s %s", FakeTargetName(destination), FakeTargetName(source));
    copies.emplace_back(destination, source);
  }
  KtRenderTarget* GetDisplayColorTarget() override { return has_targets ? display_color : nullptr; }
  KtRenderTarget* GetDisplayDepthTarget() override { return has_targets ? display_depth : nullptr; }
  KtRenderTarget* GetRenderColorTarget() override { return nullptr; }
  KtRenderTarget* GetRenderDepthTarget() override { return nullptr; }
  KtRenderTarget* GetFrameTarget() override { return has_targets ? frame : nullptr; }
  void GetTargetSize(KtRenderTarget* target, int32_t* width, int32_t* height) override {
    const bool is_frame = target != nullptr && target == frame;
    *width = is_frame ? frame_width : display_width;
    *height = is_frame ? frame_height : display_height;
  }
  float GetWidthFactor() override { return width_factor; }
  float GetHeightFactor() override { return height_factor; }

  int32_t display_width = 1920, display_height = 1080;
  int32_t frame_width = 1920, frame_height = 1080;
  int32_t buffer_width = 0, buffer_height = 0;
  int32_t resize_failures = 0;
  bool has_containing_output = true;
  bool has_targets = true;
  float width_factor = 1.0f, height_factor = 1.0f;
  KtRenderTarget* display_color = FakeColorTarget();
  KtRenderTarget* display_depth = FakeDepthTarget();
  KtRenderTarget* frame = FakeFrameTarget();
  std::deque<int32_t> present_results;
  std::vector<uint64_t> present_times;
  int32_t immediate_copies = 0;
  std::vector<std::pair<KtRenderTarget*, KtRenderTarget*>> copies;  // (destination, source)

 private:
  platform::Window* window_;
};

class FakePostprocessServer : public KtIPostprocessServer, public FakeCallLog {
 public:
  ~FakePostprocessServer() override { Note("post.delete"); }
  void BeginFrame() override { Note("post.BeginFrame"); }
  void EndFrame() override { Note("post.EndFrame"); }
  void RefreshTargetSizes() override { Note("post.RefreshTargetSizes"); }
  void CopyTarget(KtEnv* /*env*/, KtRenderTarget* source, KtRenderTarget* destination) override {
    Note("post.CopyTarget %s %s", FakeTargetName(source), FakeTargetName(destination));
  }
  KtRenderTarget* GetFinalTarget() override { return FakeFinalTarget(); }
  KtRenderTarget* GetCaptureTexture(int32_t index) override { return FakeCaptureTarget(index); }
};

class FakePadServer : public KtIPadServer, public FakeCallLog {
 public:
  void Update() override { Note("pad.Update"); }
  void SetFocus(int32_t focus) override { Note("pad.SetFocus %d", focus); }
  void RequestRescan() override { Note("pad.RequestRescan"); }
};

class FakeMouseServer : public KtIMouseServer, public FakeCallLog {
 public:
  void SetDisplaySize(int32_t width, int32_t height) override { Note("mouse.SetDisplaySize %d %d", width, height); }
  void Update() override { Note("mouse.Update"); }
  void EndFrame() override { Note("mouse.EndFrame"); }
  void SetFocus(int32_t focus) override { Note("mouse.SetFocus %d", focus); }
};

class FakeKeyboardServer : public KtIKeyboardServer, public FakeCallLog {
 public:
  void Update() override { Note("keyboard.Update"); }
};

class FakeSoundServer : public KtISoundServer, public FakeCallLog {
 public:
  void Update() override { Note("sound.Update"); }
  void SecondStep() override { Note("sound.SecondStep"); }
  bool HasCriticalOutputFailure() override { return critical_failure; }
  bool critical_failure = false;
};
