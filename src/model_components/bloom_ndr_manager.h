#pragma once
// BloomNdrManager: the bloom pass's half-size colour and depth targets
// ("BloomNdr Color", "BloomNdr Depth": half the display's width and height,
// the fraction dropped) and its mode. The mode is asked for on the logic
// thread and takes effect on the window thread at its next frame (a posted
// store of both the requested and the effective mode), so a frame draws with
// one mode throughout. Owned by the game render manager.
#include <atomic>
#include <cstdint>

#include "kernel/task.h"

class Kt2RenderBuffer;
struct KtRenderTarget;

class BloomNdrManager : public KtTask {
 public:
  // Targets of half `display_width` x `display_height`; none (logged once)
  // when a half is 0 or a target cannot be made.
  BloomNdrManager(KtTask* parent, int32_t display_width, int32_t display_height);
  ~BloomNdrManager() override;

  // Posts nothing when `mode` is both the requested and the effective mode.
  void SetMode(int32_t mode);
  // Both modes at once (window thread).
  void SetModeNow(int32_t mode);
  // Posts the requested mode again.
  void PostMode();
  int32_t GetRequestedMode() const { return requested_.load(); }
  int32_t GetMode() const { return mode_.load(); }

  KtRenderTarget* GetColorTarget() const { return color_; }
  KtRenderTarget* GetDepthTarget() const { return depth_; }

 private:
  struct ModePost {
    BloomNdrManager* manager;
    int32_t mode;
  };
  static void _ApplyMode(void* payload);  // window thread

  Kt2RenderBuffer* color_buffer_ = nullptr;
  Kt2RenderBuffer* depth_buffer_ = nullptr;
  KtRenderTarget* color_ = nullptr;
  KtRenderTarget* depth_ = nullptr;
  // Written by the window thread's command, read by the logic thread's setter.
  std::atomic<int32_t> requested_{0};
  std::atomic<int32_t> mode_{0};
};
