#pragma once
// The game's 56 constant text colour styles: text colours, an outline and an
// extrusion, shared by font sprites, font items and the "CLT" text tag.
// Colours are packed with red in the lowest byte (bytes R, G, B, A in memory
// order); top colours go to a glyph's two upper corners, bottom colours to
// its two lower corners.
#include <cstdint>

struct TextColorStyle {
  int32_t outline;           // 0 none; 2 (every outlined style) is the engine text's "FRAME" shadow type
  float outline_width;       // outline offset in pixels at scale 1
  int32_t outline_additive;  // 1: outline copies blend additively (font sprites)
  int32_t extrude_additive;  // 1: extruded copies blend additively (font sprites)
  uint32_t text_top;
  uint32_t text_bottom;
  uint32_t outline_top;
  uint32_t outline_bottom;
  uint32_t extrude_top;
  uint32_t extrude_bottom;
};
static_assert(sizeof(TextColorStyle) == 40);

constexpr uint32_t kTextColorStyleCount = 56;

// Style n for n below 56, style 0 for any other value.
const TextColorStyle& GetTextColorStyle(uint32_t n);
