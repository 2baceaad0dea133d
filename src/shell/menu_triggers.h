#pragma once
// What every menu reads of the pad the game server keeps and of the keyboard's
// bound actions in one logic frame: decide, cancel and the direction presses.
// The debug menus add key repeat to it, the game's menus the pad's repeat.
#include <cstdint>

#include "shell/checker_pad.h"

class PadInputManager;

// Keyboard actions (rows of the key bindings) the menus read.
inline constexpr int32_t kMenuActionUp = 0;
inline constexpr int32_t kMenuActionDown = 1;
inline constexpr int32_t kMenuActionLeft = 2;
inline constexpr int32_t kMenuActionRight = 3;
inline constexpr int32_t kMenuActionCircle = 11;
inline constexpr int32_t kMenuActionCancel = 28;
inline constexpr int32_t kMenuActionDecide = 34;

// Pad bits of a direction: the D-pad with the left stick.
inline constexpr uint32_t kMenuPadUp = CheckerPad::kUp | CheckerPad::kLeftStickUp;
inline constexpr uint32_t kMenuPadDown = CheckerPad::kDown | CheckerPad::kLeftStickDown;
inline constexpr uint32_t kMenuPadLeft = CheckerPad::kLeft | 0x4000u;
inline constexpr uint32_t kMenuPadRight = CheckerPad::kRight | 0x8000u;

struct MenuTriggers {
  bool decide = false;
  bool cancel = false;  // the cancel action or the circle
  bool up = false;
  bool down = false;
  bool left = false;
  bool right = false;
};

// The frame's new presses of the pad and the keyboard; nothing without a
// manager.
MenuTriggers ReadMenuTriggers(const PadInputManager* input);
