// The draw of a flash text field in a 3D player: two font sprites placed with
// the player (the second one only while the marquee is forced). A font sprite
// keeps the text it was made with.
#include "flash/gx_flash_player.h"
#include "flash/gx_flash_text_object.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_manager.h"

namespace {

constexpr int32_t kDefaultScrollGap = 300;

// Font-sprite anchors by the field's alignment byte (0 left, 1 right, 2 centre).
int32_t SpriteAnchor(uint8_t align) {
  switch (align) {
    case 1: return 2;
    case 2: return 1;
    default: return 0;
  }
}

}  // namespace

void GxFlashTextObject::_DrawFontSprites(const GxFlashTextPrintInput& record, const char16_t* text) {
  GameFontSpriteManager* sprites = GameFontSpriteManager::GetInstance();
  if (sprites == nullptr) return;
  if (text != nullptr && text[0] != 0) {
    for (int32_t& handle : font_sprites_) {
      if (handle != -1) continue;
      handle = sprites->Create(text, nullptr, -1, 0, "FlashFont", -1);
      if (GameFontSprite* sprite = sprites->GetSprite(handle)) sprite->SetLineAlign(0);
    }
  }
  const int32_t left = int32_t(record.corners[0][0]);
  const int32_t width = int32_t(record.corners[1][0] - float(left));
  const int32_t top = int32_t(record.corners[0][1]);
  const float height = record.corners[2][1] - float(top);
  int32_t x = left;
  if (field_.align == 1) x = left + width;
  if (field_.align == 2) x = left + width / 2;
  const bool marquee = forced_scroll_ != 0 && fit_only_ == 0;
  const float gap = float(scroll_gap_ < 0 ? kDefaultScrollGap : scroll_gap_);
  const uint32_t c = field_.color;  // 0xRRGGBBAA to packed bytes red, green, blue, alpha
  const uint32_t packed = (c >> 24) | ((c >> 16) & 0xFF) << 8 | ((c >> 8) & 0xFF) << 16 | (c & 0xFF) << 24;
  for (int32_t i = 0; i < 2; ++i) {
    GameFontSprite* sprite = font_sprites_[i] != -1 ? sprites->GetSprite(font_sprites_[i]) : nullptr;
    if (sprite == nullptr) continue;
    if (i == 1 && !marquee) {
      sprite->SetVisible(0);
      continue;
    }
    if (player_ != nullptr) {
      sprite->SetVisible(player_->visible);
      sprite->SetPosition4(player_->position);
      sprite->SetRotation4(player_->rotation);
      sprite->SetScale4(player_->scale);
      sprite->SetPriority(player_->priority + 1);
      sprite->SetCamera(player_->layer);
      sprite->SetDraw3D(player_->draw_3d);
      sprite->SetDepthTest(player_->depth_test);
      sprite->SetViewSpace(player_->no_3d_transform);
      sprite->SetBillboard(player_->billboard);
    }
    sprite->SetColorOverride(packed);
    sprite->SetCharScale(float(field_.font_height) * 0.05f / GameFontSprite::GetBaseSize());
    sprite->SetAnchor(SpriteAnchor(field_.align));
    if (marquee) {
      sprite->SetClip(1);
      sprite->SetClipSize(float(width), height);
      const float offset = i == 1 ? 2.0f * float(x) + scroll_position_
                                  : 2.0f * float(x) + scroll_position_ + text_width_ + gap;
      sprite->SetBlockOffset(offset, float(top));
    } else {
      sprite->SetClip(0);
      sprite->SetBlockOffset(float(x), float(top));
    }
  }
}

void GxFlashTextObject::_ReleaseFontSprites() {
  GameFontSpriteManager* sprites = GameFontSpriteManager::GetInstance();
  for (int32_t& handle : font_sprites_) {
    if (handle == -1) continue;
    if (sprites != nullptr) sprites->Release(handle);
    handle = -1;
  }
}
