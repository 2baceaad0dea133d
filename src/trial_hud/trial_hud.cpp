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
  _StepScreens();
  _StepDebateEffects();
  _UpdateScreens();
  const AdvInput input = AdvInput::Read();
  if (choice_window_.IsOpen()) {
    choice_window_.Update(input, AdvChoiceStory{}, AdvUiSound::Game());
  } else if (message_view_.await_button != 0 &&
             (input.decide || (auto_mode_ && (conversation_.TakeAutoAdvance() || !conversation_.GetReveal().HasLine())))) {
    message_view_.await_button = 0;
    message_done_ = true;
  }
}

bool TrialHud::IsChoosing() const { return choice_window_.IsOpen() || choice_prompt_.IsRunning(); }

bool TrialHud::TakeMessageDone() {
  const bool done = message_done_;
  message_done_ = false;
  return done;
}
