#pragma once
// One logic frame of input as the date mode's screens read it, and the
// cursor move they share: holding a direction runs to the end of the list
// and stops there; wrapping round needs a fresh press.
#include <cstdint>

struct VodezaInput {
  bool decide = false;       // IsDecideTrigger(1)
  bool cancel = false;       // IsCancelTrigger
  bool any_key = false;      // IsAnyKeyTrigger
  bool up = false;           // IsUpTrigger(1)
  bool down = false;         // IsDownTrigger(1)
  bool up_repeat = false;    // IsUpRepeat(1)
  bool down_repeat = false;  // IsDownRepeat(1)
  bool left = false;         // IsLeftTrigger(1)
  bool right = false;        // IsRightTrigger(1)
};

class PadInputManager;

// This frame's input through the game's actions (nothing without a manager).
VodezaInput ReadVodezaInput(const PadInputManager* input);

// Moves the cursor over `count` entries by up and down; true when it moved.
inline bool MoveVodezaCursor(const VodezaInput& input, int32_t count, int32_t* cursor) {
  if (input.up_repeat && (*cursor > 0 || input.up)) {
    *cursor = *cursor > 0 ? *cursor - 1 : count - 1;
    return true;
  }
  if (input.down_repeat && (*cursor + 1 < count || input.down)) {
    *cursor = *cursor + 1 < count ? *cursor + 1 : 0;
    return true;
  }
  return false;
}
