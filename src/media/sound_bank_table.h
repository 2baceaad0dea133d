#pragma once
// "SeBank.dat": for each sound-effect bank name, the cue-sheet file that holds
// the bank, the package that holds the file, and the bank number it loads
// into (0-3, cue-sheet slots 3-6). The sound manager parses it from the
// resident data at start-up; the mode and chapter switches look banks up in it.
#include <cstdint>

#include "tables/table_class.h"

class SoundBankTable : public TableClass {
 public:
  static const TableClassInfo kInfo;
  static constexpr const char* kFileName = "SeBank.dat";
  static constexpr int32_t kBankCount = 4;
  static constexpr int32_t kFirstBankSheet = 3;  // bank n loads into cue-sheet slot 3 + n

  SoundBankTable() : TableClass(kInfo) {}

  // The row's values; -1 / null for a bank name without a row.
  int32_t GetBankNumber(const char* bank) const;
  const char* GetFileName(const char* bank) const;
  const char* GetPackageName(const char* bank) const;
  // The cue-sheet slot of the bank: -1 without a row or for a number outside 0-3.
  int32_t GetSheetSlot(const char* bank) const;
};
