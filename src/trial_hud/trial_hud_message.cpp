#include "trial_hud/trial_hud.h"

int32_t TrialHud::SetNamePlate(int32_t speaker, int32_t plate) {
  message_view_.speaker = speaker < 0 ? kNobody : speaker;
  message_view_.plate = plate;
  return 0;
}

void TrialHud::SetMessageText(const char16_t* text, float speed) {
  SetMessageText(text);
  message_view_.speed = speed;
}

int32_t TrialHud::OpenWindow(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  const int32_t values[5] = {a, b, c, d, e};
  for (int32_t i = 0; i < 5; ++i) message_view_.window[i] = values[i];
  return 1;
}
