#pragma once
// The game's 2D sprites: 1000 numbered slots of textured quads (with optional
// animations) built from packages, drawn by the screen composition. So far the
// manager exists with its slots empty and its two per-frame steps.
#include <cstdint>

#include "flash/game_screen_item.h"

struct KtPassNode;

class GameSpriteManager {
 public:
  static constexpr int32_t kSlotCount = 1000;

  static GameSpriteManager* Create();  // once; later calls return the same object
  static GameSpriteManager* GetInstance();  // null before Create
  static void Destroy();  // tests

  // Logic thread, once per logic frame: every animation's step (under the
  // manager's lock, which comes with the animations).
  void UpdateAnimes() {}
  // Window thread, once per window frame: builds requested sprites, frees released slots.
  void Update() {}

  // The screen composition's view of a slot (window thread): false unless
  // the slot holds a visible sprite.
  bool GetScreenItem(int32_t /*slot*/, GameScreenItem* /*item*/) const { return false; }
  // The slot's 2D or 3D draw into `node` with `sort_key`.
  void DrawSlot(int32_t /*slot*/, KtPassNode* /*node*/, float /*sort_key*/) {}
  void Draw3DSlot(int32_t /*slot*/, KtPassNode* /*node*/, float /*sort_key*/) {}
  // Window thread: pauses (or resumes) the animations of a layer's sprites;
  // layers 30-32 are never paused.
  void SetLayerPaused(int32_t /*layer*/, int32_t /*paused*/) {}

  int32_t GetLiveCount() const { return live_count_; }

 private:
  GameSpriteManager() = default;

  int32_t live_count_ = 0;
};
