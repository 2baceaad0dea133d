#pragma once
// "se_checker.dat" of the checker package: one row per sound-effect cue the
// sound designers check, "ファイル名" the cue name (the row label, 8-bit text)
// and "説明" a description (UTF-16 or 8-bit text).
#include <cstddef>
#include <cstdint>

#include "tables/table_class.h"

class SeCheckerTable : public TableClass {
 public:
  static const TableClassInfo kInfo;
  static constexpr const char* kFileName = "se_checker.dat";
  static constexpr const char* kNameColumn = "ファイル名";
  static constexpr const char* kDescriptionColumn = "説明";

  SeCheckerTable() : TableClass(kInfo) {}

  // Loads the image (which must stay in memory while the table is full);
  // false, logged, with the table empty, when it is no data table or its
  // cue-name column is missing or not 8-bit text. A missing description
  // column leaves every description null.
  bool Load(const void* image, size_t size);
  // The rows; 0 while nothing is loaded.
  int32_t GetCount() const { return IsLoaded() ? static_cast<int32_t>(GetRowCount()) : 0; }
  // Null outside the rows.
  const char* GetName(int32_t row) const;
  // The description in its kind of text: the other kind is null.
  const char16_t* GetWideDescription(int32_t row) const;
  const char* GetNarrowDescription(int32_t row) const;

 private:
  // The description column's kind of text, found once by Load.
  bool wide_description_ = false;
  bool narrow_description_ = false;
};
