#include "trial_minigames/anagram_table.h"

namespace {

constexpr DataColumnBinding kStageColumns[] = {
    {"ラベル", AnagramTable::kLabelSlot},
    {"プレイ時間[秒]", AnagramTable::kPlayTimeSlot},
    {"警告時間[秒]", AnagramTable::kWarningTimeSlot},
    {"解答ミスダメージ", AnagramTable::kMissDamageSlot},
    {"同時出現種類数", AnagramTable::kKindsSlot},
    {"同時出現個数", AnagramTable::kItemsSlot},
    {"解答文章データ", AnagramTable::kAnswerFileSlot},
    {"問題文章テキスト番号", AnagramTable::kQuestionTextSlot},
    {"移動速度", AnagramTable::kSpeedSlot},
    {"背景", AnagramTable::kBackgroundSlot},
    {"文字回転鏡像許可", AnagramTable::kTransformsSlot},
    {"スポット開始に必要な精神力", AnagramTable::kSpotThresholdSlot},
    {"スポット開始で消費する精神力", AnagramTable::kSpotOpenCostSlot},
    {"スポット継続で消費する精神力", AnagramTable::kSpotRunningCostSlot},
    {"", 0},
};

}  // namespace

const TableClassInfo AnagramTable::kInfo = {"AnagramTable", "anagram.dat", kStageColumns, "ラベル"};
AnagramTable::AnagramTable() : TableClass(kInfo) {}
