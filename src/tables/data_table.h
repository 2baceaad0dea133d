#pragma once
// Data tables (".dat"): a self-describing table of named, typed columns and
// fixed-size rows, parsed in place. The image stays in its package's memory;
// the table only builds one index block beside it (column records, pool string
// records and one sorted row index per LABEL element).
//
// Image (little-endian, offsets from its start):
//   0x00 u32 row count R, 0x04 u32 row size S, 0x08 u32 column count C,
//   0x0C C column descriptors: name\0 type\0 u16 element count,
//   then at the next multiple of 16: R rows of S bytes,
//   then u16 N8, u16 N16, N8 zero-terminated 8-bit strings,
//   then (at the next even offset) N16 zero-terminated UTF-16LE strings.
// Types: s8 u8 (1 byte), s16 u16 (2), s32 u32 f32 (4), f64 (8); LABEL, REFER,
// ASCII (u16 index into the 8-bit pool), UTF16 (u16 index into the UTF-16
// pool); any other type name is an opaque 2-byte element.
#include <cstddef>
#include <cstdint>

class DataTableRow;

enum DataColumnType : int32_t {
  kDataTypeS8,
  kDataTypeU8,
  kDataTypeS16,
  kDataTypeU16,
  kDataTypeS32,
  kDataTypeU32,
  kDataTypeF32,
  kDataTypeF64,
  kDataTypeLabel,
  kDataTypeRefer,
  kDataTypeAscii,
  kDataTypeUtf16,
  kDataTypeOther,  // any other type name: an opaque 2-byte element
};

// The type of a column from its type name (null or unknown: kDataTypeOther),
// and the size of one element of that type.
DataColumnType DataColumnTypeFromName(const char* typeName);
int32_t DataColumnElementSize(DataColumnType type);
// The type name written for a type (kDataTypeOther: null).
const char* DataColumnTypeName(DataColumnType type);

struct DataColumn {
  const char* name;       // into the image
  const char* type_name;  // into the image
  int32_t count;          // elements
  int32_t offset;         // byte offset within a row
};

struct DataString {
  uint32_t hash;     // KtStringHash of the text
  const char* text;  // into the image
};

// The rows sorted by the label of one LABEL element.
struct LabelIndex {
  uint32_t offset;  // byte offset within a row of the element
  uint32_t* rows;   // R row numbers, by (hash, text) ascending
};

// One entry of a table class's column list: the list ends with an empty (or
// null) name.
struct DataColumnBinding {
  const char* name;
  int32_t slot;
};

class DataTable {
 public:
  DataTable() = default;
  virtual ~DataTable();
  DataTable(const DataTable&) = delete;
  DataTable& operator=(const DataTable&) = delete;

  // The byte offset of a table class's slot, -1 when its column is missing. A
  // plain table has no slots.
  virtual int32_t SlotOffset(int32_t slot) const;

  // Parses the image of `size` bytes, which must stay in memory (and unchanged)
  // while the table is full. A full table is unloaded first. False, with a log
  // line and the table left empty, when the image is null, malformed or does
  // not fit in `size`, or the index block cannot be allocated.
  bool Parse(const void* image, size_t size);
  // The same, but a refusal's reason is handed back in `*reason` (a static
  // text) instead of logged; null: logged.
  bool Parse(const void* image, size_t size, const char** reason);
  // Frees the index block and forgets the rows; the counts stay.
  void Unload();

  // For each binding, slotTable[slot] = the column's byte offset, or -1 when the
  // table lacks it (logged, unless the table is empty). Slots at or beyond
  // slotCount are skipped (logged). True when every column was found.
  bool ResolveColumns(int32_t* slotTable, size_t slotCount, const DataColumnBinding* list) const;
  template <size_t N>
  bool ResolveColumns(int32_t (&slotTable)[N], const DataColumnBinding* list) const {
    return ResolveColumns(slotTable, N, list);
  }

  // Byte offset of the named column, -1 when absent.
  int32_t GetColumnOffset(const char* name) const;
  // The column record of that name, or null.
  const DataColumn* FindColumn(const char* name) const;
  // The index of element `element` of the named LABEL column; null when no
  // LABEL column has that name or the element is beyond its count.
  const LabelIndex* GetLabelIndex(const char* columnName, int32_t element) const;
  // The row whose label at the index's element equals `label`, or null (null
  // label, no rows, or an index that is not this table's).
  const uint8_t* FindRowByLabel(const char* label, const LabelIndex* index) const;
  // Position of the 8-bit pool string equal to `text`, or -1.
  int32_t FindStringIndex(const char* text) const;

  bool IsLoaded() const { return row_base_ != nullptr; }
  uint32_t GetRowCount() const { return row_count_; }
  uint32_t GetColumnCount() const { return column_count_; }
  uint32_t GetRowSize() const { return row_size_; }
  uint32_t GetStringCount() const { return string_count_; }
  uint32_t GetWideStringCount() const { return wide_string_count_; }
  uint32_t GetLabelCount() const { return label_count_; }
  // Row `row`, or null when out of range or unloaded.
  const uint8_t* GetRow(uint32_t row) const;
  const uint8_t* GetRowBase() const { return row_base_; }
  // One past the last row (null when unloaded).
  const uint8_t* GetRowEnd() const;
  const DataColumn* GetColumn(uint32_t column) const;
  // Pool strings by index; null when the index is beyond the pool.
  const DataString* GetStringRecord(uint32_t index) const;
  const char* GetString(uint32_t index) const;
  const char16_t* GetWideString(uint32_t index) const;

  // The cursor on the first row (a null row when there are none).
  DataTableRow FirstRow() const;

 private:
  friend struct DataTableParser;

  void* index_block_ = nullptr;
  uint32_t row_count_ = 0;
  uint32_t column_count_ = 0;
  uint32_t row_size_ = 0;
  uint32_t string_count_ = 0;
  uint32_t wide_string_count_ = 0;
  uint32_t label_count_ = 0;
  const uint8_t* row_base_ = nullptr;
  DataColumn* columns_ = nullptr;
  DataString* strings_ = nullptr;
  const char16_t** wide_strings_ = nullptr;
  LabelIndex* label_indexes_ = nullptr;
};
