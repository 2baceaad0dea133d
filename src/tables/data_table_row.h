#pragma once
// The row cursor of a data table and its typed reads. A table class binds its
// columns to slots (DataTable::ResolveColumns); an accessor reads the slot's
// byte offset through DataTable::SlotOffset and the value at row + offset
// (+ element × element size).
//
// Every read is checked: a null row, a missing column (slot offset -1) or an
// element that would lie beyond the row size gives 0 / false / null, never a
// read outside the row; pool indexes beyond their pool give null.
#include <cstddef>
#include <cstdint>

#include "tables/data_table.h"

class DataTableRow {
 public:
  DataTableRow() = default;
  DataTableRow(const DataTable* table, const uint8_t* row) : table(table), row(row) {}

  // {table, its first row}; a null row when the table is null, unloaded or empty.
  static DataTableRow First(const DataTable* table);
  // {table, the row of that label through the index}; a null row when unknown.
  static DataTableRow Find(const DataTable* table, const char* label, const LabelIndex* index);

  bool IsValid() const { return row != nullptr; }
  explicit operator bool() const { return row != nullptr; }
  // Steps to the next row; the row becomes null past the last one.
  void Next();
  // The row's number within its table, -1 for a null row.
  int32_t GetIndex() const;

  // Numbers. Signed 16 is sign-extended, unsigned 16 zero-extended.
  uint8_t GetU8(int32_t slot, int32_t element = 0) const;
  int8_t GetS8(int32_t slot, int32_t element = 0) const;
  uint16_t GetU16(int32_t slot, int32_t element = 0) const;
  int16_t GetS16(int32_t slot, int32_t element = 0) const;
  uint32_t GetU32(int32_t slot, int32_t element = 0) const;
  int32_t GetS32(int32_t slot, int32_t element = 0) const;
  float GetF32(int32_t slot, int32_t element = 0) const;
  double GetF64(int32_t slot, int32_t element = 0) const;
  // True when the s16 is not 0.
  bool GetFlag(int32_t slot, int32_t element = 0) const;

  // The 8-bit pool string of a LABEL, REFER or ASCII element.
  const char* GetString(int32_t slot, int32_t element = 0) const;
  // The UTF-16 pool string of a UTF16 element.
  const char16_t* GetWideString(int32_t slot, int32_t element = 0) const;
  // The text of text table `stxTable` whose id is the u16 at the slot (global
  // text-table set); null when the set, the table or the id is missing.
  const char16_t* GetText(int32_t slot, int32_t stxTable, int32_t element = 0) const;
  // True when the 8-bit pool string exists and is not "".
  bool IsNonEmpty(int32_t slot, int32_t element = 0) const;

  // The slot's element `element` of `size` bytes: null when it cannot be read.
  const uint8_t* GetElement(int32_t slot, int32_t element, uint32_t size) const;

  const DataTable* table = nullptr;
  const uint8_t* row = nullptr;
};
