#include "shell/se_checker_table.h"

#include <cstring>

#include "kernel/log.h"

namespace {

bool IsNarrowText(const DataColumn* column) {
  const DataColumnType type = DataColumnTypeFromName(column->type_name);
  return type == kDataTypeLabel || type == kDataTypeAscii || type == kDataTypeRefer;
}

uint16_t ReadU16(const uint8_t* row, int32_t offset) {
  uint16_t value = 0;
  std::memcpy(&value, row + offset, sizeof value);
  return value;
}

}  // namespace

bool SeCheckerTable::Parse(const void* image, size_t size) {
  name_ = nullptr;
  description_ = nullptr;
  if (!DataTable::Parse(image, size)) return false;
  const DataColumn* name = FindColumn(kNameColumn);
  if (name == nullptr || !IsNarrowText(name) || name->offset + 2 > static_cast<int32_t>(GetRowSize())) {
    KtLog(KtLogLevel::kError, "SeCheckerTable: \"%s\" has no cue-name column \"%s\"", kFileName, kNameColumn);
    Unload();
    return false;
  }
  name_ = name;
  const DataColumn* description = FindColumn(kDescriptionColumn);
  if (description != nullptr && description->offset + 2 <= static_cast<int32_t>(GetRowSize())) {
    description_ = description;
  }
  return true;
}

const char* SeCheckerTable::_Narrow(const DataColumn* column, int32_t row) const {
  const uint8_t* data = row >= 0 && column != nullptr ? GetRow(static_cast<uint32_t>(row)) : nullptr;
  if (data == nullptr || !IsNarrowText(column)) return nullptr;
  return GetString(ReadU16(data, column->offset));
}

const char* SeCheckerTable::GetName(int32_t row) const { return _Narrow(name_, row); }

const char* SeCheckerTable::GetNarrowDescription(int32_t row) const { return _Narrow(description_, row); }

const char16_t* SeCheckerTable::GetWideDescription(int32_t row) const {
  const uint8_t* data = row >= 0 && description_ != nullptr ? GetRow(static_cast<uint32_t>(row)) : nullptr;
  if (data == nullptr || DataColumnTypeFromName(description_->type_name) != kDataTypeUtf16) return nullptr;
  return GetWideString(ReadU16(data, description_->offset));
}
