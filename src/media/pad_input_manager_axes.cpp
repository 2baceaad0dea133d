// The analogue reads: movement, camera, aiming and steering from pad 0's
// sticks, the direction keys and the mouse. x grows to the right, y downwards.
#include <cmath>

#include "kernel/degree_math.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"

namespace {

// The second dead zone, on top of the pad's own.
constexpr float kStickDeadZone = 0.125f;
// The drag stick's step per unit of mouse motion while the right button is held.
constexpr float kDragStickStep = 0.01f;
// The raw left stick aims from this size on.
constexpr float kAimStickSize = 0.4f;
constexpr float kAimMouseRadius = 75.0f;
constexpr float kDragScale = 0.5f;

// Actions of the key table.
constexpr int32_t kActionMoveFront = 17;
constexpr int32_t kActionMoveBack = 18;
constexpr int32_t kActionMoveLeft = 19;
constexpr int32_t kActionMoveRight = 20;
constexpr int32_t kActionCameraUp = 21;
constexpr int32_t kActionCameraDown = 22;
constexpr int32_t kActionCameraLeft = 23;
constexpr int32_t kActionCameraRight = 24;
constexpr int32_t kActionCameraLeftDr = 25;
constexpr int32_t kActionCameraRightDr = 26;

float Clamp(float value, float limit) { return value < -limit ? -limit : value > limit ? limit : value; }

// Both components out; 1 when either is not 0.
int32_t Pair(float x, float y, float* out_x, float* out_y) {
  if (out_x != nullptr) *out_x = x;
  if (out_y != nullptr) *out_y = y;
  return x != 0.0f || y != 0.0f ? 1 : 0;
}

}  // namespace

float PadInputManager::GetStickAxis(int32_t axis) const {
  const KtPad* pad = this->pad();
  if (pad == nullptr) return 0.0f;
  const float value = pad->axis(axis);
  const float size = std::fabs(value);
  if (size <= kStickDeadZone) return 0.0f;
  return std::copysign((size - kStickDeadZone) / (1.0f - kStickDeadZone), value);
}

float PadInputManager::_MouseCamera(int32_t axis, bool second_pair) const {
  const float factor = second_pair ? mouseCameraFactorY : mouseCameraFactorX;
  const float limit = second_pair ? mouseCameraLimitY : mouseCameraLimitX;
  return Clamp(mouse_delta_[axis] * factor, limit) * mouseSpeed;
}

float PadInputManager::_Invert(int32_t axis, float value) const {
  const int32_t invert = axis == 0 ? options().GetHorizontalCameraInvert() : options().GetVerticalCameraInvert();
  return invert == 1 ? -value : value;
}

int32_t PadInputManager::GetMoveDirection(float* magnitude, float* angle) {
  float size = 0.0f, direction = 0.0f;
  const bool up = _KeysOrPad(0x1, Word::kHeld), down = _KeysOrPad(0x2, Word::kHeld);
  const bool left = _KeysOrPad(0x4, Word::kHeld), right = _KeysOrPad(0x8, Word::kHeld);
  const float stick_x = GetStickAxis(0), stick_y = GetStickAxis(1);
  if (up || down || left || right) {
    const float x = left ? -1.0f : right ? 1.0f : 0.0f;
    const float y = up ? -1.0f : down ? 1.0f : 0.0f;
    size = 1.0f;
    direction = AngleDegFromVector(x, y);
  } else if (stick_x != 0.0f || stick_y != 0.0f) {
    size = Length2D(stick_x, stick_y);
    direction = AngleDegFromVector(stick_x, stick_y);
  } else if (_Mouse(kGameMouseRight, Word::kHeld)) {
    for (int32_t i = 0; i < 2; ++i) drag_stick_[i] = Clamp(drag_stick_[i] + mouse_delta_[i] * kDragStickStep, 1.0f);
    size = Length2D(drag_stick_[0], drag_stick_[1]);
    direction = AngleDegFromVector(drag_stick_[0], drag_stick_[1]);
  } else {
    drag_stick_[0] = drag_stick_[1] = 0.0f;
  }
  if (magnitude != nullptr) *magnitude = size;
  if (angle != nullptr) *angle = direction;
  return size != 0.0f ? 1 : 0;
}

float PadInputManager::GetMoveX() const {
  switch (options().GetMoveControlType()) {
    case 0:
      if (_Pad(kGamePadL1, Word::kHeld)) return -1.0f;
      if (_Pad(kGamePadR1, Word::kHeld)) return 1.0f;
      break;
    case 1:
      if (const float x = GetStickAxis(0); x != 0.0f) return x;
      break;
    default: break;
  }
  if (IsKeyActionHeld(kActionMoveLeft)) return -1.0f;
  return IsKeyActionHeld(kActionMoveRight) ? 1.0f : 0.0f;
}

float PadInputManager::GetMoveY() const {
  const int32_t scheme = options().GetMoveControlType();
  if (scheme == 0 || scheme == 1) {
    if (const float y = GetStickAxis(1); y != 0.0f) return y;
  }
  if (IsKeyActionHeld(kActionMoveFront)) return -1.0f;
  return IsKeyActionHeld(kActionMoveBack) ? 1.0f : 0.0f;
}

int32_t PadInputManager::GetMoveVector(float* x, float* y) const { return Pair(GetMoveX(), GetMoveY(), x, y); }

float PadInputManager::GetCameraX() const {
  const int32_t scheme = options().GetMoveControlType();
  float value = 0.0f;
  if (scheme == 0 || scheme == 1) {
    value = _Pad(0x4, Word::kHeld) ? -1.0f : _Pad(0x8, Word::kHeld) ? 1.0f : GetStickAxis(scheme == 0 ? 0 : 2);
    const int32_t right = scheme == 0 ? kActionCameraRightDr : kActionCameraRight;
    const int32_t left = scheme == 0 ? kActionCameraLeftDr : kActionCameraLeft;
    if (IsKeyActionHeld(right)) {
      value = 1.0f;
    } else if (IsKeyActionHeld(left)) {
      value = -1.0f;
    }
  }
  if (value == 0.0f && IsMouseUsable() && _MouseMoved())
    value = _MouseCamera(0, true);
  return _Invert(0, value);
}

float PadInputManager::GetCameraY() const {
  const int32_t scheme = options().GetMoveControlType();
  float value = 0.0f;
  if (scheme == 0 || scheme == 1)
    value = _Pad(0x1, Word::kHeld) ? -1.0f : _Pad(0x2, Word::kHeld) ? 1.0f : GetStickAxis(3);
  if (IsKeyActionHeld(kActionCameraUp)) value = -1.0f;
  if (IsKeyActionHeld(kActionCameraDown)) value = 1.0f;  // the later wins
  if (value == 0.0f && IsMouseUsable() && _MouseMoved())
    value = _MouseCamera(1, true);
  return _Invert(1, value);
}

int32_t PadInputManager::GetCameraVector(float* x, float* y) const { return Pair(GetCameraX(), GetCameraY(), x, y); }

float PadInputManager::GetFreeCameraX() const {
  float value = _KeysOrPad(0x4, Word::kHeld) ? -1.0f : _KeysOrPad(0x8, Word::kHeld) ? 1.0f : GetStickAxis(2);
  if (value == 0.0f && _Mouse(kGameMouseRight, Word::kHeld) && _MouseMoved())
    value = _MouseCamera(0, false);
  return _Invert(0, value);
}

float PadInputManager::GetFreeCameraY() const {
  float value = _KeysOrPad(0x1, Word::kHeld) ? -1.0f : _KeysOrPad(0x2, Word::kHeld) ? 1.0f : GetStickAxis(3);
  if (value == 0.0f && _Mouse(kGameMouseRight, Word::kHeld) && _MouseMoved())
    value = _MouseCamera(1, false);
  return _Invert(1, value);
}

int32_t PadInputManager::GetFreeCameraVector(float* x, float* y) const {
  return Pair(GetFreeCameraX(), GetFreeCameraY(), x, y);
}

float PadInputManager::GetLookX() const {
  if (const float x = GetStickAxis(0); x != 0.0f) return x;
  return _Mouse(kGameMouseRight, Word::kHeld) ? 0.0f : mouse_stick_[0];
}

float PadInputManager::GetLookY() const {
  if (const float y = GetStickAxis(1); y != 0.0f) return y;
  return _Mouse(kGameMouseRight, Word::kHeld) ? 0.0f : mouse_stick_[1];
}

int32_t PadInputManager::GetLookVector(float* x, float* y) const { return Pair(GetLookX(), GetLookY(), x, y); }

float PadInputManager::GetCursorMoveX() const {
  const float x = GetStickAxis(0);
  return x != 0.0f ? x : mouse_stick_[0];
}

float PadInputManager::GetCursorMoveY() const {
  const float y = GetStickAxis(1);
  return y != 0.0f ? y : mouse_stick_[1];
}

int32_t PadInputManager::GetCursorMove(float* x, float* y) const {
  return Pair(GetCursorMoveX(), GetCursorMoveY(), x, y);
}

float PadInputManager::GetStickAngle(float angle) const {
  const KtPad* pad = this->pad();
  const float raw_x = pad != nullptr ? pad->axis(0) : 0.0f;
  const float raw_y = pad != nullptr ? pad->axis(1) : 0.0f;
  if (std::fabs(raw_x) >= kAimStickSize || std::fabs(raw_y) >= kAimStickSize) return AngleDegFromVector(raw_x, raw_y);
  if (mouse_stick_[0] == 0.0f && mouse_stick_[1] == 0.0f) return -1.0f;
  // The mouse nudges a point on a circle around the current aim.
  return AngleDegFromVector(PolarOffsetX(kAimMouseRadius, angle) + mouse_stick_[0],
                            PolarOffsetY(kAimMouseRadius, angle) + mouse_stick_[1]);
}

float PadInputManager::GetCameraStickX() const { return _Invert(0, GetStickAxis(2)); }
float PadInputManager::GetCameraStickY() const { return _Invert(1, GetStickAxis(3)); }

int32_t PadInputManager::GetCameraStickVector(float* x, float* y) const {
  return Pair(GetCameraStickX(), GetCameraStickY(), x, y);
}

float PadInputManager::GetMouseCameraX() const {
  return _Invert(0, _Mouse(kGameMouseRight, Word::kHeld) && _MouseMoved() ? _MouseCamera(0, false) : 0.0f);
}

float PadInputManager::GetMouseCameraY() const {
  return _Invert(1, _Mouse(kGameMouseRight, Word::kHeld) && _MouseMoved() ? _MouseCamera(1, false) : 0.0f);
}

int32_t PadInputManager::GetCameraMouseDrag(float* x, float* y) const {
  Pair(GetMouseCameraX(), GetMouseCameraY(), x, y);
  return _Mouse(kGameMouseRight, Word::kHeld);
}

float PadInputManager::GetDragOrStickX() const {
  if (_Mouse(kGameMouseRight, Word::kHeld) && std::fabs(mouse_delta_[0]) >= 1.0f) return mouse_delta_[0] * kDragScale;
  return GetStickAxis(2);
}

float PadInputManager::GetDragOrStickY() const {
  if (_Mouse(kGameMouseRight, Word::kHeld) && std::fabs(mouse_delta_[1]) >= 1.0f) return mouse_delta_[1] * kDragScale;
  return GetStickAxis(3);
}

int32_t PadInputManager::GetDragOrStickVector(float* x, float* y) const {
  return Pair(GetDragOrStickX(), GetDragOrStickY(), x, y);
}

float PadInputManager::GetSteering() const {
  if (_KeysOrPad(0x4, Word::kHeld)) return -1.0f;
  if (_KeysOrPad(0x8, Word::kHeld)) return 1.0f;
  if (const float x = GetStickAxis(0); x != 0.0f) return x;
  if (IsMouseUsable() && _MouseMoved() && std::fabs(mouse_delta_[0]) >= 1.0f) return mouse_delta_[0];
  return 0.0f;
}
