#pragma once
// The nineteen resource-name tables through which story commands turn the
// names of a script into numbers: one data table per kind (backgrounds, BGM,
// cameras, characters, ...), each row a label, a short kind text ("WAK",
// "SPW", "MAP", ...) and a 16-bit number.
//
// A lookup answers with an optional WrdLabel: a name that the table (or no
// table) holds is a "not found" the caller must handle, never a row that
// later code reads through.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "tables/table_class.h"

enum WrdLabelKind : int32_t {
  kWrdLabelBg = 0,
  kWrdLabelBgm = 1,
  kWrdLabelCamera = 2,
  kWrdLabelChara = 3,
  kWrdLabelCommand = 4,
  kWrdLabelCutIn = 5,
  kWrdLabelFileName = 6,
  kWrdLabelFlash = 7,
  kWrdLabelFlag = 8,
  kWrdLabelJingle = 9,
  kWrdLabelMap = 10,
  kWrdLabelMode = 11,
  kWrdLabelMovie = 12,
  kWrdLabelParam = 13,
  kWrdLabelSpecialWork = 14,
  kWrdLabelWork = 15,
  kWrdLabelSe = 16,
  kWrdLabelSoundParam = 17,
  kWrdLabelVoice = 18,
  kWrdLabelKindCount = 19,
};

// "bg_label.dat" ... "voice_label.dat"; null outside 0-18.
const char* WrdLabelTableFileName(int32_t kind);

// One row found: the texts point into the table's image.
struct WrdLabel {
  int32_t table_kind;  // 0-18
  int32_t row;         // the row's index in its table
  const char* name;    // the label column
  const char* kind;    // the kind column ("" when the file lacks it)
  uint16_t number;     // the No column (0 when the file lacks it)
};

class WrdScriptLabelTbl : public TableClass {
 public:
  enum Slot : int32_t { kSlotLabel = 0, kSlotKind = 1, kSlotNumber = 2 };
  static const TableClassInfo kInfo;

  WrdScriptLabelTbl() : TableClass(kInfo) {}

  static const char* GetName(const DataTableRow& row) { return row.GetString(kSlotLabel); }
  static const char* GetKind(const DataTableRow& row) { return row.GetString(kSlotKind); }
  static uint16_t GetNumber(const DataTableRow& row) { return row.GetU16(kSlotNumber); }

  // The row of that label (null or unknown name, empty table: nothing).
  std::optional<WrdLabel> Find(const char* name) const;
  // The first row in table order whose kind text and number equal these.
  std::optional<WrdLabel> FindByKindAndNumber(const char* kind, uint16_t number) const;

 private:
  std::optional<WrdLabel> _Label(const DataTableRow& row) const;
};
