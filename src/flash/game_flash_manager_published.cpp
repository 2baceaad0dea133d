// What the logic thread may read of a slot's player: the placement, the 3D
// animation's run and the watched children, as the window thread last
// published them.
#include "flash/game_flash_anime3d.h"
#include "flash/game_flash_manager.h"
#include "flash/game_flash_slot.h"
#include "flash/game_flash_sprite_timeline.h"
#include "flash/gx_flash_player.h"
#include "kernel/string_hash.h"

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
  for (int32_t i = 0; i < published.child_count; ++i) {
    WatchedChild& watched = published.children[i];
    GameFlashSpriteTimeline* child = player.FindChild(watched.name_hash);
    watched.found = child != nullptr ? 1 : 0;
    if (child == nullptr) continue;
    child->GetWorldPosition(watched.state.position);
    child->GetSize(watched.state.size, false);
    child->GetWorldColor(watched.state.color);
  }
}

bool GameFlashSlot::WatchChild(uint32_t name_hash, FlashChildState* out) {
  std::lock_guard<std::mutex> lock(published_lock);
  for (int32_t i = 0; i < published.child_count; ++i) {
    const WatchedChild& watched = published.children[i];
    if (watched.name_hash != name_hash) continue;
    if (watched.found == 0) return false;
    *out = watched.state;
    return true;
  }
  if (published.child_count < kWatchedChildren) published.children[published.child_count++].name_hash = name_hash;
  return false;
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

bool GameFlashManager::GetChildState(int32_t slot, const char* name, FlashChildState* out) const {
  const _LogicHold hold(lock_);  // the window thread frees records under it
  GameFlashSlot* record = _Slot(slot);
  if (record == nullptr || record->player.load() == nullptr || name == nullptr || out == nullptr) return false;
  return record->WatchChild(KtStringHash(name), out);
}
