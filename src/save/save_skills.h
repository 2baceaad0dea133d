#pragma once
// Skills of the save image (SkillTable labels): owned, equipped, new-mark and
// prize-exchange bits. A label without a row is ignored by the setters and
// answers 0 in the tests (the exchange bits too). SaveData inherits these
// accessors (SaveData::AddSkill).
#include <cstdint>

struct SaveSkills {
  static void AddSkill(const char* label);
  static int32_t IsSkillOwned(const char* label);
  static void SetSkillEquipped(const char* label, int32_t flag);
  static int32_t IsSkillEquipped(const char* label);
  static int32_t IsSkillNew(const char* label);
  static void ClearSkillNew(const char* label);
  static void OfferSkillInExchange(const char* label);
  static int32_t IsSkillOfferedInExchange(const char* label);
};
