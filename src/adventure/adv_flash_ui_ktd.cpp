// The truth-bullet element of the adventure flash UI. The flash player
// behind it reports the element's state (SetElementState, kElementKtd);
// until it does, a bullet's flash is shown as soon as its load starts.
#include <cstdio>
#include <cstring>

#include "adventure/adv_flash_ui.h"

namespace {

void CopyLabel(char (&out)[AdvFlashUi::kLabelCapacity], const char* label) {
  std::snprintf(out, sizeof(out), "%s", label != nullptr ? label : "");
}

bool Is(const char* label, const char* word) { return label != nullptr && std::strcmp(label, word) == 0; }

}  // namespace

int32_t AdvFlashUi::_RecordKtd(int32_t number, const char* label) {
  if (Is(label, "fl_destroy")) {
    ktd_ = Ktd{-1, ktd_.plays, {}};
    ktd_state_ = kElementNone;
    return 1;
  }
  if (Is(label, "fl_load")) return 1;
  if (number != ktd_.number) {
    // A new bullet: its flash starts loading and plays the label when in.
    ktd_.number = number;
    ktd_state_ = kElementShown;
    CopyLabel(ktd_.label, label);
    ++ktd_.plays;
    return 1;
  }
  if (Is(label, "fl_out")) {
    if (!IsElementLoaded(ktd_state_)) return 0;
    CopyLabel(ktd_.label, label);
    ++ktd_.plays;
    return 1;
  }
  return 1;
}
