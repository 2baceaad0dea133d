#include "save/save_progress.h"

#include <string_view>

#include "kernel/timer.h"
#include "save/save_access.h"
#include "tables/chapter_tables.h"
#include "tables/character_tables.h"
#include "tables/trial_tables.h"

using save_access::Live;
using save_access::SaveNoOf;

namespace {

constexpr uint32_t kNoLimit = 0x10000;      // a u16 field holds any save number
constexpr uint32_t kCharacterCount = 32;    // the per-character arrays
constexpr uint32_t kCostumeBitCount = 128;  // the costume bit sets
constexpr size_t kScriptNameOffset = 324;   // script file name of call depth 0
constexpr size_t kScriptNameSize = 64;
constexpr double kMicrosecondsPerTick = 16666.666;

template <typename Table>
void StoreSaveNo(uint16_t SaveImage::*field, const char* label, uint32_t limit) {
  SaveImage* image = Live();
  if (image == nullptr) return;
  const int32_t save_no = SaveNoOf<Table>(label, limit);
  if (save_no >= 0) image->*field = static_cast<uint16_t>(save_no);
}

template <typename Table>
const char* LabelOf(uint16_t SaveImage::*field) {
  const SaveImage* image = Live();
  return image != nullptr ? save_access::LabelOfSaveNo<Table>(image->*field) : nullptr;
}

uint16_t CapU16(uint16_t value, uint16_t cap) { return value > cap ? cap : value; }

void ApplyLevelRule(SaveImage* image, bool with_trophy) {
  const DataTableRow row = LevelTable::FindByExperience(static_cast<uint32_t>(image->experience));
  if (!row.IsValid()) return;  // no level table
  const uint32_t old_level = image->level;
  const uint32_t new_level = LevelTable::GetLevel(row);
  if (new_level > old_level) {
    image->level = static_cast<uint16_t>(new_level);
    image->skill_capacity = CapU16(static_cast<uint16_t>(new_level), SaveProgress::kMaxSkillCapacity);
  }
  if (with_trophy && old_level == 98 && new_level == 99) save_access::RequestTrophy(save_trophy::kLevelMax);
}

void StoreExperience(uint32_t experience, bool with_trophy) {
  SaveImage* image = Live();
  if (image == nullptr) return;
  const uint32_t cap = static_cast<uint32_t>(SaveProgress::kMaxExperience);
  image->experience = static_cast<int32_t>(experience > cap ? cap : experience);
  ApplyLevelRule(image, with_trophy);
}

int32_t StoryInProgress(int32_t n) {
  const uint8_t* state = SaveData::GetScriptState(n);
  if (state == nullptr) return 0;
  const char* name = reinterpret_cast<const char*>(state + kScriptNameOffset);
  std::string_view text(name, kScriptNameSize);
  text = text.substr(0, text.find('\0'));  // a name that fills the field is read to its end only
  return text.find(".wrd") != std::string_view::npos ? 1 : 0;
}

}  // namespace

void SaveProgress::SetChapter(const char* label) { StoreSaveNo<ChapterTable>(&SaveImage::chapter, label, kNoLimit); }
const char* SaveProgress::GetChapterLabel() { return LabelOf<ChapterTable>(&SaveImage::chapter); }
void SaveProgress::SetSavePoint(const char* label) {
  StoreSaveNo<SaveSceneTable>(&SaveImage::save_point, label, kNoLimit);
}
const char* SaveProgress::GetSavePointLabel() { return LabelOf<SaveSceneTable>(&SaveImage::save_point); }
void SaveProgress::SetPlayerChara(const char* label) {
  StoreSaveNo<PersonTable>(&SaveImage::player_character, label, kCharacterCount);
}
const char* SaveProgress::GetPlayerCharaLabel() { return LabelOf<PersonTable>(&SaveImage::player_character); }
void SaveProgress::SetCostume(const char* label) {
  StoreSaveNo<KisekaeTable>(&SaveImage::worn_costume, label, kCostumeBitCount);
}
const char* SaveProgress::GetCostumeLabel() { return LabelOf<KisekaeTable>(&SaveImage::worn_costume); }

uint16_t SaveProgress::GetLevel() {
  const SaveImage* image = Live();
  return image != nullptr ? image->level : 0;
}

int32_t SaveProgress::GetExperience() {
  const SaveImage* image = Live();
  return image != nullptr ? image->experience : 0;
}

void SaveProgress::AddExperience(uint32_t n) {
  const SaveImage* image = Live();
  if (image != nullptr) StoreExperience(static_cast<uint32_t>(image->experience) + n, true);
}

void SaveProgress::SetExperience(uint32_t n) { StoreExperience(n, false); }

int32_t SaveProgress::GetNextLevelExperience() {
  const SaveImage* image = Live();
  if (image == nullptr) return kNoNextLevel;
  const uint32_t next = static_cast<uint32_t>(image->level) + 1;
  for (DataTableRow row = LevelTable::FirstRow(); row.IsValid(); row.Next()) {
    if (LevelTable::GetLevel(row) == next) return static_cast<int32_t>(LevelTable::GetExperience(row));
  }
  return kNoNextLevel;
}

uint16_t SaveProgress::GetSkillCapacity() {
  const SaveImage* image = Live();
  return image != nullptr ? image->skill_capacity : 0;
}

void SaveProgress::AddSkillCapacity(int32_t n) {
  if (SaveImage* image = Live()) SetSkillCapacity(image->skill_capacity + n);
}

void SaveProgress::SetSkillCapacity(int32_t n) {
  if (SaveImage* image = Live()) image->skill_capacity = CapU16(static_cast<uint16_t>(n), kMaxSkillCapacity);
}

uint16_t SaveProgress::GetFriendshipPoints() {
  const SaveImage* image = Live();
  return image != nullptr ? image->friendship_points : 0;
}

void SaveProgress::AddFriendshipPoints(int32_t n) {
  if (SaveImage* image = Live()) SetFriendshipPoints(image->friendship_points + n);
}

void SaveProgress::SetFriendshipPoints(int32_t n) {
  if (SaveImage* image = Live()) image->friendship_points = CapU16(static_cast<uint16_t>(n), kMaxFriendshipPoints);
}

void SaveProgress::SubFriendshipPoints(int32_t n) {
  if (SaveImage* image = Live()) image->friendship_points = static_cast<uint16_t>(image->friendship_points - n);
}

uint64_t SaveProgress::GetPlayTimeTicks() {
  const SaveData* data = SaveData::GetInstance();
  if (data == nullptr) return 0;
  const uint64_t now = data->NowMicroseconds();
  const uint64_t stamp = data->control.play_time_stamp;
  const uint64_t elapsed = now > stamp ? now - stamp : 0;
  return data->live.play_time + static_cast<uint64_t>(static_cast<double>(elapsed) / kMicrosecondsPerTick);
}

int32_t SaveProgress::HasStoryInProgress() { return StoryInProgress(0); }
int32_t SaveProgress::HasStoryInProgressAlt() { return StoryInProgress(1); }
