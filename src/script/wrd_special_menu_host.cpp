#include "script/wrd_special_menu_host.h"

#include <new>

#include "adventure/chapter6_menu.h"
#include "flash/game_flash_manager.h"
#include "kernel/random.h"
#include "media/game_sound_manager.h"
#include "script/wrd_script_manager.h"
#include "shell/game_server.h"
#include "shell/language_selection.h"

bool WrdSpecialMenuHost::IsScriptWaiting() const {
  const WrdScriptState* state = manager_.GetWorkingState();
  return state != nullptr && state->interpreter_hold != 0;
}

void WrdSpecialMenuHost::PlaySe(const char* cue) {
  if (GameSoundManager* sound = GameSoundManager::GetInstance()) sound->PlaySe(cue, 1.0f);
}

int32_t WrdSpecialMenuHost::RandomSignedInt(int32_t max) { return ::RandomSignedInt(max); }

int32_t WrdSpecialMenuHost::GetTextLanguage() const {
  const GameServer* server = GameServer::GetInstance();
  return server != nullptr ? server->settings().GetTextLanguage() : kTextLanguageUs;
}

void WrdSpecialMenuHost::FailStory(const char* text) { manager_.FailStoryAtNextStep(text); }

Chapter6Menu* NewChapter6Menu(WrdSpecialMenuHost& host) {
  if (GameFlashManager::GetInstance() == nullptr) return new (std::nothrow) Chapter6Menu();
  return new (std::nothrow) Chapter6Menu(GameFlashManager::GetSlots(), host);
}
