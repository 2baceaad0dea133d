#include "adventure/adv_game_flash_slots.h"

#include "flash/game_flash_manager.h"

FlashSlots& AdvGameFlashSlots() {
  static FlashSlots none;
  GameFlashManager* manager = GameFlashManager::GetInstance();
  if (manager != nullptr) return *manager;
  return none;
}
