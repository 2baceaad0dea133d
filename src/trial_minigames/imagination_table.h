#pragma once
// The picture dig's tables. "imagination.dat" (ImaginationTable): one row per
// problem, found by its label; arrays of three are indexed by a difficulty (0
// easy, 1 normal, 2 hard): the picture table, colours and the damage of a
// wrong picture by the first difficulty, the times, the grid and the
// background by the second. A picture list (DigGameImageTable, named by the
// problem row, shared with the casino's dig game): one row per picture that
// may lie under the grid, in file order.
#include <cstddef>
#include <cstdint>

#include "tables/data_table_row.h"
#include "tables/table_class.h"

class ImaginationTable : public TableClass {
 public:
  enum Slot : int32_t {
    kLabelSlot,         // "ラベル" (LABEL)
    kImageDataSlot,     // "イメージデータ" (LABEL × 3, first): the picture table in the same package
    kPlayTimeSlot,      // "プレイ時間[秒]" (u16 × 3, second)
    kWarningTimeSlot,   // "残り警告時間[秒]" (u16 × 3, second)
    kColumnsSlot,       // "横ピース数" (u16 × 3, second)
    kRowsSlot,          // "縦ピース数" (u16 × 3, second)
    kColoursSlot,       // "色数" (u16 × 3, first)
    kWrongDamageSlot,   // "間違い発言力ダメージ" (u16 × 3, first)
    kBreakHitsSlot,     // "１個消し連打数" (u16): presses that break a lone piece
    kBreakPenaltySlot,  // "１個消しペナルティ[秒]" (u16)
    kQuestionSlot,      // "問題文章テキスト番号" (u16): line of text table 47
    kBackgroundSlot,    // "背景画像" (LABEL × 3, second)
  };
  static constexpr int32_t kDifficulties = 3;
  static constexpr int32_t kQuestionTextTable = 47;
  static constexpr int32_t kFramesPerSecond = 60;

  ImaginationTable();
  static const TableClassInfo kInfo;

  // A null row for an unknown label.
  DataTableRow FindRow(const char* label) const { return DataTableRow::Find(this, label, GetKeyIndex()); }

  // A difficulty outside 0-2 reads element 0 (the settings hold 0-2; a save
  // edited by hand must not read past the column).
  static int32_t Difficulty(int32_t d) { return d >= 0 && d < kDifficulties ? d : 0; }

  static const char* GetLabel(const DataTableRow& row) { return row.GetString(kLabelSlot); }
  static const char* GetImageData(const DataTableRow& row, int32_t d) {
    return row.GetString(kImageDataSlot, Difficulty(d));
  }
  // Times in frames (the table's seconds × 60).
  static int32_t GetPlayTime(const DataTableRow& row, int32_t d) {
    return row.GetU16(kPlayTimeSlot, Difficulty(d)) * kFramesPerSecond;
  }
  static int32_t GetWarningTime(const DataTableRow& row, int32_t d) {
    return row.GetU16(kWarningTimeSlot, Difficulty(d)) * kFramesPerSecond;
  }
  static int32_t GetColumns(const DataTableRow& row, int32_t d) { return row.GetU16(kColumnsSlot, Difficulty(d)); }
  static int32_t GetRows(const DataTableRow& row, int32_t d) { return row.GetU16(kRowsSlot, Difficulty(d)); }
  static int32_t GetColourCount(const DataTableRow& row, int32_t d) {
    return row.GetU16(kColoursSlot, Difficulty(d));
  }
  static int32_t GetWrongDamage(const DataTableRow& row, int32_t d) {
    return row.GetU16(kWrongDamageSlot, Difficulty(d));
  }
  static int32_t GetBreakHits(const DataTableRow& row) { return row.GetU16(kBreakHitsSlot); }
  static int32_t GetBreakPenalty(const DataTableRow& row) {
    return row.GetU16(kBreakPenaltySlot) * kFramesPerSecond;
  }
  static uint16_t GetQuestionLine(const DataTableRow& row) { return row.GetU16(kQuestionSlot); }
  // The question: its line of text table 47 (null when the table or line is missing).
  static const char16_t* GetQuestionText(const DataTableRow& row) {
    return row.GetText(kQuestionSlot, kQuestionTextTable);
  }
  static const char* GetBackground(const DataTableRow& row, int32_t d) {
    return row.GetString(kBackgroundSlot, Difficulty(d));
  }
};

// The package file of a picture table named by a problem row: the name as
// given when it ends in ".dat", else the name with ".dat" (rows name it
// either way). False for no name or one that does not fit.
bool ImaginationPictureTableFile(const char* name, char* out, size_t size);

class DigGameImageTable : public TableClass {
 public:
  enum Slot : int32_t {
    kNameSlot,       // "イメージ名" (LABEL): the picture's package and resource name
    kSizeSlot,       // "サイズ[piece]" (u16): its longer side in cells
    kScoreSlot,      // "スコア" (u16): not 0 marks the picture dig's answer
    kParameterSlot,  // "パラメータ" (LABEL, may be empty): "grimbaul" marks the mascot's
  };

  DigGameImageTable();
  static const TableClassInfo kInfo;

  // The first row in file order; a null row for an empty or unloaded table.
  DataTableRow FirstRow() const { return DataTableRow::First(this); }

  static const char* GetName(const DataTableRow& row) { return row.GetString(kNameSlot); }
  static int32_t GetSize(const DataTableRow& row) { return row.GetU16(kSizeSlot); }
  static int32_t GetScore(const DataTableRow& row) { return row.GetU16(kScoreSlot); }
  static const char* GetParameter(const DataTableRow& row) { return row.GetString(kParameterSlot); }
};
