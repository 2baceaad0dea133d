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
  } else if (message_view_.await_button != 0 && _WaitEnds(input.decide)) {
    message_view_.await_button = 0;
    message_done_ = true;
  }
}

// A line's wait ends once the open window has let the line go on (the
// player's advance, or auto mode after its voice): a decide the story took
// itself would go on while the window still waited, and the next line would
// stand still at its first letter. A line with no window to show it in
// (never placed, or closed) ends on decide, or in auto mode at once (it would
// otherwise hold the story for good).
bool TrialHud::_WaitEnds(bool decide) {
  if (conversation_.TakeAdvance()) return true;
  const bool unshown =
      !conversation_.GetReveal().HasLine() || conversation_.GetMessageState() == TrialConversationWindow::kClosed;
  return unshown && (decide || auto_mode_);
}

bool TrialHud::IsChoosing() const { return choice_window_.IsOpen() || choice_prompt_.IsRunning(); }

bool TrialHud::TakeMessageDone() {
  const bool done = message_done_;
  message_done_ = false;
  return done;
}
