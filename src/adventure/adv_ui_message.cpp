// The facade's screens of the story's lines: the message window and the name
// plate, stepped once a frame against the player's input, then the choice
// window (adv_ui_choice.cpp).
#include <cstdio>

#include "adventure/adv_ui_manager.h"
#include "shell/game_server.h"
#include "shell/language_selection.h"

const char* AdvUiManager::MakePlatePackage(char (&out)[64]) {
  const GameServer* server = GameServer::GetInstance();
  const int32_t language = server != nullptr ? server->settings().GetTextLanguage() : kTextLanguageUs;
  const char* word = language >= kTextLanguageJp && language <= kTextLanguageKr ? GetLanguageCode(language) : "US";
  std::snprintf(out, sizeof(out), "flash/adv/adv_window_name_%s.ktc", word);
  return out;
}

void AdvUiManager::Update() {
  const AdvInput input = AdvInput::Read();
  // A choice window that has slid in takes the player's presses; the message
  // window under it waits. Before that the question line may still need them.
  if (IsBusy() != 0) {
    message_window_.Update(AdvInput{}, false);
  } else {
    message_window_.Update(input, auto_mode_);
  }
  name_plate_.Update();
  _UpdateChoice(input);
}

void AdvUiManager::ResetMessageWindow() { message_window_.Reset(); }

void AdvUiManager::SetMessageText(const char16_t* text, float speed) { message_window_.SetText(text, speed); }

int32_t AdvUiManager::GetMessageWindowSlot(int32_t /*view*/) const { return -1; }

void AdvUiManager::SetKinemaSpeaker(int32_t position) {
  if (position >= 0 && position <= 2 && _Serves(kKinds0To1)) kinema_speaker_ = position;
}
