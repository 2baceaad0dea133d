#pragma once
// The set-up of a full-screen package once its slot has loaded: sprite-label
// records, display layer, draw priority, a text dictionary of that capacity.
#include <cstdint>

class FlashSlots;

void AdvSetUpLoadedFlash(FlashSlots& flash, int32_t slot, int32_t sprite_labels, int32_t layer, int32_t priority,
                         int32_t dictionary);
