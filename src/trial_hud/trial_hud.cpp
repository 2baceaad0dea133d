#include "trial_hud/trial_hud.h"

#include "adventure/adv_input.h"
#include "adventure/adv_ui_sound.h"
#include "flash/game_flash_text_filter.h"

void TrialHud::ClearConversationText() {
  message_[0] = u'\0';
  window_state_ = 1;
  conversation_.ClearText();
}

void TrialHud::SetMessageText(const char16_t* text) {
  CopyWideString(message_, kMessageCapacity, text, WideStringLength(text));
}

void TrialHud::Update() {
  if (pending_speaker_ >= 0 && conversation_.SetSpeaker(pending_speaker_) == 0) pending_speaker_ = -1;
  _StepScreens();
  _StepDebateEffects();
  _UpdateScreens();
  const AdvInput input = AdvInput::Read();
  if (choice_window_.IsOpen()) {
    choice_window_.Update(input, AdvChoiceStory{}, AdvUiSound::Game());
  } else if (message_view_.await_button != 0 && (input.decide || (auto_mode_ && _AutoEndsTheWait()))) {
    message_view_.await_button = 0;
    message_done_ = true;
  }
}

// Auto mode ends a line's wait once the open window has let the line go on
// after its voice; a line with no window to show it in (never placed, or
// closed) would otherwise hold the story for good, so it goes on at once.
bool TrialHud::_AutoEndsTheWait() {
  if (conversation_.TakeAutoAdvance()) return true;
  return !conversation_.GetReveal().HasLine() || conversation_.GetMessageState() == TrialConversationWindow::kClosed;
}

bool TrialHud::IsChoosing() const { return choice_window_.IsOpen() || choice_prompt_.IsRunning(); }

bool TrialHud::TakeMessageDone() {
  const bool done = message_done_;
  message_done_ = false;
  return done;
}
