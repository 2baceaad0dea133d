#include "shell/debug_menu_input.h"

#include "media/pad.h"
#include "media/pad_input_manager.h"

namespace {

// Keyboard actions (rows of the key bindings) the menus read.
constexpr int32_t kActionUp = 0;
constexpr int32_t kActionDown = 1;
constexpr int32_t kActionLeft = 2;
constexpr int32_t kActionRight = 3;
constexpr int32_t kActionCircle = 11;
constexpr int32_t kActionCancel = 28;
constexpr int32_t kActionDecide = 34;
// The D-pad with the left stick.
constexpr uint32_t kPadUp = CheckerPad::kUp | CheckerPad::kLeftStickUp;
constexpr uint32_t kPadDown = CheckerPad::kDown | CheckerPad::kLeftStickDown;
constexpr uint32_t kPadLeft = CheckerPad::kLeft | 0x4000u;
constexpr uint32_t kPadRight = CheckerPad::kRight | 0x8000u;

}  // namespace

DebugCursorResult MoveDebugCursor(const DebugMenuInput& input, int32_t rows, int32_t* cursor) {
  if (input.decide) return DebugCursorResult::kDecided;
  if (input.cancel) return DebugCursorResult::kCancelled;
  if (rows <= 0) return DebugCursorResult::kNone;
  const int32_t old = *cursor;
  if (input.up_repeat || input.up_trigger) {
    StepDebugValue(cursor, -1, 0, rows - 1, input.up_trigger);
  } else if (input.down_repeat || input.down_trigger) {
    StepDebugValue(cursor, +1, 0, rows - 1, input.down_trigger);
  }
  return *cursor != old ? DebugCursorResult::kMoved : DebugCursorResult::kNone;
}

bool StepDebugValue(int32_t* value, int32_t delta, int32_t first, int32_t last, bool fresh) {
  const int32_t old = *value;
  const int32_t next = old + delta;
  if (next >= first && next <= last) {
    *value = next;
  } else if (fresh) {
    *value = delta < 0 ? last : first;
  }
  return *value != old;
}

DebugMenuInput ReadDebugMenuInput(const PadInputManager* input, CheckerPad* repeat) {
  DebugMenuInput result;
  if (input == nullptr) return result;
  const KtPad* pad = input->pad();
  const uint32_t trigger = pad != nullptr ? pad->trigger() : 0u;
  if (pad != nullptr) {
    result.decide = pad->IsDecideTrigger();
    result.cancel = pad->IsCancelTrigger();
  }
  result.any_key = input->IsAnyKeyTrigger() != 0;
  result.decide = result.decide || input->IsKeyActionTrigger(kActionDecide) != 0;
  result.cancel =
      result.cancel || input->IsKeyActionTrigger(kActionCancel) != 0 || input->IsKeyActionTrigger(kActionCircle) != 0;
  result.up_trigger = (trigger & kPadUp) != 0 || input->IsKeyActionTrigger(kActionUp) != 0;
  result.down_trigger = (trigger & kPadDown) != 0 || input->IsKeyActionTrigger(kActionDown) != 0;
  result.left_trigger = (trigger & kPadLeft) != 0 || input->IsKeyActionTrigger(kActionLeft) != 0;
  result.right_trigger = (trigger & kPadRight) != 0 || input->IsKeyActionTrigger(kActionRight) != 0;
  // Held directions of the pad and the keyboard as one pad word.
  if (input->window_frame_flag() != 0) {
    uint32_t held = pad != nullptr ? pad->held() : 0u;
    auto hold = [&](int32_t action, uint32_t bit) {
      if (input->IsKeyActionHeld(action) != 0) held |= bit;
    };
    hold(kActionUp, CheckerPad::kUp);
    hold(kActionDown, CheckerPad::kDown);
    hold(kActionLeft, CheckerPad::kLeft);
    hold(kActionRight, CheckerPad::kRight);
    repeat->Update(held);
    result.up_repeat = repeat->IsRepeat(kPadUp);
    result.down_repeat = repeat->IsRepeat(kPadDown);
    result.left_repeat = repeat->IsRepeat(kPadLeft);
    result.right_repeat = repeat->IsRepeat(kPadRight);
  }
  return result;
}
