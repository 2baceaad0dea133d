#pragma once
// The pattern of every table class: a data table that knows the columns it
// reads. Its column list binds each column name to a small slot number; Load
// parses the image, resolves the list once into a slot table of byte offsets
// and keeps the label index of the key column, so that a row accessor is one
// virtual call (SlotOffset) and one read.
//
// A column the file lacks keeps -1 in the slot table: the accessors of
// DataTableRow then read nothing and give 0 / null. Load reports it in the log
// and the table answers HasMissingColumns / GetMissingColumn, so a data
// mistake shows at load time instead of as zeros later.
#include <cstddef>
#include <cstdint>

#include "tables/data_table.h"
#include "tables/data_table_row.h"

// The constant description of a table class.
struct TableClassInfo {
  const char* class_name;            // for the log
  const char* file_name;             // the file it is loaded from; null when named by other data
  const DataColumnBinding* columns;  // ends with an empty name
  const char* label_column;          // the key column; null: no label lookup
};

class TableClass : public DataTable {
 public:
  static constexpr int32_t kMaxSlots = 64;  // the theory-arming stage table reads 63 columns

  ~TableClass() override = default;

  // The slot table entry: the column's byte offset, -1 when it is missing (or
  // the slot is not one of the class's).
  int32_t SlotOffset(int32_t slot) const override;

  // Parses the image of `size` bytes (which stays in memory while the table is
  // full), resolves the columns and takes the label index. False, with the
  // table empty, when the image is null or refused. A table with missing
  // columns is loaded (true) and reports them. `source` names the file in the
  // log (the class's own file name when null).
  bool Load(const void* image, size_t size, const char* source = nullptr);
  // Empties the table: index, slot table and label index.
  void Unload();

  // The row of that label in the key column, or null (unknown label, no key column).
  const uint8_t* FindLabelRow(const char* label) const;

  const TableClassInfo& GetInfo() const { return *info_; }
  int32_t GetSlotCount() const { return slot_count_; }
  // Elements of the slot's column (0 when it is missing).
  int32_t GetElementCount(int32_t slot) const;
  // The index of the key column (null: none, or not loaded).
  const LabelIndex* GetKeyIndex() const { return label_index_; }

  // Columns of the list that the loaded file lacks, in list order; the key
  // column counts as missing when it is not a LABEL column.
  bool HasMissingColumns() const { return missing_count_ > 0; }
  int32_t GetMissingColumnCount() const { return missing_count_; }
  const char* GetMissingColumn(int32_t i) const;

 protected:
  explicit TableClass(const TableClassInfo& info);

 private:
  void _AddMissing(const char* column, const char* file, const char* what);

  const TableClassInfo* info_;
  int32_t slot_count_ = 0;
  int32_t slots_[kMaxSlots];
  int32_t counts_[kMaxSlots];
  const LabelIndex* label_index_ = nullptr;
  int32_t missing_count_ = 0;
  const char* missing_[kMaxSlots + 1];  // the list's names, plus the key column
};
