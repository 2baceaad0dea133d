#pragma once
// TheoryArmingParam: the argument battle's tables, loaded from
// "minigame/theory_arming/theory_arming_param.ktc" (states 1 idle, 2 load
// asked, 3 package requested, 4 package loaded, 5 ready), with the four
// level charts of a stage picked at random among the names its row gives.
// Each battle owns one; nothing of the tables outlives it.
//
// Data a battle cannot run on (a package that fails, a table it cannot
// read or missing a column, no row for the difficulty or the stage, a level
// without a chart, a chapter-6 step list without its end) is reported once
// as an error line (GetError) instead of being read as null rows.
#include <cstdint>

#include "trial_minigames/theory_arming_host.h"
#include "trial_minigames/theory_arming_tables.h"

class TheoryArmingParam {
 public:
  static constexpr const char* kPackage = "minigame/theory_arming/theory_arming_param.ktc";
  enum LoadState : int32_t { kIdle = 1, kLoadAsked = 2, kRequested = 3, kPackageLoaded = 4, kReady = 5 };
  static constexpr int32_t kChainAnimations = 5;
  static constexpr int32_t kLevels = TheoryStageTable::kLevels;

  explicit TheoryArmingParam(TheoryArmingHost& host) : host_(host) {}
  ~TheoryArmingParam();
  TheoryArmingParam(const TheoryArmingParam&) = delete;
  TheoryArmingParam& operator=(const TheoryArmingParam&) = delete;

  void StartLoad() { state_ = kLoadAsked; }
  // One step of the load; ends (failed) when the package or a table cannot be had.
  void Update();
  bool IsReady() const { return state_ == kReady; }
  bool HasFailed() const { return error_[0] != '\0'; }
  const char* GetError() const { return error_; }
  int32_t GetLoadState() const { return state_; }

  // The base row of the save's second difficulty, the stage row of `label`
  // and its levels' charts (the chart row is "theory_stage<ID + 1>"): false,
  // with the error line, when any is missing.
  bool LoadStageCharts(const char* label);
  DataTableRow GetBaseRow() const { return base_row_; }
  DataTableRow GetStageRow() const { return stage_row_; }
  // The chart chosen for level 0-3 ("" for a level the stage has not).
  const char* GetChartName(int32_t level) const;

  // Releases the parsed data and the package (the load state stays).
  void Unload();

  const TheoryBaseTable& GetBaseTable() const { return base_; }
  const TheoryWordTable& GetWordTable() const { return word_; }
  const TheoryStageTable& GetStageTable() const { return stage_; }
  const TheoryMovePatternTable& GetMovePatternTable() const { return move_pattern_; }
  const TheoryMovePatternEp6Table& GetMovePatternEp6Table() const { return move_pattern_ep6_; }
  const TheoryPanelEp6Table& GetPanelEp6Table() const { return panel_ep6_; }
  const TheoryChainCommonEp6Table& GetChainCommonEp6Table() const { return chain_common_ep6_; }
  const TheoryChainEp6Table& GetChainEp6Table() const { return chain_ep6_; }
  // Index 0-4 (in, in-end, normal, break, final); another reads 0.
  const TheoryChainAnimationEp6Table& GetChainAnimationEp6Table(int32_t i) const {
    return chain_animations_[i >= 0 && i < kChainAnimations ? i : 0];
  }
  const TheoryEnemyEffectEp6Table& GetEnemyEffectEp6Table() const { return enemy_effect_ep6_; }
  // Level 0-3; another reads 0.
  const TheoryMusicTable& GetMusicTable(int32_t level) const { return music_[level >= 0 && level < kLevels ? level : 0]; }

 private:
  bool _Parse();
  bool _Load(TableClass& table, const char* file);
  void _Fail(const char* format, const char* a, const char* b);

  TheoryArmingHost& host_;
  int32_t state_ = kIdle;
  bool requested_ = false;
  char error_[192] = {};
  TheoryBaseTable base_;
  TheoryWordTable word_;
  TheoryStageTable stage_;
  TheoryMovePatternTable move_pattern_;
  TheoryMovePatternEp6Table move_pattern_ep6_;
  TheoryPanelEp6Table panel_ep6_;
  TheoryChainCommonEp6Table chain_common_ep6_;
  TheoryChainEp6Table chain_ep6_;
  TheoryChainAnimationEp6Table chain_animations_[kChainAnimations];
  TheoryEnemyEffectEp6Table enemy_effect_ep6_;
  TheoryMusicTable music_[kLevels];
  char charts_[kLevels][64] = {};
  DataTableRow base_row_, stage_row_;
};
