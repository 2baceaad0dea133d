#pragma once
// Builds "@UTF" tables: named or unnamed columns of every value type, stored per
// row, held once as a constant, or absent; a shared string pool and a data pool.
// A VLData cell can hold another built table, which is how tables nest.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "formats/utf_table.h"

enum class UtfStorage : uint8_t {
  kPerRow,    // a value in every row
  kConstant,  // one value for all rows, in the descriptor
  kAbsent,    // neither: reads as the zero value
};

// One value to write. Integers and floats of any type take the bits they need.
struct UtfCell {
  uint64_t bits = 0;  // integers; float/double bit patterns
  bool has_text = false;
  std::string text;           // String (has_text false: offset 0, null to the reader)
  std::vector<uint8_t> data;  // VLData
  UtfGuid guid{};

  static UtfCell Uint(uint64_t value);
  static UtfCell Sint(int64_t value);
  static UtfCell Float32(float value);
  static UtfCell Float64(double value);
  static UtfCell Text(const std::string& value);
  static UtfCell NullText();
  static UtfCell Data(std::vector<uint8_t> value);
  static UtfCell Guid(uint64_t high, uint64_t low);
};

class UtfWriter {
 public:
  explicit UtfWriter(std::string table_name);

  // Returns the column's index. A null name gives an unnamed column (no name field).
  int32_t AddColumn(const char* name, UtfType type, UtfStorage storage = UtfStorage::kPerRow);
  // Raw descriptor flags, for tables no well-formed writer would make (both
  // constant and per-row, undefined types). With the name bit and a null name
  // the name field holds offset 0.
  int32_t AddColumnWithFlags(const char* name, uint8_t flags);
  void SetConstant(int32_t column, const UtfCell& value);

  // Appends a row of zero values; returns its index.
  uint32_t AddRow();
  void Set(uint32_t row, int32_t column, const UtfCell& value);
  void SetUint(uint32_t row, int32_t column, uint64_t value) { Set(row, column, UtfCell::Uint(value)); }
  void SetSint(uint32_t row, int32_t column, int64_t value) { Set(row, column, UtfCell::Sint(value)); }
  void SetText(uint32_t row, int32_t column, const std::string& value) { Set(row, column, UtfCell::Text(value)); }
  void SetData(uint32_t row, int32_t column, std::vector<uint8_t> value) {
    Set(row, column, UtfCell::Data(std::move(value)));
  }

  // Byte 8 and the header flags (byte 9).
  void SetHeaderBytes(uint8_t byte8, uint8_t flags) {
    byte8_ = byte8;
    flags_ = flags;
  }
  // The string at pool offset 0 (what offset 0 reads as through the indexed view).
  void SetPoolFirstString(std::string text) { first_string_ = std::move(text); }

  uint32_t GetRowCount() const { return static_cast<uint32_t>(rows_.size()); }

  // The table bytes; false (and `error`) when the table cannot be laid out
  // (row or descriptor area beyond the format's 16-bit fields).
  bool Build(std::vector<uint8_t>* out, std::string* error = nullptr) const;

 private:
  struct Column {
    std::string name;
    bool named;
    uint8_t flags;
    UtfCell constant;
  };
  std::string table_name_;
  std::string first_string_;
  uint8_t byte8_ = 0;
  uint8_t flags_ = 0;
  std::vector<Column> columns_;
  std::vector<std::vector<UtfCell>> rows_;
};

// A table of unnamed columns of these types, for readers that go by column
// position (the sound banks' tables).
UtfWriter UtfUnnamedTable(const char* name, std::initializer_list<UtfType> types);
// Builds `table` into `out`; false with "table cannot be laid out: <why>" in `error`.
bool UtfBuildTable(const UtfWriter& table, std::vector<uint8_t>* out, std::string* error);
