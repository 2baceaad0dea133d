#include "adventure/adv_loaded_flash.h"

#include "flash/flash_slots.h"

void AdvSetUpLoadedFlash(FlashSlots& flash, int32_t slot, int32_t sprite_labels, int32_t layer, int32_t priority,
                         int32_t dictionary) {
  flash.ReserveSpriteLabels(slot, sprite_labels);
  flash.SetLayer(slot, layer);
  flash.SetPriority(slot, priority);
  flash.CreateTextDictionary(slot, dictionary);
}
