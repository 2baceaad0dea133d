#pragma once
// What a font sprite reads of the game's fonts: the colour styles, the
// writing class of a character in vertical text and the base size of a font
// slot. The tables are the game font manager's (text_color_style.h,
// game_text_format.h).
#include <cstdint>

#include "text/text_color_style.h"

using FontSpriteStyle = TextColorStyle;

// Style `index`; any other value than 0-55 reads style 0.
const FontSpriteStyle& GetFontSpriteStyle(int32_t index);

// 0 ordinary, 1 small kana, 2 marks that stay upright in vertical text
// (long vowel mark, dashes, ellipsis, tildes), 3 the ideographic comma and full stops.
int32_t GetFontSpriteCharClass(char16_t c);

// The base size of the font in engine font slot `slot` (0 when empty).
float GetFontSpriteBaseSize(int32_t slot);
