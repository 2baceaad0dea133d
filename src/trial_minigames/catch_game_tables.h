#pragma once
// The catch kit's two tables: the key frames of a catch background and the
// spot's sizes and speeds. Fields are found by column name, so a file may
// order its columns freely; a column the file lacks reads as 0 and is named
// by TableClass::GetMissingColumn (and by `q7tool check`).
#include <cstdint>

#include "tables/data_table_row.h"
#include "tables/table_class.h"

// One row per key, in playing order; the table loops.
class CatchGameBgAnmTable : public TableClass {
 public:
  enum Slot : int32_t {
    kTimeSlot,          // "時間[frame]" (u16): length of the fade into this key
    kBasePictureSlot,   // "基本のＢＧ" (LABEL): base picture's name in the container
    kOverlayPictureSlot,  // "かぶせるＢＧ" (LABEL): overlay picture's name
    kOverlayAlphaSlot,  // "かぶせるα値（０～１）" (f32): overlay alpha at the key's end
  };

  CatchGameBgAnmTable();
  static const TableClassInfo kInfo;

  uint32_t GetUsableRowCount() const { return IsLoaded() ? GetRowCount() : 0; }
  // Row `index`, or a null row beyond the rows (or unloaded).
  DataTableRow RowAt(uint32_t index) const;
  static uint16_t GetTime(const DataTableRow& row) { return row.GetU16(kTimeSlot); }
  // The label texts, not their indexes: two rows naming one picture share a string.
  static const char* GetBasePicture(const DataTableRow& row) { return row.GetString(kBasePictureSlot); }
  static const char* GetOverlayPicture(const DataTableRow& row) { return row.GetString(kOverlayPictureSlot); }
  static float GetOverlayAlpha(const DataTableRow& row) { return row.GetF32(kOverlayAlphaSlot); }
};

// One row per spot variant, found by its "ラベル".
class CatchGameSpotTable : public TableClass {
 public:
  enum Slot : int32_t {
    kLabelSlot,         // "ラベル" (LABEL)
    kMinRadiusSlot,     // "最小半径[dot]" (u16)
    kMaxRadiusSlot,     // "最大半径[dot]" (u16)
    kInitialSpeedSlot,  // "初期速度[dot/s]" (f32)
    kShrinkSpeedSlot,   // "しぼむ速度[dot/s]" (f32)
  };
  // The anagram's rows, by the "INTUITION_OF_GOD" skill.
  static constexpr const char* kWithSkillRow = "スキルあり";
  static constexpr const char* kWithoutSkillRow = "スキルなし";

  CatchGameSpotTable();
  static const TableClassInfo kInfo;

  DataTableRow FirstRow() const { return DataTableRow::First(this); }
  // A null row for an unknown label.
  DataTableRow FindRow(const char* label) const { return DataTableRow::Find(this, label, GetKeyIndex()); }
  static const char* GetLabel(const DataTableRow& row) { return row.GetString(kLabelSlot); }
  static float GetMinRadius(const DataTableRow& row) { return float(row.GetU16(kMinRadiusSlot)); }
  static float GetMaxRadius(const DataTableRow& row) { return float(row.GetU16(kMaxRadiusSlot)); }
  static float GetInitialSpeed(const DataTableRow& row) { return row.GetF32(kInitialSpeedSlot); }
  static float GetShrinkSpeed(const DataTableRow& row) { return row.GetF32(kShrinkSpeedSlot); }
};
