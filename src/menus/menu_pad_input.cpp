#include "menus/menu_pad_input.h"

#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "shell/menu_triggers.h"
#include "shell/wrapping_step.h"

MenuPadInput ReadMenuPadInput(const PadInputManager* input) {
  MenuPadInput result;
  if (input == nullptr) return result;
  const MenuTriggers triggers = ReadMenuTriggers(input);
  // The pad's repeat counts as a press.
  const KtPad* pad = input->pad();
  const uint32_t repeat = pad != nullptr ? pad->repeat() : 0u;
  result.decide = triggers.decide;
  result.cancel = triggers.cancel;
  result.up = triggers.up || (repeat & kMenuPadUp) != 0;
  result.down = triggers.down || (repeat & kMenuPadDown) != 0;
  result.left = triggers.left || (repeat & kMenuPadLeft) != 0;
  result.right = triggers.right || (repeat & kMenuPadRight) != 0;
  return result;
}

bool MoveMenuCursor(const MenuPadInput& input, int32_t rows, int32_t* cursor) {
  if (rows <= 0) return false;
  if (input.up == input.down) return false;
  // The menus wrap on every press: a repeat is not told apart from a new one.
  return StepWrapping(cursor, input.down ? 1 : -1, 0, rows - 1, true);
}
