#include "trial_minigames/catch_game_tables.h"

namespace {

constexpr DataColumnBinding kBgAnmColumns[] = {
    {"時間[frame]", CatchGameBgAnmTable::kTimeSlot},
    {"基本のＢＧ", CatchGameBgAnmTable::kBasePictureSlot},
    {"かぶせるＢＧ", CatchGameBgAnmTable::kOverlayPictureSlot},
    {"かぶせるα値（０～１）", CatchGameBgAnmTable::kOverlayAlphaSlot},
    {"", 0},
};

constexpr DataColumnBinding kSpotColumns[] = {
    {"ラベル", CatchGameSpotTable::kLabelSlot},
    {"最小半径[dot]", CatchGameSpotTable::kMinRadiusSlot},
    {"最大半径[dot]", CatchGameSpotTable::kMaxRadiusSlot},
    {"初期速度[dot/s]", CatchGameSpotTable::kInitialSpeedSlot},
    {"しぼむ速度[dot/s]", CatchGameSpotTable::kShrinkSpeedSlot},
    {"", 0},
};

}  // namespace

// Named after each background; walked by row number.
const TableClassInfo CatchGameBgAnmTable::kInfo = {"CatchGameBgAnmTable", nullptr, kBgAnmColumns, nullptr};
CatchGameBgAnmTable::CatchGameBgAnmTable() : TableClass(kInfo) {}

DataTableRow CatchGameBgAnmTable::RowAt(uint32_t index) const {
  return DataTableRow(this, index < GetUsableRowCount() ? GetRow(index) : nullptr);
}

const TableClassInfo CatchGameSpotTable::kInfo = {"CatchGameSpotTable", "spot.dat", kSpotColumns, "ラベル"};
CatchGameSpotTable::CatchGameSpotTable() : TableClass(kInfo) {}
