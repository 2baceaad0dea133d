#include "menus/vodeza_input.h"

#include "media/pad_input_manager.h"

VodezaInput ReadVodezaInput(const PadInputManager* input) {
  VodezaInput in;
  if (input == nullptr) return in;
  in.decide = input->IsDecideTrigger(1) != 0;
  in.cancel = input->IsCancelTrigger() != 0;
  in.any_key = input->IsAnyKeyTrigger() != 0;
  in.up = input->IsUpTrigger(1) != 0;
  in.down = input->IsDownTrigger(1) != 0;
  in.up_repeat = input->IsUpRepeat(1) != 0;
  in.down_repeat = input->IsDownRepeat(1) != 0;
  in.left = input->IsLeftTrigger(1) != 0;
  in.right = input->IsRightTrigger(1) != 0;
  return in;
}
