#pragma once
// The story's chapters, the save scenes and the game modes.
// Tables of the resident set (resident_table.h): each class reads one ".dat"
// file; its column list is in chapter_tables.cpp.
#include <cstdint>

#include "tables/resident_table.h"

class ChapterTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(ChapterTable)
  static const char16_t* GetDisplayName(const DataTableRow& row) { return row.GetWideString(1); }
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(2); }
  static const char16_t* GetSaveSubtitle(const DataTableRow& row) { return row.GetText(3, 23); }
  static const char* GetStartScript(const DataTableRow& row) { return row.GetString(4); }
  static const char* GetAbnormalDaysScript(const DataTableRow& row) { return row.GetString(5); }
  static bool HasAbnormalDaysScript(const DataTableRow& row) { return row.IsNonEmpty(5); }
  static const char* GetClassTrialScript(const DataTableRow& row) { return row.GetString(6); }
  static bool HasClassTrialScript(const DataTableRow& row) { return row.IsNonEmpty(6); }
  static const char* GetFreeTimeScript(const DataTableRow& row) { return row.GetString(7); }
  // "スコア画面" is exactly "有り".
  static bool HasScoreScreen(const DataTableRow& row);
};

class SaveSceneTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(SaveSceneTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetSaveSubtitle(const DataTableRow& row) { return row.GetText(2, 23); }
};

class ModeTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(ModeTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
};

class ModeChapterTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(ModeChapterTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
};
