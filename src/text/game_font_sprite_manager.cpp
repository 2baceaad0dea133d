#include "text/game_font_sprite_manager.h"

#include <array>
#include <atomic>
#include <utility>
#include <vector>

#include "kernel/log.h"
#include "kernel/window_post_batch.h"
#include "kernel/random.h"
#include "tables/game_resident_manager.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_anime.h"
#include "text/game_font_sprite_math.h"

namespace {

// Made on the window thread at the end of the boot, read by the logic thread's frame step.
std::atomic<GameFontSpriteManager*> g_instance{nullptr};
std::atomic<GameFontSpriteEffects*> g_effects{nullptr};

using Hold = std::lock_guard<std::mutex>;

Kt2Texture* ResidentTexture(const char* name) {
  const GameResidentManager* resident = GameResidentManager::GetInstance();
  Kt2Texture* texture = resident != nullptr ? resident->GetTexture(name, 0) : nullptr;
  if (texture == nullptr) {
    KtLog(KtLogLevel::kError, "GameFontSpriteManager: texture \"%s\" is missing from the resident data", name);
  }
  return texture;
}

}  // namespace

void SetGameFontSpriteEffects(GameFontSpriteEffects* effects) { g_effects.store(effects); }
GameFontSpriteEffects* GetGameFontSpriteEffects() { return g_effects.load(); }

// ------------------------------------------------------------ FontSpriteWindow

FontSpriteWindow::FontSpriteWindow(int32_t slot_number, GameFontSprite* followed, const PackageIndex* flash_package)
    : sprite(followed), slot(slot_number), package(flash_package) {
  Rebuild();
}

void FontSpriteWindow::Remove() {
  if (flash_slot == -1) return;
  if (GameFontSpriteEffects* effects = GetGameFontSpriteEffects()) effects->ReleaseWindow(flash_slot);
  flash_slot = -1;
}

int32_t FontSpriteWindow::Rebuild() {
  Remove();
  GameFontSpriteEffects* effects = GetGameFontSpriteEffects();
  if (package != nullptr && effects != nullptr) flash_slot = effects->LoadWindow(package);
  return flash_slot;
}

FontSpriteWindowState FontSpriteWindow::MakeState() const {
  FontSpriteWindowState state{};
  // The window thread owns the sprite's transform: the copy it handed over.
  const FontSpritePlacement s = sprite->GetDrawnPlacement();
  for (int32_t k = 0; k < 4; ++k) {
    state.position[k] = s.position[k];
    state.scale[k] = s.scale[k];
    state.rotation[k] = s.rotation[k];
    state.pivot_position[k] = s.pivot_position[k];
    state.pivot_scale[k] = s.pivot_scale[k];
    state.pivot_rotation[k] = s.pivot_rotation[k];
  }
  state.position[0] += offset[0];
  state.position[1] += offset[1];
  state.scale[0] *= scale_factor[0];
  state.scale[1] *= scale_factor[1];
  state.rotation[1] += rotation_offset;
  state.layer = s.camera;
  state.priority = sprite->GetDrawnPriority() - 5;  // behind its text
  state.alpha = sprite->GetDrawnAlpha() * alpha_factor;
  state.draw_3d = s.draw_3d;
  state.depth_test = s.depth_test;
  state.no_3d_rotation = s.view_space;
  state.billboard = s.billboard;
  return state;
}

void FontSpriteWindow::Update() {
  if (package == nullptr) {
    Remove();
    return;
  }
  if (flash_slot == -1) {
    Rebuild();
    started = 0;
  }
  GameFontSpriteEffects* effects = GetGameFontSpriteEffects();
  if (flash_slot == -1 || effects == nullptr || !effects->IsWindowLoaded(flash_slot)) return;
  if (started == 0) {
    effects->OpenWindow(flash_slot);
    started = 1;
  }
  effects->SetWindowVisible(flash_slot, visible);
  if (visible == 0 || sprite == nullptr) return;
  effects->SetWindowState(flash_slot, MakeState());
}

// --------------------------------------------------------------- the manager

GameFontSpriteManager* GameFontSpriteManager::Create() {
  if (g_instance.load() == nullptr) g_instance.store(new GameFontSpriteManager());
  return g_instance.load();
}

GameFontSpriteManager* GameFontSpriteManager::GetInstance() { return g_instance.load(); }

void GameFontSpriteManager::Destroy() { delete g_instance.exchange(nullptr); }

GameFontSpriteManager::GameFontSpriteManager()
    : line_texture_(ResidentTexture(kLineTextureFile)), bar_texture_(ResidentTexture(kBarTextureFile)) {}

GameFontSpriteManager::~GameFontSpriteManager() {
  for (int32_t i = 0; i < kSlotCount; ++i) _Free(_Detach(i));
}

GameFontSpriteManager::Slot* GameFontSpriteManager::_Live(int32_t slot) const {
  return uint32_t(slot) < uint32_t(kSlotCount) ? slots_[slot] : nullptr;
}

int32_t GameFontSpriteManager::FindFreeSlot() const {
  const Hold hold(lock_);
  return _FindFreeSlot();
}

int32_t GameFontSpriteManager::GetLiveCount() const {
  const Hold hold(lock_);
  return live_count_;
}

int32_t GameFontSpriteManager::_FindFreeSlot() const {
  for (int32_t i = 0; i < kSlotCount; ++i) {
    if (slots_[i] == nullptr) return i;
  }
  return -1;
}

int32_t GameFontSpriteManager::_Take(int32_t slot, int32_t with_anime, const char* name) {
  if (slot == -1) slot = _FindFreeSlot();
  if (uint32_t(slot) >= uint32_t(kSlotCount)) return -1;
  if (slots_[slot] == nullptr) {
    Slot* record = new Slot();
    record->sprite = new GameFontSprite(slot, name);
    if (with_anime != 0) record->anime = new GameFontSpriteAnime(slot, record->sprite);
    slots_[slot] = record;
    ++live_count_;
  }
  return slot;
}

int32_t GameFontSpriteManager::Create(const char16_t* text, const uint8_t* styles, int32_t length, int32_t with_anime,
                                      const char* name, int32_t slot) {
  GameFontSprite* sprite = nullptr;
  {
    const KtWindowPostBatch batch;  // a new animation's first post leaves once the lock is let go
    const Hold hold(lock_);
    slot = _Take(slot, with_anime, name);
    if (slot < 0) return -1;
    sprite = slots_[slot]->sprite;
  }
  sprite->SetTextSimple(text, styles, length);
  return slot;
}

int32_t GameFontSpriteManager::CreateWithAttributes(const char16_t* text, const uint8_t* styles, const uint8_t* fonts,
                                                    const float* scales, int32_t length, int32_t with_anime,
                                                    const char* name, int32_t slot) {
  GameFontSprite* sprite = nullptr;
  {
    const KtWindowPostBatch batch;
    const Hold hold(lock_);
    slot = _Take(slot, with_anime, name);
    if (slot < 0) return -1;
    sprite = slots_[slot]->sprite;
  }
  sprite->SetText(text, styles, fonts, scales, length);
  return slot;
}

int32_t GameFontSpriteManager::CreateStyled(const char16_t* text, uint8_t style, uint8_t font, int32_t length,
                                            int32_t with_anime, const char* name, int32_t slot) {
  slot = CreateWithStyle(text, style, length, with_anime, name, slot);
  if (GameFontSprite* sprite = slot >= 0 ? GetSprite(slot) : nullptr) sprite->SetFont(font);
  return slot;
}

int32_t GameFontSpriteManager::CreateWithStyle(const char16_t* text, uint8_t style, int32_t length,
                                               int32_t with_anime, const char* name, int32_t slot) {
  slot = Create(text, nullptr, length, with_anime, name, slot);
  if (GameFontSprite* sprite = slot >= 0 ? GetSprite(slot) : nullptr) sprite->SetColorStyle(style);
  return slot;
}

GameFontSprite* GameFontSpriteManager::GetSprite(int32_t slot) const {
  const Hold hold(lock_);
  const Slot* s = _Live(slot);
  return s != nullptr ? s->sprite : nullptr;
}

GameFontSpriteAnime* GameFontSpriteManager::GetAnime(int32_t slot) const {
  const Hold hold(lock_);
  const Slot* s = _Live(slot);
  return s != nullptr ? s->anime : nullptr;
}

FontSpriteWindow* GameFontSpriteManager::GetWindow(int32_t slot) const {
  const Hold hold(lock_);
  const Slot* s = _Live(slot);
  return s != nullptr ? s->window : nullptr;
}

int32_t GameFontSpriteManager::HitTest(const float* point, int32_t* out_slot, int32_t* out_source,
                                       uint8_t* out_style) {
  const Hold hold(lock_);
  int32_t best = -1, best_priority = 0, best_source = -1;
  uint8_t best_style = 0;
  for (int32_t i = 0; i < kSlotCount; ++i) {
    Slot* s = slots_[i];
    // The switch and priority as the window thread handed them over with the glyphs.
    if (s == nullptr || s->sprite == nullptr || s->sprite->IsDrawnHitTestable() == 0) continue;
    const int32_t priority = s->sprite->GetDrawnPriority();
    if (best >= 0 && priority < best_priority) continue;
    int32_t source = -1;
    uint8_t style = 0;
    if (s->sprite->HitTestPoint(&source, &style, point) != 0) {
      best = i;  // equal priority: the later (higher) slot replaces
      best_priority = priority;
      best_source = source;
      best_style = style;
    }
  }
  if (best < 0) return 0;
  if (out_slot != nullptr) *out_slot = best;
  if (out_source != nullptr) *out_source = best_source;
  if (out_style != nullptr) *out_style = best_style;
  return 1;
}

int32_t GameFontSpriteManager::IsAllFinished() const {
  const Hold hold(lock_);
  for (const Slot* s : slots_) {
    if (s != nullptr && s->sprite != nullptr && s->sprite->hit_test_enable != 0 && s->anime != nullptr) return 0;
  }
  return 1;
}

void GameFontSpriteManager::Release(int32_t slot) {
  const Hold hold(lock_);
  _Release(slot);
}

void GameFontSpriteManager::_Release(int32_t slot) {
  Slot* s = _Live(slot);
  if (s == nullptr) return;
  s->release_requested = 1;
  if (s->sprite != nullptr) s->sprite->BeginRelease();
}

void GameFontSpriteManager::ReleaseAll() {
  const Hold hold(lock_);
  for (int32_t i = 0; i < kSlotCount; ++i) _Release(i);
}

void GameFontSpriteManager::DeleteSlot(int32_t slot) {
  Slot* record = nullptr;
  {
    const Hold hold(lock_);
    record = _Detach(slot);
  }
  _Free(record);
}

GameFontSpriteManager::Slot* GameFontSpriteManager::_Detach(int32_t slot) {
  Slot* s = _Live(slot);
  if (s == nullptr) return nullptr;
  slots_[slot] = nullptr;
  --live_count_;
  return s;
}

void GameFontSpriteManager::_Free(Slot* record) {
  if (record == nullptr) return;
  delete record->window;
  delete record->anime;
  delete record->sprite;
  delete record;
}

FontSpriteWindow* GameFontSpriteManager::CreateWindow(int32_t slot, const PackageIndex* package) {
  GameFontSprite* sprite = nullptr;
  FontSpriteWindow* old = nullptr;
  {
    const Hold hold(lock_);
    Slot* s = _Live(slot);
    if (s == nullptr) return nullptr;
    sprite = s->sprite;
    old = s->window;
    s->window = nullptr;
  }
  // Freed and made unlocked (a window releases and builds its flash slot),
  // the old one first, so the new one may take its flash slot.
  delete old;
  auto* window = new FontSpriteWindow(slot, sprite, package);
  {
    const Hold hold(lock_);
    Slot* s = _Live(slot);
    if (s != nullptr && s->sprite == sprite) {
      s->window = window;
      return window;
    }
  }
  delete window;  // the slot was freed meanwhile
  return nullptr;
}

void GameFontSpriteManager::DeleteWindow(int32_t slot) {
  FontSpriteWindow* old = nullptr;
  {
    const Hold hold(lock_);
    Slot* s = _Live(slot);
    if (s == nullptr) return;
    old = s->window;
    s->window = nullptr;
  }
  delete old;
}

void GameFontSpriteManager::SetLayerPause(int32_t layer, int32_t value) {
  if (layer == 30 || layer == 31 || layer == 32) return;
  const Hold hold(lock_);
  for (Slot* s : slots_) {
    if (s != nullptr && s->sprite != nullptr && s->anime != nullptr && s->sprite->camera == layer) {
      s->anime->paused = value;
    }
  }
}

void GameFontSpriteManager::SetAnimeStep(float step) {
  const Hold hold(lock_);
  for (Slot* s : slots_) {
    if (s != nullptr && s->sprite != nullptr && s->sprite->hit_test_enable != 0 && s->anime != nullptr) {
      s->anime->time_step = step;
    }
  }
}

void GameFontSpriteManager::FinishAnimes() {
  const Hold hold(lock_);
  for (Slot* s : slots_) {
    if (s != nullptr && s->sprite != nullptr && s->sprite->hit_test_enable != 0 && s->anime != nullptr) {
      s->anime->fade_out = 1;
    }
  }
}

void GameFontSpriteManager::BreakText(int32_t slot, int32_t priority, int32_t layer, const float* center, float speed,
                                      int32_t life, int32_t gravity) {
  const GameFontSprite* sprite = GetSprite(slot);
  if (sprite == nullptr || sprite->text == nullptr) return;
  for (int32_t l = 0; l < sprite->text_length; ++l) {
    if (sprite->char_alphas[l] == 0) continue;
    const int32_t g = sprite->FindGlyph(l);
    if (g >= 0) FontBreak(slot, g, priority, layer, center, speed, life, gravity);
  }
}

void GameFontSpriteManager::FontBreak(int32_t slot, int32_t glyph, int32_t priority, int32_t layer,
                                      const float* center, float speed, int32_t life, int32_t gravity) {
  using namespace font_sprite_math;
  GameFontSpriteEffects* effects = GetGameFontSpriteEffects();
  const GameFontSprite* sprite = GetSprite(slot);
  if (effects == nullptr || sprite == nullptr) return;
  float corners[12], uv[4];
  uint32_t colors[4];
  Kt2Texture* texture = sprite->GetGlyphTexture(glyph);
  if (texture == nullptr || sprite->GetGlyphCorners(corners, glyph) == 0 || sprite->GetGlyphUV(uv, glyph) == 0 ||
      sprite->GetGlyphColors(colors, glyph) == 0) {
    return;
  }
  const float corner_uv[4][2] = {{uv[2], uv[3]}, {uv[0], uv[3]}, {uv[2], uv[1]}, {uv[0], uv[1]}};
  static constexpr int32_t kTriangles[2][3] = {{0, 1, 2}, {2, 1, 3}};
  for (const auto& tri : kTriangles) {
    FontBreakPiece piece{};
    piece.texture = texture;
    piece.priority = priority;
    piece.layer = layer;
    for (int32_t k = 0; k < 3; ++k) {
      for (int32_t a = 0; a < 3; ++a) piece.center[a] += corners[tri[k] * 3 + a] / 3.0f;
    }
    for (int32_t k = 0; k < 3; ++k) {
      piece.vertices[k][0] = piece.center[0] - corners[tri[k] * 3 + 0];
      piece.vertices[k][1] = piece.center[1] - corners[tri[k] * 3 + 1];
      piece.uv[k][0] = corner_uv[tri[k]][0];
      piece.uv[k][1] = corner_uv[tri[k]][1];
      piece.colors[k] = colors[tri[k]];
    }
    // Away from the centre (within 16 degrees), or anywhere without one.
    const float s = RandomFloatRange(speed / 2.0f, speed);
    const float angle = center != nullptr
                            ? AngleOf(piece.center[0] - center[0], piece.center[1] - center[1]) +
                                  RandomFloatRange(-16.0f, 16.0f)
                            : RandomFloatRange(0.0f, 360.0f);
    piece.velocity[0] = PolarX(s, angle);
    piece.velocity[1] = PolarY(s, angle);
    for (float& v : piece.rotation_speed) v = RandomFloatRange(-4.0f, 4.0f);
    const float g = RandomFloatRange(0.0f, 0.05f);
    piece.scale_speed[0] = piece.scale_speed[1] = g;
    piece.life = RandomIntRange(life / 2, life);
    piece.gravity = gravity;
    effects->BreakPiece(piece);
  }
}

void GameFontSpriteManager::UpdateAnimes() {
  // The slots not released stay while they step: only the window thread's
  // free pass deletes, six of its passes after a release. The step itself
  // runs unlocked (an ending animation releases its slot, a window calls
  // the flash manager).
  // A fixed table on the stack: this runs every logic frame.
  std::array<std::pair<GameFontSpriteAnime*, FontSpriteWindow*>, kSlotCount> stepping;
  size_t count = 0;
  {
    const Hold hold(lock_);
    for (const Slot* s : slots_)
      if (s != nullptr && s->release_requested == 0 && (s->anime != nullptr || s->window != nullptr))
        stepping[count++] = {s->anime, s->window};
  }
  for (size_t i = 0; i < count; ++i) {
    const auto& [anime, window] = stepping[i];
    if (anime != nullptr) anime->Update();
    if (window != nullptr) window->Update();
  }
}

void GameFontSpriteManager::Update() {
  std::vector<Slot*> freed;  // freed once the lock is let go: their windows release flash slots
  {
    const Hold hold(lock_);
    for (int32_t i = 0; i < kSlotCount; ++i) {
      Slot* s = slots_[i];
      if (s == nullptr || s->sprite == nullptr) continue;
      if (s->release_requested != 0 && s->sprite->ReleasePass()) {
        freed.push_back(_Detach(i));
      } else if (s->release_requested == 0) {
        s->sprite->ReleasePass();
      }
      // Once a frame, after the posted setters ran: what the queries read of
      // a sprite that no draw reaches (hidden, or its layer not drawn).
      if (s->release_requested == 0) s->sprite->HandOverPlacement();
    }
  }
  for (Slot* record : freed) _Free(record);
}
