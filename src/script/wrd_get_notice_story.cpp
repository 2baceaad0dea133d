#include "script/wrd_get_notice_story.h"

#include "save/save_data.h"
#include "script/wrd_script_manager.h"
#include "shell/game_server.h"
#include "shell/language_selection.h"
#include "shell/loading_screen.h"
#include "tables/character_tables.h"

namespace {

DataTableRow Row(int32_t kind, const char* label) {
  return kind == AdvGetNoticeScreen::kCostume ? KisekaeTable::FindRow(label) : ItemTable::FindRow(label);
}

}  // namespace

int32_t WrdGetNoticeStory::GetPictureNumber(int32_t kind, const char* label) const {
  const DataTableRow row = Row(kind, label);
  if (!row) return -1;
  return kind == AdvGetNoticeScreen::kCostume ? KisekaeTable::GetSaveNo(row) : ItemTable::GetSaveNo(row);
}

const char16_t* WrdGetNoticeStory::GetName(int32_t kind, const char* label) const {
  const DataTableRow row = Row(kind, label);
  if (!row) return nullptr;
  return kind == AdvGetNoticeScreen::kCostume ? KisekaeTable::GetName(row) : ItemTable::GetName(row);
}

bool WrdGetNoticeStory::IsItemUnobtained(const char* label) const { return SaveData::IsItemUnobtained(label) != 0; }

const char* WrdTextLanguageSuffix() {
  constexpr const char* kSuffixes[7] = {"US", "JP", "US", "FR", "CN", "ZH", "US"};
  const GameServer* server = GameServer::GetInstance();
  const int32_t language = server != nullptr ? server->settings().GetTextLanguage() : kTextLanguageUs;
  return kSuffixes[language >= 0 && language < 7 ? language : 2];
}

const char* WrdGetNoticeStory::GetLanguageSuffix() const { return WrdTextLanguageSuffix(); }

void WrdGetNoticeStory::ShowLoading(int32_t on) {
  if (on != 0) LoadingScreen::Show(1, LoadingScreen::kDefaultDelay);
  else LoadingScreen::Hide();
}

void WrdGetNoticeStory::FailStory(const char* text) { manager_.FailStoryAtNextStep(text); }
