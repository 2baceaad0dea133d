#include "text/game_font_sprite_style.h"

#include "text/font.h"
#include "text/game_text_format.h"

const FontSpriteStyle& GetFontSpriteStyle(int32_t index) { return GetTextColorStyle(uint32_t(index)); }

int32_t GetFontSpriteCharClass(char16_t c) { return GameGetCharClass(c); }

float GetFontSpriteBaseSize(int32_t slot) {
  const KtFont* font = KtTextGetFont(slot);
  return (font != nullptr && !font->empty()) ? font->base_size : 0.0f;
}
