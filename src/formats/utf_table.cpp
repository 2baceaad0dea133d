#include "formats/utf_table.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "formats/cri_error.h"
#include "kernel/byte_order.h"

namespace {

struct TypeInfo {
  const char* name;
  int32_t width;
};

constexpr TypeInfo kTypes[kUtfTypeCount] = {
    {"CriUint8", 1},  {"CriSint8", 1},  {"CriUint16", 2}, {"CriSint16", 2},  {"CriUint32", 4},
    {"CriSint32", 4}, {"CriUint64", 8}, {"CriSint64", 8}, {"CriFloat32", 4}, {"CriFloat64", 8},
    {"String", 4},    {"VLData", 8},    {"Guid", 16},
};

constexpr char kNotDefined[] = "<NOT DEFINED>";

std::atomic<bool> g_report_alloc_failure{false};


// Everything Create needs to know of a table's layout, found without allocating.
struct Layout {
  uint32_t size;  // bytes after the size field
  uint16_t rows_offset;
  uint32_t string_pool;
  uint32_t data_pool;
  uint32_t name_offset;
  uint16_t column_count;
  uint16_t row_width;
  uint32_t row_count;
  uint32_t string_limit;
};

enum class LayoutError { kNone, kMagic, kSize, kBroken };

int32_t WidthOf(int32_t type) { return type >= 0 && type < kUtfTypeCount ? kTypes[type].width : 0; }

// Offsets below the result start a string that ends inside the table: the pool
// up to its last zero byte.
uint32_t StringLimit(const uint8_t* base, uint32_t size, uint32_t pool) {
  if (pool >= size) return 0;
  const uint8_t* start = base + pool;
  for (const uint8_t* p = base + size; p > start; --p) {
    if (p[-1] == 0) return static_cast<uint32_t>(p - start);
  }
  return 0;
}

// Checks every offset and count of the table against its bytes.
LayoutError ReadLayout(const uint8_t* bytes, size_t length, Layout* layout) {
  if (length < 8 || std::memcmp(bytes, "@UTF", 4) != 0) return LayoutError::kMagic;
  layout->size = ReadBe32(bytes + 4);
  if (static_cast<uint64_t>(layout->size) + 8 > length) return LayoutError::kSize;
  if (layout->size + 8ull < kUtfHeaderSize) return LayoutError::kBroken;
  const uint8_t* base = bytes + 8;
  const uint32_t size = layout->size;
  layout->rows_offset = ReadBe16(base + 2);
  layout->string_pool = ReadBe32(base + 4);
  layout->data_pool = ReadBe32(base + 8);
  layout->name_offset = ReadBe32(base + 12);
  layout->column_count = ReadBe16(base + 16);
  layout->row_width = ReadBe16(base + 18);
  layout->row_count = ReadBe32(base + 20);
  if (layout->rows_offset > size || layout->string_pool > size || layout->data_pool > size) {
    return LayoutError::kBroken;
  }
  layout->string_limit = StringLimit(base, size, layout->string_pool);

  uint64_t at = kUtfHeaderSize - 8;
  uint32_t running = 0;
  uint32_t extent = 0;  // end of the furthest per-row cell within a row
  for (uint32_t i = 0; i < layout->column_count; ++i) {
    if (at + 1 > size) return LayoutError::kBroken;
    const uint8_t flags = base[at];
    const int32_t width = WidthOf(flags & kUtfTypeMask);
    at += 1;
    if (flags & kUtfFlagName) {
      if (at + 4 > size) return LayoutError::kBroken;
      const uint32_t name = ReadBe32(base + at);
      if (name != 0 && name >= layout->string_limit) return LayoutError::kBroken;
      at += 4;
    }
    if (flags & kUtfFlagConstant) {
      if (at + static_cast<uint64_t>(width) > size) return LayoutError::kBroken;
      at += static_cast<uint64_t>(width);
    }
    if (flags & kUtfFlagPerRow) {
      extent = std::max(extent, running + static_cast<uint32_t>(width));
      if (!(flags & kUtfFlagConstant)) running += static_cast<uint32_t>(width);
    }
  }
  if (running > 0xFFFF) return LayoutError::kBroken;
  if (layout->row_count > 0 && extent > 0) {
    const uint64_t last = layout->rows_offset + static_cast<uint64_t>(layout->row_count - 1) * layout->row_width;
    if (last + extent > size) return LayoutError::kBroken;
  }
  return LayoutError::kNone;
}

void ReportLayoutError(LayoutError error, const Layout& layout, size_t length) {
  switch (error) {
    case LayoutError::kNone:
      break;
    case LayoutError::kMagic:
      CriErrorReport("E06100301:Invalid IFF header (mismatched four_cc).");
      break;
    case LayoutError::kSize:
      CriErrorReport("E06100311:UTF header size error. (%d)+(8)>(%d)", static_cast<int32_t>(layout.size),
                     static_cast<int32_t>(length));
      break;
    case LayoutError::kBroken:
      CriErrorReport("E06100313:UTF table is broken. (offset or count out of range)");
      break;
  }
}

int CompareNumbers(auto a, auto b) { return a > b ? -1 : (a < b ? 1 : 0); }

// Larger first; NaN after every number, so the order stays a strict weak one.
int CompareFloats(double a, double b) {
  const bool nan_a = std::isnan(a);
  const bool nan_b = std::isnan(b);
  if (nan_a || nan_b) return nan_a == nan_b ? 0 : (nan_a ? 1 : -1);
  return CompareNumbers(a, b);
}

}  // namespace

uint8_t* UtfAllocator::Allocate(uint32_t size, const char* /*tag*/, int32_t /*alignment*/, int32_t /*attribute*/) {
  if (size == 0) size = 1;
  return static_cast<uint8_t*>(::operator new (size, std::align_val_t{16}, std::nothrow));
}

void UtfAllocator::Release(uint8_t* block) {
  if (block != nullptr) ::operator delete (block, std::align_val_t{16});
}

UtfAllocator* UtfDefaultAllocator() {
  static UtfAllocator allocator;
  return &allocator;
}

// --- UtfTable -----------------------------------------------------------------

void UtfTable::SetAllocFailureReport(bool on) { g_report_alloc_failure.store(on); }

bool UtfTable::Check(const void* bytes, size_t length) {
  Layout layout{};
  return bytes != nullptr && ReadLayout(static_cast<const uint8_t*>(bytes), length, &layout) == LayoutError::kNone;
}

UtfTable* UtfTable::Create(UtfAllocator* allocator, int32_t attribute, const void* bytes, size_t length) {
  if (allocator == nullptr) {
    CriErrorReportCode("E06100303", kCriErrorInvalidParameter);
    return nullptr;
  }
  const uint8_t* data = static_cast<const uint8_t*>(bytes);
  if (data == nullptr) length = 0;
  uint8_t* object_block = allocator->Allocate(sizeof(UtfTable) + 15, "@UTF1", 16, attribute);
  if (object_block == nullptr) {
    if (g_report_alloc_failure.load()) CriErrorReportCode("E06100310", kCriErrorFailedToAllocateMemory);
    return nullptr;
  }
  const uintptr_t aligned = (reinterpret_cast<uintptr_t>(object_block) + 15) & ~static_cast<uintptr_t>(15);
  UtfTable* table = new (reinterpret_cast<void*>(aligned)) UtfTable();
  table->allocator_ = allocator;
  table->object_block_ = object_block;

  // The column count is believed once the layout holds that many columns: a
  // claimed count alone would size (and clear) a block of up to 4 MB.
  Layout layout{};
  const bool whole = data != nullptr && ReadLayout(data, length, &layout) == LayoutError::kNone;
  const uint16_t columns = whole ? layout.column_count : 0;
  // One entry at least: a table without columns is still a table.
  const uint32_t column_bytes = static_cast<uint32_t>(std::max<uint32_t>(columns, 1) * sizeof(UtfColumn));
  table->column_block_ = allocator->Allocate(column_bytes, "@UTF2", 16, attribute);
  if (table->column_block_ == nullptr) {
    if (g_report_alloc_failure.load()) CriErrorReportCode("E06100312", kCriErrorFailedToAllocateMemory);
  } else {
    std::memset(table->column_block_, 0, column_bytes);
    table->columns_ = reinterpret_cast<UtfColumn*>(table->column_block_);
  }
  if (!table->_Parse(allocator, attribute, data, length)) {
    Destroy(table);
    return nullptr;
  }
  return table;
}

void UtfTable::Destroy(UtfTable* table) {
  if (table == nullptr) return;
  UtfAllocator* allocator = table->allocator_;
  for (UtfIndexSlot& slot : table->index_) {
    if (slot.rows != nullptr) allocator->Release(reinterpret_cast<uint8_t*>(slot.rows));
    slot.rows = nullptr;
  }
  if (table->column_block_ != nullptr) allocator->Release(table->column_block_);
  uint8_t* object_block = table->object_block_;
  table->~UtfTable();
  allocator->Release(object_block);
}

bool UtfTable::_Parse(UtfAllocator* allocator, int32_t attribute, const uint8_t* bytes, size_t length) {
  allocator_ = allocator;
  attribute_ = attribute;
  Layout layout{};
  const LayoutError error = ReadLayout(bytes, length, &layout);
  if (error != LayoutError::kNone) {
    ReportLayoutError(error, layout, length);
    return false;
  }
  base_ = bytes + 8;
  table_size_ = layout.size;
  string_pool_ = base_ + layout.string_pool;
  data_pool_ = base_ + layout.data_pool;
  rows_ = base_ + layout.rows_offset;
  string_limit_ = layout.string_limit;
  data_limit_ = layout.size - layout.data_pool;
  table_name_ = _StringFromOffset(layout.name_offset);
  if (table_name_ == nullptr && layout.name_offset == 0 && string_limit_ > 0) {
    table_name_ = reinterpret_cast<const char*>(string_pool_);  // the name has no special case for 0
  }
  column_count_ = layout.column_count;
  row_width_ = layout.row_width;
  row_count_ = layout.row_count;
  if (columns_ == nullptr) {
    CriErrorReportCode("E06100302", kCriErrorFailedToAllocateMemory);
    return false;
  }
  const uint8_t* p = bytes + kUtfHeaderSize;
  uint16_t running = 0;
  for (uint32_t i = 0; i < column_count_; ++i) {
    UtfColumn& column = columns_[i];
    const uint8_t flags = *p++;
    column.type = flags & kUtfTypeMask;
    column.has_constant = (flags & kUtfFlagConstant) ? 1 : 0;
    column.per_row = (flags & kUtfFlagPerRow) ? 1 : 0;
    column.name = nullptr;
    if (flags & kUtfFlagName) {
      column.name = _StringFromOffset(ReadBe32(p));
      p += 4;
    }
    std::memset(&column.constant, 0, sizeof(column.constant));
    column.constant.type = kUtfNoValue;
    if (column.has_constant) {
      _Decode(p, column.type, &column.constant);
      p += TypeWidth(column.type);
    }
    column.row_offset = running;
    if (column.per_row && !column.has_constant) running = static_cast<uint16_t>(running + TypeWidth(column.type));
  }
  for (UtfIndexSlot& slot : index_) slot = {-1, nullptr};
  return true;
}

const char* UtfTable::_StringFromOffset(uint32_t offset) const {
  if (offset == 0 || offset >= string_limit_) return nullptr;
  return reinterpret_cast<const char*>(string_pool_ + offset);
}

UtfData UtfTable::_DataFromOffset(uint32_t offset, uint32_t size) const {
  if (static_cast<uint64_t>(offset) + size > data_limit_) return {nullptr, 0};
  return {data_pool_ + offset, size};
}

void UtfTable::_Decode(const uint8_t* p, int32_t type, UtfValue* out) const {
  std::memset(out, 0, sizeof(*out));
  out->type = static_cast<uint8_t>(type);
  switch (type) {
    case kUtfUint8:
      out->u8 = p[0];
      break;
    case kUtfSint8:
      out->s8 = static_cast<int8_t>(p[0]);
      break;
    case kUtfUint16:
      out->u16 = ReadBe16(p);
      break;
    case kUtfSint16:
      out->s16 = static_cast<int16_t>(ReadBe16(p));
      break;
    case kUtfUint32:
      out->u32 = ReadBe32(p);
      break;
    case kUtfSint32:
      out->s32 = static_cast<int32_t>(ReadBe32(p));
      break;
    case kUtfUint64:
      out->u64 = ReadBe64(p);
      break;
    case kUtfSint64:
      out->s64 = static_cast<int64_t>(ReadBe64(p));
      break;
    case kUtfFloat32: {
      const uint32_t bits = ReadBe32(p);
      std::memcpy(&out->f32, &bits, 4);
      break;
    }
    case kUtfFloat64: {
      const uint64_t bits = ReadBe64(p);
      std::memcpy(&out->f64, &bits, 8);
      break;
    }
    case kUtfString:
      out->string = _StringFromOffset(ReadBe32(p));
      break;
    case kUtfVLData:
      out->data = _DataFromOffset(ReadBe32(p), ReadBe32(p + 4));
      break;
    case kUtfGuid:
      out->guid = {ReadBe64(p), ReadBe64(p + 8)};
      break;
    default:
      break;
  }
}

const uint8_t* UtfTable::_Cell(uint32_t row, const UtfColumn& column) const {
  if (!column.per_row || row >= row_count_) return nullptr;
  return rows_ + static_cast<uint64_t>(row) * row_width_ + column.row_offset;
}

int32_t UtfTable::GetHeaderFlag() const { return base_[1] & 1; }

int32_t UtfTable::GetColumnIndex(const char* name) const {
  if (name == nullptr) return -1;
  for (int32_t i = 0; i < column_count_; ++i) {
    if (columns_[i].name != nullptr && std::strcmp(columns_[i].name, name) == 0) return i;
  }
  return -1;
}

const UtfColumn* UtfTable::GetColumn(int32_t column) const {
  return column >= 0 && column < column_count_ ? &columns_[column] : nullptr;
}

const char* UtfTable::GetColumnName(int32_t column) const {
  const UtfColumn* record = GetColumn(column);
  return record != nullptr ? record->name : nullptr;
}

int32_t UtfTable::GetColumnType(int32_t column) const {
  const UtfColumn* record = GetColumn(column);
  return record != nullptr ? record->type : -1;
}

int32_t UtfTable::GetColumnConstant(int32_t column, UtfValue* out) const {
  const UtfColumn* record = GetColumn(column);
  if (record == nullptr || !record->has_constant) return 0;
  *out = record->constant;
  return 1;
}

int32_t UtfTable::GetValue(uint32_t row, int32_t column, UtfValue* out) const {
  std::memset(out, 0, sizeof(*out));
  out->type = kUtfNoValue;
  const UtfColumn* record = GetColumn(column);
  if (record == nullptr) return 1;
  if (const uint8_t* cell = _Cell(row, *record)) {
    _Decode(cell, record->type, out);
  } else if (record->has_constant) {
    *out = record->constant;
  }
  return 1;
}

uint8_t UtfTable::GetUint8(uint32_t row, int32_t column) const { return static_cast<uint8_t>(GetUint32(row, column)); }

uint16_t UtfTable::GetUint16(uint32_t row, int32_t column) const {
  return static_cast<uint16_t>(GetUint32(row, column));
}

uint32_t UtfTable::GetUint32(uint32_t row, int32_t column) const {
  UtfValue value;
  GetValue(row, column, &value);
  switch (value.type) {
    case kUtfUint8:
    case kUtfSint8:
      return value.u8;
    case kUtfUint16:
    case kUtfSint16:
      return value.u16;
    case kUtfUint32:
    case kUtfSint32:
      return value.u32;
    default:
      return 0;
  }
}

uint64_t UtfTable::GetUint64(uint32_t row, int32_t column) const {
  const UtfColumn* record = GetColumn(column);
  if (record == nullptr) return 0;
  if (const uint8_t* cell = _Cell(row, *record)) {
    // Eight bytes whatever the type; a narrower cell at the table's end has no eight.
    return cell + 8 <= base_ + table_size_ ? ReadBe64(cell) : 0;
  }
  return record->has_constant ? record->constant.u64 : 0;
}

uint32_t UtfTable::GetRaw32(uint32_t row, int32_t column) const {
  const UtfColumn* record = GetColumn(column);
  if (record == nullptr) return 0;
  if (const uint8_t* cell = _Cell(row, *record)) return cell + 4 <= base_ + table_size_ ? ReadBe32(cell) : 0;
  return record->has_constant ? record->constant.u32 : 0;
}

const char* UtfTable::GetString(uint32_t row, int32_t column) const {
  const UtfColumn* record = GetColumn(column);
  if (record == nullptr) return nullptr;
  if (const uint8_t* cell = _Cell(row, *record)) {
    return cell + 4 <= base_ + table_size_ ? StringAt(cell) : nullptr;
  }
  // Only a text constant has a text; the payload of any other is no pointer.
  return record->has_constant && record->constant.type == kUtfString ? record->constant.string : nullptr;
}

const uint8_t* UtfTable::GetData(uint32_t row, int32_t column, uint32_t* size) const {
  UtfValue value;
  GetValue(row, column, &value);
  if (value.type != kUtfVLData || value.data.data == nullptr) {
    if (size != nullptr) *size = 0;
    return nullptr;
  }
  if (size != nullptr) *size = value.data.size;
  return value.data.data;
}

uint8_t UtfTable::GetUint8(uint32_t row, const char* name) const { return GetUint8(row, GetColumnIndex(name)); }
uint16_t UtfTable::GetUint16(uint32_t row, const char* name) const { return GetUint16(row, GetColumnIndex(name)); }
uint32_t UtfTable::GetUint32(uint32_t row, const char* name) const { return GetUint32(row, GetColumnIndex(name)); }
uint64_t UtfTable::GetUint64(uint32_t row, const char* name) const { return GetUint64(row, GetColumnIndex(name)); }
uint32_t UtfTable::GetRaw32(uint32_t row, const char* name) const { return GetRaw32(row, GetColumnIndex(name)); }
const char* UtfTable::GetString(uint32_t row, const char* name) const { return GetString(row, GetColumnIndex(name)); }
const uint8_t* UtfTable::GetData(uint32_t row, const char* name, uint32_t* size) const {
  return GetData(row, GetColumnIndex(name), size);
}
int32_t UtfTable::GetValue(uint32_t row, const char* name, UtfValue* out) const {
  return GetValue(row, GetColumnIndex(name), out);
}

const char* UtfTable::StringAt(const uint8_t* offset_bytes) const {
  return _StringFromOffset(ReadBe32(offset_bytes));
}

// --- Index tables ---------------------------------------------------------------

int32_t UtfTable::_CompareRows(int32_t column, uint32_t a, uint32_t b) const {
  UtfValue x;
  UtfValue y;
  GetValue(a, column, &x);
  GetValue(b, column, &y);
  switch (columns_[column].type) {
    case kUtfString:
      if (x.string == nullptr || y.string == nullptr) {
        return x.string == y.string ? 0 : (x.string == nullptr ? 1 : -1);
      }
      return std::strcmp(x.string, y.string);
    case kUtfFloat32:
      return CompareFloats(x.f32, y.f32);
    case kUtfFloat64:
      return CompareFloats(x.f64, y.f64);
    case kUtfUint8:
      return CompareNumbers(x.u8, y.u8);
    case kUtfSint8:
      return CompareNumbers(x.s8, y.s8);
    case kUtfUint16:
      return CompareNumbers(x.u16, y.u16);
    case kUtfSint16:
      return CompareNumbers(x.s16, y.s16);
    case kUtfUint32:
      return CompareNumbers(x.u32, y.u32);
    case kUtfSint32:
      return CompareNumbers(x.s32, y.s32);
    case kUtfUint64:
    case kUtfSint64:
      return CompareNumbers(x.s64, y.s64);
    default:
      return 0;
  }
}

int32_t UtfTable::BuildIndex(int32_t slot, int32_t column) {
  if (allocator_ == nullptr) {
    CriErrorReport("E08070301:No Heap");
    return 0;
  }
  if (slot < 0 || slot >= kIndexSlots) {
    CriErrorReport("E08012801:Invalid table no");
    return 0;
  }
  UtfIndexSlot& entry = index_[slot];
  if (entry.column != -1) {
    CriErrorReport("E08012802:Not Empty Index Table");
    return 0;
  }
  if (entry.rows != nullptr) {
    CriErrorReport("E08012803:Internal Error");
    return 0;
  }
  if (GetColumn(column) == nullptr) {
    CriErrorReportCode("E08012806", kCriErrorInvalidParameter);
    return 0;
  }
  uint8_t* block = nullptr;
  if (row_count_ <= 0x3FFFFFFFu) {
    block = allocator_->Allocate(std::max<uint32_t>(row_count_, 1) * 4, "UtfRtvIdxTbl", 4, attribute_);
  }
  if (block == nullptr) {
    CriErrorReportCode("E06100300", kCriErrorFailedToAllocateMemory);
    return 0;
  }
  uint32_t* rows = reinterpret_cast<uint32_t*>(block);
  for (uint32_t i = 0; i < row_count_; ++i) rows[i] = i;
  // The comparator takes the table by capture, so index tables may be built on
  // several threads at once.
  std::stable_sort(rows, rows + row_count_,
                   [this, column](uint32_t a, uint32_t b) { return _CompareRows(column, a, b) < 0; });
  entry.column = column;
  entry.rows = rows;
  return 1;
}

int32_t UtfTable::ReleaseIndex(int32_t slot) {
  if (slot < 0 || slot >= kIndexSlots) {
    CriErrorReport("E08012804:Invalid table no");
    return 0;
  }
  UtfIndexSlot& entry = index_[slot];
  if (entry.rows == nullptr) {
    CriErrorReport("E08012805:Internal Error");
    return 0;
  }
  allocator_->Release(reinterpret_cast<uint8_t*>(entry.rows));
  entry = {-1, nullptr};
  return 1;
}

int32_t UtfTable::FindRowByString(int32_t column, const char* text) const {
  const UtfColumn* record = GetColumn(column);
  if (record == nullptr || !record->per_row || record->type != kUtfString || text == nullptr) return -1;
  for (const UtfIndexSlot& slot : index_) {
    if (slot.column != column || slot.rows == nullptr) continue;
    uint32_t low = 0;
    uint32_t high = row_count_;
    while (low < high) {
      const uint32_t middle = low + (high - low - 1) / 2;
      const char* cell = GetString(slot.rows[middle], column);
      if (cell == nullptr) return -1;
      const int order = std::strcmp(cell, text);
      if (order == 0) return static_cast<int32_t>(slot.rows[middle]);
      if (order < 0) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    return -1;
  }
  for (uint32_t row = 0; row < row_count_; ++row) {
    const char* cell = GetString(row, column);
    if (cell != nullptr && std::strcmp(cell, text) == 0) return static_cast<int32_t>(row);
  }
  return static_cast<int32_t>(row_count_);
}

int32_t UtfTable::FindRowByUint32(int32_t column, uint32_t value) const {
  if (GetColumn(column) == nullptr) return -1;
  for (uint32_t row = 0; row < row_count_; ++row) {
    if (GetUint32(row, column) == value) return static_cast<int32_t>(row);
  }
  return -1;
}

// --- Type table and values ----------------------------------------------------------

const char* UtfTable::TypeName(int32_t code) {
  return code >= 0 && code < kUtfTypeCount ? kTypes[code].name : kNotDefined;
}

int32_t UtfTable::TypeWidth(int32_t code) { return WidthOf(code); }

int32_t UtfTable::DescriptorWidth(uint8_t flags) {
  int32_t width = 1;
  if (flags & kUtfFlagName) width += 4;
  if (flags & kUtfFlagConstant) width += WidthOf(flags & kUtfTypeMask);
  return width;
}

bool UtfTable::ValuesEqual(const UtfValue& a, const UtfValue& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case kUtfUint8:
      return a.u8 == b.u8;
    case kUtfSint8:
      return a.s8 == b.s8;
    case kUtfUint16:
      return a.u16 == b.u16;
    case kUtfSint16:
      return a.s16 == b.s16;
    case kUtfUint32:
      return a.u32 == b.u32;
    case kUtfSint32:
      return a.s32 == b.s32;
    case kUtfUint64:
      return a.u64 == b.u64;
    case kUtfSint64:
      return a.s64 == b.s64;
    case kUtfFloat32:
      return a.f32 == b.f32;
    case kUtfFloat64:
      return a.f64 == b.f64;
    case kUtfString:
      if (a.string == nullptr || b.string == nullptr) return a.string == b.string;
      return std::strcmp(a.string, b.string) == 0;
    case kUtfVLData:
      return a.data.data == b.data.data && a.data.size == b.data.size;
    case kUtfGuid:
      return a.guid.high == b.guid.high && a.guid.low == b.guid.low;
    default:
      return true;
  }
}

void UtfTable::PrintValue(const UtfValue& value) {
  switch (value.type) {
    case kUtfUint8:
      std::printf("%d", value.u8);
      break;
    case kUtfSint8:
      std::printf("%d", value.s8);
      break;
    case kUtfUint16:
      std::printf("%d", value.u16);
      break;
    case kUtfSint16:
      std::printf("%d", value.s16);
      break;
    case kUtfUint32:
      std::printf("%d", static_cast<int32_t>(value.u32));
      break;
    case kUtfSint32:
      std::printf("%d", value.s32);
      break;
    case kUtfUint64:
      std::printf("%lld", static_cast<long long>(value.u64));
      break;
    case kUtfSint64:
      std::printf("%lld", static_cast<long long>(value.s64));
      break;
    case kUtfFloat32:
      std::printf("%f", static_cast<double>(value.f32));
      break;
    case kUtfFloat64:
      std::printf("%lf", value.f64);
      break;
    case kUtfString:
      std::printf("%s", value.string != nullptr ? value.string : "(null)");
      break;
    case kUtfVLData:
      std::printf("%08x:%08x", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value.data.data)), value.data.size);
      break;
    case kUtfGuid: {
      const uint64_t h = value.guid.high;
      const uint64_t l = value.guid.low;
      std::printf("%08x-%04x-%04x-%04x-%04x%08x", static_cast<uint32_t>(h >> 32),
                  static_cast<uint32_t>((h >> 16) & 0xFFFF), static_cast<uint32_t>(h & 0xFFFF),
                  static_cast<uint32_t>(l >> 48), static_cast<uint32_t>((l >> 32) & 0xFFFF), static_cast<uint32_t>(l));
      break;
    }
    default:
      std::printf("%s", kNotDefined);
      break;
  }
}

// --- IndexedUtfTable -------------------------------------------------------------

IndexedUtfTable* IndexedUtfTable::Init(IndexedUtfTable* view, uint8_t* bytes, size_t length, uint16_t max_columns,
                                       uint16_t* row_offsets, uint16_t* constant_offsets, uint8_t* types) {
  if (view == nullptr || bytes == nullptr || length < kUtfHeaderSize) return nullptr;
  const uint32_t size = ReadBe32(bytes + 4);
  if (size + 8ull > length || size + 8ull < kUtfHeaderSize) return nullptr;
  uint8_t* base = bytes + 8;
  const uint16_t rows_offset = ReadBe16(base + 2);
  const uint32_t string_pool = ReadBe32(base + 4);
  const uint32_t data_pool = ReadBe32(base + 8);
  const uint16_t column_count = ReadBe16(base + 16);
  if (column_count > max_columns) {
    CriErrorReport("E2010090700B:The number of Field exceeds the number of MAX Field.");
    return nullptr;
  }
  if (rows_offset > size || string_pool > size || data_pool > size) return nullptr;
  view->base = base;
  view->rows = base + rows_offset;
  view->string_pool = base + string_pool;
  view->data_pool = base + data_pool;
  view->row_count = ReadBe32(base + 20);
  view->column_count = column_count;
  view->row_width = ReadBe16(base + 18);
  view->row_offsets = row_offsets;
  view->constant_offsets = constant_offsets;
  view->types = types;
  view->string_limit = StringLimit(base, size, string_pool);
  view->data_limit = size - data_pool;
  view->table_size = size;

  uint64_t at = kUtfHeaderSize - 8;
  uint32_t running = 0;
  uint32_t extent = 0;
  for (uint32_t i = 0; i < column_count; ++i) {
    if (at + 1 > size) return nullptr;
    const uint8_t flags = base[at];
    const uint32_t width = static_cast<uint32_t>(WidthOf(flags & kUtfTypeMask));
    types[i] = flags & kUtfTypeMask;
    at += (flags & kUtfFlagName) ? 5 : 1;
    if (flags & kUtfFlagConstant) {
      // Constant offsets are 16-bit and count from byte 8.
      if (at + width > size || at > 0xFFFF) return nullptr;
      constant_offsets[i] = static_cast<uint16_t>(at);
      row_offsets[i] = kNotInRow;
      at += width;
    } else {
      constant_offsets[i] = 0;
      if (flags & kUtfFlagPerRow) {
        if (running + width >= kNotInRow) return nullptr;
        row_offsets[i] = static_cast<uint16_t>(running);
        running += width;
        extent = running;
      } else {
        row_offsets[i] = kNotInRow;
      }
    }
  }
  if (at > size) return nullptr;
  if (extent == 0 || view->row_width == 0) {
    // Rows that take no bytes of their own can be claimed in any number. The
    // tables read this way name their rows with 16-bit indexes, so no more are
    // ever reached; a larger count would only make every walk over the rows long.
    if (view->row_count > kIndexedUtfMaxRows) view->row_count = kIndexedUtfMaxRows;
  } else if (view->row_count > 0) {
    const uint64_t last = rows_offset + static_cast<uint64_t>(view->row_count - 1) * view->row_width;
    if (last + extent > size) return nullptr;
  }
  return view;
}

const uint8_t* IndexedUtfTable::_Cell(uint32_t row, uint32_t column) const {
  if (column >= column_count) return nullptr;
  if (constant_offsets[column] != 0) return base + constant_offsets[column];
  if (row_offsets[column] == kNotInRow || row >= row_count) return nullptr;
  return rows + static_cast<uint64_t>(row) * row_width + row_offsets[column];
}

uint8_t IndexedUtfTable::GetUint8(uint32_t row, uint32_t column) const {
  const uint8_t* cell = _Cell(row, column);
  return cell != nullptr && cell + 1 <= base + table_size ? cell[0] : 0;
}

uint16_t IndexedUtfTable::GetUint16(uint32_t row, uint32_t column) const {
  const uint8_t* cell = _Cell(row, column);
  return cell != nullptr && cell + 2 <= base + table_size ? ReadBe16(cell) : 0;
}

uint32_t IndexedUtfTable::GetUint32(uint32_t row, uint32_t column) const {
  const uint8_t* cell = _Cell(row, column);
  return cell != nullptr && cell + 4 <= base + table_size ? ReadBe32(cell) : 0;
}

float IndexedUtfTable::GetFloat32(uint32_t row, uint32_t column) const {
  const uint32_t bits = GetUint32(row, column);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

const char* IndexedUtfTable::GetString(uint32_t row, uint32_t column) const {
  const uint8_t* cell = _Cell(row, column);
  if (cell == nullptr || cell + 4 > base + table_size) return nullptr;
  const uint32_t offset = ReadBe32(cell);
  return offset < string_limit ? reinterpret_cast<const char*>(string_pool + offset) : nullptr;
}

const uint8_t* IndexedUtfTable::GetData(uint32_t row, uint32_t column, uint32_t* size) const {
  const uint8_t* cell = _Cell(row, column);
  if (size != nullptr) *size = 0;
  if (cell == nullptr || cell + 8 > base + table_size) return nullptr;
  const uint32_t offset = ReadBe32(cell);
  const uint32_t length = ReadBe32(cell + 4);
  if (static_cast<uint64_t>(offset) + length > data_limit) return nullptr;
  if (size != nullptr) *size = length;
  return data_pool + offset;
}

int32_t IndexedUtfTable::GetIndex(uint32_t row, uint32_t column) const {
  if (column >= column_count) return -1;
  if (types[column] == kUtfUint16) {
    const uint16_t value = GetUint16(row, column);
    return value == 0xFFFF ? -1 : value;
  }
  if (types[column] == kUtfUint32) return static_cast<int32_t>(GetUint32(row, column));
  return -1;
}

namespace {

uint8_t* WritableCell(IndexedUtfTable* view, uint32_t row, uint32_t column, uint32_t width) {
  if (column >= view->column_count || row >= view->row_count || view->row_offsets[column] == 0xFFFF) {
    return nullptr;
  }
  uint8_t* cell = view->rows + static_cast<uint64_t>(row) * view->row_width + view->row_offsets[column];
  return cell + width <= view->base + view->table_size ? cell : nullptr;
}

}  // namespace

void IndexedUtfTable::SetUint8(uint32_t row, uint32_t column, uint8_t value) {
  if (uint8_t* cell = WritableCell(this, row, column, 1)) cell[0] = value;
}

void IndexedUtfTable::SetUint16(uint32_t row, uint32_t column, uint16_t value) {
  if (uint8_t* cell = WritableCell(this, row, column, 2)) {
    cell[0] = static_cast<uint8_t>(value >> 8);
    cell[1] = static_cast<uint8_t>(value);
  }
}

void IndexedUtfTable::SetFloat32(uint32_t row, uint32_t column, float value) {
  if (uint8_t* cell = WritableCell(this, row, column, 4)) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    cell[0] = static_cast<uint8_t>(bits >> 24);
    cell[1] = static_cast<uint8_t>(bits >> 16);
    cell[2] = static_cast<uint8_t>(bits >> 8);
    cell[3] = static_cast<uint8_t>(bits);
  }
}

bool UtfWorkAreaApart(const IndexedUtfTable& table, const uint8_t* file_start, const uint8_t* area, uint32_t size,
                      uint32_t own_column) {
  if (area < table.data_pool && area + size > file_start) return false;  // over the rows and strings
  for (uint32_t c = 0; c < table.column_count; ++c) {
    if (c == own_column || table.types[c] != kUtfVLData) continue;
    uint32_t block_size = 0;
    const uint8_t* block = table.GetData(0, c, &block_size);
    if (block == nullptr || block_size == 0) continue;
    if (area < block + block_size && block < area + size) return false;
  }
  return true;
}
