#include "trial_hud/trial_hud.h"

void TrialHud::ResetMessageWindow() {
  message_[0] = u'\0';
  window_state_ = 1;
}

void TrialHud::SetMessageText(const char16_t* text) {
  int32_t n = 0;
  if (text != nullptr) {
    for (; n < kMessageCapacity - 1 && text[n] != u'\0'; ++n) message_[n] = text[n];
  }
  message_[n] = u'\0';
}

void DebatePrepScreen::Update() {
  if (updates_ < 2) ++updates_;
}
