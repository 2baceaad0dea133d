// The game's input checks: each is an ordered list of clauses over the mouse,
// the keys of the key table and pad 0; the first true clause answers 1.
#include <bit>

#include "media/pad.h"
#include "media/pad_input_manager.h"

namespace {

// Rows of the key table the checks name.
constexpr int32_t kActionPadUp = 0;
constexpr int32_t kActionPadDown = 1;
constexpr int32_t kActionPadLeft = 2;
constexpr int32_t kActionPadRight = 3;
constexpr int32_t kActionCross = 10;
constexpr int32_t kActionCircle = 11;
constexpr int32_t kActionAny = 16;
constexpr int32_t kActionMoveDash = 27;
constexpr int32_t kActionMessageSkip = 28;
constexpr int32_t kActionPushW = 29;
constexpr int32_t kActionReturn = 34;

// Face buttons, L1, R1, L2, R2, START, BACK and touch pad: what "any key" takes of the pad.
constexpr uint32_t kAnyKeyPadMask = 0x1C00FF0;
// L1, triangle, circle and cross bring the hidden story windows back.
constexpr uint32_t kShowUiMask = 0x170;
constexpr uint32_t kShoulders = kGamePadL1 | kGamePadR1;
constexpr uint32_t kRightStickUp = 0x10000;
constexpr uint32_t kRightStickDown = 0x20000;
constexpr uint32_t kListDown = 0x22002;  // D-pad and both sticks
constexpr uint32_t kListUp = 0x11001;
constexpr uint32_t kAnyMouseButton = kGameMouseLeft | kGameMouseRight | kGameMouseMiddle;
// The push actions W, S, A, D and their pad buttons.
constexpr uint32_t kPushPadButtons[4] = {0x10, 0x80, 0x40, 0x20};
// A mouse drag counts from this many pixels of motion in a frame.
constexpr float kDragDistance = 5.0f;
// Held frames after which a stick direction has settled.
constexpr int32_t kSettledFrames = 3;
// The stick directions in turning order: counter-clockwise and clockwise.
constexpr uint32_t kLeftStickCcw[4] = {0x1000, 0x4000, 0x2000, 0x8000};
constexpr uint32_t kLeftStickCw[4] = {0x1000, 0x8000, 0x2000, 0x4000};
constexpr uint32_t kRightStickCcw[4] = {0x10000, 0x40000, 0x20000, 0x80000};
constexpr uint32_t kRightStickCw[4] = {0x10000, 0x80000, 0x20000, 0x40000};

}  // namespace


int32_t PadInputManager::IsDecideTrigger(int32_t return_keys) const {
  return _Mouse(kGameMouseLeft, Word::kPressed) ||
                 IsKeyActionTrigger(return_keys != 0 ? kActionReturn : kActionCross) ||
                 _Pad(GetDecideMask(), Word::kPressed)
             ? 1
             : 0;
}

int32_t PadInputManager::IsAdvDecideTrigger() const { return IsDecideTrigger(1); }

int32_t PadInputManager::IsAdvDecideHeld() const {
  return _Mouse(kGameMouseLeft, Word::kHeld) || IsKeyActionHeld(kActionReturn) || _Pad(GetDecideMask(), Word::kHeld)
             ? 1
             : 0;
}

int32_t PadInputManager::IsCancelTrigger() const {
  return IsKeyActionTrigger(kActionCircle) || _Pad(GetCancelMask(), Word::kPressed) ? 1 : 0;
}

int32_t PadInputManager::IsCancelHeld() const {
  return IsKeyActionHeld(kActionMessageSkip) || _Pad(GetCancelMask(), Word::kHeld) ? 1 : 0;
}

int32_t PadInputManager::IsAdvAutoTrigger() const {
  // Skipping wins over the auto toggle.
  if (IsCancelHeld() != 0) return 0;
  return _KeysOrPad(kGamePadR1, Word::kPressed);
}

int32_t PadInputManager::IsAdvShowUiTrigger() const {
  return _Mouse(kGameMouseLeft, Word::kHeld) || _KeysOrPad(kShowUiMask, Word::kPressed) ? 1 : 0;
}

int32_t PadInputManager::IsSkipComboHeld() const {
  return _KeysOrPad(kGamePadR1, Word::kHeld) && _Pad(GetCancelMask(), Word::kHeld) ? 1 : 0;
}

int32_t PadInputManager::IsDecideButtonTrigger() const {
  return _Mouse(kGameMouseLeft, Word::kPressed) || _KeysOrPad(GetDecideMask(), Word::kPressed) ? 1 : 0;
}

int32_t PadInputManager::IsDecideButtonHeld() const {
  return _Mouse(kGameMouseLeft, Word::kHeld) || _KeysOrPad(GetDecideMask(), Word::kHeld) ? 1 : 0;
}

int32_t PadInputManager::IsReactionDecideTrigger() const {
  return _Mouse(kGameMouseLeft, Word::kHeld) || _KeysOrPad(GetDecideMask() | kGamePadTriangle, Word::kPressed) ? 1 : 0;
}

int32_t PadInputManager::IsCancelButtonTrigger() const { return _KeysOrPad(GetCancelMask(), Word::kPressed); }

int32_t PadInputManager::IsRscCancelHeld() const { return _KeysOrPad(GetCancelMask(), Word::kHeld); }

int32_t PadInputManager::IsCancelOrWheelDownStreak() const {
  return (streak_direction_ == 2 && streak_count_ >= 3) || IsCancelButtonTrigger() ? 1 : 0;
}

int32_t PadInputManager::IsUpOrCancelHeld() const {
  return IsKeyActionHeld(kActionPadUp) || _KeysOrPad(GetCancelMask(), Word::kHeld) ? 1 : 0;
}

int32_t PadInputManager::IsUpOrCancelTrigger() const {
  return IsKeyActionTrigger(kActionPadUp) || _KeysOrPad(GetCancelMask(), Word::kPressed) ? 1 : 0;
}

int32_t PadInputManager::IsAnyKeyTrigger() const {
  if (_Mouse(kAnyMouseButton, Word::kPressed) || IsKeyActionTrigger(kActionAny)) return 1;
  // A key edge is the window thread's: only a fresh frame may count it, or
  // one press would answer in two logic frames.
  if (fresh_input_flag_ != 0) {
    for (int32_t key = 1; key <= kGameKeyLast; ++key)
      if (keys_.edges.pressed.Test(key)) return IsInputAllowed() ? 1 : 0;
  }
  return _Pad(kAnyKeyPadMask, Word::kPressed);
}

int32_t PadInputManager::IsButtonYTrigger() const {
  return _Mouse(kGameMouseRight, Word::kPressed) || _KeysOrPad(kGamePadTriangle, Word::kPressed) ? 1 : 0;
}

int32_t PadInputManager::IsButtonYOrWheelUpStreak() const {
  return (streak_direction_ == 1 && streak_count_ >= 3) || _KeysOrPad(kGamePadTriangle, Word::kPressed) ? 1 : 0;
}

int32_t PadInputManager::IsButtonXTrigger() const { return _KeysOrPad(kGamePadSquare, Word::kPressed); }

int32_t PadInputManager::IsButtonXHeld() const { return _KeysOrPad(kGamePadSquare, Word::kHeld); }

int32_t PadInputManager::IsFireHeld() const {
  return _Mouse(kGameMouseRight, Word::kHeld) || _KeysOrPad(kGamePadTriangle, Word::kHeld) ? 1 : 0;
}

int32_t PadInputManager::IsFireRelease() const {
  return _Mouse(kGameMouseRight, Word::kReleased) || _KeysOrPad(kGamePadTriangle, Word::kReleased) ? 1 : 0;
}

int32_t PadInputManager::IsSilencerInput() const {
  // The rapid-fire skills shoot while decide is held.
  const bool rapid = options().IsSkillEquipped("MACHINE_GUN") != 0 || options().IsSkillEquipped("GRENADE") != 0;
  return rapid ? IsDecideButtonHeld() : IsDecideButtonTrigger();
}

int32_t PadInputManager::IsPagePrevTrigger() const { return _KeysOrPad(kGamePadL1, Word::kPressed); }
int32_t PadInputManager::IsPageNextTrigger() const { return _KeysOrPad(kGamePadR1, Word::kPressed); }
int32_t PadInputManager::IsPagePrevRepeat() const { return _KeysOrPad(kGamePadL1, Word::kRepeat); }
int32_t PadInputManager::IsPageNextRepeat() const { return _KeysOrPad(kGamePadR1, Word::kRepeat); }
int32_t PadInputManager::IsBulletListHeld() const { return _KeysOrPad(kGamePadL1, Word::kHeld); }
int32_t PadInputManager::IsConcentrationHeld() const { return _KeysOrPad(kGamePadR1, Word::kHeld); }
int32_t PadInputManager::IsShouldersHeld() const { return _KeysOrPad(kShoulders, Word::kHeld); }

int32_t PadInputManager::IsMiddleOrR1Held() const {
  return _Mouse(kGameMouseMiddle, Word::kHeld) || _KeysOrPad(kGamePadR1, Word::kHeld) ? 1 : 0;
}

int32_t PadInputManager::IsPauseTrigger() const { return _KeysOrPad(kGamePadStart, Word::kPressed); }
int32_t PadInputManager::IsHelpTrigger() const { return _KeysOrPad(kGamePadBackOrTouch, Word::kPressed); }

// The wheel turns up for up and left, down for down and right.
int32_t PadInputManager::IsUpTrigger(int32_t wheel) const {
  return (wheel != 0 && _Wheel(false, true, 15)) || _KeysOrPad(kGamePadUp, Word::kPressed) ? 1 : 0;
}
int32_t PadInputManager::IsDownTrigger(int32_t wheel) const {
  return (wheel != 0 && _Wheel(true, true, 15)) || _KeysOrPad(kGamePadDown, Word::kPressed) ? 1 : 0;
}
int32_t PadInputManager::IsLeftTrigger(int32_t wheel) const {
  return (wheel != 0 && _Wheel(false, true, 15)) || _KeysOrPad(kGamePadLeft, Word::kPressed) ? 1 : 0;
}
int32_t PadInputManager::IsRightTrigger(int32_t wheel) const {
  return (wheel != 0 && _Wheel(true, true, 15)) || _KeysOrPad(kGamePadRight, Word::kPressed) ? 1 : 0;
}
int32_t PadInputManager::IsUpRepeat(int32_t wheel) const {
  return (wheel != 0 && _Wheel(false, true, 4)) || _KeysOrPad(kGamePadUp, Word::kRepeat) ? 1 : 0;
}
int32_t PadInputManager::IsDownRepeat(int32_t wheel) const {
  return (wheel != 0 && _Wheel(true, true, 4)) || _KeysOrPad(kGamePadDown, Word::kRepeat) ? 1 : 0;
}
int32_t PadInputManager::IsLeftRepeat(int32_t wheel) const {
  return (wheel != 0 && _Wheel(false, true, 4)) || _KeysOrPad(kGamePadLeft, Word::kRepeat) ? 1 : 0;
}
int32_t PadInputManager::IsRightRepeat(int32_t wheel) const {
  return (wheel != 0 && _Wheel(true, true, 4)) || _KeysOrPad(kGamePadRight, Word::kRepeat) ? 1 : 0;
}

int32_t PadInputManager::IsUpHeld() const { return _KeysOrPad(kGamePadUp, Word::kHeld); }
int32_t PadInputManager::IsDownHeld() const { return _KeysOrPad(kGamePadDown, Word::kHeld); }
int32_t PadInputManager::IsRscLeftHeld() const { return _KeysOrPad(kGamePadLeft, Word::kHeld); }
int32_t PadInputManager::IsRscRightHeld() const { return _KeysOrPad(kGamePadRight, Word::kHeld); }
int32_t PadInputManager::IsDpadUpRepeat() const { return _KeysOrPad(0x1, Word::kRepeat); }
int32_t PadInputManager::IsDpadDownRepeat() const { return _KeysOrPad(0x2, Word::kRepeat); }

int32_t PadInputManager::IsRightRepeatWheelUp() const {
  return _Wheel(false, true, 4) || _KeysOrPad(0x8, Word::kRepeat) ? 1 : 0;
}
int32_t PadInputManager::IsLeftRepeatWheelDown() const {
  return _Wheel(true, true, 4) || _KeysOrPad(0x4, Word::kRepeat) ? 1 : 0;
}
int32_t PadInputManager::IsDebateNextRepeat() const {
  return _Wheel(true, true, 4) || _KeysOrPad(0x2, Word::kRepeat) ? 1 : 0;
}
int32_t PadInputManager::IsDebatePrevRepeat() const {
  return _Wheel(false, true, 4) || _KeysOrPad(0x1, Word::kRepeat) ? 1 : 0;
}
int32_t PadInputManager::IsBulletListNextRepeat() const {
  return _Wheel(true, true, 4) || _KeysOrPad(kGamePadDown, Word::kRepeat) ? 1 : 0;
}
int32_t PadInputManager::IsBulletListPrevRepeat() const {
  return _Wheel(false, true, 4) || _KeysOrPad(kGamePadUp, Word::kRepeat) ? 1 : 0;
}
int32_t PadInputManager::IsListDownRepeat() const {
  return _Wheel(true, true, 4) || _KeysOrPad(kListDown, Word::kRepeat) ? 1 : 0;
}
int32_t PadInputManager::IsListUpRepeat() const {
  return _Wheel(false, true, 4) || _KeysOrPad(kListUp, Word::kRepeat) ? 1 : 0;
}
int32_t PadInputManager::IsScrollDownHeld() const {
  return _Wheel(true, false, 0) || _KeysOrPad(kGamePadDown, Word::kHeld) ? 1 : 0;
}
int32_t PadInputManager::IsScrollUpHeld() const {
  return _Wheel(false, false, 0) || _KeysOrPad(kGamePadUp, Word::kHeld) ? 1 : 0;
}

int32_t PadInputManager::IsTriangleDownRepeat() const {
  if (!_KeysOrPad(kGamePadTriangle, Word::kHeld) && !_Mouse(kGameMouseRight, Word::kHeld)) return 0;
  return IsBulletListNextRepeat();
}

int32_t PadInputManager::IsTriangleUpRepeat() const {
  if (!_KeysOrPad(kGamePadTriangle, Word::kHeld) && !_Mouse(kGameMouseRight, Word::kHeld)) return 0;
  return IsBulletListPrevRepeat();
}

// A drag: the right or left button held while the mouse moved far enough
// this frame along `axis` in the direction of `sign`.
int32_t PadInputManager::_DragOrHeld(int32_t axis, float sign, uint32_t mask) const {
  const bool dragged =
      _Mouse(kGameMouseRight | kGameMouseLeft, Word::kHeld) && mouse_delta_[axis] * sign >= kDragDistance;
  return dragged || _KeysOrPad(mask, Word::kHeld) ? 1 : 0;
}

int32_t PadInputManager::IsDragDownHeld() const { return _DragOrHeld(1, 1.0f, kGamePadDown); }
int32_t PadInputManager::IsDragUpHeld() const { return _DragOrHeld(1, -1.0f, kGamePadUp); }
int32_t PadInputManager::IsDragLeftHeld() const { return _DragOrHeld(0, -1.0f, kGamePadLeft); }
int32_t PadInputManager::IsDragRightHeld() const { return _DragOrHeld(0, 1.0f, kGamePadRight); }
int32_t PadInputManager::IsViewDownHeld() const { return _DragOrHeld(1, 1.0f, kRightStickDown); }
int32_t PadInputManager::IsViewUpHeld() const { return _DragOrHeld(1, -1.0f, kRightStickUp); }

int32_t PadInputManager::IsUpOrDecideHeld() const {
  return _Mouse(kGameMouseLeft, Word::kHeld) || _KeysOrPad(0x1, Word::kHeld) || _KeysOrPad(GetDecideMask(), Word::kHeld)
             ? 1
             : 0;
}

int32_t PadInputManager::IsUpOrDecideTrigger() const {
  return _Mouse(kGameMouseLeft, Word::kPressed) || _KeysOrPad(0x1, Word::kPressed) ||
                 _KeysOrPad(GetDecideMask(), Word::kPressed)
             ? 1
             : 0;
}

int32_t PadInputManager::IsDashHeld() const {
  return IsKeyActionHeld(kActionMoveDash) || _KeysOrPad(kGamePadL3 | kGamePadL1 | GetCancelMask(), Word::kHeld) ? 1
                                                                                                                 : 0;
}

int32_t PadInputManager::IsMoveDashHeld() const {
  if (IsKeyActionHeld(kActionMoveDash)) return 1;
  switch (options().GetMoveControlType()) {
    case 0: return _KeysOrPad(kGamePadL3 | GetCancelMask(), Word::kHeld);
    case 1: return _KeysOrPad(kGamePadL3 | kGamePadL1 | GetCancelMask(), Word::kHeld);
    default: return 0;
  }
}

int32_t PadInputManager::IsExamineHeld() const {
  if (_Mouse(kGameMouseLeft, Word::kHeld)) return 1;
  switch (options().GetMoveControlType()) {
    case 0: return _KeysOrPad(GetDecideMask(), Word::kHeld);
    case 1: return _KeysOrPad(GetDecideMask() | kGamePadR1, Word::kHeld);
    default: return 0;
  }
}

int32_t PadInputManager::IsExamineTrigger() const {
  if (_Mouse(kGameMouseLeft, Word::kPressed)) return 1;
  switch (options().GetMoveControlType()) {
    case 0: return _KeysOrPad(GetDecideMask(), Word::kPressed);
    case 1: return _KeysOrPad(GetDecideMask() | kGamePadR1, Word::kPressed);
    default: return 0;
  }
}

// which: 0 W, 1 S, 2 A, 3 D; -1 any of them.
int32_t PadInputManager::_PushRule(Word word, int32_t which) const {
  uint64_t actions = 0;
  uint32_t pad_mask = 0;
  for (int32_t i = 0; i < 4; ++i) {
    if (which >= 0 && which != i) continue;
    actions |= uint64_t{1} << (kActionPushW + i);
    pad_mask |= kPushPadButtons[i];
  }
  return _KeysOfActions(actions, word) || _Pad(pad_mask, word) ? 1 : 0;
}

int32_t PadInputManager::IsPushWTrigger() const { return _PushRule(Word::kPressed, 0); }
int32_t PadInputManager::IsPushSTrigger() const { return _PushRule(Word::kPressed, 1); }
int32_t PadInputManager::IsPushATrigger() const { return _PushRule(Word::kPressed, 2); }
int32_t PadInputManager::IsPushDTrigger() const { return _PushRule(Word::kPressed, 3); }
int32_t PadInputManager::IsAnyPushTrigger() const { return _PushRule(Word::kPressed, -1); }
int32_t PadInputManager::IsPushWRelease() const { return _PushRule(Word::kReleased, 0); }
int32_t PadInputManager::IsPushSRelease() const { return _PushRule(Word::kReleased, 1); }
int32_t PadInputManager::IsPushARelease() const { return _PushRule(Word::kReleased, 2); }
int32_t PadInputManager::IsPushDRelease() const { return _PushRule(Word::kReleased, 3); }
int32_t PadInputManager::IsAnyPushRelease() const { return _PushRule(Word::kReleased, -1); }

int32_t PadInputManager::_StickSettled(uint32_t direction) const {
  return _KeysOrPad(direction, Word::kHeld) && !_KeysOrPad(direction, Word::kPressed) &&
                 GetPadHeldFrames(std::countr_zero(direction)) > kSettledFrames
             ? 1
             : 0;
}

int32_t PadInputManager::_StickTurn(const uint32_t (&order)[4], int32_t shortcut_action) const {
  if (IsKeyActionTrigger(shortcut_action)) return 1;
  int32_t settled = -1;
  for (int32_t i = 0; i < 4; ++i) {
    if (!_StickSettled(order[i])) continue;
    if (settled >= 0) return 0;  // exactly one direction may rest
    settled = i;
  }
  if (settled < 0) return 0;
  if (_KeysOrPad(order[(settled + 1) % 4], Word::kPressed)) return 1;
  return _KeysOrPad(order[(settled + 3) % 4], Word::kReleased);
}

int32_t PadInputManager::IsLeftStickTurnCcw() const { return _StickTurn(kLeftStickCcw, kActionPadUp); }
int32_t PadInputManager::IsRightStickTurnCcw() const { return _StickTurn(kRightStickCcw, kActionPadLeft); }
int32_t PadInputManager::IsLeftStickTurnCw() const { return _StickTurn(kLeftStickCw, kActionPadDown); }
int32_t PadInputManager::IsRightStickTurnCw() const { return _StickTurn(kRightStickCw, kActionPadRight); }

int32_t PadInputManager::IsWheelDown() const { return _Wheel(true, true, 4); }
int32_t PadInputManager::IsWheelUp() const { return _Wheel(false, true, 4); }
int32_t PadInputManager::IsWheelDownNow() const { return _Wheel(true, false, 0); }
int32_t PadInputManager::IsWheelUpNow() const { return _Wheel(false, false, 0); }
