#pragma once
// The anagram's stage table "anagram.dat": one row per stage, found by its
// label ("stage000"). Arrays of three are indexed by a difficulty (0 easy,
// 1 normal, 2 hard): damage, transforms and spot costs by the first, the
// letter speed by the second.
#include <cstdint>

#include "tables/data_table_row.h"
#include "tables/table_class.h"

class AnagramTable : public TableClass {
 public:
  enum Slot : int32_t {
    kLabelSlot,            // "ラベル" (LABEL)
    kPlayTimeSlot,         // "プレイ時間[秒]" (u16)
    kWarningTimeSlot,      // "警告時間[秒]" (u16)
    kMissDamageSlot,       // "解答ミスダメージ" (u16 × 3)
    kKindsSlot,            // "同時出現種類数" (u16, 1-16)
    kItemsSlot,            // "同時出現個数" (u16, 1-50)
    kAnswerFileSlot,       // "解答文章データ" (8-bit text): an entry of the stage package
    kQuestionTextSlot,     // "問題文章テキスト番号" (u16): line of text table 44
    kSpeedSlot,            // "移動速度" (f32 × 3): letters drift at 16 × this dots a second
    kBackgroundSlot,       // "背景" (8-bit text)
    kTransformsSlot,       // "文字回転鏡像許可" (s16 × 3)
    kSpotThresholdSlot,    // "スポット開始に必要な精神力" (u16 × 3)
    kSpotOpenCostSlot,     // "スポット開始で消費する精神力" (u16 × 3)
    kSpotRunningCostSlot,  // "スポット継続で消費する精神力" (u16 × 3)
    // The file's "padding" column is never read, so the class does not ask for it.
  };
  static constexpr uint32_t kMaxKinds = 16;
  static constexpr uint32_t kMaxItems = 50;
  static constexpr int32_t kDifficulties = 3;

  AnagramTable();
  static const TableClassInfo kInfo;

  // A null row for an unknown label.
  DataTableRow FindRow(const char* label) const { return DataTableRow::Find(this, label, GetKeyIndex()); }

  static uint16_t GetPlayTime(const DataTableRow& row) { return row.GetU16(kPlayTimeSlot); }
  static uint16_t GetWarningTime(const DataTableRow& row) { return row.GetU16(kWarningTimeSlot); }
  static uint16_t GetMissDamage(const DataTableRow& row, int32_t d) { return row.GetU16(kMissDamageSlot, d); }
  static uint16_t GetKinds(const DataTableRow& row) { return row.GetU16(kKindsSlot); }
  static uint16_t GetItems(const DataTableRow& row) { return row.GetU16(kItemsSlot); }
  static const char* GetAnswerFile(const DataTableRow& row) { return row.GetString(kAnswerFileSlot); }
  static uint16_t GetQuestionText(const DataTableRow& row) { return row.GetU16(kQuestionTextSlot); }
  static float GetSpeed(const DataTableRow& row, int32_t d) { return row.GetF32(kSpeedSlot, d); }
  static const char* GetBackground(const DataTableRow& row) { return row.GetString(kBackgroundSlot); }
  static bool GetTransforms(const DataTableRow& row, int32_t d) { return row.GetFlag(kTransformsSlot, d); }
  static uint16_t GetSpotThreshold(const DataTableRow& row, int32_t d) { return row.GetU16(kSpotThresholdSlot, d); }
  static uint16_t GetSpotOpenCost(const DataTableRow& row, int32_t d) { return row.GetU16(kSpotOpenCostSlot, d); }
  static uint16_t GetSpotRunningCost(const DataTableRow& row, int32_t d) {
    return row.GetU16(kSpotRunningCostSlot, d);
  }
};
