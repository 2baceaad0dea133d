#include "tables/data_table_row.h"

#include "kernel/byte_order.h"
#include "tables/stx_table.h"

namespace {

// Zero for an element that is not there.
template <typename T>
T ReadValue(const uint8_t* p) {
  return p != nullptr ? ReadLe<T>(p) : T{};
}

}  // namespace

DataTableRow DataTableRow::First(const DataTable* table) {
  if (table == nullptr || table->GetRowCount() == 0) return DataTableRow(table, nullptr);
  return DataTableRow(table, table->GetRowBase());
}

DataTableRow DataTableRow::Find(const DataTable* table, const char* label, const LabelIndex* index) {
  if (table == nullptr) return DataTableRow();
  return DataTableRow(table, table->FindRowByLabel(label, index));
}

void DataTableRow::Next() {
  if (row == nullptr) return;
  const uint8_t* end = table == nullptr ? nullptr : table->GetRowEnd();
  if (end == nullptr || row < table->GetRowBase() || row >= end) {
    row = nullptr;
    return;
  }
  // Checked as a count, so a row size that does not divide the distance cannot step past the end.
  const size_t left = static_cast<size_t>(end - row);
  row = left > table->GetRowSize() ? row + table->GetRowSize() : nullptr;
}

int32_t DataTableRow::GetIndex() const {
  if (row == nullptr || table == nullptr || table->GetRowBase() == nullptr || table->GetRowSize() == 0) return -1;
  if (row < table->GetRowBase() || row >= table->GetRowEnd()) return -1;
  return static_cast<int32_t>(static_cast<size_t>(row - table->GetRowBase()) / table->GetRowSize());
}

const uint8_t* DataTableRow::GetElement(int32_t slot, int32_t element, uint32_t size) const {
  if (row == nullptr || table == nullptr || element < 0) return nullptr;
  const int32_t offset = table->SlotOffset(slot);
  if (offset < 0) return nullptr;  // the column is missing
  const uint64_t start = static_cast<uint64_t>(offset) + static_cast<uint64_t>(element) * size;
  if (start + size > table->GetRowSize()) return nullptr;
  return row + start;
}

uint8_t DataTableRow::GetU8(int32_t slot, int32_t element) const { return ReadValue<uint8_t>(GetElement(slot, element, 1)); }
int8_t DataTableRow::GetS8(int32_t slot, int32_t element) const { return ReadValue<int8_t>(GetElement(slot, element, 1)); }
uint16_t DataTableRow::GetU16(int32_t slot, int32_t element) const {
  return ReadValue<uint16_t>(GetElement(slot, element, 2));
}
int16_t DataTableRow::GetS16(int32_t slot, int32_t element) const {
  return ReadValue<int16_t>(GetElement(slot, element, 2));
}
uint32_t DataTableRow::GetU32(int32_t slot, int32_t element) const {
  return ReadValue<uint32_t>(GetElement(slot, element, 4));
}
int32_t DataTableRow::GetS32(int32_t slot, int32_t element) const {
  return ReadValue<int32_t>(GetElement(slot, element, 4));
}
float DataTableRow::GetF32(int32_t slot, int32_t element) const { return ReadValue<float>(GetElement(slot, element, 4)); }
double DataTableRow::GetF64(int32_t slot, int32_t element) const {
  return ReadValue<double>(GetElement(slot, element, 8));
}
bool DataTableRow::GetFlag(int32_t slot, int32_t element) const { return GetS16(slot, element) != 0; }

const char* DataTableRow::GetString(int32_t slot, int32_t element) const {
  const uint8_t* p = GetElement(slot, element, 2);
  return p == nullptr ? nullptr : table->GetString(ReadValue<uint16_t>(p));
}

const char16_t* DataTableRow::GetWideString(int32_t slot, int32_t element) const {
  const uint8_t* p = GetElement(slot, element, 2);
  return p == nullptr ? nullptr : table->GetWideString(ReadValue<uint16_t>(p));
}

const char16_t* DataTableRow::GetText(int32_t slot, int32_t stxTable, int32_t element) const {
  const uint8_t* p = GetElement(slot, element, 2);
  return p == nullptr ? nullptr : GetStxText(stxTable, ReadValue<uint16_t>(p));
}

bool DataTableRow::IsNonEmpty(int32_t slot, int32_t element) const {
  const char* text = GetString(slot, element);
  return text != nullptr && text[0] != '\0';
}
