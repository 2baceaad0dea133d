// What the logic thread may read of a slot's player: the placement and the
// 3D animation's run, as the window thread last published them.
#include "flash/game_flash_anime3d.h"
#include "flash/game_flash_manager.h"
#include "flash/game_flash_slot.h"
#include "flash/gx_flash_player.h"

void GameFlashSlot::Publish(const GxFlashPlayer& player, uint32_t ticket) {
  const bool running = anime3d != nullptr && anime3d->IsPlaying() && !anime3d->IsFinished();
  std::lock_guard<std::mutex> lock(published_lock);
  FlashPlacement& p = published.placement;
  for (int32_t i = 0; i < 3; ++i) {
    p.position[i] = player.position[i];
    p.rotation[i] = player.rotation[i];
  }
  p.scale[0] = player.scale[0];
  p.scale[1] = player.scale[1];
  published.anime3d_running = running ? 1 : 0;
  if (ticket != 0) published.play3d_done = ticket;
}

uint32_t GameFlashSlot::AskPlay3D() {
  std::lock_guard<std::mutex> lock(published_lock);
  // 0 stands for "no request": the numbers skip it when they wrap.
  if (++published.play3d_asked == 0) ++published.play3d_asked;
  return published.play3d_asked;
}

bool GameFlashManager::GetPlacement(int32_t slot, FlashPlacement* out) const {
  const _LogicHold hold(lock_);  // the window thread frees records under it
  const GameFlashSlot* record = _Slot(slot);
  if (record == nullptr || record->player.load() == nullptr || out == nullptr) return false;
  std::lock_guard<std::mutex> lock(record->published_lock);
  *out = record->published.placement;
  return true;
}

bool GameFlashManager::Is3DAnimationPlaying(int32_t slot) const {
  const _LogicHold hold(lock_);  // the window thread frees records under it
  const GameFlashSlot* record = _Slot(slot);
  if (record == nullptr) return false;
  std::lock_guard<std::mutex> lock(record->published_lock);
  return record->published.play3d_asked != record->published.play3d_done || record->published.anime3d_running != 0;
}
