#pragma once
// "se_checker.dat" of the checker package: one row per sound-effect cue the
// sound designers check, "ファイル名" the cue name (the row label) and
// "説明" a description (UTF-16 or 8-bit text).
#include <cstddef>
#include <cstdint>

#include "tables/data_table.h"

class SeCheckerTable : public DataTable {
 public:
  static constexpr const char* kFileName = "se_checker.dat";
  static constexpr const char* kNameColumn = "ファイル名";
  static constexpr const char* kDescriptionColumn = "説明";

  // Parses the image (which must stay in memory while the table is full);
  // false, logged, when it is no data table or has no cue-name column. A
  // missing description column leaves every description null.
  bool Parse(const void* image, size_t size);
  int32_t GetCount() const { return IsLoaded() && name_ != nullptr ? static_cast<int32_t>(GetRowCount()) : 0; }
  // Null outside the rows.
  const char* GetName(int32_t row) const;
  const char16_t* GetWideDescription(int32_t row) const;
  const char* GetNarrowDescription(int32_t row) const;

 private:
  const char* _Narrow(const DataColumn* column, int32_t row) const;

  const DataColumn* name_ = nullptr;
  const DataColumn* description_ = nullptr;
};
