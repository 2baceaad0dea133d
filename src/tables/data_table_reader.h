#pragma once
// An index-free reader of a ".dat" image (see data_table.h for the layout):
// single values by column name out of one current row, walking the
// descriptors and pools on every call. For the few values of small files
// (course files); anything read often belongs in a DataTable.
#include <cstddef>
#include <cstdint>

class DataTableReader {
 public:
  // Reads the header, finds the rows and the two pools and selects the first
  // row. False (with a log line, the reader left detached) when the image is
  // null or its descriptors, rows or pool counts do not lie inside `size`.
  bool Attach(const void* image, size_t size);
  bool IsAttached() const { return image_ != nullptr; }

  // Makes row `row` the current one; false when it does not exist.
  bool SelectRow(uint32_t row);

  // The byte offset of the first column of that exact name; 0 with the
  // not-found flag set when there is none.
  uint32_t FindColumn(const char* name);
  // Set by the last column search: tells an absent column from a stored 0.
  bool IsNotFound() const { return not_found_ != 0; }

  // Element `element` of the named column in the current row; 0 (or null)
  // when the column is absent or the element lies beyond the row.
  uint8_t GetU8(const char* column, int32_t element = 0);
  uint16_t GetU16(const char* column, int32_t element = 0);
  uint32_t GetU32(const char* column, int32_t element = 0);
  float GetF32(const char* column, int32_t element = 0);
  double GetF64(const char* column, int32_t element = 0);
  // The pool string whose number is the u16 at that place; null when the
  // column is absent or the number lies beyond the pool.
  const char* GetString(const char* column, int32_t element = 0);
  const char16_t* GetWideString(const char* column, int32_t element = 0);

  uint32_t GetRowCount() const { return row_count_; }
  uint32_t GetColumnCount() const { return column_count_; }
  uint32_t GetRowSize() const { return row_size_; }
  uint32_t GetStringCount() const { return string_count_; }
  uint32_t GetWideStringCount() const { return wide_string_count_; }

 private:
  const uint8_t* _Element(const char* column, int32_t element, uint32_t size);

  uint32_t row_count_ = 0;
  uint32_t column_count_ = 0;
  uint32_t row_size_ = 0;
  uint32_t string_count_ = 0;
  uint32_t wide_string_count_ = 0;
  const uint8_t* columns_ = nullptr;
  const uint8_t* row_base_ = nullptr;
  const uint8_t* string_pool_ = nullptr;
  const uint8_t* wide_pool_ = nullptr;
  const uint8_t* row_ = nullptr;
  int32_t not_found_ = 0;
  const uint8_t* image_ = nullptr;
  size_t size_ = 0;
};
