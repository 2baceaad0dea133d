#include "adventure/adv_input.h"

#include "media/pad.h"
#include "media/pad_input_manager.h"

namespace {

// Keyboard actions: pad_up, pad_down, the arrows up and down, return_button.
constexpr int32_t kActionUp = 0;
constexpr int32_t kActionDown = 1;
constexpr int32_t kActionArrowUp = 21;
constexpr int32_t kActionArrowDown = 22;
constexpr int32_t kActionDecide = 34;
// Pad buttons: the d-pad and the left stick.
constexpr uint32_t kPadUp = 0x1 | 0x1000;
constexpr uint32_t kPadDown = 0x2 | 0x2000;

}  // namespace

AdvInput AdvInput::Read() {
  AdvInput input;
  const PadInputManager* manager = PadInputManager::GetInstance();
  if (manager == nullptr) return input;
  const KtPad* pad = manager->pad();
  input.decide = (pad != nullptr && pad->IsDecideTrigger()) || manager->IsKeyActionTrigger(kActionDecide) != 0;
  input.up = (pad != nullptr && (pad->trigger() & kPadUp) != 0) || manager->IsKeyActionTrigger(kActionUp) != 0 ||
             manager->IsKeyActionTrigger(kActionArrowUp) != 0;
  input.down = (pad != nullptr && (pad->trigger() & kPadDown) != 0) ||
               manager->IsKeyActionTrigger(kActionDown) != 0 || manager->IsKeyActionTrigger(kActionArrowDown) != 0;
  input.menu_decide = input.decide;
  input.cancel = manager->IsCancelTrigger() != 0;
  return input;
}
