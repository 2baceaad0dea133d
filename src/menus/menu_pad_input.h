#pragma once
// One logic frame of menu input: the pad the game server keeps and the
// keyboard's bound actions, as PadInputManager gives them.
#include <cstdint>

class PadInputManager;

struct MenuPadInput {
  bool decide = false;
  bool cancel = false;
  bool up = false;    // pressed or repeating
  bool down = false;
  bool left = false;
  bool right = false;
};

// Nothing pressed without a manager.
MenuPadInput ReadMenuPadInput(const PadInputManager* input);

// Moves a cursor over `rows` rows by the input, wrapping at both ends; true
// when it moved.
bool MoveMenuCursor(const MenuPadInput& input, int32_t rows, int32_t* cursor);
