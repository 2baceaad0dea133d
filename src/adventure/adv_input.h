#pragma once
// What the adventure screens read of the player's input in one logic frame.
// The screens take it as a value so their tests can feed any frame; Read fills
// it from PadInputManager's game actions (one field per check the screens ask).
#include <cstdint>

struct AdvInput {
  bool decide = false;        // IsAdvDecideTrigger: the message window's advance
  bool decide_held = false;   // IsAdvDecideHeld: fast display while held
  bool auto_trigger = false;  // IsAdvAutoTrigger: auto mode on or off
  bool skip_held = false;     // IsCancelHeld: message skip
  bool hide_ui = false;       // IsAdvHideUiTrigger
  bool show_ui = false;       // IsAdvShowUiTrigger (while the UI is hidden)
  bool menu_decide = false;   // IsDecideTrigger(1): the choice window's decide
  bool cancel = false;        // IsCancelTrigger
  bool up = false;            // IsUpTrigger(1), the wheel included
  bool down = false;          // IsDownTrigger(1), the wheel included
  int32_t wheel = 0;          // GetMouseWheel: below 0 down, above 0 up
  bool left = false;          // IsLeftTrigger(0)
  bool right = false;         // IsRightTrigger(0)
  // The held repeats (up and down with the wheel counted) and BACK or the
  // touch pad, for the backlog.
  bool up_repeat = false, down_repeat = false, left_repeat = false, right_repeat = false;
  bool backlog = false;       // IsBacklogTrigger

  // This frame's input; nothing pressed without the input layer.
  static AdvInput Read();
};
