// The trial message window's labels ("fl_in", "fl_out"): kept, and played on
// the conversation window, which takes none before its players are ready.
#include <cstdio>

#include "trial_hud/trial_hud.h"

int32_t TrialHud::PlayConversationLabel(const char* label) {
  std::snprintf(window_label_, sizeof(window_label_), "%s", label != nullptr ? label : "");
  return conversation_.PlayWindowLabel(TrialConversationWindow::kPlate, label);
}
