#include "adventure/adv_game_flash_slots.h"

#include "flash/game_flash_manager.h"

FlashSlots& AdvGameFlashSlots() {
  static FlashSlots none;
  GameFlashManager* manager = GameFlashManager::GetInstance();
  if (manager != nullptr) return *manager;
  return none;
}

void AdvSetUpLoadedFlash(FlashSlots& flash, int32_t slot, int32_t sprite_labels, int32_t layer, int32_t priority,
                         int32_t dictionary) {
  flash.ReserveSpriteLabels(slot, sprite_labels);
  flash.SetLayer(slot, layer);
  flash.SetPriority(slot, priority);
  flash.CreateTextDictionary(slot, dictionary);
}
