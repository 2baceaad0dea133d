#include "trial_minigames/theory_arming_tables.h"

#include <cmath>
#include <limits>

#include "kernel/random.h"

namespace {

// Slot numbers are the column numbers.
constexpr DataColumnBinding kBaseColumns[] = {
    {"ラベル", 0},
    {"入力受付開始フレーム", 1},
    {"ジャスト猶予フレーム", 2},
    {"HIT猶予フレーム", 3},
    {"テンションゲージ基礎値", 4},
    {"テンションゲージ最大値", 5},
    {"CRITICAL(D)", 6},
    {"HIT(D)", 7},
    {"MISS(D)", 8},
    {"連打成功(D)", 9},
    {"連打失敗(D)", 10},
    {"CRITICAL(T)", 11},
    {"HIT(T)", 12},
    {"MISS(T)", 13},
    {"連打成功(T)", 14},
    {"連打失敗(T)", 15},
    {"ボスHP基本値", 16},
    {"ボス攻撃力基本値", 17},
    {"特殊攻撃発生時間基本値", 18},
    {"最終問題失敗時のHP回復基本値", 19},
    {"フィーバータイム時間", 20},
    {"精神力の回復量", 21},
    {"遊戯時間基礎値", 22},
    {"", 0},
};
constexpr DataColumnBinding kWordColumns[] = {
    {"ラベル", 0},
    {"テキストID", 1},
    {"ボイスラベル", 2},
    {"ボイスラベル2", 3},
    {"ボイスラベル3", 4},
    {"ボイスラベル4", 5},
    {"", 0},
};
constexpr DataColumnBinding kStageColumns[] = {
    {"ラベル", 0},
    {"ID", 1},
    {"遊戯時間(秒)", 2},
    {"1段階目", 3},
    {"2段階目", 4},
    {"3段階目", 5},
    {"4段階目", 6},
    {"基本", 7},
    {"最終問題", 8},
    {"発生条件1(総計ダメージ)", 9},
    {"攻撃パターン1", 10},
    {"終了条件1(総計ダメージ)", 11},
    {"攻撃メッセージID1", 12},
    {"発生条件2(総計ダメージ)", 13},
    {"攻撃パターン2", 14},
    {"終了条件2(総計ダメージ)", 15},
    {"攻撃メッセージID2", 16},
    {"譜面1段階目-1", 17},
    {"譜面1段階目-2", 18},
    {"譜面1段階目-3", 19},
    {"譜面1段階目-4", 20},
    {"譜面1段階目-5", 21},
    {"譜面2段階目-1", 22},
    {"譜面2段階目-2", 23},
    {"譜面2段階目-3", 24},
    {"譜面2段階目-4", 25},
    {"譜面2段階目-5", 26},
    {"譜面3段階目-1", 27},
    {"譜面3段階目-2", 28},
    {"譜面3段階目-3", 29},
    {"譜面3段階目-4", 30},
    {"譜面3段階目-5", 31},
    {"譜面4段階目-1", 32},
    {"譜面4段階目-2", 33},
    {"譜面4段階目-3", 34},
    {"譜面4段階目-4", 35},
    {"譜面4段階目-5", 36},
    {"問題テキストID", 37},
    {"ボイスラベル", 38},
    {"答え1", 39},
    {"答え2", 40},
    {"答え3", 41},
    {"答え4", 42},
    {"トドメ時のボイスラベル", 43},
    {"トドメ時のBGMラベル", 44},
    {"一回目問題テキストID", 45},
    {"一回目ボイスラベル", 46},
    {"一回目答え１", 47},
    {"一回目答え２", 48},
    {"一回目答え３", 49},
    {"一回目答え４", 50},
    {"二回目問題テキストID", 51},
    {"二回目ボイスラベル", 52},
    {"二回目答え１", 53},
    {"二回目答え２", 54},
    {"二回目答え３", 55},
    {"二回目答え４", 56},
    {"三回目問題テキストID", 57},
    {"三回目ボイスラベル", 58},
    {"三回目答え１", 59},
    {"三回目答え２", 60},
    {"三回目答え３", 61},
    {"三回目答え４", 62},
    {"", 0},
};
constexpr DataColumnBinding kMusicColumns[] = {
    {"ラベル", 0},
    {"BGM", 1},
    {"BPM", 2},
    {"拍子", 3},
    {"サイトタイプ", 4},
    {"ボタンタイプ", 5},
    {"長押し時間/連打力", 6},
    {"移動タイプ", 7},
    {"X", 8},
    {"Y", 9},
    {"発生開始(S)", 10},
    {"発生終了(S)", 11},
    {"発生開始(R)", 12},
    {"発生終了(R)", 13},
    {"発生開始(SCJ)", 14},
    {"発生終了(SCJ)", 15},
    {"発生開始(SCU)", 16},
    {"発生終了(SCU)", 17},
    {"発生開始(SCF)", 18},
    {"発生終了(SCF)", 19},
    {"発生開始(SCC)", 20},
    {"発生終了(SCC)", 21},
    {"発生開始(SCZ)", 22},
    {"発生終了(SCZ)", 23},
    {"発生開始(SCK)", 24},
    {"発生終了(SCK)", 25},
    {"着弾までのフレーム", 26},
    {"ステージ1", 27},
    {"ステージ2", 28},
    {"ステージ3", 29},
    {"ステージ4", 30},
    {"ステージ5", 31},
    {"ステージ6", 32},
    {"", 0},
};
constexpr DataColumnBinding kMovePatternColumns[] = {
    {"ラベル", 0},
    {"種類", 1},
    {"X1", 2},
    {"Y1", 3},
    {"移動時間1", 4},
    {"X2", 5},
    {"Y2", 6},
    {"移動時間2", 7},
    {"X3", 8},
    {"Y3", 9},
    {"移動時間3", 10},
    {"X4", 11},
    {"Y4", 12},
    {"移動時間4", 13},
    {"X5", 14},
    {"Y5", 15},
    {"移動時間5", 16},
    {"", 0},
};
constexpr DataColumnBinding kMovePatternEp6Columns[] = {
    {"ラベル", 0},
    {"モーション番号", 1},
    {"モーション速度", 2},
    {"移動フレーム", 3},
    {"座標X", 4},
    {"座標Y", 5},
    {"座標Z", 6},
    {"角度X", 7},
    {"角度Y", 8},
    {"角度Z", 9},
    {"ライト反映", 10},
    {"ライト番号", 11},
    {"カメラ座標X", 12},
    {"カメラ座標Y", 13},
    {"カメラ座標Z", 14},
    {"カメラ回転値", 15},
    {"HeadUp", 16},
    {"Roll", 17},
    {"FovY", 18},
    {"", 0},
};
constexpr DataColumnBinding kPanelEp6Columns[] = {
    {"ラベル", 0},
    {"グループ", 1},
    {"X座標", 2},
    {"Y座標", 3},
    {"Z座標", 4},
    {"X回転", 5},
    {"Y回転", 6},
    {"Z回転", 7},
    {"Xスケール", 8},
    {"Yスケール", 9},
    {"Zスケール", 10},
    {"", 0},
};
constexpr DataColumnBinding kChainCommonEp6Columns[] = {
    {"ラベル", 0},
    {"最大パターン数", 1},
    {"基準長", 2},
    {"太さ", 3},
    {"", 0},
};
constexpr DataColumnBinding kChainEp6Columns[] = {
    {"X座標", 0},
    {"Y座標", 1},
    {"Z座標", 2},
    {"破壊する段階", 3},
    {"キャラ側のジョイント名", 4},
    {"イン開始フレーム", 5},
    {"インフレーム数", 6},
    {"イン終了アニメ開始フレーム", 7},
    {"イン開始速度", 8},
    {"イン終了速度", 9},
    {"通常アニメ開始フレーム", 10},
    {"破壊アニメ開始フレーム", 11},
    {"", 0},
};
constexpr DataColumnBinding kChainAnimationEp6Columns[] = {
    {"コマンド", 0},
    {"フレーム数", 1},
    {"パターン番号０", 2},
    {"パターン番号１", 3},
    {"アルファ０", 4},
    {"アルファベクトル０", 5},
    {"アルファ１", 6},
    {"アルファベクトル１", 7},
    {"", 0},
};
constexpr DataColumnBinding kEnemyEffectEp6Columns[] = {
    {"ラベル", 0},
    {"キャラのジョイント名", 1},
    {"座標オフセット", 2},
    {"スケール", 3},
    {"", 0},
};

}  // namespace

const TableClassInfo TheoryBaseTable::kInfo = {"TheoryBaseTable", "theory_base.dat", kBaseColumns, "ラベル"};
const TableClassInfo TheoryWordTable::kInfo = {"TheoryWordTable", "theory_word.dat", kWordColumns, "ラベル"};
const TableClassInfo TheoryStageTable::kInfo = {"TheoryStageTable", "theory_stage.dat", kStageColumns, "ラベル"};
const TableClassInfo TheoryMusicTable::kInfo = {"TheoryMusicTable", nullptr, kMusicColumns, "ラベル"};
const TableClassInfo TheoryMovePatternTable::kInfo = {"TheoryMovePatternTable", "theory_move_pattern.dat", kMovePatternColumns, "ラベル"};
const TableClassInfo TheoryMovePatternEp6Table::kInfo = {"TheoryMovePatternEp6Table", "theory_move_pattern_ep6.dat", kMovePatternEp6Columns, "ラベル"};
const TableClassInfo TheoryPanelEp6Table::kInfo = {"TheoryPanelEp6Table", "theory_panel_ep6.dat", kPanelEp6Columns, "ラベル"};
const TableClassInfo TheoryChainCommonEp6Table::kInfo = {"TheoryChainCommonEp6Table", "theory_chain_common_ep6.dat", kChainCommonEp6Columns, "ラベル"};
const TableClassInfo TheoryChainEp6Table::kInfo = {"TheoryChainEp6Table", "theory_chain_ep6.dat", kChainEp6Columns, nullptr};
const TableClassInfo TheoryChainAnimationEp6Table::kInfo = {"TheoryChainAnimationEp6Table", nullptr, kChainAnimationEp6Columns, nullptr};
const TableClassInfo TheoryEnemyEffectEp6Table::kInfo = {"TheoryEnemyEffectEp6Table", "theory_enemy_effect_ep6.dat", kEnemyEffectEp6Columns, "ラベル"};

const char* TheoryBaseTable::RowLabel(int32_t second_difficulty) {
  return second_difficulty == 1 ? "theory_base_normal" : second_difficulty == 2 ? "theory_base_hard" : "theory_base_easy";
}

int32_t TheoryWordTable::CountVoices(const DataTableRow& row) {
  int32_t count = 0;
  for (int32_t i = 0; i < kVoices; ++i) count += row.IsNonEmpty(kFirstVoice + i) ? 1 : 0;
  return count;
}

const char* TheoryWordTable::PickVoice(const DataTableRow& row, KtRandom& random) {
  if (!row.IsValid()) return nullptr;
  // The filled columns are expected first: the pick is among the first N, filled or not.
  const int32_t count = CountVoices(row);
  const int32_t pick = count > 0 ? RandomIntRange(&random, 0, count - 1) : 0;
  return row.GetString(kFirstVoice + pick);
}

uint16_t TheoryStageTable::GetLevelHp(const DataTableRow& row, int32_t level) {
  return row.GetU16(kFirstLevelHp + (level >= 1 && level < kLevels ? level : 0));
}

int32_t TheoryStageTable::GetLevelCount(const DataTableRow& row) {
  int32_t count = 0;
  for (int32_t level = 0; level < kLevels; ++level) count += GetLevelHp(row, level) != 0 ? 1 : 0;
  return count;
}

const char* TheoryStageTable::GetChartName(const DataTableRow& row, int32_t level, int32_t variant) {
  if (level < 0 || level >= kLevels || variant < 0 || variant >= kChartVariants) return nullptr;
  const int32_t column = kFirstChart + kChartVariants * level + variant;
  return row.IsNonEmpty(column) ? row.GetString(column) : nullptr;
}

uint16_t TheoryStageTable::GetAnswerId(const DataTableRow& row, int32_t k) {
  return row.GetU16(kFirstAnswer + (k >= 0 && k < 3 ? k : 3));
}

uint16_t TheoryStageTable::GetNthQuestionId(const DataTableRow& row, int32_t n) {
  return n >= 0 && n < 3 ? row.GetU16(kFirstNthQuestion + 6 * n) : 0;
}

const char* TheoryMusicTable::GetWordLabel(const DataTableRow& row, int32_t phase) {
  return phase >= 0 && phase < kPhases ? row.GetString(kFirstWord + phase) : nullptr;
}

namespace {

// The pair of text-scale columns of a text language: 2-6 their own, any other the first.
int32_t TextScaleColumn(int32_t language) {
  return TheoryMusicTable::kFirstTextScale + 2 * (language >= 2 && language <= 6 ? language - 1 : 0);
}

}  // namespace

float TheoryMusicTable::GetTextScaleStart(const DataTableRow& row, int32_t language) {
  return row.GetF32(TextScaleColumn(language));
}

float TheoryMusicTable::GetTextScaleEnd(const DataTableRow& row, int32_t language) {
  return row.GetF32(TextScaleColumn(language) + 1);
}

namespace {

float StepValue(const DataTableRow& row, int32_t s, int32_t part) {
  if (s < 0 || s >= TheoryMovePatternTable::kSteps) return std::numeric_limits<float>::quiet_NaN();
  return row.GetF32(TheoryMovePatternTable::kFirstStep + 3 * s + part);
}

}  // namespace

float TheoryMovePatternTable::GetStepX(const DataTableRow& row, int32_t s) { return StepValue(row, s, 0); }
float TheoryMovePatternTable::GetStepY(const DataTableRow& row, int32_t s) { return StepValue(row, s, 1); }
float TheoryMovePatternTable::GetStepTime(const DataTableRow& row, int32_t s) { return StepValue(row, s, 2); }

bool TheoryMovePatternTable::IsStepUsed(const DataTableRow& row, int32_t s) {
  return row.IsValid() && !std::isnan(GetStepX(row, s)) && !std::isnan(GetStepY(row, s)) &&
         !std::isnan(GetStepTime(row, s));
}

bool TheoryChainAnimationEp6Table::HasEnd() const {
  DataTableRow row = FirstRow();
  if (!row.IsValid()) return false;
  for (row.Next(); row.IsValid(); row.Next()) {
    const int16_t command = row.GetS16(kCommand);
    if (command == kEnd || command == kRestart) return true;
  }
  return false;
}
