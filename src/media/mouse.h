#pragma once
// The engine mouse: takes the first free of the mouse server's eight slots
// when constructed (when there is a server) and receives what the server reads
// every window frame: held, pressed and released buttons (0x1 left, 0x2
// right, 0x4 middle, 0x8 and 0x10 the fourth and fifth), the wheel's notches
// of the frame, the position in render pixels held inside the server's area
// and its motion. The window thread updates it while the logic thread asks
// it: every word is atomic. It also keeps the cursor settings that the debug
// menu's sliders change.
#include <atomic>
#include <cstdint>

class KtMouseServer;

enum : uint32_t {
  kKtMouseLeft = 0x1,
  kKtMouseRight = 0x2,
  kKtMouseMiddle = 0x4,
  kKtMouseButton4 = 0x8,
  kKtMouseButton5 = 0x10,
};

class KtMouse {
 public:
  KtMouse();
  virtual ~KtMouse();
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

  // One window frame: `absolute` 1 puts the position at (x, y) and the delta
  // is the move; 0 moves the position by (x, y) (relative mode's motion).
  // Either way the position stays inside [margin, area size - margin - 1].
  void Update(uint32_t buttons, float x, float y, int32_t wheel, int32_t absolute);
  // Position (x, y) held inside the area; no motion.
  void SetPosition(float x, float y);
  // Margins kept from the area's edges.
  void SetMargin(float x, float y) {
    margin_x_ = x;
    margin_y_ = y;
  }

  // Any button of the mask held, pressed or released this frame.
  bool IsHeld(uint32_t mask) const { return (Get(held_) & mask) != 0; }
  bool IsPressed(uint32_t mask) const { return (Get(pressed_) & mask) != 0; }
  bool IsReleased(uint32_t mask) const { return (Get(released_) & mask) != 0; }
  uint32_t GetHeld() const { return Get(held_); }
  uint32_t GetPressed() const { return Get(pressed_); }
  uint32_t GetReleased() const { return Get(released_); }
  // The pressed and released buttons of every update since the last take,
  // joined (for a reader slower than the window frames); takes them.
  struct Edges {
    uint32_t pressed = 0, released = 0;
  };
  Edges TakeEdges() {
    Edges edges;
    edges.released = pending_released_.exchange(0, std::memory_order_acq_rel);
    edges.pressed = pending_pressed_.exchange(0, std::memory_order_acq_rel);
    return edges;
  }
  // Wheel notches of the frame (positive: away from the player).
  int32_t GetWheel() const { return wheel_.load(std::memory_order_relaxed); }
  float GetDeltaX() const { return delta_x_.load(std::memory_order_relaxed); }
  float GetDeltaY() const { return delta_y_.load(std::memory_order_relaxed); }
  float GetPositionX() const { return x_.load(std::memory_order_relaxed); }
  float GetPositionY() const { return y_.load(std::memory_order_relaxed); }
  // Bit 0: the server would draw a cursor for this mouse (the game clears it).
  uint32_t GetOption() const { return option_.load(std::memory_order_relaxed); }
  void SetOption(uint32_t option) { option_.store(option, std::memory_order_relaxed); }

  KtMouseServer* server() const { return server_; }
  // Written by the server only: it unlinks its mice when it goes first.
  void _Detach() { server_ = nullptr; }

 protected:
  // A derived mouse may change a frame's arguments before they are taken.
  virtual void FilterInput(uint32_t* /*buttons*/, float* /*x*/, float* /*y*/, int32_t* /*wheel*/) {}

 private:
  static uint32_t Get(const std::atomic<uint32_t>& word) { return word.load(std::memory_order_relaxed); }
  void _Limit(float* x, float* y) const;

  KtMouseServer* server_ = nullptr;
  int32_t enabled_ = 0;
  float cursor_speed_ = 0.0f;
  float hide_cursor_time_ = 0.0f;
  float show_cursor_length_ = 0.0f;
  std::atomic<uint32_t> held_{0};
  std::atomic<uint32_t> previous_{0};
  std::atomic<uint32_t> pressed_{0};
  std::atomic<uint32_t> released_{0};
  std::atomic<uint32_t> pending_pressed_{0};
  std::atomic<uint32_t> pending_released_{0};
  std::atomic<int32_t> wheel_{0};
  std::atomic<float> delta_x_{0.0f}, delta_y_{0.0f};
  std::atomic<float> x_{0.0f}, y_{0.0f};
  float margin_x_ = 0.0f, margin_y_ = 0.0f;
  std::atomic<uint32_t> option_{1};
};
