#include "media/sound_bank_table.h"

#include "tables/data_table_row.h"

namespace {

constexpr const char* kBankName = "バンク名";

constexpr DataColumnBinding kColumns[] = {
    {kBankName, 0},
    {"読み込み先バンク番号", 1},
    {"ファイル名", 2},
    {"含まれるＫＴＣ名", 3},
    {"", 0},
};

}  // namespace

const TableClassInfo SoundBankTable::kInfo = {"SoundBankTable", SoundBankTable::kFileName, kColumns, kBankName};

int32_t SoundBankTable::GetBankNumber(const char* bank) const {
  const DataTableRow row(this, FindLabelRow(bank));
  return row ? row.GetS16(1) : -1;
}

const char* SoundBankTable::GetFileName(const char* bank) const {
  const DataTableRow row(this, FindLabelRow(bank));
  return row ? row.GetString(2) : nullptr;
}

const char* SoundBankTable::GetPackageName(const char* bank) const {
  const DataTableRow row(this, FindLabelRow(bank));
  return row ? row.GetString(3) : nullptr;
}

int32_t SoundBankTable::GetSheetSlot(const char* bank) const {
  const int32_t number = GetBankNumber(bank);
  return number >= 0 && number < kBankCount ? kFirstBankSheet + number : -1;
}
