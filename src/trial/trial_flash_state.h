#pragma once
// What the trial's screens wait on for a flash slot: 0 loading, 1 ready,
// 2 failed (no flash manager, no slot, or a load that can never finish).
#include <cstdint>

#include "flash/game_flash_manager.h"

inline int32_t TrialFlashLoadState(int32_t slot) {
  const GameFlashManager* flash = GameFlashManager::GetInstance();
  if (flash == nullptr || slot < 0 || flash->IsFailed(slot)) return 2;
  return flash->IsLoaded(slot) ? 1 : 0;
}
