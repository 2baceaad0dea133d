#include "adventure/adv_message_story.h"

#include "kernel/log.h"
#include "media/game_sound_manager.h"
#include "shell/game_server.h"
#include "shell/language_selection.h"

int32_t AdvMessageStory::GetTextLanguage() const {
  const GameServer* server = GameServer::GetInstance();
  return server != nullptr ? server->settings().GetTextLanguage() : kTextLanguageUs;
}

void AdvMessageStory::FailStory(const char* text) {
  KtLog(KtLogLevel::kError, "message window: %s", text != nullptr ? text : "?");
}

void AdvGameMessageSound::PlaySe(const char* cue, float volume) {
  if (GameSoundManager::Exists()) GameSoundManager::GetInstance()->PlaySe(cue, volume);
}

bool AdvGameMessageSound::IsVoicePlaying(const char* cue) const {
  return GameSoundManager::Exists() && GameSoundManager::GetInstance()->IsVoicePlaying(cue);
}

void AdvGameMessageSound::StopAllVoices() {
  if (GameSoundManager::Exists()) GameSoundManager::GetInstance()->StopAllVoices();
}
