#include "trial_hud/game_bullet_plate_host.h"

#include <cstring>
#include <vector>

#include "files/package_index.h"
#include "files/package_manager.h"
#include "flash/game_sprite.h"
#include "flash/game_sprite_manager.h"
#include "kernel/log.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_manager.h"
#include "trial_hud/trial_hud_story.h"

namespace {

constexpr int32_t kPackageOption = 6;
constexpr uint8_t kNameFont = 18;
constexpr const char* kSpriteName = "Sword";

bool SameSprite(const BulletPlateSprite& a, const BulletPlateSprite& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.scale_x == b.scale_x &&
         a.priority == b.priority && std::memcmp(a.color, b.color, sizeof a.color) == 0 && a.visible == b.visible;
}

bool SameName(const BulletPlateName& a, const BulletPlateName& b) {
  return a.x == b.x && a.y == b.y && a.alpha == b.alpha && a.clip_width == b.clip_width && a.style == b.style &&
         a.visible == b.visible;
}

}  // namespace

const char* const GameBulletPlateHost::kPictures[BulletPlateList::kSprites] = {
    "kotodama_sword_saya_on_000.srd",  "kotodama_sword_saya_on_001.srd",  "kotodama_sword_saya_on_002.srd",
    "kotodama_sword_saya_off_000.srd", "kotodama_sword_saya_off_001.srd", "kotodama_sword_saya_off_002.srd",
    "kotodama_sword_saya_ef_000.srd",  "kotodama_sword_saya_ef_001.srd",  "kotodama_sword_saya_ef_002.srd",
    "kotodama_toushin_on_000.srd",     "kotodama_toushin_on_001.srd",     "kotodama_sword_tuka_on_000.srd",
    "kotodama_toushin_off_000.srd",    "kotodama_toushin_off_001.srd",    "kotodama_sword_tuka_off_000.srd",
    "kotodama_toushin_ef_000.srd",     "kotodama_toushin_ef_001.srd",     "kotodama_sword_tuka_ef_000.srd",
};

void GameBulletPlateHost::RequestPackage(const char* name) {
  if (!packages_->IsRequested(name)) packages_->Request(name, kPackageOption);
}

// A package that can never load counts as there: its swords are not made.
bool GameBulletPlateHost::IsPackageLoaded(const char* name) const {
  return packages_->IsLoaded(name) || packages_->IsFailed(name);
}

bool GameBulletPlateHost::IsPackageRequested(const char* name) const { return packages_->IsRequested(name); }

void GameBulletPlateHost::ReleasePackage(const char* name) {
  if (packages_->IsRequested(name)) packages_->Release(name);
}

int32_t GameBulletPlateHost::CreateSprite(int32_t k) {
  if (k < 0 || k >= BulletPlateList::kSprites) return -1;
  PackageIndex* package = packages_->IsLoaded(BulletPlateList::kPackage) ? packages_->Find(BulletPlateList::kPackage)
                                                                         : nullptr;
  Kt2ResourceFile* picture = package != nullptr ? package->GetResourceFile(kPictures[k]) : nullptr;
  if (picture == nullptr) {
    if (k == 0 && package != nullptr)
      KtLog(KtLogLevel::kWarning, "rebuttal swords: \"%s\" lacks \"%s\"; the sword's pieces are not drawn",
            BulletPlateList::kPackage, kPictures[k]);
    return -1;
  }
  const int32_t sprite = sprites_->CreateFromResource(picture, 0, kSpriteName, -1);
  if (GameSprite* s = sprite >= 0 ? sprites_->GetSprite(sprite) : nullptr) {
    s->FitToTexture();
    s->SetPivot(0.0f, 128.0f);
    s->SetBlendMode(0);
    s->SetVisible(0);
    drawn_[sprite] = BulletPlateSprite{};
  }
  return sprite;
}

void GameBulletPlateHost::DrawSprite(int32_t sprite, const BulletPlateSprite& look) {
  GameSprite* s = sprites_->GetSprite(sprite);
  if (s == nullptr) return;
  BulletPlateSprite& last = drawn_[sprite];
  if (SameSprite(last, look)) return;
  if (look.visible) {
    s->SetSize(look.width, look.height);
    s->SetScale(look.scale_x, 1.0f);
    s->SetPosition(look.x, look.y);
    s->SetPriority(look.priority);
    s->SetColor(-1, look.color[0], look.color[1], look.color[2], 1.0f);
    s->SetAlpha(look.color[3]);
  }
  if (look.visible != last.visible) s->SetVisible(look.visible ? 1 : 0);
  last = look;
}

void GameBulletPlateHost::ReleaseSprite(int32_t sprite) {
  drawn_.erase(sprite);
  sprites_->Release(sprite);
}

int32_t GameBulletPlateHost::CreateNameSprite(const char16_t* text, float* width) {
  *width = 0.0f;
  if (text == nullptr) return -1;
  size_t length = 0;
  while (text[length] != u'\0') ++length;
  // Every character in the swords' font, plain.
  const std::vector<uint8_t> fonts(length + 1, kNameFont), styles(length + 1, 0);
  const std::vector<float> scales(length + 1, 1.0f);
  const int32_t sprite =
      fonts_->CreateWithAttributes(text, styles.data(), fonts.data(), scales.data(), -1, 0, kSpriteName, -1);
  GameFontSprite* s = sprite >= 0 ? fonts_->GetSprite(sprite) : nullptr;
  if (s == nullptr) return -1;
  *width = s->block_width;
  s->SetAnchor(3);
  s->SetScale(0.85f);
  s->SetPriority(4055);
  s->SetVisible(0);
  names_[sprite] = BulletPlateName{};
  return sprite;
}

void GameBulletPlateHost::DrawName(int32_t sprite, const BulletPlateName& look) {
  GameFontSprite* s = fonts_->GetSprite(sprite);
  if (s == nullptr) return;
  BulletPlateName& last = names_[sprite];
  if (SameName(last, look)) return;
  if (look.visible) {
    s->SetColorStyle(static_cast<uint8_t>(look.style));
    s->SetPosition(look.x, look.y);
    s->SetAlpha(look.alpha);
    s->SetClip(look.clip_width >= 0.0f ? 1 : 0);
    if (look.clip_width >= 0.0f) {
      s->SetClipPosition(0.0f, -s->block_height);
      s->SetClipSize(look.clip_width, 2.0f * s->block_height);
    }
  }
  if (look.visible != last.visible) s->SetVisible(look.visible ? 1 : 0);
  last = look;
}

void GameBulletPlateHost::ReleaseNameSprite(int32_t sprite) {
  names_.erase(sprite);
  fonts_->Release(sprite);
}

const char16_t* GameBulletPlateHost::BulletName(int32_t line) const { return story_->Text("Kotodama", line); }
void GameBulletPlateHost::PlaySe(const char* cue) { story_->PlaySe(cue, 1.0f); }
void GameBulletPlateHost::SetDebateMenuPage(int32_t page) { story_->SetDebateMenuPage(page); }
