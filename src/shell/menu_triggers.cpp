#include "shell/menu_triggers.h"

#include "media/pad.h"
#include "media/pad_input_manager.h"

MenuTriggers ReadMenuTriggers(const PadInputManager* input) {
  MenuTriggers result;
  if (input == nullptr) return result;
  uint32_t trigger = 0;
  if (const KtPad* pad = input->pad()) {
    trigger = pad->trigger();
    result.decide = pad->IsDecideTrigger();
    result.cancel = pad->IsCancelTrigger();
  }
  result.decide = result.decide || input->IsKeyActionTrigger(kMenuActionDecide) != 0;
  result.cancel = result.cancel || input->IsKeyActionTrigger(kMenuActionCancel) != 0 ||
                  input->IsKeyActionTrigger(kMenuActionCircle) != 0;
  result.up = (trigger & kMenuPadUp) != 0 || input->IsKeyActionTrigger(kMenuActionUp) != 0;
  result.down = (trigger & kMenuPadDown) != 0 || input->IsKeyActionTrigger(kMenuActionDown) != 0;
  result.left = (trigger & kMenuPadLeft) != 0 || input->IsKeyActionTrigger(kMenuActionLeft) != 0;
  result.right = (trigger & kMenuPadRight) != 0 || input->IsKeyActionTrigger(kMenuActionRight) != 0;
  return result;
}
