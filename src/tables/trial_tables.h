#pragma once
// Class-trial data: the kotodama (evidence), skills, the player's level,
// the results and their ranks per chapter, the vote.
// Tables of the resident set (resident_table.h): each class reads one ".dat"
// file; its column list is in trial_tables.cpp.
#include <cstdint>

#include "tables/resident_table.h"

// Column names that carry names of the sample game's cast (its mascot and the
// sixteen members of the vote): they must match its data files.
inline constexpr const char* kResultMedalColumn = "クオラメダル算出値";
inline constexpr const char* kVoteMemberColumns[16] = {
    "ヴェスカ・ノリム", "タルヴィ・オセン", "クエロ・ミナシュ", "ドラヴェ・ユスタ",
    "ペルノ・ザキエ",   "オルメ・ティセン", "ソヴィラ・ケム",   "ハルゼ・ムイラ",
    "リュスカ・ベノ",   "ゼンバ・クォル",   "ミラヴォ・テシャ", "ナスコ・ヴィレ",
    "フェロダ・ヌク",   "エルヴァ・ソンネ", "グリモ・タヴィ",   "ウェスタ・ロミュ",
};

class KotodamaTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(KotodamaTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char* GetChapter(const DataTableRow& row) { return row.GetString(2); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetText(3, 4); }
  static const char16_t* GetLieName(const DataTableRow& row) { return row.GetText(4, 5); }
  static const char16_t* GetDescription1(const DataTableRow& row) { return row.GetText(5, 6); }
  static const char16_t* GetDescription2(const DataTableRow& row) { return row.GetText(6, 7); }
  static const char16_t* GetDescription3(const DataTableRow& row) { return row.GetText(7, 8); }
  // 0 "画像１", 1 "画像２", anything else "画像３".
  static const char* GetImageName(const DataTableRow& row, int32_t i);
};

class SkillTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(SkillTable)
  static const char16_t* GetName(const DataTableRow& row) { return row.GetText(1, 13); }
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(2); }
  static uint16_t GetPurchaseCost(const DataTableRow& row) { return row.GetU16(3); }
  static uint32_t GetExchangeCost(const DataTableRow& row) { return row.GetU32(4); }
  static uint16_t GetEquipSlots(const DataTableRow& row) { return row.GetU16(5); }
  static uint16_t GetDebateType(const DataTableRow& row) { return row.GetU16(6); }
  static int16_t GetEquipGroup(const DataTableRow& row) { return row.GetS16(7); }
  static const char16_t* GetDescription(const DataTableRow& row) { return row.GetText(8, 14); }
  static int16_t GetDelta(const DataTableRow& row) { return row.GetS16(10); }
};

// No label column: first-row access and the experience search only.
class LevelTable : public TableClass {
 public:
  LevelTable();
  static const TableClassInfo kInfo;
  static LevelTable* Get(GameResidentManager* manager);
  static DataTableRow FirstRow();
  // The row with the largest "経験値" not above `value` (the last of equal
  // ones); the first row when none qualifies; a null row for an empty table.
  static DataTableRow FindByExperience(uint32_t value);
  static uint32_t GetLevel(const DataTableRow& row) { return row.GetU32(0); }
  static uint32_t GetExperience(const DataTableRow& row) { return row.GetU32(1); }
  static uint16_t GetSpeech(const DataTableRow& row) { return row.GetU16(2); }
  static uint16_t GetConcentration(const DataTableRow& row) { return row.GetU16(3); }
};

class ResultTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(ResultTable)
  static uint16_t GetMedalValue(const DataTableRow& row) { return row.GetU16(1); }
  // Difficulty 0 "ヤサシイ", 1 "フツウ", anything else "イジワル".
  static float GetRankS(const DataTableRow& row, int32_t difficulty);
  static float GetRankA(const DataTableRow& row, int32_t difficulty);
  static uint32_t GetMisstatementPoints(const DataTableRow& row) { return row.GetU32(8); }
  static uint32_t GetRetryPoints(const DataTableRow& row) { return row.GetU32(9); }
};

// Six tables, element k from "ResultRankChapter<k+1>.dat".
class ResultRankTable : public TableClass {
 public:
  static constexpr int32_t kCount = 6;
  ResultRankTable();
  static const TableClassInfo kInfo;
  // Element 0-5 of the manager's array; null outside.
  static ResultRankTable* GetTable(int32_t number);
  static ResultRankTable* GetTable(GameResidentManager* manager, int32_t number);
  // The table of chapter "セーブNo" − 1 of the Chapter row of `chapterLabel`;
  // a null row when that label is unknown or its number is outside 1-6.
  static DataTableRow FindRow(const char* chapterLabel, const char* label);
  static DataTableRow FirstRow(const char* chapterLabel);
  static const char* GetLabel(const DataTableRow& row) { return row.GetString(0); }
  static uint16_t GetNo(const DataTableRow& row) { return row.GetU16(1); }
  static uint32_t GetExcellent(const DataTableRow& row) { return row.GetU32(2); }
  static uint32_t GetGood(const DataTableRow& row) { return row.GetU32(3); }
  static uint32_t GetFair(const DataTableRow& row) { return row.GetU32(4); }
  static uint32_t GetHiddenRoute(const DataTableRow& row) { return row.GetU32(5); }
};

class VoteTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(VoteTable)
  static uint16_t GetCulprit(const DataTableRow& row) { return row.GetU16(1); }
  static uint16_t GetTimeSeconds(const DataTableRow& row) { return row.GetU16(2); }
  // Member 1-15 reads slot member + 3; any other value slot 3.
  static uint16_t GetVotes(const DataTableRow& row, int32_t member);
  static uint16_t GetConfiscatedMedals(const DataTableRow& row) { return row.GetU16(19); }
};
