#pragma once
// Every font sprite of the game in 200 numbered slots (the slot number is the
// caller's handle), with what they share: the decoration textures
// "font_line.srd" (progress line) and "font_bar.srd" (bars) and the four
// factors of vertical writing. Creation runs on the caller's thread; Update
// (window thread) frees released slots six passes after the request;
// UpdateAnimes (logic thread) steps animations and windows. The slot table
// and the release marks are read and written under the manager's lock.
//
// Flash windows and shattered characters need the flash and 2D sprite
// managers, which sit above this layer: they reach them through
// GameFontSpriteEffects, installed by the layer that owns them. With none
// installed a window builds no flash slot and FontBreak makes no pieces.
#include <cstdint>
#include <mutex>

class Kt2Texture;
class PackageIndex;
class GameFontSprite;
class GameFontSpriteAnime;
class FontSpriteWindow;

// What a window takes over from its sprite each logic frame (the flash
// player's position, scale and rotation vectors, its 3D position, scale and
// angles from the sprite's pivot, its layer, priority, alpha and 3D flags).
struct FontSpriteWindowState {
  float position[4];
  float scale[4];
  float rotation[4];  // degrees
  float pivot_position[4];
  float pivot_scale[4];
  float pivot_rotation[4];  // degrees
  int32_t layer;
  int32_t priority;
  float alpha;
  int32_t draw_3d, depth_test, no_3d_rotation, billboard;
};

// One flying triangle of a shattered character: a 2D sprite in vertex mode
// with the font shader, and the motion of its animation (released when done,
// fading out at the end).
struct FontBreakPiece {
  Kt2Texture* texture;
  float center[3];       // the sprite position: the mean of the three corners
  float vertices[3][2];  // per vertex: centre minus corner, x and y
  float uv[3][2];
  uint32_t colors[3];
  int32_t priority, layer;
  float velocity[3];
  float rotation_speed[3];  // degrees per frame
  float scale_speed[3];
  int32_t life;  // frames
  int32_t gravity;
};

// What the font sprites need of the flash and 2D sprite managers.
class GameFontSpriteEffects {
 public:
  virtual ~GameFontSpriteEffects() = default;
  // A flash slot built from `package` with the name "FontSpriteWindow" in the
  // first free slot, or -1; its release.
  virtual int32_t LoadWindow(const PackageIndex* package) = 0;
  virtual void ReleaseWindow(int32_t flash_slot) = 0;
  // The slot is in use and its player ready.
  virtual bool IsWindowLoaded(int32_t flash_slot) = 0;
  // The opening: go to the label "fl_in" and play.
  virtual void OpenWindow(int32_t flash_slot) = 0;
  virtual void SetWindowVisible(int32_t flash_slot, int32_t visible) = 0;
  virtual void SetWindowState(int32_t flash_slot, const FontSpriteWindowState& state) = 0;
  // One piece of a shattered character.
  virtual void BreakPiece(const FontBreakPiece& piece) = 0;
};
void SetGameFontSpriteEffects(GameFontSpriteEffects* effects);  // null: none
GameFontSpriteEffects* GetGameFontSpriteEffects();

// A flash window that follows a font sprite (logic thread, with the animations).
class FontSpriteWindow {
 public:
  FontSpriteWindow(int32_t slot, GameFontSprite* sprite, const PackageIndex* package);
  ~FontSpriteWindow() { Remove(); }
  FontSpriteWindow(const FontSpriteWindow&) = delete;
  FontSpriteWindow& operator=(const FontSpriteWindow&) = delete;
  void Remove();
  int32_t Rebuild();
  // Builds the flash slot again when it was removed, opens it once it has
  // loaded, and hands it the sprite's transform and state.
  void Update();
  // The state Update hands over (the sprite's, with the window's offsets and factors).
  FontSpriteWindowState MakeState() const;

  GameFontSprite* sprite = nullptr;
  int32_t slot = 0;
  const PackageIndex* package = nullptr;
  int32_t flash_slot = -1;
  int32_t started = 0;
  int32_t visible = 0;
  float offset[2] = {};
  float scale_factor[2] = {1.0f, 1.0f};
  float rotation_offset = 0.0f;  // added to the second rotation angle
  float alpha_factor = 1.0f;
};

class GameFontSpriteManager {
 public:
  static constexpr int32_t kSlotCount = 200;
  static constexpr const char* kLineTextureFile = "font_line.srd";
  static constexpr const char* kBarTextureFile = "font_bar.srd";

  // Once, after the resident data has loaded: takes texture 0 of both files
  // (a missing one is logged and stays null). Later calls return the same object.
  static GameFontSpriteManager* Create();
  static GameFontSpriteManager* GetInstance();  // null before Create
  static void Destroy();  // tests: deletes every slot at once

  // All return the slot, or -1 when none is free. slot -1: the first free one.
  int32_t Create(const char16_t* text, const uint8_t* styles, int32_t length, int32_t with_anime, const char* name,
                 int32_t slot);
  int32_t CreateWithAttributes(const char16_t* text, const uint8_t* styles, const uint8_t* fonts, const float* scales,
                               int32_t length, int32_t with_anime, const char* name, int32_t slot);
  int32_t CreateStyled(const char16_t* text, uint8_t style, uint8_t font, int32_t length, int32_t with_anime,
                       const char* name, int32_t slot);
  int32_t CreateWithStyle(const char16_t* text, uint8_t style, int32_t length, int32_t with_anime, const char* name,
                          int32_t slot);
  int32_t FindFreeSlot() const;

  GameFontSprite* GetSprite(int32_t slot) const;
  // `f(slot, sprite)` for every live slot in slot order, under one hold of
  // the lock: the draw list asks for all 200 slots every frame, and a lock
  // taken a slot cost more than the reads. `f` must not call the manager.
  template <class F>
  void ForEachSprite(F&& f) const {
    const std::lock_guard<std::mutex> hold(lock_);
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
      if (const Slot* s = slots_[slot]; s != nullptr && s->sprite != nullptr) f(slot, *s->sprite);
  }
  GameFontSpriteAnime* GetAnime(int32_t slot) const;
  FontSpriteWindow* GetWindow(int32_t slot) const;
  // The hit sprite of highest priority (the higher slot among equals): 1, else 0.
  int32_t HitTest(const float* point, int32_t* out_slot, int32_t* out_source, uint8_t* out_style);
  int32_t IsAllFinished() const;

  void Release(int32_t slot);
  void ReleaseAll();
  void DeleteSlot(int32_t slot);
  FontSpriteWindow* CreateWindow(int32_t slot, const PackageIndex* package);
  void DeleteWindow(int32_t slot);
  void SetLayerPause(int32_t layer, int32_t value);
  void SetAnimeStep(float step);
  void FinishAnimes();
  void BreakText(int32_t slot, int32_t priority, int32_t layer, const float* center, float speed, int32_t life,
                 int32_t gravity);
  // Replaces glyph `glyph` (a drawn glyph's index) by two flying triangles.
  void FontBreak(int32_t slot, int32_t glyph, int32_t priority, int32_t layer, const float* center, float speed,
                 int32_t life, int32_t gravity);

  void UpdateAnimes();  // logic thread, once per logic frame
  void Update();        // window thread, once per window frame

  Kt2Texture* GetLineTexture() const { return line_texture_; }
  Kt2Texture* GetBarTexture() const { return bar_texture_; }
  int32_t GetLiveCount() const;
  // Small-kana shift x, y and punctuation shift x, y (fractions of the cell).
  void GetVerticalFactors(float* out) const {
    for (int32_t k = 0; k < 4; ++k) out[k] = vertical_factors_[k];
  }

 private:
  struct Slot {
    GameFontSprite* sprite = nullptr;
    GameFontSpriteAnime* anime = nullptr;
    FontSpriteWindow* window = nullptr;
    int32_t release_requested = 0;
  };

  GameFontSpriteManager();
  ~GameFontSpriteManager();
  Slot* _Live(int32_t slot) const;
  int32_t _FindFreeSlot() const;
  // The slot's sprite, made when the slot was free (its anime too when asked,
  // and the live count raised); a taken slot keeps its sprite and counts
  // once. -1 when none is free.
  int32_t _Take(int32_t slot, int32_t with_anime, const char* name);
  void _Release(int32_t slot);
  // The slot's record taken out of the table (null for a free slot); freed
  // with _Free once the lock is let go.
  Slot* _Detach(int32_t slot);
  static void _Free(Slot* record);

  // Never held while a window reaches the flash manager (making, freeing or
  // stepping it): the flash manager releases a flash text's font sprites
  // here under its own lock.
  mutable std::mutex lock_;

  Slot* slots_[kSlotCount] = {};
  int32_t live_count_ = 0;
  Kt2Texture* line_texture_ = nullptr;
  Kt2Texture* bar_texture_ = nullptr;
  float vertical_factors_[4] = {0.07f, 0.07f, 0.0f, 0.4f};
};
