#pragma once
// One logic frame of menu input: the pad the game server keeps, the
// keyboard's bound actions and the mouse, as PadInputManager gives them.
#include <cstdint>

class PadInputManager;
struct MenuTextPanelState;

struct MenuPadInput {
  bool decide = false;  // with the left button (IsDecideTrigger's mouse clause)
  bool cancel = false;  // with the right button
  bool up = false;      // pressed or repeating; the wheel turned up
  bool down = false;    // the wheel turned down
  bool left = false;
  bool right = false;
  // The mouse moved this frame, to (point_x, point_y) on the 1920 x 1080
  // screen: a menu puts its cursor on the row there.
  bool pointed = false;
  int32_t point_x = 0, point_y = 0;
};

// Nothing pressed without a manager.
MenuPadInput ReadMenuPadInput(const PadInputManager* input);

// Moves a cursor over `rows` rows by the input, wrapping at both ends; true
// when it moved.
bool MoveMenuCursor(const MenuPadInput& input, int32_t rows, int32_t* cursor);

// The row of a shown panel under a point of the screen (each row is its
// line across the screen, from half the gap above its text to half the gap
// below); -1 when none is, or the panel is hidden.
int32_t MenuTextPanelRowAt(const MenuTextPanelState& panel, int32_t x, int32_t y);

// Where the mouse moved onto one of a menu's `rows` rows, shown as the
// panel's rows first_row to first_row + rows - 1: the cursor goes to that
// row; true when it moved. Off those rows the cursor stays where it is.
bool PointMenuCursor(const MenuPadInput& input, const MenuTextPanelState& panel, int32_t first_row, int32_t rows,
                     int32_t* cursor);

// The menus' cursor move: the mouse's pointing at the panel's rows (none
// without a panel), else the directions.
bool MoveMenuCursor(const MenuPadInput& input, const MenuTextPanelState* panel, int32_t first_row, int32_t rows,
                    int32_t* cursor);
