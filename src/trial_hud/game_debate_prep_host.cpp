// The game's side of the debate preparation screen.
#include <cstring>

#include "files/package_manager.h"
#include "media/game_sound_manager.h"
#include "media/pad_input_manager.h"
#include "menus/common_guide.h"
#include "menus/techou_menu.h"
#include "save/save_data.h"
#include "tables/chapter_tables.h"
#include "tables/game_resident_manager.h"
#include "tables/resident_services.h"
#include "tables/stx_table.h"
#include "trial/trial_report.h"
#include "trial_hud/debate_prep_host.h"
#include "world/managers/world_managers.h"

namespace {

constexpr int32_t kPackageOption = 6;

}  // namespace

int32_t GameDebatePrepHost::TextLanguage() const { return ResidentTextLanguageIndex(); }

const char* GameDebatePrepHost::LanguageWord() const {
  const char* word = GameResidentManager::GetLanguageCode(ResidentTextLanguageIndex());
  return word != nullptr ? word : "OTHER";
}

int32_t GameDebatePrepHost::ChapterNumber() const {
  const char* label = SaveData::GetChapterLabel();
  const DataTableRow row = ChapterTable::FindRow(label != nullptr ? label : "");
  const int32_t number = row.IsValid() ? ChapterTable::GetSaveNo(row) : 0;
  // A story run started on a script rather than from a save names its chapter only in the script.
  return number > 0 ? number : fallback_chapter_;
}

const char16_t* GameDebatePrepHost::Text(const char* table, int32_t line) const {
  const int32_t index = FindStxTableIndex(table);
  return index < 0 || line < 0 ? nullptr : GetStxText(index, static_cast<uint32_t>(line));
}

DebatePrepInput GameDebatePrepHost::ReadInput() const {
  DebatePrepInput keys;
  const PadInputManager* input = PadInputManager::GetInstance();
  if (input == nullptr) return keys;
  keys.up = input->IsUpRepeat(1) != 0;
  keys.down = input->IsDownRepeat(1) != 0;
  keys.up_pressed = input->IsUpTrigger(1) != 0;
  keys.down_pressed = input->IsDownTrigger(1) != 0;
  keys.left = input->IsLeftTrigger(1) != 0;
  keys.right = input->IsRightTrigger(1) != 0;
  keys.decide = input->IsDecideTrigger(1) != 0;
  keys.cancel = input->IsCancelTrigger() != 0;
  return keys;
}

bool GameDebatePrepHost::IsShoulderHeld() const {
  const PadInputManager* input = PadInputManager::GetInstance();
  return input != nullptr && input->IsShouldersHeld() != 0;
}

void GameDebatePrepHost::PlaySe(const char* cue) {
  if (GameSoundManager* sound = GameSoundManager::GetInstance()) sound->PlaySe(cue, 1.0f);
}

bool GameDebatePrepHost::IsAnySePlaying() const {
  const GameSoundManager* sound = GameSoundManager::GetInstance();
  return sound != nullptr && sound->IsAnySePlaying();
}

void GameDebatePrepHost::ClearTrialResults() {
  if (TrialResultBlock* block = SaveData::GetTrialPhaseResults()) *block = TrialResultBlock{};
}

void GameDebatePrepHost::SetWorldPaused(bool on) { ::SetWorldPaused(on); }

void GameDebatePrepHost::RequestPackage(const char* path) {
  PackageManager* packages = PackageManager::GetInstance();
  if (packages != nullptr && !packages->IsRequested(path)) packages->Request(path, kPackageOption);
}

bool GameDebatePrepHost::IsPackageLoaded(const char* path) {
  PackageManager* packages = PackageManager::GetInstance();
  if (packages == nullptr) return true;
  if (packages->IsFailed(path)) {
    // The briefing goes on over its plain background rather than waiting for ever.
    if (!background_failed_) ReportTrialLine("debate prep: the chapter's background cannot be loaded");
    background_failed_ = true;
    return true;
  }
  return packages->IsLoaded(path);
}

void GameDebatePrepHost::ReleasePackage(const char* path) {
  PackageManager* packages = PackageManager::GetInstance();
  if (packages != nullptr && packages->IsRequested(path)) packages->Release(path);
}

void GameDebatePrepHost::LoadGuide() {
  if (CommonGuide::GetInstance() == nullptr) CommonGuide::Create();
  CommonGuide::Load();
}

bool GameDebatePrepHost::IsGuideReady() const { return CommonGuide::IsReady(); }

void GameDebatePrepHost::ReleaseGuide() { CommonGuide::Release(); }

void GameDebatePrepHost::OpenHandbook() {
  left_story_ = false;
  if (handbook_ != nullptr) handbook_->Open(TechouMenu::kPageNormal, 1);
}

bool GameDebatePrepHost::IsHandbookOpen() {
  if (handbook_ == nullptr || handbook_->IsOpen() == 0) return false;
  handbook_->Update();
  if (handbook_->left_story != 0) left_story_ = true;
  return handbook_->IsOpen() != 0;
}

void GameDebatePrepHost::Report(const char* line) { ReportTrialLine(line); }
