#pragma once
// The game's 2D sprites: 1000 numbered slots of textured quads (with optional
// animations) built from packages, drawn by the screen composition. So far the
// manager exists with its slots empty and its two per-frame steps.
#include <cstdint>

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

  int32_t GetLiveCount() const { return live_count_; }

 private:
  GameSpriteManager() = default;

  int32_t live_count_ = 0;
};
