#include "tables/data_table.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "tables/data_table_row.h"
#include "kernel/byte_order.h"
#include "kernel/string_hash.h"
#include "kernel/heap.h"
#include "kernel/log.h"

namespace {

constexpr int32_t kIndexHeap = 1;  // "Kernel"
constexpr size_t kHeaderSize = 12;
constexpr size_t kMinDescriptorSize = 4;  // two terminators and the count
// Smaller ranges (and ranges of one hash) leave the hash partitioning.
constexpr uint32_t kSelectionThreshold = 32;

struct TypeEntry {
  const char* name;
  DataColumnType type;
  int32_t size;
};

constexpr TypeEntry kTypes[] = {
    {"s8", kDataTypeS8, 1},       {"u8", kDataTypeU8, 1},       {"s16", kDataTypeS16, 2},
    {"u16", kDataTypeU16, 2},     {"s32", kDataTypeS32, 4},     {"u32", kDataTypeU32, 4},
    {"f32", kDataTypeF32, 4},     {"f64", kDataTypeF64, 8},     {"LABEL", kDataTypeLabel, 2},
    {"REFER", kDataTypeRefer, 2}, {"ASCII", kDataTypeAscii, 2}, {"UTF16", kDataTypeUtf16, 2},
};

uint64_t AlignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// Byte order of label texts: unsigned bytes, a null text after every other.
int CompareText(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return (a == nullptr) - (b == nullptr);
  return std::strcmp(a, b);
}

// Sorts row numbers by the label they carry at one row offset.
struct LabelSorter {
  const uint8_t* row_base;
  uint32_t row_size;
  uint32_t offset;
  const DataString* strings;

  const DataString& Key(uint32_t row) const {
    return strings[ReadLe16(row_base + static_cast<size_t>(row) * row_size + offset)];
  }
  bool Less(uint32_t a, uint32_t b) const {
    const DataString& ka = Key(a);
    const DataString& kb = Key(b);
    if (ka.hash != kb.hash) return ka.hash < kb.hash;
    return CompareText(ka.text, kb.text) < 0;
  }

  void SelectionSort(uint32_t* rows, uint32_t count) const {
    for (uint32_t i = 0; i + 1 < count; ++i) {
      uint32_t best = i;
      for (uint32_t j = i + 1; j < count; ++j) {
        if (Less(rows[j], rows[best])) best = j;
      }
      std::swap(rows[i], rows[best]);
    }
  }

  // Partitions by hash until a range is small or holds a single hash; each level
  // halves the possible hash range, so the recursion stays within 33 levels.
  void Sort(uint32_t* rows, uint32_t count, uint32_t low, uint32_t high) const {
    while (count >= kSelectionThreshold && low != high) {
      const uint32_t split = low + (high - low) / 2 + 1;
      uint32_t lowMin = UINT32_MAX, lowMax = 0, highMin = UINT32_MAX, highMax = 0;
      uint32_t i = 0, j = count;
      for (;;) {
        while (i < j) {
          const uint32_t h = Key(rows[i]).hash;
          if (h >= split) break;
          lowMin = std::min(lowMin, h);
          lowMax = std::max(lowMax, h);
          ++i;
        }
        while (i < j) {
          const uint32_t h = Key(rows[j - 1]).hash;
          if (h < split) break;
          highMin = std::min(highMin, h);
          highMax = std::max(highMax, h);
          --j;
        }
        if (i >= j) break;
        std::swap(rows[i], rows[j - 1]);
      }
      if (i > 0) Sort(rows, i, lowMin, lowMax);
      rows += i;
      count -= i;
      low = highMin;
      high = highMax;
    }
    if (count < kSelectionThreshold) {
      SelectionSort(rows, count);
    } else {
      // A large range of one hash: ordered by text in place, without the
      // quadratic cost a selection sort would have on a crafted file.
      std::sort(rows, rows + count, [this](uint32_t a, uint32_t b) { return Less(a, b); });
    }
  }
};

}  // namespace

DataColumnType DataColumnTypeFromName(const char* typeName) {
  if (typeName == nullptr) return kDataTypeOther;
  for (const TypeEntry& entry : kTypes) {
    if (std::strcmp(entry.name, typeName) == 0) return entry.type;
  }
  return kDataTypeOther;
}

int32_t DataColumnElementSize(DataColumnType type) {
  for (const TypeEntry& entry : kTypes) {
    if (entry.type == type) return entry.size;
  }
  return 2;
}

const char* DataColumnTypeName(DataColumnType type) {
  for (const TypeEntry& entry : kTypes) {
    if (entry.type == type) return entry.name;
  }
  return nullptr;
}

// The checked walk over an image; fills the table only once all of it is known
// to lie inside the image.
struct DataTableParser {
  // Null: a refusal is logged; else it is handed back here.
  const char** reason_out = nullptr;

  bool Fail(const char* reason) const {
    if (reason_out != nullptr) {
      *reason_out = reason;
    } else {
      KtLog(KtLogLevel::kError, "DataTable: refused image: %s", reason);
    }
    return false;
  }

  // The end of the zero-terminated string at `pos` (the terminator's offset),
  // or 0 when it runs past the image.
  static size_t StringEnd(const uint8_t* image, size_t size, size_t pos) {
    if (pos >= size) return 0;
    const void* nul = std::memchr(image + pos, 0, size - pos);
    return nul == nullptr ? 0 : static_cast<size_t>(static_cast<const uint8_t*>(nul) - image);
  }

  bool Parse(DataTable& table, const uint8_t* image, size_t size) const {
    if (size < kHeaderSize) return Fail("header cut short");
    const uint32_t rowCount = ReadLe32(image + 0);
    const uint32_t rowSize = ReadLe32(image + 4);
    const uint32_t columnCount = ReadLe32(image + 8);
    if (columnCount > (size - kHeaderSize) / kMinDescriptorSize) return Fail("column count beyond the image");

    // First pass: the descriptors lie in the image, the columns fit in a row.
    size_t pos = kHeaderSize;
    uint64_t columnBytes = 0;
    uint64_t labelCount = 0;
    for (uint32_t c = 0; c < columnCount; ++c) {
      const size_t nameEnd = StringEnd(image, size, pos);
      if (nameEnd == 0) return Fail("column name cut short");
      const size_t typeEnd = StringEnd(image, size, nameEnd + 1);
      if (typeEnd == 0 || typeEnd + 3 > size) return Fail("column type or count cut short");
      const DataColumnType type = DataColumnTypeFromName(reinterpret_cast<const char*>(image + nameEnd + 1));
      const uint32_t count = ReadLe16(image + typeEnd + 1);
      columnBytes += static_cast<uint64_t>(count) * DataColumnElementSize(type);
      if (type == kDataTypeLabel) labelCount += count;
      pos = typeEnd + 3;
    }
    if (columnBytes > rowSize) return Fail("columns do not fit in the row size");
    if (rowCount > 0 && rowSize == 0) return Fail("rows of size 0");

    // Rows, then the two pool counts.
    const uint64_t rowBase = AlignUp(pos, 16);
    if (rowBase > size) return Fail("rows cut short");
    if (rowSize != 0 && rowCount > (size - rowBase) / rowSize) return Fail("rows cut short");
    const uint64_t rowsEnd = rowBase + static_cast<uint64_t>(rowCount) * rowSize;
    if (rowsEnd + 4 > size) return Fail("string pool counts cut short");
    const uint32_t stringCount = ReadLe16(image + rowsEnd);
    const uint32_t wideCount = ReadLe16(image + rowsEnd + 2);

    // Pools: every string terminated inside the image.
    size_t poolPos = rowsEnd + 4;
    const size_t stringPool = poolPos;
    for (uint32_t s = 0; s < stringCount; ++s) {
      const size_t end = StringEnd(image, size, poolPos);
      if (end == 0) return Fail("8-bit string pool cut short");
      poolPos = end + 1;
    }
    const size_t widePool = AlignUp(poolPos, 2);
    poolPos = widePool;
    for (uint32_t s = 0; s < wideCount; ++s) {
      for (;;) {
        if (poolPos + 2 > size) return Fail("UTF-16 string pool cut short");
        const uint16_t unit = ReadLe16(image + poolPos);
        poolPos += 2;
        if (unit == 0) break;
      }
    }

    // One block: columns, strings, UTF-16 pointers, label headers, row numbers.
    // Every label element is 2 bytes of a row, so labels × rows stays within
    // half the image and cannot overflow.
    const uint64_t columnsBytes = AlignUp(uint64_t{columnCount} * sizeof(DataColumn), 16);
    const uint64_t stringsBytes = AlignUp(uint64_t{stringCount} * sizeof(DataString), 16);
    const uint64_t widesBytes = AlignUp(uint64_t{wideCount} * sizeof(const char16_t*), 16);
    const uint64_t labelsBytes = AlignUp(labelCount * sizeof(LabelIndex), 16);
    const uint64_t rowNumbersBytes = AlignUp(labelCount * rowCount * sizeof(uint32_t), 16);
    const uint64_t blockBytes = std::max<uint64_t>(columnsBytes + stringsBytes + widesBytes + labelsBytes + rowNumbersBytes, 16);
    uint8_t* block = static_cast<uint8_t*>(KtHeapAlloc(kIndexHeap, blockBytes, 16, kKtHeapFront));
    if (block == nullptr) return Fail("no memory for the index block");

    DataColumn* columns = reinterpret_cast<DataColumn*>(block);
    DataString* strings = reinterpret_cast<DataString*>(block + columnsBytes);
    const char16_t** wides = reinterpret_cast<const char16_t**>(block + columnsBytes + stringsBytes);
    LabelIndex* labels = reinterpret_cast<LabelIndex*>(block + columnsBytes + stringsBytes + widesBytes);
    uint32_t* rowNumbers = reinterpret_cast<uint32_t*>(block + columnsBytes + stringsBytes + widesBytes + labelsBytes);

    // Second pass: the column records.
    pos = kHeaderSize;
    uint32_t offset = 0;
    for (uint32_t c = 0; c < columnCount; ++c) {
      DataColumn& column = columns[c];
      column.name = reinterpret_cast<const char*>(image + pos);
      pos += std::strlen(column.name) + 1;
      column.type_name = reinterpret_cast<const char*>(image + pos);
      pos += std::strlen(column.type_name) + 1;
      column.count = ReadLe16(image + pos);
      pos += 2;
      column.offset = static_cast<int32_t>(offset);
      offset += static_cast<uint32_t>(column.count) * DataColumnElementSize(DataColumnTypeFromName(column.type_name));
    }

    poolPos = stringPool;
    for (uint32_t s = 0; s < stringCount; ++s) {
      const char* text = reinterpret_cast<const char*>(image + poolPos);
      const size_t length = std::strlen(text);
      strings[s].hash = KtStringHash(text, length);
      strings[s].text = text;
      poolPos += length + 1;
    }
    poolPos = widePool;
    for (uint32_t s = 0; s < wideCount; ++s) {
      wides[s] = reinterpret_cast<const char16_t*>(image + poolPos);
      while (ReadLe16(image + poolPos) != 0) poolPos += 2;
      poolPos += 2;
    }

    // Label indexes, one per LABEL element; every label must name a pool string.
    const uint8_t* rows = image + rowBase;
    uint32_t label = 0;
    for (uint32_t c = 0; c < columnCount; ++c) {
      if (DataColumnTypeFromName(columns[c].type_name) != kDataTypeLabel) continue;
      for (int32_t m = 0; m < columns[c].count; ++m, ++label) {
        LabelIndex& index = labels[label];
        index.offset = static_cast<uint32_t>(columns[c].offset + 2 * m);
        index.rows = rowNumbers + static_cast<size_t>(label) * rowCount;
        for (uint32_t r = 0; r < rowCount; ++r) {
          if (ReadLe16(rows + static_cast<size_t>(r) * rowSize + index.offset) >= stringCount) {
            KtHeapFree(block);
            return Fail("label beyond the 8-bit string pool");
          }
          index.rows[r] = r;
        }
        const LabelSorter sorter{rows, rowSize, index.offset, strings};
        sorter.Sort(index.rows, rowCount, 0, UINT32_MAX);
      }
    }

    table.index_block_ = block;
    table.row_count_ = rowCount;
    table.column_count_ = columnCount;
    table.row_size_ = rowSize;
    table.string_count_ = stringCount;
    table.wide_string_count_ = wideCount;
    table.label_count_ = static_cast<uint32_t>(labelCount);
    table.row_base_ = rows;
    table.columns_ = columns;
    table.strings_ = strings;
    table.wide_strings_ = wides;
    table.label_indexes_ = labels;
    return true;
  }
};

DataTable::~DataTable() { KtHeapFree(index_block_); }

int32_t DataTable::SlotOffset(int32_t) const { return -1; }

bool DataTable::Parse(const void* image, size_t size) { return Parse(image, size, nullptr); }

bool DataTable::Parse(const void* image, size_t size, const char** reason) {
  if (image == nullptr) {
    if (reason != nullptr) *reason = "no image";
    return false;
  }
  if (index_block_ != nullptr || row_base_ != nullptr) Unload();
  row_count_ = column_count_ = row_size_ = string_count_ = wide_string_count_ = label_count_ = 0;
  const DataTableParser parser{reason};
  return parser.Parse(*this, static_cast<const uint8_t*>(image), size);
}

void DataTable::Unload() {
  KtHeapFree(index_block_);
  index_block_ = nullptr;
  row_base_ = nullptr;
  columns_ = nullptr;
  strings_ = nullptr;
  wide_strings_ = nullptr;
  label_indexes_ = nullptr;
}

bool DataTable::ResolveColumns(int32_t* slotTable, size_t slotCount, const DataColumnBinding* list) const {
  bool all = true;
  if (slotTable == nullptr || list == nullptr) return false;
  // An empty table (its file missing or refused, already logged) has none of the columns.
  const bool quiet = columns_ == nullptr;
  for (; list->name != nullptr && list->name[0] != '\0'; ++list) {
    const int32_t offset = GetColumnOffset(list->name);
    if (list->slot < 0 || static_cast<size_t>(list->slot) >= slotCount) {
      KtLog(KtLogLevel::kError, "DataTable: slot %d of column \"%s\" is outside the slot table", list->slot, list->name);
      all = false;
      continue;
    }
    slotTable[list->slot] = offset;
    if (offset < 0) {
      if (!quiet) KtLog(KtLogLevel::kError, "DataTable: no column \"%s\"", list->name);
      all = false;
    }
  }
  return all;
}

const DataColumn* DataTable::FindColumn(const char* name) const {
  if (name == nullptr || columns_ == nullptr) return nullptr;
  for (uint32_t c = 0; c < column_count_; ++c) {
    if (std::strcmp(columns_[c].name, name) == 0) return &columns_[c];
  }
  return nullptr;
}

int32_t DataTable::GetColumnOffset(const char* name) const {
  const DataColumn* column = FindColumn(name);
  return column == nullptr ? -1 : column->offset;
}

const LabelIndex* DataTable::GetLabelIndex(const char* columnName, int32_t element) const {
  if (columnName == nullptr || columns_ == nullptr) return nullptr;
  uint32_t passed = 0;
  for (uint32_t c = 0; c < column_count_; ++c) {
    const DataColumn& column = columns_[c];
    if (DataColumnTypeFromName(column.type_name) != kDataTypeLabel) continue;
    if (std::strcmp(column.name, columnName) == 0) {
      // An element beyond the column would be another column's index.
      if (element < 0 || element >= column.count) return nullptr;
      return &label_indexes_[passed + static_cast<uint32_t>(element)];
    }
    passed += static_cast<uint32_t>(column.count);
  }
  return nullptr;
}

const uint8_t* DataTable::FindRowByLabel(const char* label, const LabelIndex* index) const {
  if (label == nullptr || index == nullptr || row_base_ == nullptr || row_count_ == 0) return nullptr;
  if (index < label_indexes_ || index >= label_indexes_ + label_count_) return nullptr;
  const uint32_t hash = KtStringHash(label, std::strlen(label));
  uint32_t low = 0, high = row_count_;
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    const uint8_t* row = row_base_ + static_cast<size_t>(index->rows[middle]) * row_size_;
    const DataString& key = strings_[ReadLe16(row + index->offset)];
    int order;
    if (key.hash != hash) {
      order = key.hash < hash ? -1 : 1;
    } else {
      order = CompareText(key.text, label);
    }
    if (order == 0) return row;
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return nullptr;
}

int32_t DataTable::FindStringIndex(const char* text) const {
  if (text == nullptr || strings_ == nullptr) return -1;
  const uint32_t hash = KtStringHash(text, std::strlen(text));
  for (uint32_t s = 0; s < string_count_; ++s) {
    if (strings_[s].hash == hash && std::strcmp(strings_[s].text, text) == 0) return static_cast<int32_t>(s);
  }
  return -1;
}

const uint8_t* DataTable::GetRow(uint32_t row) const {
  if (row_base_ == nullptr || row >= row_count_) return nullptr;
  return row_base_ + static_cast<size_t>(row) * row_size_;
}

const uint8_t* DataTable::GetRowEnd() const {
  if (row_base_ == nullptr) return nullptr;
  return row_base_ + static_cast<size_t>(row_count_) * row_size_;
}

const DataColumn* DataTable::GetColumn(uint32_t column) const {
  return columns_ != nullptr && column < column_count_ ? &columns_[column] : nullptr;
}

const DataString* DataTable::GetStringRecord(uint32_t index) const {
  return strings_ != nullptr && index < string_count_ ? &strings_[index] : nullptr;
}

const char* DataTable::GetString(uint32_t index) const {
  const DataString* record = GetStringRecord(index);
  return record == nullptr ? nullptr : record->text;
}

const char16_t* DataTable::GetWideString(uint32_t index) const {
  return wide_strings_ != nullptr && index < wide_string_count_ ? wide_strings_[index] : nullptr;
}

DataTableRow DataTable::FirstRow() const { return DataTableRow::First(this); }
