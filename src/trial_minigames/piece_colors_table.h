#pragma once
// "piece_colors.dat": the dig grid's colours by row label, one byte per
// channel. The twelve rows the pieces use are read once into a
// DigPieceColours; a missing row leaves its colour at opaque white.
#include <cstddef>
#include <cstdint>

#include "tables/data_table_row.h"
#include "tables/table_class.h"

struct DigPieceColours {
  enum Index : int32_t {
    kBase0 = 0,  // base colours of colours 0-5: the flip transition's tints
    kCrack = 6,
    kInTheWay = 7,  // the highlight of a piece in the way
    kConcentrationFrame = 8,
    kConcentration = 9,  // the glow
    kRemovableFrame = 10,
    kRemovableEffect = 11,  // kept with the others; not drawn
    kCount = 12,
  };
  float rgba[kCount][4];

  DigPieceColours();
};

// Each channel trunc(channel x 255), clamped to 0..1 first when `clamp`.
uint32_t ColorFloatToBytes(const float (&colour)[4], bool clamp);

class PieceColorsTable : public TableClass {
 public:
  enum Slot : int32_t {
    kLabelSlot,  // "ラベル"
    kRedSlot,    // "R(0～255)"
    kGreenSlot,  // "G(0～255)"
    kBlueSlot,   // "B(0～255)"
    kAlphaSlot,  // "A(0～255)"
  };
  // Row labels of DigPieceColours' entries, in its order.
  static const char* const kRowLabels[DigPieceColours::kCount];

  PieceColorsTable();
  static const TableClassInfo kInfo;

  DataTableRow FindRow(const char* label) const { return DataTableRow::Find(this, label, GetKeyIndex()); }
  // Reads the twelve colours of the image; false (all white) when it is refused.
  static bool ReadColours(const void* image, size_t size, DigPieceColours* out);
};
