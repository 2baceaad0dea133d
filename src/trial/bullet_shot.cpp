#include "trial/bullet_shot.h"

#include <algorithm>

#include "kernel/random.h"
#include "shell/degree_math.h"
#include "tables/stx_table.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_anime.h"
#include "text/game_font_sprite_manager.h"

namespace {

constexpr uint8_t kShotFont = 1;
constexpr int32_t kBreakPriority = 410;
constexpr float kBreakForce = 30.0f;
constexpr int32_t kBreakFrames = 60;
constexpr float kStartHalfWidth = 20.0f;  // the band is 40 high where it starts
constexpr float kEndHalfWidth = 350.0f;   // and 700 at the right edge
constexpr float kExtrudeDepth = 0.25f;

}  // namespace

void BulletShot::Release() {
  if (sprite < 0) return;
  sprites_.Release(sprite);
  sprite = -1;
}

void BulletShot::Fire(const float start[2], int32_t shot_kind, int32_t bullet_id) {
  Release();
  kind = shot_kind == kLie ? kLie : kTruth;
  active = 1;
  ended = arrived = 0;
  x = start[0];
  y = start[1];
  crumbling = 0;
  crumbled = -1;
  bulletId = kind == kLie && bullet_id >= kLieIdBase ? bullet_id - kLieIdBase : bullet_id;
  font = kShotFont;
  camera = -1;
  remaining = 0.0f;
  style = kind == kLie ? kLieStyle : kTruthStyle;
  const int32_t table = FindStxTableIndex(kind == kLie ? "KotodamaUso" : "Kotodama");
  text = bulletId >= 0 ? GetStxText(&texts_, table, uint32_t(bulletId)) : nullptr;
  if (text == nullptr) {
    ended = arrived = 1;
    return;
  }
  sprite = sprites_.CreateStyled(text, style, font, -1, 0, "Kotodama", -1);
  GameFontSprite* band = sprites_.GetSprite(sprite);
  if (band == nullptr) return;

  // The band narrows to the start point and opens up over a random height of
  // the right edge.
  const float r = RandomFloatRange(350.0f, 730.0f);
  band->SetVisible(1);
  band->SetCamera(camera);
  band->SetPriority(kPriority);
  band->SetPathMode(1);
  band->SetPathStart(0, x, y - kStartHalfWidth);
  band->SetPathStart(1, x, y + kStartHalfWidth);
  band->SetPathEnd(0, kScreenRight, r - kEndHalfWidth);
  band->SetPathEnd(1, kScreenRight, r + kEndHalfWidth);
  band->SetExtrude(1);
  band->SetExtrudeDepth(kExtrudeDepth);
  band->SetPathExtrude(0.6f, 0.5f);
  remaining = std::max(Length2D(kScreenRight - x, (r - kEndHalfWidth) - (y - kStartHalfWidth)),
                       Length2D(kScreenRight - x, (r + kEndHalfWidth) - (y + kStartHalfWidth)));
  band->SetPathOffset(remaining);
}

bool BulletShot::_IsSpriteBusy() const {
  const GameFontSpriteAnime* anime = sprites_.GetAnime(sprite);
  return anime != nullptr && anime->playing != 0 && anime->finished == 0;
}

void BulletShot::Update() {
  if (active == 0 || ended != 0) return;
  remaining -= remaining > 0.0f ? 2.0f * speed : speed;
  GameFontSprite* band = sprites_.GetSprite(sprite);
  if (band != nullptr) band->SetPathOffset(remaining);
  if (remaining <= 0.0f) arrived = 1;
  if (crumbling != 0 && band != nullptr) {
    const int32_t head = band->last_hidden;  // the character the band has reached
    if (head > crumbled) {
      sprites_.FontBreak(sprite, band->FindGlyph(head), kBreakPriority, camera, nullptr, kBreakForce, kBreakFrames,
                         0);
      crumbled = head;
    }
  }
  if (arrived != 0 && !_IsSpriteBusy()) ended = 1;
}
