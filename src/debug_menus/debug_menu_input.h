#pragma once
// What the debug menus (the debug title, the debug main menu and its
// sub-panels) read of the pad and the keyboard in one logic frame, and the
// cursor movement they all share.
#include <cstdint>

#include "shell/checker_pad.h"

class PadInputManager;

struct DebugMenuInput {
  bool any_key = false;
  bool decide = false;
  bool cancel = false;
  bool up_trigger = false;
  bool up_repeat = false;
  bool down_trigger = false;
  bool down_repeat = false;
  bool left_trigger = false;
  bool left_repeat = false;
  bool right_trigger = false;
  bool right_repeat = false;
};

// The cursor movement shared by every debug menu: decide and cancel come
// first; up and down move with key repeat and wrap at the ends only on a new
// press, so a held key stops at the first or last row.
enum class DebugCursorResult { kNone, kMoved, kDecided, kCancelled };
DebugCursorResult MoveDebugCursor(const DebugMenuInput& input, int32_t rows, int32_t* cursor);

// The cues the debug menu panels play.
inline constexpr const char* kDebugSeCursor = "Q7_SE_005";
inline constexpr const char* kDebugSeDecide = "Q7_SE_001";
inline constexpr const char* kDebugSeCancel = "Q7_SE_014";

// One logic frame's input: the menus' triggers (ReadMenuTriggers) and any
// key; held directions of both repeat through `repeat`, the sound checkers'
// repeat (after 30 frames, then every 4), counted in window frames since pad
// and keyboard change only then. `repeat` lives as long as the menu.
DebugMenuInput ReadDebugMenuInput(const PadInputManager* input, CheckerPad* repeat);
