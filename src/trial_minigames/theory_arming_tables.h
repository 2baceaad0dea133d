#pragma once
// The argument battle's eleven table kinds, all in the package
// "minigame/theory_arming/theory_arming_param.ktc". A table's slot numbers are
// its column numbers; the getters below check their indexes and read through
// the checked row cursor (a null row or a missing column reads 0 / null).
// Columns that no getter names are read by their column number.
#include <cstdint>

#include "tables/data_table_row.h"
#include "tables/table_class.h"

struct KtRandom;

// Finding a row by the class's label column.
class TheoryLabelledTable : public TableClass {
 public:
  DataTableRow FindRow(const char* label) const { return DataTableRow::Find(this, label, GetKeyIndex()); }

 protected:
  using TableClass::TableClass;
};

// "theory_base.dat": the battle's tuning, one row per difficulty.
class TheoryBaseTable final : public TheoryLabelledTable {
 public:
  enum Column : int32_t { kInputStart = 1, kJustFrames = 2, kHitFrames = 3, kTensionBase = 4, kTensionMax = 5,
                          kAttack = 17, kFeverTime = 20, kRecovery = 21, kPlayTimeFactor = 22 };
  static const TableClassInfo kInfo;
  TheoryBaseTable() : TheoryLabelledTable(kInfo) {}
  // "theory_base_normal" for 1, "theory_base_hard" for 2, else "theory_base_easy".
  static const char* RowLabel(int32_t second_difficulty);
  DataTableRow FindDifficultyRow(int32_t second_difficulty) const { return FindRow(RowLabel(second_difficulty)); }
};

// "theory_word.dat": the words and their up to four voices.
class TheoryWordTable final : public TheoryLabelledTable {
 public:
  enum Column : int32_t { kTextId = 1, kFirstVoice = 2 };
  static constexpr int32_t kVoices = 4;
  static const TableClassInfo kInfo;
  TheoryWordTable() : TheoryLabelledTable(kInfo) {}
  static int32_t CountVoices(const DataTableRow& row);
  // A voice among the first CountVoices columns, evenly; the first column's
  // (maybe empty) when none is filled. Null for a null row.
  static const char* PickVoice(const DataTableRow& row, KtRandom& random);
};

// "theory_stage.dat": one row per stage.
class TheoryStageTable final : public TheoryLabelledTable {
 public:
  enum Column : int32_t { kId = 1, kPlayTime = 2, kFirstLevelHp = 3, kFirstChart = 17, kQuestionId = 37,
                          kFirstAnswer = 39, kFirstNthQuestion = 45 };
  static constexpr int32_t kLevels = 4;
  static constexpr int32_t kChartVariants = 5;
  static const TableClassInfo kInfo;
  TheoryStageTable() : TheoryLabelledTable(kInfo) {}
  static uint16_t GetId(const DataTableRow& row) { return row.GetU16(kId); }
  static uint16_t GetPlayTime(const DataTableRow& row) { return row.GetU16(kPlayTime); }
  // Level 0-3 (another reads level 0); 0: the level does not exist.
  static uint16_t GetLevelHp(const DataTableRow& row, int32_t level);
  static int32_t GetLevelCount(const DataTableRow& row);
  // Null outside levels 0-3 and variants 0-4, and for an empty name.
  static const char* GetChartName(const DataTableRow& row, int32_t level, int32_t variant);
  // Answer 0-3 of the final question (another reads 3).
  static uint16_t GetAnswerId(const DataTableRow& row, int32_t k);
  // Chapter 6's questions 0-2 (another: 0).
  static uint16_t GetNthQuestionId(const DataTableRow& row, int32_t n);
};

// A level's chart: one row per beat, "BPM000" on.
class TheoryMusicTable final : public TheoryLabelledTable {
 public:
  enum Column : int32_t { kBgm = 1, kBpm = 2, kSightType = 4, kButtonType = 5, kFirstTextScale = 14,
                          kFirstWord = 27 };
  static constexpr int32_t kPhases = 6;
  static const TableClassInfo kInfo;
  TheoryMusicTable() : TheoryLabelledTable(kInfo) {}
  static const char* GetBgm(const DataTableRow& row) { return row.GetString(kBgm); }
  static uint16_t GetBpm(const DataTableRow& row) { return row.GetU16(kBpm); }
  static int16_t GetSightType(const DataTableRow& row) { return row.GetS16(kSightType); }
  // The word row of battle phase 0-5 (null outside).
  static const char* GetWordLabel(const DataTableRow& row, int32_t phase);
  // The text's scale at spawn and at the hit point by text language (2 US,
  // 3 FR, 4 CN, 5 ZH, 6 KR; any other the Japanese pair).
  static float GetTextScaleStart(const DataTableRow& row, int32_t language);
  static float GetTextScaleEnd(const DataTableRow& row, int32_t language);
};

// "theory_move_pattern.dat": the opponent's moves in special attacks.
class TheoryMovePatternTable final : public TheoryLabelledTable {
 public:
  enum Column : int32_t { kKind = 1, kFirstStep = 2 };
  static constexpr int32_t kSteps = 5;
  static const TableClassInfo kInfo;
  TheoryMovePatternTable() : TheoryLabelledTable(kInfo) {}
  static int16_t GetKind(const DataTableRow& row) { return row.GetS16(kKind); }
  // Step 0-4's values (NaN outside).
  static float GetStepX(const DataTableRow& row, int32_t s);
  static float GetStepY(const DataTableRow& row, int32_t s);
  static float GetStepTime(const DataTableRow& row, int32_t s);
  // A step is used when its x, y and time are all numbers.
  static bool IsStepUsed(const DataTableRow& row, int32_t s);
};

// Chapter 6's tables.
class TheoryMovePatternEp6Table final : public TheoryLabelledTable {
 public:
  static const TableClassInfo kInfo;
  TheoryMovePatternEp6Table() : TheoryLabelledTable(kInfo) {}
};
class TheoryPanelEp6Table final : public TheoryLabelledTable {
 public:
  static const TableClassInfo kInfo;
  TheoryPanelEp6Table() : TheoryLabelledTable(kInfo) {}
};
class TheoryChainCommonEp6Table final : public TheoryLabelledTable {
 public:
  static const TableClassInfo kInfo;
  TheoryChainCommonEp6Table() : TheoryLabelledTable(kInfo) {}
};
// Read in file order from the first row.
class TheoryChainEp6Table final : public TableClass {
 public:
  static const TableClassInfo kInfo;
  TheoryChainEp6Table() : TableClass(kInfo) {}
};
// A step list played from its first row; a row of command 2 (end) or 3
// (again from the top) must close it.
class TheoryChainAnimationEp6Table final : public TableClass {
 public:
  enum Column : int32_t { kCommand = 0, kFrames = 1 };
  static constexpr int16_t kEnd = 2;
  static constexpr int16_t kRestart = 3;
  static const TableClassInfo kInfo;
  TheoryChainAnimationEp6Table() : TableClass(kInfo) {}
  // Some row after the first has command 2 or 3.
  bool HasEnd() const;
};
class TheoryEnemyEffectEp6Table final : public TheoryLabelledTable {
 public:
  static const TableClassInfo kInfo;
  TheoryEnemyEffectEp6Table() : TheoryLabelledTable(kInfo) {}
};
