#include "trial_hud/trial_hud.h"

int32_t TrialHud::SetNamePlate(int32_t speaker, int32_t plate) {
  message_view_.speaker = speaker < 0 ? kNobody : speaker;
  message_view_.plate = plate;
  // The window takes no new speaker while its plates load or change: the
  // facade hands it on once they have (the line goes on meanwhile).
  pending_speaker_ = conversation_.SetSpeaker(message_view_.speaker) != 0 ? message_view_.speaker : -1;
  return 0;
}

void TrialHud::SetConversationText(const char16_t* text, float speed) {
  SetMessageText(text);
  message_view_.speed = speed;
  // The window reveals the kept copy: the caller's line may not outlive the frame.
  conversation_.SetText(message_, speed);
}

void TrialHud::SetWaitRequested(int32_t on) {
  message_view_.await_button = on != 0 ? 1 : 0;
  conversation_.SetWaitRequested(on);
}

void TrialHud::EnableNextIndicator(int32_t show) {
  message_view_.marker = show != 0 ? 1 : 0;
  conversation_.EnableNextIndicator(show);
}

int32_t TrialHud::PlaceConversationWindow(int32_t kind, int32_t row, int32_t column, int32_t mode, int32_t play) {
  const int32_t values[5] = {kind, row, column, mode, play};
  for (int32_t i = 0; i < 5; ++i) message_view_.window[i] = values[i];
  // Not placed while the window's plates still load: the story asks again.
  return conversation_.SetPlacement(kind, row, column, mode, play);
}
