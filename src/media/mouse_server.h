#pragma once
// The engine's mouse server: reads the mouse once per frame for the registered
// mice, within an area that the game server sets to the display size every
// frame. The game server reaches it through KtIMouseServer.
#include <cstdint>

#include "kernel/engine_servers.h"
#include "kernel/weak_singleton.h"

class KtMouseServer : public KtInterfaceWeakSingleton<KtMouseServer>, public KtIMouseServer {
 public:
  KtMouseServer();
  ~KtMouseServer() override;

  void SetDisplaySize(int32_t width, int32_t height) override {
    area_width_ = width;
    area_height_ = height;
  }
  // Starts the frame's button and wheel words. There is no mouse device yet:
  // buttons and wheel read 0 and the position stays where it is.
  void Update() override;
  void EndFrame() override {}
  // The window gained (non-zero) or lost (0) the focus; buttons are ignored without it.
  void SetFocus(int32_t focus) override { active_ = focus; }

  int32_t enabled() const { return enabled_; }
  void set_enabled(int32_t enabled) { enabled_ = enabled; }
  int32_t area_width() const { return area_width_; }
  int32_t area_height() const { return area_height_; }
  int32_t active() const { return active_; }
  uint32_t buttons() const { return buttons_; }
  uint32_t previous_buttons() const { return previous_buttons_; }
  int32_t x() const { return x_; }
  int32_t y() const { return y_; }
  int32_t wheel() const { return wheel_; }

 private:
  int32_t enabled_ = 1;
  uint32_t buttons_ = 0;
  uint32_t previous_buttons_ = 0;
  int32_t x_ = 0;
  int32_t y_ = 0;
  int32_t wheel_ = 0;
  int32_t area_width_ = 1920;
  int32_t area_height_ = 1080;
  int32_t active_ = 1;
};
