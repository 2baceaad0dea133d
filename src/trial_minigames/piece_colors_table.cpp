#include "trial_minigames/piece_colors_table.h"

#include <cstring>

namespace {

constexpr DataColumnBinding kColumns[] = {
    {"ラベル", PieceColorsTable::kLabelSlot},    {"R(0～255)", PieceColorsTable::kRedSlot},
    {"G(0～255)", PieceColorsTable::kGreenSlot}, {"B(0～255)", PieceColorsTable::kBlueSlot},
    {"A(0～255)", PieceColorsTable::kAlphaSlot}, {"", 0},
};

uint8_t ToByte(float channel, bool clamp) {
  if (clamp) channel = channel < 0.0f ? 0.0f : (channel > 1.0f ? 1.0f : channel);
  return uint8_t(int32_t(channel * 255.0f));
}

}  // namespace

DigPieceColours::DigPieceColours() {
  for (auto& c : rgba) c[0] = c[1] = c[2] = c[3] = 1.0f;
}

uint32_t ColorFloatToBytes(const float (&colour)[4], bool clamp) {
  const uint8_t bytes[4] = {ToByte(colour[0], clamp), ToByte(colour[1], clamp), ToByte(colour[2], clamp),
                            ToByte(colour[3], clamp)};
  uint32_t packed;
  std::memcpy(&packed, bytes, 4);
  return packed;
}

const char* const PieceColorsTable::kRowLabels[DigPieceColours::kCount] = {
    "ピース１ベース", "ピース２ベース", "ピース３ベース",   "ピース４ベース",
    "ピース５ベース", "ピース６ベース", "ひび割れ",         "邪魔ピース",
    "精神集中の枠",   "精神集中",       "消せるピースの枠", "消せるピースエフェクト",
};

const TableClassInfo PieceColorsTable::kInfo = {"PieceColorsTable", "piece_colors.dat", kColumns, "ラベル"};
PieceColorsTable::PieceColorsTable() : TableClass(kInfo) {}

bool PieceColorsTable::ReadColours(const void* image, size_t size, DigPieceColours* out) {
  *out = DigPieceColours();
  PieceColorsTable table;
  if (!table.Load(image, size)) return false;
  for (int32_t i = 0; i < DigPieceColours::kCount; ++i) {
    const DataTableRow row = table.FindRow(kRowLabels[i]);
    if (!row.IsValid()) continue;
    out->rgba[i][0] = row.GetU8(kRedSlot) / 255.0f;
    out->rgba[i][1] = row.GetU8(kGreenSlot) / 255.0f;
    out->rgba[i][2] = row.GetU8(kBlueSlot) / 255.0f;
    out->rgba[i][3] = row.GetU8(kAlphaSlot) / 255.0f;
  }
  table.Unload();
  return true;
}
