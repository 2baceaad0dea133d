#pragma once
// The engine mouse: the game server creates one and enables it. It keeps the
// cursor settings that the debug menu's sliders change.
#include <cstdint>

class KtMouse {
 public:
  KtMouse() = default;
  virtual ~KtMouse() = default;
  KtMouse(const KtMouse&) = delete;
  KtMouse& operator=(const KtMouse&) = delete;

  void Enable(int32_t enable) { enabled_ = enable; }
  int32_t IsEnabled() const { return enabled_; }

  void SetCursorSpeed(float speed) { cursor_speed_ = speed; }
  // Seconds without movement after which the cursor hides.
  void SetHideCursorTime(float time) { hide_cursor_time_ = time; }
  // Movement that shows a hidden cursor again.
  void SetShowCursorLength(float length) { show_cursor_length_ = length; }
  float cursor_speed() const { return cursor_speed_; }
  float hide_cursor_time() const { return hide_cursor_time_; }
  float show_cursor_length() const { return show_cursor_length_; }

 private:
  int32_t enabled_ = 0;
  float cursor_speed_ = 0.0f;
  float hide_cursor_time_ = 0.0f;
  float show_cursor_length_ = 0.0f;
};
