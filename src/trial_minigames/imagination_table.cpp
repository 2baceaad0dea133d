#include "trial_minigames/imagination_table.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr DataColumnBinding kProblemColumns[] = {
    {"ラベル", ImaginationTable::kLabelSlot},
    {"イメージデータ", ImaginationTable::kImageDataSlot},
    {"プレイ時間[秒]", ImaginationTable::kPlayTimeSlot},
    {"残り警告時間[秒]", ImaginationTable::kWarningTimeSlot},
    {"横ピース数", ImaginationTable::kColumnsSlot},
    {"縦ピース数", ImaginationTable::kRowsSlot},
    {"色数", ImaginationTable::kColoursSlot},
    {"間違い発言力ダメージ", ImaginationTable::kWrongDamageSlot},
    {"１個消し連打数", ImaginationTable::kBreakHitsSlot},
    {"１個消しペナルティ[秒]", ImaginationTable::kBreakPenaltySlot},
    {"問題文章テキスト番号", ImaginationTable::kQuestionSlot},
    {"背景画像", ImaginationTable::kBackgroundSlot},
    {"", 0},
};

constexpr DataColumnBinding kImageColumns[] = {
    {"イメージ名", DigGameImageTable::kNameSlot},
    {"サイズ[piece]", DigGameImageTable::kSizeSlot},
    {"スコア", DigGameImageTable::kScoreSlot},
    {"パラメータ", DigGameImageTable::kParameterSlot},
    {"", 0},
};

}  // namespace

const TableClassInfo ImaginationTable::kInfo = {"ImaginationTable", "imagination.dat", kProblemColumns, "ラベル"};
ImaginationTable::ImaginationTable() : TableClass(kInfo) {}

// Named by the problem rows, so no file name of its own; read in file order, no key.
const TableClassInfo DigGameImageTable::kInfo = {"DigGameImageTable", nullptr, kImageColumns, nullptr};
DigGameImageTable::DigGameImageTable() : TableClass(kInfo) {}

bool ImaginationPictureTableFile(const char* name, char* out, size_t size) {
  if (name == nullptr || name[0] == '\0' || size == 0) return false;
  const size_t length = std::strlen(name);
  const bool has_dat = length > 4 && std::strcmp(name + length - 4, ".dat") == 0;
  const int n = std::snprintf(out, size, has_dat ? "%s" : "%s.dat", name);
  return n >= 0 && size_t(n) < size;
}
