#include "trial/font_statement_sprites.h"

#include <algorithm>
#include <cmath>

#include "text/game_font_sprite.h"
#include "text/game_font_sprite_anime.h"
#include "text/game_font_sprite_manager.h"

namespace {

// Line alignment: the records say 0 centre, 1 right, 2 left; the font sprite 1 centre, 2 right, 0 left.
int32_t SpriteLineAlign(int32_t code) { return code == 0 ? 1 : (code == 1 ? 2 : 0); }

void ToHit(int32_t source, uint8_t style, const float* point, DebateHit* out) {
  if (out == nullptr) return;
  out->character = source;
  out->tag = style;
  out->point[0] = point[0];
  out->point[1] = point[1];
}

// A box that holds every place where a flat sprite's glyphs can be hit: the
// glyphs' corners, widened by the largest glyph (a glyph hits within 1.4 times
// its quad about its centre). A full board asks every sprite each frame, and
// most are far from the cursor: the box turns them away before the glyph
// tests. False for sprites in 3D (their glyphs are projected per test).
struct HitBox {
  float lo[2], hi[2];
};

bool MakeHitBox(const GameFontSprite& s, HitBox* box) {
  float bounds[4], widen = 0.0f;
  if (s.GetDrawnBounds(bounds, &widen) == 0) return false;
  widen += 1.0f;
  for (int32_t a = 0; a < 2; ++a) {
    box->lo[a] = bounds[a] - widen;
    box->hi[a] = bounds[2 + a] + widen;
  }
  return std::isfinite(box->lo[0]) && std::isfinite(box->hi[0]) && std::isfinite(box->lo[1]) &&
         std::isfinite(box->hi[1]);
}

bool BoxHoldsPoint(const HitBox& box, const float* p, float range) {
  return p[0] >= box.lo[0] - range && p[0] <= box.hi[0] + range && p[1] >= box.lo[1] - range &&
         p[1] <= box.hi[1] + range;
}

// The segment a..b meets the box (slabs).
bool BoxMeetsSegment(const HitBox& box, const float* a, const float* b) {
  float t0 = 0.0f, t1 = 1.0f;
  for (int32_t k = 0; k < 2; ++k) {
    const float d = b[k] - a[k];
    if (d == 0.0f) {
      if (a[k] < box.lo[k] || a[k] > box.hi[k]) return false;
      continue;
    }
    float near = (box.lo[k] - a[k]) / d, far = (box.hi[k] - a[k]) / d;
    if (near > far) std::swap(near, far);
    t0 = std::max(t0, near);
    t1 = std::min(t1, far);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

GameFontSprite* FontStatementSprites::_Sprite(int32_t sprite) const {
  return _Valid(sprite) ? manager_.GetSprite(sprite) : nullptr;
}

GameFontSpriteAnime* FontStatementSprites::_Anime(int32_t sprite) const {
  return _Valid(sprite) ? manager_.GetAnime(sprite) : nullptr;
}

bool FontStatementSprites::_HasChar(int32_t sprite, int32_t character) const {
  const GameFontSprite* s = _Sprite(sprite);
  return s != nullptr && s->text != nullptr && character >= 0 && character < s->text_length;
}

int32_t FontStatementSprites::Create(const DebateStatementText& text) {
  const int32_t handle =
      manager_.CreateWithAttributes(text.text, text.tags, text.fonts, text.scales, -1, 1, kStyleName, -1);
  if (!_Valid(handle)) return -1;
  kept_[handle] = Kept{};
  if (const GameFontSprite* s = _Sprite(handle); s != nullptr && s->text != nullptr)
    kept_[handle].tags.assign(s->color_styles, s->color_styles + s->text_length);
  return handle;
}

void FontStatementSprites::Release(int32_t sprite) {
  if (_Sprite(sprite) != nullptr) manager_.Release(sprite);
}

void FontStatementSprites::Apply(int32_t sprite, const DebateSpriteLook& look) {
  GameFontSprite* s = _Sprite(sprite);
  if (s == nullptr) return;
  kept_[sprite].look = look;
  if (look.visible != 0) s->SetVisible(1);
  s->SetHitTestEnable(look.drawn);
  s->SetCamera(look.camera);
  s->SetPriority(look.priority);
  s->SetLineAlign(SpriteLineAlign(look.line_align));
  s->SetAnchor(look.anchor);
  s->SetDraw3D(look.draw_3d);
  s->SetDepthTest(look.depth_test);
  s->SetViewSpace(look.view_space);
  s->SetBillboard(look.facing);
  s->SetExtrude(look.extrude);
  if (look.extrude != 0) s->SetExtrudeDepth(look.extrude_depth);
  s->SetEdgeEnable(look.outline_colors);
  if (look.fill_tag >= 0) {
    std::fill(kept_[sprite].tags.begin(), kept_[sprite].tags.end(), uint8_t(look.fill_tag));
    s->SetColorStyle(uint8_t(look.fill_tag));
  }
}

void FontStatementSprites::StartAnime(int32_t sprite, const DebateSpriteAnime& anime) {
  GameFontSpriteAnime* a = _Anime(sprite);
  if (a == nullptr) return;
  Kept& kept = kept_[sprite];
  kept.sway = anime.sway;
  kept.shout = anime.shout;
  kept.loop_mode = anime.loop_mode;
  a->Setup(anime.setup);
  a->loop = anime.loop_mode != 0 ? 1 : 0;
  a->vibrate = anime.shout;  // a shout shakes the pad once
  a->substitute = anime.swap;
  for (int32_t k = 0; k < 2; ++k) {
    a->substitute_from[k] = anime.swap_from[k];
    a->substitute_to[k] = anime.swap_to[k];
  }
  a->playing = 1;
  a->Start();
}

void FontStatementSprites::SetPlaySpeed(int32_t sprite, float speed) {
  if (GameFontSpriteAnime* a = _Anime(sprite)) a->time_step = speed;
}

void FontStatementSprites::SetPulse(int32_t sprite, float value) {
  if (_Valid(sprite)) kept_[sprite].pulse = value;
}

void FontStatementSprites::_PostScale(int32_t sprite) {
  GameFontSpriteAnime* a = _Anime(sprite);
  if (a == nullptr) return;
  const Kept& kept = kept_[sprite];
  a->scale_factor[0] = kept.anime_scale[0] * kept.follow_scale;
  a->scale_factor[1] = kept.anime_scale[1] * kept.follow_scale;
  a->scale_factor[2] = kept.follow_scale;
}

void FontStatementSprites::SetAnimeScale(int32_t sprite, float x, float y) {
  if (!_Valid(sprite)) return;
  kept_[sprite].anime_scale[0] = x;
  kept_[sprite].anime_scale[1] = y;
  _PostScale(sprite);
}

void FontStatementSprites::SetTransform(int32_t sprite, const DebateTextTransform& transform) {
  GameFontSpriteAnime* a = _Anime(sprite);
  if (a == nullptr) return;
  for (int32_t k = 0; k < 3; ++k) {
    a->position_add[k] = transform.position[k];
    a->rotation_add[k] = transform.rotation[k];
  }
  kept_[sprite].follow_scale = transform.scale;
  _PostScale(sprite);
}

void FontStatementSprites::ColorFlash(int32_t sprite, int32_t kind, const float* rgba, int32_t frames) {
  if (GameFontSpriteAnime* a = _Anime(sprite)) a->StartColorFlash(kind, rgba, float(frames));
}

void FontStatementSprites::StopAnime(int32_t sprite) {
  if (GameFontSpriteAnime* a = _Anime(sprite)) a->fade_out = 1;
}

int32_t FontStatementSprites::IsAnimeEnded(int32_t sprite) {
  const GameFontSpriteAnime* a = _Anime(sprite);
  return a == nullptr || a->finished != 0 ? 1 : 0;
}

float FontStatementSprites::GetStopValue(int32_t sprite) {
  const GameFontSpriteAnime* a = _Anime(sprite);
  return a != nullptr ? a->fade_alpha : 0.0f;
}

DebateAnimeState FontStatementSprites::GetAnimeState(int32_t sprite) {
  DebateAnimeState state;
  if (const GameFontSpriteAnime* a = _Anime(sprite)) {
    state.present = 1;
    state.clock = a->delay_elapsed;
    state.start = a->start_delay;
    state.state = a->effect;
  }
  return state;
}

float FontStatementSprites::GetAlpha(int32_t sprite) {
  const GameFontSprite* s = _Sprite(sprite);
  return s != nullptr ? s->GetDrawnAlpha() : 0.0f;
}

int32_t FontStatementSprites::GetCharCount(int32_t sprite) {
  const GameFontSprite* s = _Sprite(sprite);
  return s != nullptr && s->text != nullptr ? s->text_length : 0;
}

uint8_t FontStatementSprites::GetTag(int32_t sprite, int32_t character) {
  if (!_HasChar(sprite, character)) return 0;
  const std::vector<uint8_t>& tags = kept_[sprite].tags;
  return size_t(character) < tags.size() ? tags[size_t(character)] : 0;
}

void FontStatementSprites::SetTag(int32_t sprite, int32_t character, uint8_t tag, uint8_t /*second*/) {
  if (!_HasChar(sprite, character)) return;
  std::vector<uint8_t>& tags = kept_[sprite].tags;
  if (size_t(character) < tags.size()) tags[size_t(character)] = tag;
  _Sprite(sprite)->PostCharColorStyle(character, tag);
}

void FontStatementSprites::RemapTag(int32_t sprite, uint8_t from, uint8_t to) {
  GameFontSprite* s = _Sprite(sprite);
  if (s == nullptr) return;
  std::replace(kept_[sprite].tags.begin(), kept_[sprite].tags.end(), from, to);
  s->ReplaceColorStyle(from, to);
}

bool FontStatementSprites::GetCharPosition(int32_t sprite, int32_t character, float* out) {
  if (out == nullptr || !_HasChar(sprite, character)) return false;
  const GameFontSprite* s = _Sprite(sprite);
  float point[3];
  const int32_t g = s->FindGlyph(character);
  if (g < 0 || s->GetGlyphScreenPoint(point, g) == 0) return false;
  out[0] = point[0];
  out[1] = point[1];
  return true;
}

bool FontStatementSprites::GetCentre(int32_t sprite, float* out) {
  const GameFontSprite* s = _Sprite(sprite);
  if (s == nullptr || out == nullptr) return false;
  s->GetScreenPosition(out);
  return true;
}

bool FontStatementSprites::HitSegment(int32_t sprite, const float* from, const float* to, DebateHit* out) {
  GameFontSprite* s = _Sprite(sprite);
  int32_t source = -1;
  uint8_t style = 0;
  float point[2] = {};
  HitBox box;
  if (s == nullptr || from == nullptr || to == nullptr) return false;
  if (MakeHitBox(*s, &box) && !BoxMeetsSegment(box, from, to)) return false;
  if (s->HitTestStroke(&source, &style, point, from, to) == 0) return false;
  ToHit(source, style, point, out);
  return true;
}

bool FontStatementSprites::HitPoint(int32_t sprite, const float* point, DebateHit* out) {
  GameFontSprite* s = _Sprite(sprite);
  int32_t source = -1;
  uint8_t style = 0;
  HitBox box;
  if (s == nullptr || point == nullptr) return false;
  if (MakeHitBox(*s, &box) && !BoxHoldsPoint(box, point, 0.0f)) return false;
  if (s->HitTestPoint(&source, &style, point) == 0) return false;
  ToHit(source, style, point, out);
  return true;
}

float FontStatementSprites::HitNearest(int32_t sprite, const float* point, float range, DebateHit* out) {
  GameFontSprite* s = _Sprite(sprite);
  int32_t source = -1;
  uint8_t style = 0;
  float at[2] = {};
  HitBox box;
  if (s == nullptr || point == nullptr) return -1.0f;
  if (MakeHitBox(*s, &box) && !BoxHoldsPoint(box, point, range)) return -1.0f;
  const float distance = s->HitTestNear(&source, &style, at, point, range);
  if (distance < 0.0f) return -1.0f;
  ToHit(source, style, at, out);
  return distance;
}

void FontStatementSprites::BreakChar(int32_t sprite, int32_t character, int32_t camera, const float* point,
                                     float force, int32_t frames, int32_t flag) {
  if (point == nullptr || !_HasChar(sprite, character)) return;
  GameFontSprite* s = _Sprite(sprite);
  std::vector<bool>& broken = kept_[sprite].broken;
  if (int32_t(broken.size()) < s->text_length) broken.resize(size_t(s->text_length));
  if (broken[size_t(character)] || s->char_alphas[character] == 0) return;  // broken already
  const int32_t g = s->FindGlyph(character);
  if (g >= 0) manager_.FontBreak(sprite, g, kBreakPriority, camera, point, force, frames, flag);
  // The window thread draws the sprite: the change goes with its frame.
  broken[size_t(character)] = true;
  s->PostCharAlpha(character, 0);
}

void FontStatementSprites::BreakText(int32_t sprite, int32_t camera, const float* point, float force,
                                     int32_t frames, int32_t flag) {
  if (point != nullptr && _Sprite(sprite) != nullptr) {
    manager_.BreakText(sprite, kBreakPriority, camera, point, force, frames, flag);
  }
}

void FontStatementSprites::AttachPlate(int32_t sprite, const PackageIndex* plate, float scale, float second_size) {
  if (!_Valid(sprite)) return;
  kept_[sprite].plate = plate;
  kept_[sprite].plate_scale = scale;
  kept_[sprite].plate_second_size = second_size;
}
