// The truth-bullet element of the adventure flash UI. The flash player
// behind it comes with its own work: a bullet's flash exists once its load
// has started, so an "fl_out" is played on the next ask at the latest.
#include <cstdio>
#include <cstring>

#include "adventure/adv_flash_ui.h"

namespace {

void CopyLabel(char (&out)[AdvFlashUi::kLabelCapacity], const char* label) {
  std::snprintf(out, sizeof(out), "%s", label != nullptr ? label : "");
}

bool Is(const char* label, const char* word) { return label != nullptr && std::strcmp(label, word) == 0; }

}  // namespace

int32_t AdvFlashUi::PlayKtd(int32_t number, const char* label) {
  if (Is(label, "fl_destroy")) {
    ktd_ = Ktd{-1, 0, ktd_.plays, {}};
    return 1;
  }
  if (Is(label, "fl_load")) return 1;
  if (number != ktd_.number) {
    // A new bullet: its flash starts loading and plays the label when in.
    ktd_.number = number;
    ktd_.loaded = 1;
    CopyLabel(ktd_.label, label);
    ++ktd_.plays;
    return 1;
  }
  if (Is(label, "fl_out")) {
    if (ktd_.loaded == 0) return 0;
    CopyLabel(ktd_.label, label);
    ++ktd_.plays;
    return 1;
  }
  return 1;
}
