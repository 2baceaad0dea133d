#pragma once
// The anagram's answer: one table per stage, named by the stage row and read
// from the stage package, one row per character of the answer in reading
// order. A row whose pre-display text ("表示前") is empty has no answer slot
// and is never asked for; its letter still drifts on the field.
#include <cstdint>

#include "tables/data_table_row.h"
#include "tables/table_class.h"

class AnagramAnswerTable : public TableClass {
 public:
  enum Slot : int32_t {
    kCharacterSlot,   // "文字" (UTF16): its first unit is the letter to catch
    kPreDisplaySlot,  // "表示前" (UTF16): empty when the row needs no catching
    kXOffsetSlot,     // "X_Offset" (u16): the answer slot's place in the answer row
    kParametersSlot,  // "パラメータ" (8-bit text): rotation, mirroring
  };

  AnagramAnswerTable();
  static const TableClassInfo kInfo;

  // The rows to walk: the row count of a loaded table, else 0.
  uint32_t GetUsableRowCount() const { return IsLoaded() ? GetRowCount() : 0; }
};

// A row of the answer table: {table, row}. Reads of a null row, or of a column
// the file lacks, give 0.
class AnagramAnswerCursor : public DataTableRow {
 public:
  AnagramAnswerCursor() = default;
  // Row `index`, or a null row when the table is null or unloaded or the
  // index lies beyond its rows. Next() (inherited) steps to the following
  // row, and to a null row past the last.
  AnagramAnswerCursor(const AnagramAnswerTable* table, uint32_t index);

  // 1 when the first unit of "表示前" is 0; a row without that text (missing
  // column, null row) counts as empty too.
  uint32_t IsPreDisplayEmpty() const;
  // The first unit of "文字"; 0 when there is none.
  char16_t GetCharacter() const;
  // The whole "文字" text (null when there is none).
  const char16_t* GetCharacterText() const { return GetWideString(AnagramAnswerTable::kCharacterSlot); }
  uint16_t GetXOffset() const { return GetU16(AnagramAnswerTable::kXOffsetSlot); }
  // "パラメータ", "" when the row has none.
  const char* GetParameters() const;
  // -1 when the parameters hold "mirrorX" ("mirrorY"), else 1.
  float GetMirrorX() const;
  float GetMirrorY() const;
  // The degrees after "rotate(" in radians; 0 without it.
  float GetAngle() const;
  // The row may hand out the mascot item ("grimbaul" in its parameters).
  bool IsMascotRow() const;
};
