#include "debug_menus/se_checker_table.h"

#include "kernel/log.h"
#include "tables/data_table_row.h"

namespace {

enum Slot : int32_t { kName = 0, kDescription = 1 };

constexpr DataColumnBinding kColumns[] = {
    {SeCheckerTable::kNameColumn, kName},
    {SeCheckerTable::kDescriptionColumn, kDescription},
    {"", 0},
};

bool IsNarrowText(const DataColumn* column) {
  const DataColumnType type = column != nullptr ? DataColumnTypeFromName(column->type_name) : kDataTypeOther;
  return type == kDataTypeLabel || type == kDataTypeAscii || type == kDataTypeRefer;
}

bool IsWideText(const DataColumn* column) {
  return column != nullptr && DataColumnTypeFromName(column->type_name) == kDataTypeUtf16;
}

}  // namespace

const TableClassInfo SeCheckerTable::kInfo = {"SeCheckerTable", SeCheckerTable::kFileName, kColumns, nullptr};

bool SeCheckerTable::Load(const void* image, size_t size) {
  wide_description_ = false;
  narrow_description_ = false;
  if (!TableClass::Load(image, size)) return false;
  if (!IsNarrowText(FindColumn(kNameColumn)) || SlotOffset(kName) < 0) {
    KtLog(KtLogLevel::kError, "SeCheckerTable: \"%s\" has no cue-name column \"%s\"", kFileName, kNameColumn);
    Unload();
    return false;
  }
  const DataColumn* description = FindColumn(kDescriptionColumn);
  wide_description_ = IsWideText(description);
  narrow_description_ = IsNarrowText(description);
  return true;
}

const char* SeCheckerTable::GetName(int32_t row) const {
  return row >= 0 ? DataTableRow(this, GetRow(static_cast<uint32_t>(row))).GetString(kName) : nullptr;
}

const char* SeCheckerTable::GetNarrowDescription(int32_t row) const {
  if (row < 0 || !narrow_description_) return nullptr;
  return DataTableRow(this, GetRow(static_cast<uint32_t>(row))).GetString(kDescription);
}

const char16_t* SeCheckerTable::GetWideDescription(int32_t row) const {
  if (row < 0 || !wide_description_) return nullptr;
  return DataTableRow(this, GetRow(static_cast<uint32_t>(row))).GetWideString(kDescription);
}
