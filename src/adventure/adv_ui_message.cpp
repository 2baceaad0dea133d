// The facade's screens of the story's lines: the message window with its
// name plate, stepped once a frame against the player's input, then the
// choice window (adv_ui_choice.cpp).
#include "adventure/adv_ui_manager.h"
#include "media/pad_input_manager.h"
#include "menus/vodeza_input.h"

void AdvUiManager::Update() {
  const AdvInput input = AdvInput::Read();
  // A choice window that has slid in takes the player's presses; the message
  // window under it waits. Before that the question line may still need them.
  if (IsBusy() != 0) {
    message_window_.Update(AdvInput{}, false);
  } else {
    message_window_.Update(input, auto_mode_);
  }
  _UpdateChoice(input);
  if (_Serves(kKind0)) key_items_.Update(input);
  if (status_ != nullptr) status_->Update(message_window_.IsWaiting());
  if (_Serves(kKinds0To1)) cutin_.Update();
  _UpdateFieldHud();
  if (vodeza_ui_ != nullptr) vodeza_ui_->Update(ReadVodezaInput(PadInputManager::GetInstance()));
}

void AdvUiManager::ResetMessageWindow() { message_window_.Reset(); }

void AdvUiManager::SetMessageText(const char16_t* text, float speed) { message_window_.SetMessageText(text, speed); }

int32_t AdvUiManager::GetMessageWindowSlot(int32_t view) const {
  return _Serves(kKinds0To1) ? cutin_.GetViewFlashSlot(view) : -1;
}

void AdvUiManager::SetKinemaSpeaker(int32_t position) {
  if (position < 0 || position > 2 || !_Serves(kKinds0To1)) return;
  kinema_speaker_ = position;
  cutin_.SetSpeakerPanel(position);
}
