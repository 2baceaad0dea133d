#pragma once
// The casino and its four difficulty tables, and the town mode's facilities
// and stages (city status).
// Tables of the resident set (resident_table.h): each class reads one ".dat"
// file; its column list is in casino_tables.cpp.
#include <cstdint>

#include "tables/resident_table.h"

class CasinoTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(CasinoTable)
  // Also the number of the game's difficulty table.
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetWideString(2); }
  static const char* GetDifficultyFile(const DataTableRow& row) { return row.GetString(3); }
  // "normal" or "hard" (exact); 0 / null for anything else.
  static uint32_t GetUnlockScore(const DataTableRow& row, const char* difficulty);
  static const char16_t* GetUnlockText(const DataTableRow& row, const char* difficulty);
};

// Four tables, each named by a Casino row and stored at that row's "セーブNo".
// Its slots differ from list positions: "名前" is slot 1, "セーブNo" slot 2.
class CasinoDifficultyTable : public TableClass {
 public:
  static constexpr int32_t kCount = 4;
  CasinoDifficultyTable();
  static const TableClassInfo kInfo;
  // Element 0-3 of the manager's array; null outside.
  static CasinoDifficultyTable* GetTable(int32_t number);
  static CasinoDifficultyTable* GetTable(GameResidentManager* manager, int32_t number);
  // The table of the Casino row of `casinoLabel`, then its row by label / its
  // first row; a null row when the casino label is unknown.
  static DataTableRow FindRow(const char* casinoLabel, const char* label);
  static DataTableRow FirstRow(const char* casinoLabel);
  static const char* GetLabel(const DataTableRow& row) { return row.GetString(0); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetWideString(1); }
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(2); }
  // Element i of "スコア" / "倍率"; 0 beyond the column's elements.
  static uint32_t GetScore(const DataTableRow& row, int32_t i);
  static float GetRate(const DataTableRow& row, int32_t i);
  // How many of "スコア" elements 1-9, in order, are not above `score`
  // (unsigned), stopping at the first that is: 0-9.
  static int32_t GetScoreLevel(const DataTableRow& row, uint32_t score);
};

class FacilityTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(FacilityTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetWideString(2); }
  static const char16_t* GetDescription(const DataTableRow& row) { return row.GetWideString(3); }
  static uint32_t GetPrice(const DataTableRow& row) { return row.GetU32(4); }
  static uint16_t GetPriceZeros(const DataTableRow& row) { return row.GetU16(5); }
  static uint16_t GetLevel(const DataTableRow& row) { return row.GetU16(6); }
  static double GetEarnings(const DataTableRow& row) { return row.GetF64(7); }
  static double GetTouchMoney(const DataTableRow& row) { return row.GetF64(8); }
};

// Keyed by "段階名".
class CityStatusTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(CityStatusTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static uint16_t GetMaxMoneyDigits(const DataTableRow& row) { return row.GetU16(2); }
  static uint16_t GetDigitShift(const DataTableRow& row) { return row.GetU16(3); }
  static const char* GetImage(const DataTableRow& row) { return row.GetString(4); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetWideString(5); }
};
