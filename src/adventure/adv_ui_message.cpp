// The facade's screens of the story's lines: the message window, the name
// plate, the choice window and the time-limit display, stepped once a frame
// against the player's input.
#include "adventure/adv_ui_manager.h"

void AdvUiManager::Update() {
  const AdvInput input = AdvInput::Read();
  // An open choice window takes the player's presses; the message window
  // under it waits.
  if (choice_window_.IsOpen()) {
    choice_window_.Update(input);
    timer_.frames_left = choice_window_.GetTimeLeft();
    message_window_.Update(AdvInput{}, false);
  } else {
    message_window_.Update(input, auto_mode_);
  }
}

void AdvUiManager::ResetMessageWindow() { message_window_.Reset(); }

void AdvUiManager::SetMessageText(const char16_t* text, float speed) { message_window_.SetMessageText(text, speed); }

int32_t AdvUiManager::GetMessageWindowSlot(int32_t /*view*/) const { return -1; }

void AdvUiManager::SetKinemaSpeaker(int32_t position) {
  if (position >= 0 && position <= 2) kinema_speaker_ = position;
}

void AdvUiManager::ShowChoices(int32_t count, int32_t value, int32_t time, const char16_t* const texts[4],
                               int32_t cross_out) {
  choice_window_.Show(count, value, time, texts, cross_out);
  timer_.frames_left = choice_window_.GetTimeLeft();
}

void AdvUiManager::SetTimerMode(int32_t mode) {
  timer_.mode = mode;
  if (mode == 0) timer_.started = 1;
}
