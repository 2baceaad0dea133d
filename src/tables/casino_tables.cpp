#include "tables/casino_tables.h"

#include "tables/game_resident_manager.h"
#include "tables/resident_table_definition.h"

namespace {

constexpr DataColumnBinding kCasinoColumns[] = {
    {kLabel, 0},
    {kSaveNo, 1},
    {"名前", 2},
    {"難易度データファイル名", 3},
    {"フツウ開放スコア", 4},
    {"イジワル開放スコア", 5},
    {"フツウ開放テキスト", 6},
    {"イジワル開放テキスト", 7},
    {"", 0},
};

// Not in slot order: the name is slot 1 and the save number slot 2.
constexpr DataColumnBinding kCasinoDifficultyColumns[] = {
    {kLabel, 0}, {kSaveNo, 2}, {"名前", 1}, {"スコア", 3}, {"倍率", 4}, {"", 0},
};

constexpr DataColumnBinding kFacilityColumns[] = {
    {kLabel, 0},   {kSaveNo, 1}, {"名称", 2},
    {"説明", 3},   {"値段", 4},  {"値段のゼロの数", 5},
    {"レベル", 6}, {"稼ぎ", 7},  {"タッチしたときのお金", 8},
    {"", 0},
};

constexpr DataColumnBinding kCityStatusColumns[] = {
    {"段階名", 0}, {kSaveNo, 1}, {"段階最大所持金桁数", 2}, {"表示桁シフト", 3}, {"イメージ画像", 4},
    {"名称", 5},   {"", 0},
};

}  // namespace

Q7_RESIDENT_TABLE(CasinoTable, casino, "Casino.dat", kCasinoColumns, kLabel)
Q7_RESIDENT_TABLE(FacilityTable, facility, "Facility.dat", kFacilityColumns, kLabel)
Q7_RESIDENT_TABLE(CityStatusTable, city_status, "CityStatus.dat", kCityStatusColumns, "段階名")

uint32_t CasinoTable::GetUnlockScore(const DataTableRow& row, const char* difficulty) {
  if (Equal(difficulty, "normal")) return row.GetU32(4);
  if (Equal(difficulty, "hard")) return row.GetU32(5);
  return 0;
}

const char16_t* CasinoTable::GetUnlockText(const DataTableRow& row, const char* difficulty) {
  if (Equal(difficulty, "normal")) return row.GetWideString(6);
  if (Equal(difficulty, "hard")) return row.GetWideString(7);
  return nullptr;
}

const TableClassInfo CasinoDifficultyTable::kInfo = {"CasinoDifficultyTable", nullptr, kCasinoDifficultyColumns,
                                                     kLabel};
CasinoDifficultyTable::CasinoDifficultyTable() : TableClass(kInfo) {}

CasinoDifficultyTable* CasinoDifficultyTable::GetTable(GameResidentManager* manager, int32_t number) {
  if (manager == nullptr || number < 0 || number >= kCount) return nullptr;
  return &manager->GetTables()->casino_difficulty[number];
}
CasinoDifficultyTable* CasinoDifficultyTable::GetTable(int32_t number) { return GetTable(Manager(), number); }

DataTableRow CasinoDifficultyTable::FindRow(const char* casinoLabel, const char* label) {
  const DataTableRow casino = CasinoTable::FindRow(casinoLabel);
  if (!casino.IsValid()) return DataTableRow();
  const CasinoDifficultyTable* table = GetTable(CasinoTable::GetSaveNo(casino));
  return table != nullptr ? DataTableRow(table, table->FindLabelRow(label)) : DataTableRow();
}

DataTableRow CasinoDifficultyTable::FirstRow(const char* casinoLabel) {
  const DataTableRow casino = CasinoTable::FindRow(casinoLabel);
  if (!casino.IsValid()) return DataTableRow();
  return DataTableRow::First(GetTable(CasinoTable::GetSaveNo(casino)));
}

uint32_t CasinoDifficultyTable::GetScore(const DataTableRow& row, int32_t i) {
  const auto* table = static_cast<const TableClass*>(row.table);
  if (table == nullptr || i >= table->GetElementCount(3)) return 0;
  return row.GetU32(3, i);
}

float CasinoDifficultyTable::GetRate(const DataTableRow& row, int32_t i) {
  const auto* table = static_cast<const TableClass*>(row.table);
  if (table == nullptr || i >= table->GetElementCount(4)) return 0.0f;
  return row.GetF32(4, i);
}

int32_t CasinoDifficultyTable::GetScoreLevel(const DataTableRow& row, uint32_t score) {
  const auto* table = static_cast<const TableClass*>(row.table);
  if (table == nullptr) return 0;
  // Elements the column lacks end the count, as a score above every threshold would not.
  const int32_t last = table->GetElementCount(3) < 10 ? table->GetElementCount(3) - 1 : 9;
  int32_t level = 0;
  for (int32_t i = 1; i <= last; ++i) {
    if (row.GetU32(3, i) > score) break;
    ++level;
  }
  return level;
}
