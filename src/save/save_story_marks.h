#pragma once
// Marks the story leaves in the save image: the school rules (KousokuTable
// labels), the hidden mascots found (bits 0-29) and the route bits of the
// chapters 1-6, with their achievements. SaveData inherits these accessors
// (SaveData::SetRouteBit).
#include <cstdint>

struct SaveStoryMarks {
  static int32_t IsSchoolRuleSet(const char* label);
  // Setting "kousokuLast" sets the last-school-rule flag to the same value.
  static void SetSchoolRule(const char* label, int32_t flag);

  // Bit n of the hidden-mascot words (0 / nothing for n above 63).
  static int32_t IsHiddenMascotFound(uint32_t n);
  static void SetHiddenMascotBit(uint32_t n, int32_t flag);
  // Sets bit n and requests the mascot achievement; all of bits 0-29 the
  // all-mascots one.
  static void SetHiddenMascotFound(uint32_t n);
  static void SetAllHiddenMascots();

  // Bit n of the chapter's route word: its ChapterTable save number minus 1,
  // word 0 for a number outside 1-6 (0 / nothing for n above 31).
  static int32_t IsRouteBitSet(const char* chapter, uint32_t n);
  // Sets the bit and requests the route achievement; when every route phase
  // of the six chapters' ResultRankTables has its bit, the all-routes one.
  static void SetRouteBit(const char* chapter, uint32_t n);
};
