#pragma once
// Readers of the "@UTF" column table, the big-endian table in which the data
// archives keep their header and tables of contents and the sound files all
// their data. Both readers work in place: the table bytes stay the caller's and
// must outlive the reader.
//
// - UtfTable: allocates its column array through a caller's allocator, finds
//   columns by name, converts values, builds sorted index tables.
// - IndexedUtfTable: a view over three caller arrays, columns by position only,
//   no allocation; can write values back into a writable table.
//
// Both check every offset and count of a table against the table's bytes: a
// damaged table is refused when it is opened, and a cell that points outside
// the table (a string or data block) reads as the zero value.
#include <cstddef>
#include <cstdint>

// Value type codes (bits 0-3 of a column descriptor).
enum UtfType : uint8_t {
  kUtfUint8 = 0,
  kUtfSint8 = 1,
  kUtfUint16 = 2,
  kUtfSint16 = 3,
  kUtfUint32 = 4,
  kUtfSint32 = 5,
  kUtfUint64 = 6,
  kUtfSint64 = 7,
  kUtfFloat32 = 8,
  kUtfFloat64 = 9,
  kUtfString = 10,
  kUtfVLData = 11,
  kUtfGuid = 12,
  kUtfTypeCount = 13,  // 13-15 are undefined: width 0, "<NOT DEFINED>"
  kUtfNoValue = 0xFF,  // type of an empty constant or a cell without a value
};

// Column descriptor flags.
constexpr uint8_t kUtfTypeMask = 0x0F;
constexpr uint8_t kUtfFlagName = 0x10;
constexpr uint8_t kUtfFlagConstant = 0x20;
constexpr uint8_t kUtfFlagPerRow = 0x40;

constexpr size_t kUtfHeaderSize = 32;  // magic, size and the 24 header bytes

// Where a table's own objects come from; supplied by the caller of
// UtfTable::Create and kept by the table, so it outlives the table. By default
// the program's operator new (the Kernel heap in normal builds).
class UtfAllocator {
 public:
  virtual ~UtfAllocator() = default;
  // Null when there is no room; `tag` names the block.
  virtual uint8_t* Allocate(uint32_t size, const char* tag, int32_t alignment, int32_t attribute);
  virtual void Release(uint8_t* block);
};

UtfAllocator* UtfDefaultAllocator();

struct UtfData {
  const uint8_t* data;
  uint32_t size;
};

struct UtfGuid {
  uint64_t high;  // bytes 0-7, big-endian
  uint64_t low;   // bytes 8-15
};

// One typed value. String: null when the offset is 0 (UtfTable). VLData: null/0
// when the block lies outside the data pool.
struct UtfValue {
  uint8_t type;
  union {
    uint8_t u8;
    int8_t s8;
    uint16_t u16;
    int16_t s16;
    uint32_t u32;
    int32_t s32;
    uint64_t u64;
    int64_t s64;
    float f32;
    double f64;
    const char* string;
    UtfData data;
    UtfGuid guid;
  };
};

struct UtfColumn {
  int32_t type;
  const char* name;  // null when unnamed
  uint8_t has_constant;
  uint8_t per_row;
  uint16_t row_offset;
  UtfValue constant;  // type kUtfNoValue when the column has none
};

struct UtfIndexSlot {
  int32_t column;  // -1: free
  uint32_t* rows;  // row numbers sorted by the column's values
};

class UtfTable {
 public:
  static constexpr int32_t kIndexSlots = 4;

  // Null on failure, with a message through the kit's error callback.
  static UtfTable* Create(UtfAllocator* allocator, int32_t attribute, const void* bytes, size_t length);
  static void Destroy(UtfTable* table);

  // Whether Create would accept the bytes (allocation aside); reports nothing.
  static bool Check(const void* bytes, size_t length);

  // Allocation failures inside Create are silent unless this is switched on.
  static void SetAllocFailureReport(bool on);

  uint16_t GetColumnCount() const { return column_count_; }
  uint32_t GetRowCount() const { return row_count_; }
  uint16_t GetRowWidth() const { return row_width_; }
  const char* GetTableName() const { return table_name_; }
  int32_t GetHeaderFlag() const;
  uint32_t GetTableSize() const { return table_size_ + 8; }

  int32_t GetColumnIndex(const char* name) const;
  const char* GetColumnName(int32_t column) const;
  int32_t GetColumnType(int32_t column) const;
  // Per-row flag and row offset, for tools that show the layout.
  const UtfColumn* GetColumn(int32_t column) const;
  int32_t GetColumnConstant(int32_t column, UtfValue* out) const;

  int32_t GetValue(uint32_t row, int32_t column, UtfValue* out) const;
  uint8_t GetUint8(uint32_t row, int32_t column) const;
  uint16_t GetUint16(uint32_t row, int32_t column) const;
  uint32_t GetUint32(uint32_t row, int32_t column) const;
  uint64_t GetUint64(uint32_t row, int32_t column) const;
  uint32_t GetRaw32(uint32_t row, int32_t column) const;
  const char* GetString(uint32_t row, int32_t column) const;
  // A VLData cell (row or constant): the block and its size; null and 0 otherwise.
  const uint8_t* GetData(uint32_t row, int32_t column, uint32_t* size) const;

  uint8_t GetUint8(uint32_t row, const char* name) const;
  uint16_t GetUint16(uint32_t row, const char* name) const;
  uint32_t GetUint32(uint32_t row, const char* name) const;
  uint64_t GetUint64(uint32_t row, const char* name) const;
  uint32_t GetRaw32(uint32_t row, const char* name) const;
  const char* GetString(uint32_t row, const char* name) const;
  const uint8_t* GetData(uint32_t row, const char* name, uint32_t* size) const;
  int32_t GetValue(uint32_t row, const char* name, UtfValue* out) const;

  // String pool + the 4-byte big-endian offset at `offset_bytes`; null for 0 or
  // for an offset outside the pool.
  const char* StringAt(const uint8_t* offset_bytes) const;

  int32_t BuildIndex(int32_t slot, int32_t column);
  int32_t ReleaseIndex(int32_t slot);
  // Slot 0-3 (a free slot has column -1 and no rows).
  const UtfIndexSlot& GetIndexSlot(int32_t slot) const { return index_[slot & (kIndexSlots - 1)]; }
  int32_t FindRowByString(int32_t column, const char* text) const;
  int32_t FindRowByUint32(int32_t column, uint32_t value) const;

  static const char* TypeName(int32_t code);
  static int32_t TypeWidth(int32_t code);
  static int32_t DescriptorWidth(uint8_t flags);
  static bool ValuesEqual(const UtfValue& a, const UtfValue& b);
  static void PrintValue(const UtfValue& value);

  // The table's first byte after the size field, and the table's end.
  const uint8_t* GetBase() const { return base_; }

 private:
  UtfTable() = default;
  bool _Parse(UtfAllocator* allocator, int32_t attribute, const uint8_t* bytes, size_t length);
  const uint8_t* _Cell(uint32_t row, const UtfColumn& column) const;
  const char* _StringFromOffset(uint32_t offset) const;
  UtfData _DataFromOffset(uint32_t offset, uint32_t size) const;
  void _Decode(const uint8_t* bytes, int32_t type, UtfValue* out) const;
  int32_t _CompareRows(int32_t column, uint32_t a, uint32_t b) const;

  UtfAllocator* allocator_ = nullptr;
  int32_t attribute_ = 0;
  const uint8_t* base_ = nullptr;  // byte 8 of the table
  uint32_t table_size_ = 0;        // header size field: bytes after byte 8
  const uint8_t* string_pool_ = nullptr;
  const uint8_t* data_pool_ = nullptr;
  const uint8_t* rows_ = nullptr;
  const char* table_name_ = nullptr;
  uint32_t string_limit_ = 0;  // string offsets below this end inside the table
  uint32_t data_limit_ = 0;    // bytes from the data pool to the table's end
  uint16_t column_count_ = 0;
  uint16_t row_width_ = 0;
  uint32_t row_count_ = 0;
  UtfColumn* columns_ = nullptr;
  UtfIndexSlot index_[kIndexSlots]{};
  uint8_t* object_block_ = nullptr;
  uint8_t* column_block_ = nullptr;
};

// Rows of a position-addressed table whose rows take no bytes: at most this many.
constexpr uint32_t kIndexedUtfMaxRows = 0xFFFF;

// Position-addressed view; the caller supplies row-offset, constant-offset and
// type arrays of at least `max_columns` entries each.
struct IndexedUtfTable {
  static constexpr uint16_t kNotInRow = 0xFFFF;

  const uint8_t* base;  // byte 8 of the table
  uint8_t* rows;
  const uint8_t* string_pool;
  const uint8_t* data_pool;
  uint32_t row_count;
  uint16_t column_count;
  uint16_t row_width;
  uint16_t* row_offsets;       // 0xFFFF: not stored per row
  uint16_t* constant_offsets;  // from byte 8; 0: no constant
  uint8_t* types;
  uint32_t string_limit;  // as in UtfTable
  uint32_t data_limit;
  uint32_t table_size;  // bytes from byte 8 to the table's end

  // Null when the table has more columns than `max_columns` (reported), or when
  // its offsets and counts do not fit the `length` bytes. `bytes` must be
  // writable for the setters.
  static IndexedUtfTable* Init(IndexedUtfTable* view, uint8_t* bytes, size_t length, uint16_t max_columns,
                               uint16_t* row_offsets, uint16_t* constant_offsets, uint8_t* types);

  // Rows at or past the row count read as the zero value and are never written.
  uint8_t GetUint8(uint32_t row, uint32_t column) const;
  uint16_t GetUint16(uint32_t row, uint32_t column) const;
  uint32_t GetUint32(uint32_t row, uint32_t column) const;
  float GetFloat32(uint32_t row, uint32_t column) const;
  // Offset 0 gives the pool's first string; null when the column has no value.
  const char* GetString(uint32_t row, uint32_t column) const;
  const uint8_t* GetData(uint32_t row, uint32_t column, uint32_t* size) const;
  int32_t GetIndex(uint32_t row, uint32_t column) const;

  void SetUint8(uint32_t row, uint32_t column, uint8_t value);
  void SetUint16(uint32_t row, uint32_t column, uint16_t value);
  void SetFloat32(uint32_t row, uint32_t column, float value);

 private:
  const uint8_t* _Cell(uint32_t row, uint32_t column) const;
};

// Whether `size` bytes at `area` (a block a reader writes into, held in data
// cell `own_column` of row 0 of `table`, whose file starts at `file_start`)
// stay clear of the table's own rows and strings and of every other data cell
// of row 0: a work area laid over other data would corrupt it when written.
bool UtfWorkAreaApart(const IndexedUtfTable& table, const uint8_t* file_start, const uint8_t* area, uint32_t size,
                      uint32_t own_column);

// An indexed view that keeps its own arrays, for tables of up to 64 columns.
// Not copyable: the view points into its own arrays.
struct IndexedUtfTableView {
  static constexpr uint16_t kMaxColumns = 64;
  IndexedUtfTable table{};
  uint16_t rows[kMaxColumns]{};
  uint16_t constants[kMaxColumns]{};
  uint8_t types[kMaxColumns]{};
  bool ok = false;

  IndexedUtfTableView() = default;
  IndexedUtfTableView(const uint8_t* bytes, size_t size) { Bind(bytes, size); }
  IndexedUtfTableView(const IndexedUtfTableView&) = delete;
  IndexedUtfTableView& operator=(const IndexedUtfTableView&) = delete;

  // Views `bytes` (written only through the setters); false when they are no table.
  bool Bind(const uint8_t* bytes, size_t size) {
    ok = bytes != nullptr && size > 0 &&
         IndexedUtfTable::Init(&table, const_cast<uint8_t*>(bytes), size, kMaxColumns, rows, constants, types) !=
             nullptr;
    return ok;
  }
  // The table held in a data cell of `parent`.
  bool BindNested(const IndexedUtfTable& parent, uint32_t column, uint32_t row = 0) {
    uint32_t size = 0;
    const uint8_t* data = parent.GetData(row, column, &size);
    return Bind(data, size);
  }
  uint32_t Rows() const { return ok ? table.row_count : 0; }
};
