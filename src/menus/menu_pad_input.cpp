#include "menus/menu_pad_input.h"

#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "menus/menu_text_panel.h"
#include "shell/menu_triggers.h"
#include "shell/wrapping_step.h"

MenuPadInput ReadMenuPadInput(const PadInputManager* input) {
  MenuPadInput result;
  if (input == nullptr) return result;
  const MenuTriggers triggers = ReadMenuTriggers(input);
  // The pad's repeat counts as a press.
  const KtPad* pad = input->pad();
  const uint32_t repeat = pad != nullptr ? pad->repeat() : 0u;
  // The mouse in mouse mode: the left button decides, the right goes back,
  // the wheel moves up and down as a direction's repeat does.
  result.decide = triggers.decide || input->IsMousePressed(kGameMouseLeft) != 0;
  result.cancel = triggers.cancel || input->IsMousePressed(kGameMouseRight) != 0;
  result.up = triggers.up || (repeat & kMenuPadUp) != 0 || input->IsWheelUp() != 0;
  result.down = triggers.down || (repeat & kMenuPadDown) != 0 || input->IsWheelDown() != 0;
  result.left = triggers.left || (repeat & kMenuPadLeft) != 0;
  result.right = triggers.right || (repeat & kMenuPadRight) != 0;
  if (input->IsMouseMovedNow()) {
    result.pointed = true;
    result.point_x = input->GetCursorScreenX();
    result.point_y = input->GetCursorScreenY();
  }
  return result;
}

bool MoveMenuCursor(const MenuPadInput& input, int32_t rows, int32_t* cursor) {
  if (rows <= 0) return false;
  if (input.up == input.down) return false;
  // The menus wrap on every press: a repeat is not told apart from a new one.
  return StepWrapping(cursor, input.down ? 1 : -1, 0, rows - 1, true);
}

int32_t MenuTextPanelRowAt(const MenuTextPanelState& panel, int32_t x, int32_t y) {
  if (panel.visible == 0 || x < 0 || x >= int32_t(kMenuScreenWidth)) return -1;
  const float gap = kMenuTextRowPitch - kMenuTextRowHeight;
  const float first = MenuTextPanelRowY(panel, 0) - gap / 2.0f;
  const float offset = float(y) - first;
  if (offset < 0.0f) return -1;
  const int32_t row = int32_t(offset / kMenuTextRowPitch);
  const int32_t rows = panel.row_count < MenuTextPanelState::kMaxRows ? panel.row_count : MenuTextPanelState::kMaxRows;
  return row < rows ? row : -1;
}

bool PointMenuCursor(const MenuPadInput& input, const MenuTextPanelState& panel, int32_t first_row, int32_t rows,
                     int32_t* cursor) {
  if (!input.pointed) return false;
  const int32_t row = MenuTextPanelRowAt(panel, input.point_x, input.point_y) - first_row;
  if (row < 0 || row >= rows || row == *cursor) return false;
  *cursor = row;
  return true;
}

bool MoveMenuCursor(const MenuPadInput& input, const MenuTextPanelState* panel, int32_t first_row, int32_t rows,
                    int32_t* cursor) {
  return (panel != nullptr && PointMenuCursor(input, *panel, first_row, rows, cursor)) ||
         MoveMenuCursor(input, rows, cursor);
}
