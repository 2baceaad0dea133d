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
  VodezaMessageWindow* date = _DateWindow();
  if (pworld_ != nullptr) {
    pworld_->Update();
  } else if (scene_ui_ != nullptr) {
    scene_ui_->Update(input, auto_mode_);
  } else if (date != nullptr) {
    if (IsBusy() != 0) {
      date->Update(AdvInput{}, false);
    } else {
      date->Update(input, auto_mode_);
    }
  } else if (IsBusy() != 0) {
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

VodezaMessageWindow* AdvUiManager::_DateWindow() const {
  return vodeza_ui_ != nullptr ? &vodeza_ui_->message_window() : nullptr;
}

void AdvUiManager::ResetMessageWindow() {
  if (pworld_ != nullptr) {
    pworld_->ClearText();
    return;
  }
  if (VodezaMessageWindow* date = _DateWindow()) {
    date->ClearText();
    return;
  }
  if (scene_ui_ == nullptr) {
    message_window_.Reset();
    return;
  }
  scene_ui_->window().ClearText();
}

void AdvUiManager::SetMessageText(const char16_t* text, float speed) {
  if (pworld_ != nullptr) {
    pworld_->SetText(text, speed);
  } else if (VodezaMessageWindow* date = _DateWindow()) {
    date->SetMessageText(text, speed);
  } else if (scene_ui_ != nullptr) {
    scene_ui_->window().SetMessageText(text, speed);
  } else {
    message_window_.SetMessageText(text, speed);
  }
}

void AdvUiManager::SetMessageServices(AdvMessageStory* story, AdvMessageSound* sound) {
  message_story_ = story;
  message_sound_ = sound;
  message_window_.SetServices(story, sound);
  if (scene_ui_ != nullptr) scene_ui_->window().SetServices(story, sound);
  if (VodezaMessageWindow* date = _DateWindow()) date->SetServices(story, sound);
}

void AdvUiManager::SetAwaitButton(int32_t on) {
  if (pworld_ != nullptr) {
    pworld_->SetWaitRequested(on);
  } else if (VodezaMessageWindow* date = _DateWindow()) {
    date->SetWaitButton(on);
  } else if (scene_ui_ != nullptr) {
    scene_ui_->window().SetWaitButton(on);
  } else {
    message_window_.SetAwaitButton(on);
  }
}

void AdvUiManager::SetMessageMarker(int32_t show) {
  if (pworld_ != nullptr) {
    pworld_->SetPageMarkEnabled(show);
  } else if (VodezaMessageWindow* date = _DateWindow()) {
    date->ShowPageIcon(show);
  } else if (scene_ui_ != nullptr) {
    scene_ui_->window().ShowPageIcon(show);
  } else {
    message_window_.SetMarker(show);
  }
}

int32_t AdvUiManager::PlayMessageWindowLabel(const char* label) {
  if (pworld_ != nullptr) return pworld_->PlayWindowLabel(label);
  if (VodezaMessageWindow* date = _DateWindow()) return date->PlayLabel(VodezaMessageWindow::kConversation, label);
  return scene_ui_ != nullptr ? scene_ui_->window().PlayLabel(AdvMessageSceneWindow::kEvent, label)
                              : message_window_.PlayLabel(label);
}

bool AdvUiManager::TakeMessageDone() {
  // The program world's window ends the story's wait itself.
  if (pworld_ != nullptr) return false;
  if (VodezaMessageWindow* date = _DateWindow()) return date->TakeMessageDone();
  return scene_ui_ != nullptr ? scene_ui_->window().TakeMessageDone() : message_window_.TakeMessageDone();
}

const char16_t* AdvUiManager::GetMessageText() const {
  if (pworld_ != nullptr) return pworld_->GetText();
  if (const VodezaMessageWindow* date = _DateWindow()) return date->GetText();
  return scene_ui_ != nullptr ? scene_ui_->window().GetText() : message_window_.GetText();
}

int32_t AdvUiManager::GetWindowState() const {
  if (pworld_ != nullptr) return pworld_->GetWindowState();
  if (const VodezaMessageWindow* date = _DateWindow()) return date->GetWindowState();
  return scene_ui_ != nullptr ? scene_ui_->window().GetWindowState() : message_window_.GetWindowState();
}

bool AdvUiManager::IsMessageWindowOpen() const {
  if (pworld_ != nullptr) return pworld_->GetWindowState() != 1 && pworld_->GetWindowState() != 5;
  if (const VodezaMessageWindow* date = _DateWindow()) return date->IsOpen();
  return scene_ui_ != nullptr ? scene_ui_->window().IsOpen() : message_window_.IsOpen();
}

int32_t AdvUiManager::SetNamePlate(int32_t speaker, int32_t plate, int32_t third) {
  if (pworld_ != nullptr) return _SetProgramWorldSpeaker(speaker, plate, third);
  if (VodezaMessageWindow* date = _DateWindow()) return date->SetSpeaker(plate, speaker);
  return scene_ui_ != nullptr ? scene_ui_->window().SetSpeaker(plate, speaker, third)
                              : message_window_.SetSpeaker(plate, speaker, third);
}

int32_t AdvUiManager::GetMessageWindowSlot(int32_t view) const {
  return _Serves(kKinds0To1) ? cutin_.GetViewFlashSlot(view) : -1;
}

void AdvUiManager::SetKinemaSpeaker(int32_t position) {
  if (position < 0 || position > 2 || !_Serves(kKinds0To1)) return;
  kinema_speaker_ = position;
  cutin_.SetSpeakerPanel(position);
}
