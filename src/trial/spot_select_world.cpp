#include "trial/spot_select_world.h"

#include "files/package_index.h"
#include "files/package_manager.h"
#include "media/game_sound_manager.h"
#include "media/pad_input_manager.h"
#include "postprocess/fade_screen_manager.h"
#include "resource/resource_file.h"
#include "resource/texture.h"
#include "save/save_progress.h"
#include "tables/chapter_tables.h"
#include "tables/game_resident_manager.h"
#include "tables/resident_services.h"
#include "tables/stx_table.h"
#include "trial/saiban_aim_cursor.h"
#include "trial/saiban_camera_director.h"
#include "trial/trial_report.h"

namespace {

constexpr int32_t kAdventureTexts = 0;

}  // namespace

SpotSelectInput GameSpotSelectWorld::ReadInput() {
  SpotSelectInput keys;
  if (input_ == nullptr) return keys;
  keys.hint = input_->IsButtonXTrigger();
  keys.decide = input_->IsButtonYTrigger();
  return keys;
}

void GameSpotSelectWorld::MoveCursor(SaibanAimCursor& cursor) {
  if (input_ != nullptr) cursor.Update(*input_);
}

void GameSpotSelectWorld::PlaySe(const char* cue) {
  if (sound_ != nullptr) sound_->PlaySe(cue, 1.0f);
}

void GameSpotSelectWorld::FadeIn(float speed) {
  if (fade_ != nullptr) fade_->FadeIn(speed);
}

void GameSpotSelectWorld::SetLookAround(int32_t on) {
  if (camera_ != nullptr) camera_->look_around = on;
}

const char16_t* GameSpotSelectWorld::GetAdventureLine(int32_t line) {
  return GetStxText(kAdventureTexts, static_cast<uint32_t>(line));
}

int32_t GameSpotSelectWorld::GetChapterSaveNumber() {
  const char* label = SaveProgress::GetChapterLabel();
  const DataTableRow row = ChapterTable::FindRow(label != nullptr ? label : "");
  return row.IsValid() ? ChapterTable::GetSaveNo(row) : 0;
}

const char* GameSpotSelectWorld::GetLanguageWord() {
  const char* word = GameResidentManager::GetLanguageCode(ResidentTextLanguageIndex());
  return word != nullptr ? word : "OTHER";
}

void GameSpotSelectWorld::RequestPackage(const char* path) {
  PackageManager* packages = PackageManager::GetInstance();
  if (packages != nullptr && !packages->IsRequested(path)) packages->Request(path, kMemoryScreenSubMode);
}

bool GameSpotSelectWorld::IsPackageLoaded(const char* path) {
  PackageManager* packages = PackageManager::GetInstance();
  return packages != nullptr && packages->IsLoaded(path);
}

bool GameSpotSelectWorld::IsPackageFailed(const char* path) {
  PackageManager* packages = PackageManager::GetInstance();
  return packages == nullptr || packages->IsFailed(path) || !packages->IsRequested(path);
}

const uint8_t* GameSpotSelectWorld::GetTexels(const char* path, uint32_t* width, uint32_t* height) {
  *width = *height = 0;
  PackageManager* packages = PackageManager::GetInstance();
  PackageIndex* package = packages != nullptr && packages->IsLoaded(path) ? packages->Find(path) : nullptr;
  Kt2ResourceFile* file = package != nullptr ? package->GetResourceFile("texture.srd") : nullptr;
  const Kt2Texture* texture = file != nullptr ? file->GetTexture(0) : nullptr;
  if (texture == nullptr || texture->GetPixels() == nullptr) return nullptr;
  // Four bytes a texel over the first level, or none at all.
  if (uint64_t(texture->GetWidth()) * texture->GetHeight() * 4 > texture->GetDataSize()) return nullptr;
  *width = texture->GetWidth();
  *height = texture->GetHeight();
  return texture->GetPixels();
}

void GameSpotSelectWorld::ReleasePackage(const char* path) {
  PackageManager* packages = PackageManager::GetInstance();
  if (packages != nullptr && packages->IsRequested(path)) packages->Release(path);
}

void GameSpotSelectWorld::Report(const char* line) { ReportTrialLine(line); }
