#pragma once
// What the trial's screens wait on for a flash slot: 0 loading, 1 ready,
// 2 failed (no slot, or a load that can never finish).
#include <cstdint>

#include "flash/flash_slots.h"

inline int32_t TrialFlashLoadState(const FlashSlots& flash, int32_t slot) {
  if (slot < 0 || flash.IsFailed(slot)) return 2;
  return flash.IsLoaded(slot) ? 1 : 0;
}
