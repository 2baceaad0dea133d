#pragma once
// The cast: profiles, friendship levels, close-friendship events (shinmitsu),
// costumes (kisekae), back-log faces, and the items given as presents.
// Tables of the resident set (resident_table.h): each class reads one ".dat"
// file; its column list is in character_tables.cpp.
#include <cstdint>

#include "tables/resident_table.h"

// Column names that carry the family name of the sample game's protagonist:
// they must match its data files.
inline constexpr const char* kPersonGainedInfoExtraColumns[2] = {"獲得情報１（ヴェスカ）", "獲得情報２（ヴェスカ）"};

class PersonTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(PersonTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetWideString(2); }
  static const char16_t* GetHeight(const DataTableRow& row) { return row.GetText(3, 19); }
  static const char16_t* GetWeight(const DataTableRow& row) { return row.GetText(4, 19); }
  static const char16_t* GetChest(const DataTableRow& row) { return row.GetText(5, 19); }
  static const char16_t* GetBloodType(const DataTableRow& row) { return row.GetText(6, 19); }
  static const char16_t* GetBirthday(const DataTableRow& row) { return row.GetText(7, 19); }
  static const char16_t* GetLikes(const DataTableRow& row) { return row.GetText(8, 19); }
  static const char16_t* GetDislikes(const DataTableRow& row) { return row.GetText(9, 19); }
  static const char16_t* GetNote1(const DataTableRow& row) { return row.GetText(10, 21); }
  static const char16_t* GetNote2(const DataTableRow& row) { return row.GetText(11, 21); }
  static const char* GetGainedSkill(const DataTableRow& row) { return row.GetString(12); }
  // i = 0..4: "獲得情報１" .. "獲得情報５"; other i: null.
  static const char16_t* GetGainedInfo(const DataTableRow& row, int32_t i);
  // i = 0, 1: the protagonist's own two gained-information columns; other i: null.
  static const char16_t* GetGainedInfoExtra(const DataTableRow& row, int32_t i);
  static bool ShowsBackLogFace(const DataTableRow& row) { return row.GetFlag(20); }
};

class FriendshipTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(FriendshipTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetWideString(2); }
  static uint32_t GetRequiredFriendship(const DataTableRow& row) { return row.GetU32(3); }
  // As LevelTable::FindByExperience, on "必要な親密度".
  static DataTableRow FindByFriendship(uint32_t value);
};

class ShinmitsuEventTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(ShinmitsuEventTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetText(2, 37); }
  static const char* GetCharacter(const DataTableRow& row) { return row.GetString(3); }
  static uint16_t GetTargetCharacter(const DataTableRow& row) { return row.GetU16(4); }
  static uint16_t GetMode(const DataTableRow& row) { return row.GetU16(5); }
  static const char* GetThumbnail(const DataTableRow& row) { return row.GetString(6); }
  static const char* GetScriptFile(const DataTableRow& row) { return row.GetString(7); }
  static const char* GetStartLabel(const DataTableRow& row) { return row.GetString(8); }
  static uint16_t GetUnlockMedals(const DataTableRow& row) { return row.GetU16(9); }
  static uint16_t GetChapter(const DataTableRow& row) { return row.GetU16(10); }
};

class KisekaeTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(KisekaeTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetText(2, 16); }
  static const char16_t* GetDescription(const DataTableRow& row) { return row.GetText(3, 17); }
  static uint32_t GetCasinoCoins(const DataTableRow& row) { return row.GetU32(4); }
  static const char* GetSelectVoice(const DataTableRow& row) { return row.GetString(5); }
  static const char* GetVolumeVoice(const DataTableRow& row) { return row.GetString(6); }
  static const char* GetBackgroundBase(const DataTableRow& row) { return row.GetString(7); }
  // The colour of "map", "kotodama", "present", "tsushinbo", "kousoku" or
  // "system" (exact names); 0xFFFFFF for any other name or null.
  static uint32_t GetScreenColor(const DataTableRow& row, const char* screen);
};

class BackLogCosplayTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(BackLogCosplayTable)
  static uint16_t GetExpression(const DataTableRow& row) { return row.GetU16(1); }
  static uint16_t GetCosplayTarget(const DataTableRow& row) { return row.GetU16(2); }
};

class ItemTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(ItemTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetText(2, 11); }
  static const char16_t* GetDescription(const DataTableRow& row) { return row.GetText(3, 12); }
  static uint32_t GetCasinoCoins(const DataTableRow& row) { return row.GetU32(4); }
  static bool IsYashiin(const DataTableRow& row) { return row.GetFlag(5); }
  static bool CanBeGiven(const DataTableRow& row) { return row.GetFlag(6); }
};
