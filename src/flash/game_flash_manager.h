#pragma once
// The flash screens of the game: 400 numbered slots, each a flash player built
// from a package (or memory) on the window thread and driven by labels from
// the logic thread through posted commands. So far the manager exists with
// its slots empty, answers the slot queries for empty slots, and has its two
// per-frame steps; loading and playing come with the flash player.
#include <cstdint>

#include "flash/game_screen_item.h"

struct KtPassNode;

class GameFlashManager {
 public:
  static constexpr int32_t kSlotCount = 400;

  static GameFlashManager* Create();  // once; later calls return the same object
  static GameFlashManager* GetInstance();  // null before Create
  static void Destroy();  // tests

  // Logic thread, once per logic frame: posts each live player's advance.
  void PostAdvanceAll() {}
  // Window thread, once per window frame: builds requested players, advances
  // them by the posted advances, frees released slots.
  void Update() {}

  // True when the slot is below 400, in use and its player ready.
  bool IsLoaded(int32_t slot) const;
  // 1 when the slot's main timeline has stopped with no jump pending; also 1 for an unused or invalid slot.
  int32_t IsPlayEnd(int32_t slot) const;
  // The main timeline's frame; 0 for another slot or an empty one.
  int32_t GetCurrentFrame(int32_t slot) const;
  int32_t GetLiveCount() const { return live_count_; }

  // The screen composition's view of a slot (window thread): false unless
  // the slot's player is visible.
  bool GetScreenItem(int32_t slot, GameScreenItem* item) const;
  // The slot's player drawn in 2D or 3D into `node` with `sort_key`.
  void DrawSlot(int32_t slot, KtPassNode* node, float sort_key);
  void Draw3DSlot(int32_t slot, KtPassNode* node, float sort_key);
  // Window thread: every player on the layer pauses or resumes; players on
  // layers 30-32 are never paused this way.
  void SetPausedByLayer(int32_t layer, int32_t paused);

 private:
  GameFlashManager() = default;

  int32_t live_count_ = 0;
};
