#include "save/save_skills.h"

#include "save/save_access.h"
#include "tables/trial_tables.h"

using save_access::Live;

namespace {

constexpr uint32_t kSkillBitCount = 64;  // two words per skill bit set

// The skill's save number; -1 for a label without a row (quietly: callers
// ask for skills the data may not have) or one beyond the bit sets.
int32_t SkillNo(const char* label) {
  const DataTableRow row = SkillTable::FindRow(label);
  if (!row.IsValid()) return -1;
  return save_access::CheckedSaveNo(row, SkillTable::GetSaveNo(row), kSkillBitCount, "SkillTable", label);
}

int32_t Test(uint32_t* (*bits)(SaveImage*), const char* label) {
  SaveImage* image = Live();
  const int32_t n = image != nullptr ? SkillNo(label) : -1;
  return n >= 0 && save_access::TestBit(bits(image), static_cast<uint32_t>(n)) ? 1 : 0;
}

void Put(uint32_t* (*bits)(SaveImage*), const char* label, int32_t flag) {
  SaveImage* image = Live();
  const int32_t n = image != nullptr ? SkillNo(label) : -1;
  if (n >= 0) save_access::PutBit(bits(image), static_cast<uint32_t>(n), flag);
}

uint32_t* Owned(SaveImage* image) { return image->skill_owned; }
uint32_t* Equipped(SaveImage* image) { return image->skill_equipped; }
uint32_t* New(SaveImage* image) { return image->skill_new; }
uint32_t* Offered(SaveImage* image) { return image->prize_skills; }

}  // namespace

void SaveSkills::AddSkill(const char* label) { Put(Owned, label, 1); }
int32_t SaveSkills::IsSkillOwned(const char* label) { return Test(Owned, label); }
void SaveSkills::SetSkillEquipped(const char* label, int32_t flag) { Put(Equipped, label, flag); }
int32_t SaveSkills::IsSkillEquipped(const char* label) { return Test(Equipped, label); }
int32_t SaveSkills::IsSkillNew(const char* label) { return Test(New, label); }
void SaveSkills::ClearSkillNew(const char* label) { Put(New, label, 0); }
void SaveSkills::OfferSkillInExchange(const char* label) { Put(Offered, label, 1); }
int32_t SaveSkills::IsSkillOfferedInExchange(const char* label) { return Test(Offered, label); }
