#include "adventure/vodeza_host.h"

#include "kernel/log.h"
#include "media/media_install.h"
#include "platform/input_device.h"
#include "tables/game_resident_manager.h"

void VodezaHost::Report(const char* event) {
  KtLog(KtLogLevel::kInfo, "%s", event);
  if (platform::InputDevice* device = KtMediaGetInputDevice()) device->Report(event);
}

void VodezaHost::FailStory(const char* text) { KtLog(KtLogLevel::kError, "date mode: %s", text); }

const char* VodezaHost::GetLanguageWord() const {
  const char* word = GameResidentManager::GetLanguageCode(GetTextLanguage());
  return word != nullptr ? word : "OTHER";
}
