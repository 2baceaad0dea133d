#pragma once
// What a font sprite reads of the game's fonts: the colour styles (56 of
// them), the writing class of a character in vertical text and the base size
// of a font slot. Kept behind these three calls so that the sprite code does
// not care where the tables live; tests replace styles with SetFontSpriteStyle.
#include <cstdint>

struct FontSpriteStyle {
  int32_t outline = 0;        // non-zero: outline copies
  float outline_width = 0.0f;
  int32_t outline_additive = 0;
  int32_t extrude_additive = 0;
  uint32_t text_top = 0xFFFFFFFFu, text_bottom = 0xFFFFFFFFu;  // RGBA, red in the low byte
  uint32_t outline_top = 0xFF000000u, outline_bottom = 0xFF000000u;
  uint32_t extrude_top = 0xFF000000u, extrude_bottom = 0xFF000000u;
};

constexpr int32_t kFontSpriteStyleCount = 56;

// Style `index`; 56 and above read style 0.
const FontSpriteStyle& GetFontSpriteStyle(int32_t index);
void SetFontSpriteStyle(int32_t index, const FontSpriteStyle& style);  // tests and the font manager
void ResetFontSpriteStyles();  // every style white text with a black 2-pixel outline flag off

// 0 ordinary, 1 small kana, 2 marks that stay upright in vertical text
// (long vowel mark, dashes, ellipsis, tildes), 3 the ideographic comma and full stops.
int32_t GetFontSpriteCharClass(char16_t c);

// The base size of the font in engine font slot `slot` (0 when empty).
float GetFontSpriteBaseSize(int32_t slot);
