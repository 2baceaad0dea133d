#include "tables/data_table_reader.h"

#include <cstring>

#include "tables/data_table.h"
#include "kernel/byte_order.h"
#include "kernel/log.h"

namespace {

// Zero for an element that is not there.
template <typename T>
T ReadValue(const uint8_t* p) {
  return p != nullptr ? ReadLe<T>(p) : T{};
}

bool Refuse(const char* reason) {
  KtLog(KtLogLevel::kError, "DataTableReader: refused image: %s", reason);
  return false;
}

// Offset just past the terminator of the string at `pos`, or 0 when it runs past `size`.
size_t SkipString(const uint8_t* image, size_t size, size_t pos) {
  if (pos >= size) return 0;
  const void* nul = std::memchr(image + pos, 0, size - pos);
  return nul == nullptr ? 0 : static_cast<size_t>(static_cast<const uint8_t*>(nul) - image) + 1;
}

}  // namespace

bool DataTableReader::Attach(const void* image, size_t size) {
  *this = DataTableReader();
  if (image == nullptr) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(image);
  if (size < 12) return Refuse("header cut short");
  const uint32_t rowCount = ReadLe32(bytes);
  const uint32_t rowSize = ReadLe32(bytes + 4);
  const uint32_t columnCount = ReadLe32(bytes + 8);
  if (columnCount > (size - 12) / 4) return Refuse("column count beyond the image");
  size_t pos = 12;
  for (uint32_t c = 0; c < columnCount; ++c) {
    pos = SkipString(bytes, size, pos);
    if (pos != 0) pos = SkipString(bytes, size, pos);
    if (pos == 0 || pos + 2 > size) return Refuse("column descriptors cut short");
    pos += 2;
  }
  const size_t rowBase = (pos + 15) & ~size_t{15};
  if (rowBase > size || (rowSize != 0 && rowCount > (size - rowBase) / rowSize)) return Refuse("rows cut short");
  const size_t rowsEnd = rowBase + static_cast<size_t>(rowCount) * rowSize;
  if (rowsEnd + 4 > size) return Refuse("string pool counts cut short");
  const uint32_t stringCount = ReadLe16(bytes + rowsEnd);
  const uint32_t wideCount = ReadLe16(bytes + rowsEnd + 2);
  pos = rowsEnd + 4;
  for (uint32_t s = 0; s < stringCount; ++s) {
    pos = SkipString(bytes, size, pos);
    if (pos == 0) return Refuse("8-bit string pool cut short");
  }
  row_count_ = rowCount;
  row_size_ = rowSize;
  column_count_ = columnCount;
  string_count_ = stringCount;
  wide_string_count_ = wideCount;
  columns_ = bytes + 12;
  row_base_ = bytes + rowBase;
  string_pool_ = bytes + rowsEnd + 4;
  wide_pool_ = bytes + ((pos + 1) & ~size_t{1});
  row_ = row_base_;
  image_ = bytes;
  size_ = size;
  return true;
}

bool DataTableReader::SelectRow(uint32_t row) {
  if (image_ == nullptr || row >= row_count_) return false;
  row_ = row_base_ + static_cast<size_t>(row) * row_size_;
  return true;
}

uint32_t DataTableReader::FindColumn(const char* name) {
  not_found_ = 0;
  if (image_ != nullptr && name != nullptr) {
    // Attach checked that every descriptor is terminated inside the image.
    const char* p = reinterpret_cast<const char*>(columns_);
    uint64_t offset = 0;
    for (uint32_t c = 0; c < column_count_; ++c) {
      const char* columnName = p;
      const char* typeName = columnName + std::strlen(columnName) + 1;
      p = typeName + std::strlen(typeName) + 1;
      const uint16_t count = ReadLe16(reinterpret_cast<const uint8_t*>(p));
      p += 2;
      if (std::strcmp(columnName, name) == 0) return static_cast<uint32_t>(offset);
      offset += static_cast<uint64_t>(count) * DataColumnElementSize(DataColumnTypeFromName(typeName));
      if (offset > UINT32_MAX) break;
    }
  }
  not_found_ = 1;
  return 0;
}

const uint8_t* DataTableReader::_Element(const char* column, int32_t element, uint32_t size) {
  const uint32_t offset = FindColumn(column);
  if (not_found_ != 0 || element < 0 || row_count_ == 0) return nullptr;
  const uint64_t start = offset + static_cast<uint64_t>(element) * size;
  if (start + size > row_size_) return nullptr;
  return row_ + start;
}

uint8_t DataTableReader::GetU8(const char* column, int32_t element) {
  return ReadValue<uint8_t>(_Element(column, element, 1));
}
uint16_t DataTableReader::GetU16(const char* column, int32_t element) {
  return ReadValue<uint16_t>(_Element(column, element, 2));
}
uint32_t DataTableReader::GetU32(const char* column, int32_t element) {
  return ReadValue<uint32_t>(_Element(column, element, 4));
}
float DataTableReader::GetF32(const char* column, int32_t element) {
  return ReadValue<float>(_Element(column, element, 4));
}
double DataTableReader::GetF64(const char* column, int32_t element) {
  return ReadValue<double>(_Element(column, element, 8));
}

const char* DataTableReader::GetString(const char* column, int32_t element) {
  const uint8_t* p = _Element(column, element, 2);
  if (p == nullptr) return nullptr;
  const uint32_t number = ReadLe16(p);
  if (number >= string_count_) return nullptr;
  // Attach walked the whole pool, so every step stays inside the image.
  const char* text = reinterpret_cast<const char*>(string_pool_);
  for (uint32_t s = 0; s < number; ++s) text += std::strlen(text) + 1;
  return text;
}

const char16_t* DataTableReader::GetWideString(const char* column, int32_t element) {
  const uint8_t* p = _Element(column, element, 2);
  if (p == nullptr) return nullptr;
  const uint32_t number = ReadLe16(p);
  if (number >= wide_string_count_) return nullptr;
  // The UTF-16 pool is walked here, each string checked for its terminator.
  const size_t end = size_;
  size_t pos = static_cast<size_t>(wide_pool_ - image_);
  for (uint32_t s = 0;; ++s) {
    const size_t start = pos;
    for (;;) {
      if (pos + 2 > end) return nullptr;
      const uint16_t unit = ReadLe16(image_ + pos);
      pos += 2;
      if (unit == 0) break;
    }
    if (s == number) return reinterpret_cast<const char16_t*>(image_ + start);
  }
}
