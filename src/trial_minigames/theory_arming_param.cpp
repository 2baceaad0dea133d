#include "trial_minigames/theory_arming_param.h"

#include <cstdio>

#include "kernel/log.h"
#include "kernel/random.h"

namespace {

constexpr const char* kChainAnimationFiles[TheoryArmingParam::kChainAnimations] = {
    "theory_chain_anm_in_ep6.dat", "theory_chain_anm_in_end_ep6.dat", "theory_chain_anm_normal_ep6.dat",
    "theory_chain_anm_break_ep6.dat", "theory_chain_anm_final_ep6.dat"};

}  // namespace

TheoryArmingParam::~TheoryArmingParam() { Unload(); }

void TheoryArmingParam::_Fail(const char* format, const char* a, const char* b) {
  if (error_[0] != '\0') return;
  std::snprintf(error_, sizeof(error_), format, a, b);
  KtLog(KtLogLevel::kError, "theory arming: %s", error_);
}

void TheoryArmingParam::Update() {
  if (HasFailed()) return;
  switch (state_) {
    case kLoadAsked:
      host_.RequestPackage(kPackage);
      requested_ = true;
      state_ = kRequested;
      break;
    case kRequested:
      if (host_.IsPackageLoaded(kPackage)) {
        state_ = kPackageLoaded;
      } else if (host_.IsPackageFailed(kPackage)) {
        // Waiting on a package that never loads would hold the battle for ever.
        _Fail("the package %s could not be loaded%s", kPackage, "");
      }
      break;
    case kPackageLoaded:
      if (_Parse()) state_ = kReady;
      break;
    default:
      break;
  }
}

bool TheoryArmingParam::_Load(TableClass& table, const char* file) {
  size_t size = 0;
  const void* image = host_.GetPackageFile(kPackage, file, &size);
  if (image == nullptr) {
    _Fail("the package has no \"%s\"%s", file, "");
    return false;
  }
  if (!table.Load(image, size, file)) {
    _Fail("\"%s\" is not a table %s can read", file, table.GetInfo().class_name);
    return false;
  }
  if (table.HasMissingColumns()) {
    _Fail("\"%s\" lacks the column \"%s\"", file, table.GetMissingColumn(0));
    return false;
  }
  return true;
}

bool TheoryArmingParam::_Parse() {
  bool ok = _Load(base_, TheoryBaseTable::kInfo.file_name) && _Load(word_, TheoryWordTable::kInfo.file_name) &&
            _Load(stage_, TheoryStageTable::kInfo.file_name) &&
            _Load(move_pattern_, TheoryMovePatternTable::kInfo.file_name) &&
            _Load(move_pattern_ep6_, TheoryMovePatternEp6Table::kInfo.file_name) &&
            _Load(panel_ep6_, TheoryPanelEp6Table::kInfo.file_name) &&
            _Load(chain_common_ep6_, TheoryChainCommonEp6Table::kInfo.file_name) &&
            _Load(chain_ep6_, TheoryChainEp6Table::kInfo.file_name);
  for (int32_t i = 0; ok && i < kChainAnimations; ++i) {
    ok = _Load(chain_animations_[i], kChainAnimationFiles[i]);
    // A list without a closing row would play on past the table's end.
    if (ok && !chain_animations_[i].HasEnd()) {
      _Fail("\"%s\" has no row of command 2 or 3 to end it%s", kChainAnimationFiles[i], "");
      ok = false;
    }
  }
  return ok && _Load(enemy_effect_ep6_, TheoryEnemyEffectEp6Table::kInfo.file_name);
}

bool TheoryArmingParam::LoadStageCharts(const char* label) {
  if (!IsReady()) return false;
  base_row_ = base_.FindDifficultyRow(host_.GetSecondDifficulty());
  if (!base_row_.IsValid()) {
    _Fail("theory_base.dat has no row \"%s\"%s", TheoryBaseTable::RowLabel(host_.GetSecondDifficulty()), "");
    return false;
  }
  stage_row_ = stage_.FindRow(label);
  if (!stage_row_.IsValid()) {
    _Fail("theory_stage.dat has no stage \"%s\"%s", label != nullptr ? label : "", "");
    return false;
  }
  char chart_label[32];
  std::snprintf(chart_label, sizeof(chart_label), "theory_stage%d", TheoryStageTable::GetId(stage_row_) + 1);
  const DataTableRow charts = stage_.FindRow(chart_label);
  if (!charts.IsValid()) {
    _Fail("theory_stage.dat has no row \"%s\" for the charts of \"%s\"", chart_label, label);
    return false;
  }
  for (int32_t level = 0; level < kLevels; ++level) {
    charts_[level][0] = '\0';
    music_[level].Unload();
    if (TheoryStageTable::GetLevelHp(stage_row_, level) == 0) continue;
    const char* names[TheoryStageTable::kChartVariants] = {};
    int32_t count = 0;
    for (int32_t v = 0; v < TheoryStageTable::kChartVariants; ++v) {
      if (const char* name = TheoryStageTable::GetChartName(charts, level, v)) names[count++] = name;
    }
    if (count == 0) {
      _Fail("stage \"%s\" names no chart for a level it has (row \"%s\")", label, chart_label);
      return false;
    }
    std::snprintf(charts_[level], sizeof(charts_[level]), "%s.dat",
                  names[RandomSignedInt(&host_.GetRandom(), count - 1)]);
    if (!_Load(music_[level], charts_[level])) return false;
  }
  return true;
}

const char* TheoryArmingParam::GetChartName(int32_t level) const {
  return level >= 0 && level < kLevels ? charts_[level] : "";
}

void TheoryArmingParam::Unload() {
  base_.Unload();
  word_.Unload();
  stage_.Unload();
  chain_common_ep6_.Unload();
  chain_ep6_.Unload();
  for (TheoryChainAnimationEp6Table& table : chain_animations_) table.Unload();
  for (TheoryMusicTable& table : music_) table.Unload();
  // The tables the battle itself does not unload go with the package too: their images live there.
  move_pattern_.Unload();
  move_pattern_ep6_.Unload();
  panel_ep6_.Unload();
  enemy_effect_ep6_.Unload();
  base_row_ = stage_row_ = DataTableRow();
  if (requested_) host_.ReleasePackage(kPackage);
  requested_ = false;
}
