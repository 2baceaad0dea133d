#include "adventure/adv_input.h"

#include "media/pad_input_manager.h"

AdvInput AdvInput::Read() {
  AdvInput input;
  const PadInputManager* manager = PadInputManager::GetInstance();
  if (manager == nullptr) return input;
  input.decide = manager->IsAdvDecideTrigger() != 0;
  input.decide_held = manager->IsAdvDecideHeld() != 0;
  input.auto_trigger = manager->IsAdvAutoTrigger() != 0;
  input.skip_held = manager->IsCancelHeld() != 0;
  input.hide_ui = manager->IsAdvHideUiTrigger() != 0;
  input.show_ui = manager->IsAdvShowUiTrigger() != 0;
  input.menu_decide = manager->IsDecideTrigger(1) != 0;
  input.cancel = manager->IsCancelTrigger() != 0;
  input.up = manager->IsUpTrigger(1) != 0;
  input.down = manager->IsDownTrigger(1) != 0;
  input.wheel = manager->GetMouseWheel();
  input.left = manager->IsLeftTrigger(0) != 0;
  input.right = manager->IsRightTrigger(0) != 0;
  input.up_repeat = manager->IsUpRepeat(1) != 0;
  input.down_repeat = manager->IsDownRepeat(1) != 0;
  input.left_repeat = manager->IsLeftRepeat(0) != 0;
  input.right_repeat = manager->IsRightRepeat(0) != 0;
  input.backlog = manager->IsBacklogTrigger() != 0;
  return input;
}
