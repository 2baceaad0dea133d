#pragma once
// The engine's mouse server: reads the mouse once per window frame for the
// registered mice (eight slots), within an area that the game server sets to
// the display size every frame. While the window is inactive buttons and wheel
// read 0 but the position still follows the cursor. The cursor calls come from
// the logic thread and are posted to the window thread through the input
// device. The game server reaches it through KtIMouseServer.
#include <atomic>
#include <cstdint>

#include "kernel/engine_servers.h"
#include "kernel/weak_singleton.h"

class KtMouse;
namespace platform {
struct MouseReading;
}

constexpr int32_t kKtMouseSlotCount = 8;

class KtMouseServer : public KtInterfaceWeakSingleton<KtMouseServer>, public KtIMouseServer {
 public:
  KtMouseServer();
  // Registered mice stay alive but are no longer updated.
  ~KtMouseServer() override;

  void SetDisplaySize(int32_t width, int32_t height) override {
    area_width_.store(width, std::memory_order_relaxed);
    area_height_.store(height, std::memory_order_relaxed);
  }
  // Window thread: reads the input device (KtMediaSetInputDevice; none: the
  // buttons and wheel read 0 and the position stays) and updates every
  // registered mouse. A device whose input follows the logic frames is read
  // by UpdateLogicFrame instead.
  void Update() override;
  // Logic thread, at the input hand-over, for a device whose input follows
  // the logic frames (scripted input): the same update from the device's
  // reading of that logic frame. The window thread's update then reads
  // nothing, so the mice have one writer still.
  void UpdateLogicFrame();
  void EndFrame() override {}
  // The window gained (non-zero) or lost (0) the focus; buttons and wheel are ignored without it.
  void SetFocus(int32_t focus) override { active_.store(focus, std::memory_order_relaxed); }

  // Logic thread, posted to the window thread: the cursor to (x, y) in client
  // pixels (every mouse takes the position at once, in render pixels).
  void SetCursorPosition(int32_t x, int32_t y);
  // The cursor's last read position in client pixels.
  void GetCursorClientPosition(int32_t* x, int32_t* y) const;
  void SetCursorVisible(int32_t visible);
  // Mouse mode: the cursor hidden and held in the window; the mice get the
  // mouse's motion as their delta (1), or follow the cursor again (0).
  void SetRelativeMode(int32_t on);
  int32_t relative_mode() const { return relative_mode_.load(std::memory_order_relaxed); }

  int32_t enabled() const { return enabled_; }
  void set_enabled(int32_t enabled) { enabled_ = enabled; }
  int32_t area_width() const { return area_width_.load(std::memory_order_relaxed); }
  int32_t area_height() const { return area_height_.load(std::memory_order_relaxed); }
  int32_t active() const { return active_.load(std::memory_order_relaxed); }
  uint32_t buttons() const { return buttons_.load(std::memory_order_relaxed); }
  uint32_t previous_buttons() const { return previous_buttons_.load(std::memory_order_relaxed); }
  // Position in render pixels.
  int32_t x() const { return x_.load(std::memory_order_relaxed); }
  int32_t y() const { return y_.load(std::memory_order_relaxed); }
  int32_t wheel() const { return wheel_.load(std::memory_order_relaxed); }
  KtMouse* mouse(int32_t slot) const {
    return slot >= 0 && slot < kKtMouseSlotCount ? mice_[slot].load(std::memory_order_acquire) : nullptr;
  }

 private:
  friend class KtMouse;
  // The first free slot, or false when none is.
  bool _Add(KtMouse* mouse);
  void _Remove(KtMouse* mouse);
  // Client pixels to render pixels.
  void _ToRender(int32_t x, int32_t y, float* render_x, float* render_y) const;
  // One update from a reading (`read` false: the device could not be read, or there is none).
  void _Apply(bool have_device, bool read, const platform::MouseReading& reading);

  int32_t enabled_ = 1;
  // A mouse may come or go on the logic thread while the window thread updates.
  std::atomic<KtMouse*> mice_[kKtMouseSlotCount] = {};
  std::atomic<uint32_t> buttons_{0};
  std::atomic<uint32_t> previous_buttons_{0};
  std::atomic<int32_t> x_{0}, y_{0};
  std::atomic<int32_t> client_x_{0}, client_y_{0};
  std::atomic<int32_t> client_width_{0}, client_height_{0};
  std::atomic<int32_t> wheel_{0};
  std::atomic<int32_t> area_width_{1920};
  std::atomic<int32_t> area_height_{1080};
  std::atomic<int32_t> active_{1};
  std::atomic<int32_t> relative_mode_{0};
};
