#include "trial_hud/game_trial_hud_story.h"

#include <cstdio>

#include "files/package_index.h"
#include "files/package_manager.h"
#include "kernel/log.h"
#include "media/game_sound_manager.h"
#include "save/save_data.h"
#include "shell/game_server.h"
#include "shell/language_selection.h"
#include "tables/game_resident_manager.h"
#include "tables/stx_table.h"
#include "trial/trial_report.h"

namespace {

constexpr int32_t kPackageOption = 6;

}  // namespace

const char* GameTrialHudStory::LanguageWord() const {
  const GameServer* server = GameServer::GetInstance();
  const char* word =
      GameResidentManager::GetLanguageCode(server != nullptr ? server->settings().GetTextLanguage() : kTextLanguageUs);
  return word != nullptr ? word : "OTHER";
}

int32_t GameTrialHudStory::Voice() const { return SaveData::GetVoice(); }
int32_t GameTrialHudStory::MaxVoice() const { return static_cast<int32_t>(SaveData::GetMaxPowerfulVoice()); }
int32_t GameTrialHudStory::Concentration() const { return SaveData::GetConcentration(); }
int32_t GameTrialHudStory::MaxConcentration() const { return static_cast<int32_t>(SaveData::GetMaxConcentration()); }
void GameTrialHudStory::SetConcentration(int32_t value) { SaveData::SetConcentration(value); }
bool GameTrialHudStory::IsSkillEquipped(const char* label) const { return SaveData::IsSkillEquipped(label) != 0; }
int32_t GameTrialHudStory::TextSpeedOption() const { return SaveData::GetTextSpeed(); }

const char16_t* GameTrialHudStory::Text(const char* table, int32_t line) const {
  const int32_t index = FindStxTableIndex(table);
  return index < 0 || line < 0 ? nullptr : GetStxText(index, static_cast<uint32_t>(line));
}

void GameTrialHudStory::PlaySe(const char* cue, float volume) {
  if (GameSoundManager* sound = GameSoundManager::GetInstance()) sound->PlaySe(cue, volume);
}

int32_t GameTrialHudStory::PlayVoice(const char* cue, float volume) {
  GameSoundManager* sound = GameSoundManager::GetInstance();
  return sound != nullptr ? sound->PlayVoice(cue, volume) : -1;
}

bool GameTrialHudStory::IsVoicePlaying() const {
  const GameSoundManager* sound = GameSoundManager::GetInstance();
  return sound != nullptr && sound->IsVoicePlaying();
}

void GameTrialHudStory::StopVoices() {
  if (GameSoundManager* sound = GameSoundManager::GetInstance()) sound->StopAllVoices();
}

void GameTrialHudStory::RequestPackage(const char* name) {
  if (PackageManager* packages = PackageManager::GetInstance()) packages->Request(name, kPackageOption);
}

bool GameTrialHudStory::IsPackageLoaded(const char* name) const {
  PackageManager* packages = PackageManager::GetInstance();
  // A package that can never load counts as there: its pictures stay hidden.
  return packages == nullptr || packages->IsLoaded(name) || packages->IsFailed(name);
}

void GameTrialHudStory::ReleasePackage(const char* name) {
  PackageManager* packages = PackageManager::GetInstance();
  if (packages != nullptr && packages->IsRequested(name)) packages->Release(name);
}

bool GameTrialHudStory::RequestPackedPackage(const char* pack, const char* entry, char* name, int32_t size) {
  PackageManager* packages = PackageManager::GetInstance();
  PackageIndex* index = packages != nullptr && pack != nullptr ? packages->Find(pack) : nullptr;
  void* image = index != nullptr && entry != nullptr ? index->GetData(entry) : nullptr;
  const int32_t bytes = image != nullptr ? index->GetSize(entry) : 0;
  if (image == nullptr || bytes <= 0 || name == nullptr || size < int32_t(PackageManager::kMemoryNameSize)) {
    // Nobody has no face: a speaker without a picture shows none.
    KtLog(KtLogLevel::kInfo, "trial HUD: \"%s\" is not in \"%s\"; no picture", entry != nullptr ? entry : "",
          pack != nullptr ? pack : "");
    return false;
  }
  char memory_name[PackageManager::kMemoryNameSize];
  MakeMemoryPackageName(memory_name, image);
  // The image lives as long as the pack: it stays registered under its address.
  packages->RegisterMemoryImage(image, size_t(bytes));
  std::snprintf(name, size_t(size), "%s", memory_name);
  packages->Request(name, kPackageOption);
  return true;
}

void GameTrialHudStory::CountRetry() {
  if (TrialResultBlock* block = SaveData::GetTrialPhaseResults()) ++block->second_penalty;
}

void GameTrialHudStory::Report(const char* line) { ReportTrialLine(line); }
