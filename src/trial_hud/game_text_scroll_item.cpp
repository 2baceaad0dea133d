#include "trial_hud/game_text_scroll_item.h"

#include "text/game_font_item.h"
#include "text/game_font_manager.h"

namespace {

GameFontItemFlash* Item(int32_t item) {
  const GameFontManager* fonts = GameFontManager::GetInstance();
  return fonts != nullptr ? fonts->GetFontItemFlash(item) : nullptr;
}

}  // namespace

int32_t GameTextScrollItem::Take() {
  GameFontManager* fonts = GameFontManager::GetInstance();
  return fonts != nullptr ? fonts->CreateFontItemFlash() : -1;
}

void GameTextScrollItem::Give(int32_t item) {
  if (GameFontManager* fonts = GameFontManager::GetInstance()) fonts->DeleteFontItemFlash(item);
}

void GameTextScrollItem::Draw(int32_t item, const Look& look) {
  GameFontItemFlash* font = Item(item);
  if (font == nullptr) return;
  font->SetText(look.text);
  font->SetColor(look.rgba[0], look.rgba[1], look.rgba[2], look.rgba[3]);
  font->SetAlpha(look.rgba[3]);
  // The box's scale pair is the item's character and line pitch.
  font->SetScalePair(look.scale[0], look.scale[1]);
  font->SetParameter(0);
  font->SetPriority(look.priority);
  font->SetPosition(look.x, look.y);
  font->SetVisible(true);
  font->SetClipRect(look.clip[0], look.clip[1], look.clip[2], look.clip[3]);
  // The text breaks at the box's width, its lines spaced as the box asks.
  font->SetLineSpacing(look.line_spacing);
  font->SetWrapWidth(look.wrap);
}

float GameTextScrollItem::TextHeight(int32_t item) const {
  const GameFontItemFlash* font = Item(item);
  return font != nullptr ? font->GetTextHeight() : 0.0f;
}
