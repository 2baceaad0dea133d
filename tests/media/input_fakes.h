#pragma once
// A mouse and options for the input actions' tests: fields the test sets, and
// a record of the cursor calls.
#include <cstring>
#include <string>

#include "media/game_input_sources.h"

struct FakeMouse final : GameInputMouse {
  int32_t Exists() const override { return exists; }
  uint32_t GetHeld() const override { return held; }
  uint32_t GetPressed() const override { return pressed; }
  uint32_t GetReleased() const override { return released; }
  int32_t GetWheel() const override { return wheel; }
  float GetDeltaX() const override { return delta_x; }
  float GetDeltaY() const override { return delta_y; }
  int32_t GetX() const override { return x; }
  int32_t GetY() const override { return y; }
  void SetDrawCursor(int32_t on) override { draw = on; }
  GameInputRect GetClientRect() const override { return rect; }
  void GetCursorClientPosition(int32_t* out_x, int32_t* out_y) const override {
    *out_x = cursor_x;
    *out_y = cursor_y;
  }
  void SetCursorPosition(int32_t to_x, int32_t to_y) override {
    cursor_x = to_x;
    cursor_y = to_y;
    ++moves;
  }
  void SetCursorVisible(int32_t on) override {
    visible = on;
    ++visibility_changes;
  }
  int32_t IsCursorHeld() const override { return holds_when_hidden && visible == 0 ? 1 : 0; }

  int32_t exists = 1;
  uint32_t held = 0, pressed = 0, released = 0;
  int32_t wheel = 0;
  float delta_x = 0.0f, delta_y = 0.0f;
  int32_t x = 0, y = 0;
  int32_t draw = 1;
  GameInputRect rect{0, 0, 1280, 720};
  int32_t cursor_x = 640, cursor_y = 360;
  int32_t moves = 0;
  int32_t visible = 1;
  int32_t visibility_changes = 0;
  // A platform that holds the hidden cursor itself (relative mode).
  bool holds_when_hidden = false;
};

struct FakeOptions final : GameInputOptions {
  int32_t IsInputBlocked() const override { return blocked; }
  int32_t GetMoveControlType() const override { return move_control_type; }
  int32_t GetHorizontalCameraInvert() const override { return invert_x; }
  int32_t GetVerticalCameraInvert() const override { return invert_y; }
  int32_t IsSkillEquipped(const char* label) const override { return label != nullptr && skill == label ? 1 : 0; }
  int32_t IsVibrationOn() const override { return vibration; }
  int32_t GetPadKind() const override { return pad_kind; }
  void SetPadKind(int32_t kind) override { pad_kind = kind; }

  int32_t blocked = 0;
  int32_t move_control_type = 1;
  int32_t invert_x = 0, invert_y = 0;
  std::string skill;
  int32_t vibration = 1;
  int32_t pad_kind = 0;
};
