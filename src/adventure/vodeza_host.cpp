#include "adventure/vodeza_host.h"

#include "kernel/log.h"
#include "media/media_install.h"
#include "tables/game_resident_manager.h"

void VodezaHost::Report(const char* event) {
  KtMediaReport(event);
}

void VodezaHost::FailStory(const char* text) { KtLog(KtLogLevel::kError, "date mode: %s", text); }

const char* VodezaHost::GetLanguageWord() const {
  const char* word = GameResidentManager::GetLanguageCode(GetTextLanguage());
  return word != nullptr ? word : "OTHER";
}
