#include "menus/menu_pad_input.h"

#include "media/pad.h"
#include "media/pad_input_manager.h"

namespace {

// Keyboard actions (rows of the key bindings) and pad bits: the D-pad and the
// left stick.
constexpr int32_t kActionUp = 0;
constexpr int32_t kActionDown = 1;
constexpr int32_t kActionLeft = 2;
constexpr int32_t kActionRight = 3;
constexpr int32_t kActionCircle = 11;
constexpr int32_t kActionCancel = 28;
constexpr int32_t kActionDecide = 34;
constexpr uint32_t kPadUp = 0x1001;
constexpr uint32_t kPadDown = 0x2002;
constexpr uint32_t kPadLeft = 0x4004;
constexpr uint32_t kPadRight = 0x8008;

}  // namespace

MenuPadInput ReadMenuPadInput(const PadInputManager* input) {
  MenuPadInput result;
  if (input == nullptr) return result;
  if (const KtPad* pad = input->pad()) {
    const uint32_t pressed = pad->trigger() | pad->repeat();
    result.decide = pad->IsDecideTrigger();
    result.cancel = pad->IsCancelTrigger();
    result.up = (pressed & kPadUp) != 0;
    result.down = (pressed & kPadDown) != 0;
    result.left = (pressed & kPadLeft) != 0;
    result.right = (pressed & kPadRight) != 0;
  }
  result.decide = result.decide || input->IsKeyActionTrigger(kActionDecide) != 0;
  result.cancel = result.cancel || input->IsKeyActionTrigger(kActionCancel) != 0 ||
                  input->IsKeyActionTrigger(kActionCircle) != 0;
  result.up = result.up || input->IsKeyActionTrigger(kActionUp) != 0;
  result.down = result.down || input->IsKeyActionTrigger(kActionDown) != 0;
  result.left = result.left || input->IsKeyActionTrigger(kActionLeft) != 0;
  result.right = result.right || input->IsKeyActionTrigger(kActionRight) != 0;
  return result;
}

bool MoveMenuCursor(const MenuPadInput& input, int32_t rows, int32_t* cursor) {
  if (rows <= 0) return false;
  if (input.up == input.down) return false;
  const int32_t step = input.down ? 1 : rows - 1;
  *cursor = ((*cursor % rows + rows) % rows + step) % rows;
  return true;
}
