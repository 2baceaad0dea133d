#pragma once
// What the game's input actions read besides the pad and the keyboard: the
// game's options and window state (owned by the game server and the save,
// layers above this one) and the mouse with the system cursor. The program
// installs its own; the defaults answer as a game without a mouse, with the
// options at their first-run values.
#include <cstdint>

// A rectangle of the game window's client area, in pixels.
struct GameInputRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

class GameInputOptions {
 public:
  virtual ~GameInputOptions() = default;
  // The decide and cancel buttons when there is no pad to ask (the
  // confirm/cancel swap: set gives 0x40 and 0x20, clear 0x20 and 0x40).
  virtual uint32_t GetDecideMask() const { return 0x20; }
  virtual uint32_t GetCancelMask() const { return 0x40; }
  // The story or a menu holds the input back.
  virtual int32_t IsInputBlocked() const { return 0; }
  // 0 or 1; any other value turns the scheme-bound clauses off.
  virtual int32_t GetMoveControlType() const { return 1; }
  virtual int32_t GetHorizontalCameraInvert() const { return 0; }
  virtual int32_t GetVerticalCameraInvert() const { return 0; }
  virtual int32_t IsSkillEquipped(const char* /*label*/) const { return 0; }
  virtual int32_t IsVibrationOn() const { return 1; }
  // The kind of pad whose button glyphs the game shows: 0 not known yet, 1 a
  // game pad, 2 the pad with the touch pad, 3 no pad (keyboard glyphs).
  virtual int32_t GetPadKind() const { return 0; }
  virtual void SetPadKind(int32_t /*kind*/) {}
};

class GameInputMouse {
 public:
  virtual ~GameInputMouse() = default;
  virtual int32_t Exists() const { return 0; }
  // The logic frame's hand-over: `fresh` 1 when a window frame began since
  // the last one. A mouse that joins the window frames' button edges takes
  // them here, so GetPressed and GetReleased answer for the logic frame.
  virtual void TakeFrame(int32_t /*fresh*/) {}
  // Button masks of the last window frame: 0x1 left, 0x2 right, 0x4 middle.
  virtual uint32_t GetHeld() const { return 0; }
  virtual uint32_t GetPressed() const { return 0; }
  virtual uint32_t GetReleased() const { return 0; }
  // Wheel notches of the last window frame: above 0 up, below 0 down.
  virtual int32_t GetWheel() const { return 0; }
  // Motion of the last window frame and the position, in render pixels of
  // an area of this size.
  virtual int32_t GetAreaWidth() const { return 1920; }
  virtual int32_t GetAreaHeight() const { return 1080; }
  virtual float GetDeltaX() const { return 0.0f; }
  virtual float GetDeltaY() const { return 0.0f; }
  virtual int32_t GetX() const { return 0; }
  virtual int32_t GetY() const { return 0; }
  // The mouse's own cursor drawing (the game turns it off every frame).
  virtual void SetDrawCursor(int32_t /*draw*/) {}
  // The system cursor: its place in the client area, moving it, showing it.
  virtual GameInputRect GetClientRect() const { return {}; }
  virtual void GetCursorClientPosition(int32_t* x, int32_t* y) const {
    *x = 0;
    *y = 0;
  }
  virtual void SetCursorPosition(int32_t /*x*/, int32_t /*y*/) {}
  virtual void SetCursorVisible(int32_t /*visible*/) {}
  // 1 while the platform itself holds the hidden cursor in the window and
  // reports only its motion (relative mode): the cursor then need not be put
  // back to the centre every frame, and the mouse's position is the sum of
  // its motion.
  virtual int32_t IsCursorHeld() const { return 0; }
};

// The program's options, read by the input actions and the vibration service
// unless a test gives them their own; null puts the defaults back.
void InstallGameInputOptions(GameInputOptions* options);
GameInputOptions& GetGameInputOptions();
