#pragma once
// The engine mouse: takes the first free of the mouse server's eight slots
// when constructed (when there is a server) and receives what the server reads
// every window frame: held, pressed and released buttons (0x1 left, 0x2
// right, 0x4 middle, 0x8 and 0x10 the fourth and fifth), the wheel's notches
// of the frame, the position in render pixels held inside the server's area
// and its motion. The window thread updates it while the logic thread asks
// it, so the frame's state is kept under a lock: each query reads it there,
// and a reader that wants one frame's whole state takes a copy of it
// (TakeFrame). It also keeps the cursor settings that the debug menu's
// sliders change.
#include <atomic>
#include <cstdint>
#include <mutex>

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
    std::lock_guard<std::mutex> hold(lock_);
    margin_x_ = x;
    margin_y_ = y;
  }

  // One window frame's state.
  struct State {
    uint32_t held = 0, pressed = 0, released = 0;
    int32_t wheel = 0;  // notches, positive: away from the player
    float delta_x = 0.0f, delta_y = 0.0f;
    float x = 0.0f, y = 0.0f;
  };
  State GetState() const {
    std::lock_guard<std::mutex> hold(lock_);
    return state_;
  }
  // Any button of the mask held, pressed or released this frame.
  bool IsHeld(uint32_t mask) const { return (GetState().held & mask) != 0; }
  bool IsPressed(uint32_t mask) const { return (GetState().pressed & mask) != 0; }
  bool IsReleased(uint32_t mask) const { return (GetState().released & mask) != 0; }
  uint32_t GetHeld() const { return GetState().held; }
  uint32_t GetPressed() const { return GetState().pressed; }
  uint32_t GetReleased() const { return GetState().released; }
  // The pressed and released buttons of every update since the last take,
  // joined (for a reader slower than the window frames); takes them.
  struct Edges {
    uint32_t pressed = 0, released = 0;
  };
  Edges TakeEdges();
  // The reader's hand-over, under one lock: the last frame's state, and with
  // `edges` the joined edges, taken (without: none, and they wait).
  struct Frame {
    State state;
    Edges edges;
  };
  Frame TakeFrame(bool edges);
  int32_t GetWheel() const { return GetState().wheel; }
  float GetDeltaX() const { return GetState().delta_x; }
  float GetDeltaY() const { return GetState().delta_y; }
  float GetPositionX() const { return GetState().x; }
  float GetPositionY() const { return GetState().y; }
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
  // Under the lock.
  void _Limit(float* x, float* y) const;

  KtMouseServer* server_ = nullptr;
  int32_t enabled_ = 0;
  float cursor_speed_ = 0.0f;
  float hide_cursor_time_ = 0.0f;
  float show_cursor_length_ = 0.0f;
  mutable std::mutex lock_;  // guards the four below
  State state_;
  Edges pending_;
  float margin_x_ = 0.0f, margin_y_ = 0.0f;
  std::atomic<uint32_t> option_{1};
};
