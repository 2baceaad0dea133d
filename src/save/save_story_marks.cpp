#include "save/save_story_marks.h"

#include <cstring>

#include "save/save_access.h"
#include "save/save_options.h"
#include "tables/chapter_tables.h"
#include "tables/handbook_tables.h"
#include "tables/trial_tables.h"

using save_access::Live;

namespace {

constexpr uint32_t kRuleBits = 32;
constexpr uint32_t kMascotBits = 64;
constexpr uint32_t kMascotsUsed = 30;
constexpr uint32_t kRouteBits = 32;

// The route word of a chapter; null (with a warning) for a label without a row.
uint32_t* RouteWord(SaveImage* image, const char* chapter) {
  const DataTableRow row = ChapterTable::FindRow(chapter);
  if (!row.IsValid()) {
    KtLog(KtLogLevel::kWarning, "save image: no row \"%s\" in ChapterTable", chapter != nullptr ? chapter : "(null)");
    return nullptr;
  }
  const int32_t word = ChapterTable::GetSaveNo(row) - 1;
  return &image->route_bits[word >= 0 && word < SaveImage::kChapterCount ? word : 0];
}

// Every route phase (phase number f not 0, route flag set) of the six
// chapters after the first ChapterTable row has its bit f - 1 set.
bool AllRoutesSet(const SaveImage* image) {
  DataTableRow chapter = ChapterTable::FirstRow();
  for (int32_t i = 0; i < SaveImage::kChapterCount; ++i) {
    if (chapter.IsValid()) chapter.Next();
    if (!chapter.IsValid()) break;
    const char* label = ChapterTable::GetLabel(chapter);
    for (DataTableRow row = ResultRankTable::FirstRow(label); row.IsValid(); row.Next()) {
      const uint32_t phase = ResultRankTable::GetNo(row);
      if (phase == 0 || ResultRankTable::GetHiddenRoute(row) == 0) continue;
      if (phase - 1 >= kRouteBits || !save_access::TestBit(&image->route_bits[i], phase - 1)) return false;
    }
  }
  return true;
}

}  // namespace

int32_t SaveStoryMarks::IsSchoolRuleSet(const char* label) {
  SaveImage* image = Live();
  const int32_t n = image != nullptr ? save_access::SaveNoOf<KousokuTable>(label, kRuleBits) : -1;
  return n >= 0 && save_access::TestBit(&image->school_rule_bits, static_cast<uint32_t>(n)) ? 1 : 0;
}

void SaveStoryMarks::SetSchoolRule(const char* label, int32_t flag) {
  SaveImage* image = Live();
  const int32_t n = image != nullptr ? save_access::SaveNoOf<KousokuTable>(label, kRuleBits) : -1;
  if (n < 0) return;
  save_access::PutBit(&image->school_rule_bits, static_cast<uint32_t>(n), flag);
  if (std::strcmp(label, "kousokuLast") == 0) SaveOptions::SetLastSchoolRule(flag);
}

int32_t SaveStoryMarks::IsHiddenMascotFound(uint32_t n) {
  const SaveImage* image = Live();
  return image != nullptr && n < kMascotBits && save_access::TestBit(image->hidden_mascot_bits, n) ? 1 : 0;
}

void SaveStoryMarks::SetHiddenMascotBit(uint32_t n, int32_t flag) {
  SaveImage* image = Live();
  if (image != nullptr && n < kMascotBits) save_access::PutBit(image->hidden_mascot_bits, n, flag);
}

void SaveStoryMarks::SetHiddenMascotFound(uint32_t n) {
  SaveImage* image = Live();
  if (image == nullptr || n >= kMascotBits) return;
  save_access::SetBit(image->hidden_mascot_bits, n);
  save_access::RequestTrophy(save_trophy::kHiddenMascot);
  for (uint32_t bit = 0; bit < kMascotsUsed; ++bit) {
    if (!save_access::TestBit(image->hidden_mascot_bits, bit)) return;
  }
  save_access::RequestTrophy(save_trophy::kAllHiddenMascots);
}

void SaveStoryMarks::SetAllHiddenMascots() {
  if (SaveImage* image = Live()) image->hidden_mascot_bits[0] = image->hidden_mascot_bits[1] = ~0u;
}

int32_t SaveStoryMarks::IsRouteBitSet(const char* chapter, uint32_t n) {
  SaveImage* image = Live();
  const uint32_t* word = image != nullptr && n < kRouteBits ? RouteWord(image, chapter) : nullptr;
  return word != nullptr && save_access::TestBit(word, n) ? 1 : 0;
}

void SaveStoryMarks::SetRouteBit(const char* chapter, uint32_t n) {
  SaveImage* image = Live();
  if (image == nullptr) return;
  if (n >= kRouteBits) {
    KtLog(KtLogLevel::kWarning, "save image: route bit %u of \"%s\" is beyond its word", n, chapter);
    return;
  }
  uint32_t* word = RouteWord(image, chapter);
  if (word == nullptr) return;
  save_access::SetBit(word, n);
  save_access::RequestTrophy(save_trophy::kRouteBit);
  if (AllRoutesSet(image)) save_access::RequestTrophy(save_trophy::kAllRouteBits);
}
