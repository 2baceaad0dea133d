#include "text/game_font_sprite_style.h"

#include "text/font.h"

namespace {

FontSpriteStyle g_styles[kFontSpriteStyleCount];

}  // namespace

const FontSpriteStyle& GetFontSpriteStyle(int32_t index) {
  return g_styles[(index >= 0 && index < kFontSpriteStyleCount) ? index : 0];
}

void SetFontSpriteStyle(int32_t index, const FontSpriteStyle& style) {
  if (index >= 0 && index < kFontSpriteStyleCount) g_styles[index] = style;
}

void ResetFontSpriteStyles() {
  for (FontSpriteStyle& style : g_styles) style = FontSpriteStyle{};
}

int32_t GetFontSpriteCharClass(char16_t c) {
  switch (c) {
    case u'\u3041': case u'\u3043': case u'\u3045': case u'\u3047': case u'\u3049': case u'\u3063':
    case u'\u3083': case u'\u3085': case u'\u3087': case u'\u308E': case u'\u30A1': case u'\u30A3':
    case u'\u30A5': case u'\u30A7': case u'\u30A9': case u'\u30C3': case u'\u30E3': case u'\u30E5':
    case u'\u30E7': case u'\u30EE': case u'\u30F5': case u'\u30F6':
      return 1;
    case u'\u30FC': case u'\u2026': case u'\uFF5E': case u'\u007E': case u'\u2500': case u'\u2015':
    case u'\u2014':
      return 2;
    case u'\u3001': case u'\u3002': case u'\uFF0C': case u'\uFF0E':
      return 3;
    default:
      return 0;
  }
}

float GetFontSpriteBaseSize(int32_t slot) {
  const KtFont* font = KtTextGetFont(slot);
  return (font != nullptr && !font->empty()) ? font->base_size : 0.0f;
}
