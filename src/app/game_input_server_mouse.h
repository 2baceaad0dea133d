#pragma once
// The mouse as the input actions read it: an engine mouse registered with the
// mouse server (its frame's buttons, wheel, position and motion, copied once
// per logic frame at the hand-over, so one logic frame reads one window
// frame's state however the window thread runs beside it), the system
// cursor through the server (posted to the window thread), and the game
// window's client area. Hiding the cursor puts the server in relative mode,
// so the motion keeps coming while the cursor is held in the window.
#include <cstdint>
#include <memory>

#include "media/game_input_sources.h"
#include "media/mouse.h"

class KtGameServer;
class KtMouseServer;

class GameInputServerMouse final : public GameInputMouse {
 public:
  // Registers its mouse with the server in force (none: no mouse).
  explicit GameInputServerMouse(const KtGameServer& window);
  ~GameInputServerMouse() override;

  int32_t Exists() const override;
  void TakeFrame(int32_t fresh) override;
  uint32_t GetHeld() const override;
  uint32_t GetPressed() const override;
  uint32_t GetReleased() const override;
  int32_t GetWheel() const override;
  float GetDeltaX() const override;
  float GetDeltaY() const override;
  int32_t GetX() const override;
  int32_t GetY() const override;
  int32_t GetAreaWidth() const override;
  int32_t GetAreaHeight() const override;
  void SetDrawCursor(int32_t draw) override;
  GameInputRect GetClientRect() const override;
  void GetCursorClientPosition(int32_t* x, int32_t* y) const override;
  void SetCursorPosition(int32_t x, int32_t y) override;
  int32_t IsCursorHeld() const override;
  void SetCursorVisible(int32_t visible) override;

 private:
  const KtGameServer& window_;
  KtMouseServer* server_;
  std::unique_ptr<KtMouse> mouse_;
  // The logic frame's copy: the last window frame's state, and the button
  // edges of the window frames since the last fresh logic frame (none in a
  // frame without a window frame).
  KtMouse::Frame frame_;
};
