#include "debug_menus/debug_menu_input.h"

#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "shell/menu_triggers.h"
#include "shell/wrapping_step.h"

DebugCursorResult MoveDebugCursor(const DebugMenuInput& input, int32_t rows, int32_t* cursor) {
  if (input.decide) return DebugCursorResult::kDecided;
  if (input.cancel) return DebugCursorResult::kCancelled;
  if (rows <= 0) return DebugCursorResult::kNone;
  const int32_t old = *cursor;
  if (input.up_repeat || input.up_trigger) {
    StepWrapping(cursor, -1, 0, rows - 1, input.up_trigger);
  } else if (input.down_repeat || input.down_trigger) {
    StepWrapping(cursor, +1, 0, rows - 1, input.down_trigger);
  }
  return *cursor != old ? DebugCursorResult::kMoved : DebugCursorResult::kNone;
}

DebugMenuInput ReadDebugMenuInput(const PadInputManager* input, CheckerPad* repeat) {
  DebugMenuInput result;
  if (input == nullptr) return result;
  const MenuTriggers triggers = ReadMenuTriggers(input);
  result.decide = triggers.decide;
  result.cancel = triggers.cancel;
  result.up_trigger = triggers.up;
  result.down_trigger = triggers.down;
  result.left_trigger = triggers.left;
  result.right_trigger = triggers.right;
  result.any_key = input->IsAnyKeyTrigger() != 0;
  // Held directions of the pad and the keyboard as one pad word (stepped
  // with the key edges: after window frames, or every logic frame for input
  // that follows the logic frames).
  if (input->fresh_input_flag() != 0) {
    const KtPad* pad = input->pad();
    uint32_t held = pad != nullptr ? pad->held() : 0u;
    auto hold = [&](int32_t action, uint32_t bit) {
      if (input->IsKeyActionHeld(action) != 0) held |= bit;
    };
    hold(kMenuActionUp, CheckerPad::kUp);
    hold(kMenuActionDown, CheckerPad::kDown);
    hold(kMenuActionLeft, CheckerPad::kLeft);
    hold(kMenuActionRight, CheckerPad::kRight);
    repeat->Update(held);
    // The press itself is the triggers' (a logic frame's edge); the checker
    // sees it at the next window frame, which on a slow build is a later
    // logic frame, and the cursor would step twice for one press.
    const uint32_t repeats = repeat->repeat() & ~repeat->trigger();
    result.up_repeat = (repeats & kMenuPadUp) != 0;
    result.down_repeat = (repeats & kMenuPadDown) != 0;
    result.left_repeat = (repeats & kMenuPadLeft) != 0;
    result.right_repeat = (repeats & kMenuPadRight) != 0;
  }
  return result;
}
