#include "save/save_debug_unlock.h"

#include <cstring>

#include "save/save_access.h"
#include "save/save_casino.h"
#include "save/save_characters.h"
#include "save/save_currencies.h"
#include "save/save_galleries.h"
#include "save/save_items.h"
#include "save/save_progress.h"
#include "save/save_story_marks.h"
#include "save/save_unlocks.h"
#include "tables/chapter_tables.h"
#include "tables/character_tables.h"
#include "tables/handbook_tables.h"
#include "tables/trial_tables.h"

using save_access::Live;

namespace {

constexpr uint32_t kSkillBits = 64;
constexpr uint32_t kModeBits = 32;
constexpr uint32_t kRuleBits = 32;

// Chapter-select entries the debug unlock leaves closed.
constexpr const char* kClosedChapterEntries[] = {"ModeChapter001", "ModeChapter002", "ModeChapter601",
                                                 "ModeChapter701", "ModeChapter702", "ModeChapter003",
                                                 "ModeChapter603", "ModeChapter703"};

bool IsClosedEntry(const char* label) {
  for (const char* closed : kClosedChapterEntries) {
    if (label != nullptr && std::strcmp(label, closed) == 0) return true;
  }
  return false;
}

void ReadModifyWrite(uint8_t* state, size_t offset, uint32_t set) {
  uint32_t word;
  std::memcpy(&word, state + offset, sizeof(word));
  word |= set;
  std::memcpy(state + offset, &word, sizeof(word));
}

// Full results for the six chapters after the first ChapterTable row: every
// phase of the chapter's ResultRankTable, its route phases with their bits.
void FillChapterBlocks(SaveImage* image) {
  DataTableRow chapter = ChapterTable::FirstRow();
  for (int32_t i = 0; i < SaveImage::kChapterCount; ++i) {
    if (chapter.IsValid()) chapter.Next();
    if (!chapter.IsValid()) return;
    const char* label = ChapterTable::GetLabel(chapter);
    TrialResultBlock& block = image->chapter_trials[i];
    for (DataTableRow row = ResultRankTable::FirstRow(label); row.IsValid(); row.Next()) {
      const uint32_t phase = ResultRankTable::GetNo(row);
      if (phase == 0 || phase > TrialResultBlock::kPhaseCount) continue;
      const uint32_t n = phase - 1;
      TrialPhaseRecord& record = block.phases[n];
      record.kind = static_cast<uint8_t>(n % 9);
      record.time_tenths = 100000;
      record.value = 10000;
      record.time_frames = 10000;
      record.first_difficulty = static_cast<uint8_t>(n % 3);
      record.second_difficulty = static_cast<uint8_t>(n % 3);
      if (ResultRankTable::GetHiddenRoute(row) >= 1) {
        record.route_flag = 1;
        SaveStoryMarks::SetRouteBit(label, n);
      }
    }
    block.first_penalty = i;
    block.second_penalty = i;
    block.total_points = 999999;
    block.medals = 999;
    block.bonus_flag = 1;
  }
}

}  // namespace

void SaveDebugUnlock::UnlockAll() {
  SaveImage* image = Live();
  if (image == nullptr) return;
  save_access::ForEachSaveNo<SkillTable>(kSkillBits, [image](uint32_t n) {
    save_access::SetBit(image->skill_owned, n);
    save_access::SetBit(image->prize_skills, n);
  });
  SaveItems::ObtainAllItems();
  SaveCostumes::OwnAllCostumes();
  SaveUnlocks::OpenAllModes();
  for (DataTableRow row = ModeChapterTable::FirstRow(); row.IsValid(); row.Next()) {
    const uint32_t n = ModeChapterTable::GetSaveNo(row);
    if (n < kModeBits && !IsClosedEntry(ModeChapterTable::GetLabel(row))) {
      save_access::SetBit(&image->mode_chapter_open_bits, n);
    }
  }
  SaveCharacters::MaxAllFriendship();
  SaveGalleries::UnlockAllGalleries();
  SaveGalleries::ViewAllGalleries();
  save_access::ForEachSaveNo<KousokuTable>(kRuleBits,
                                           [image](uint32_t n) { save_access::SetBit(&image->school_rule_bits, n); });
  SaveCasino::OpenAllCasinoDifficulties();
  FillChapterBlocks(image);
  image->story_cleared = 1;
  image->level = 99;
  image->skill_capacity = SaveProgress::kMaxSkillCapacity;
  image->experience = SaveProgress::kMaxExperience;
  SaveCurrencies::MaxOutCurrencies();
  for (int32_t n = 0; n < 2; ++n) SetNewGamePlusMarks(SaveData::GetScriptState(n));
}

void SaveDebugUnlock::SetNewGamePlusMarks(uint8_t* state) {
  if (state == nullptr) return;
  const int32_t all = -1;
  std::memcpy(state + 1732, &all, sizeof(all));  // flags 32-63
  ReadModifyWrite(state, 1736, 0x1800);          // flags 75 and 76
  ReadModifyWrite(state, 1752, 0xC0);            // flags 198 and 199
  const int16_t work25 = 6;
  std::memcpy(state + 5842, &work25, sizeof(work25));
}

void SaveDebugUnlock::OfferAll() {
  SaveImage* image = Live();
  if (image == nullptr) return;
  save_access::ForEachSaveNo<ItemTable>(256, [image](uint32_t n) { save_access::SetBit(image->prize_items, n); });
  save_access::ForEachSaveNo<KisekaeTable>(128, [image](uint32_t n) { save_access::SetBit(image->prize_costumes, n); });
  save_access::ForEachSaveNo<SkillTable>(kSkillBits,
                                         [image](uint32_t n) { save_access::SetBit(image->prize_skills, n); });
}
