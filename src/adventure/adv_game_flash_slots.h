#pragma once
// The flash slots the game's screens are handed: the game's flash manager,
// or, before it exists (tools, tests of other layers), slots with no players,
// whose loads are refused.
#include <cstdint>

class FlashSlots;

FlashSlots& AdvGameFlashSlots();

// The set-up of a full-screen package once its slot has loaded: sprite-label
// records, display layer, draw priority, a text dictionary of that capacity.
void AdvSetUpLoadedFlash(FlashSlots& flash, int32_t slot, int32_t sprite_labels, int32_t layer, int32_t priority,
                         int32_t dictionary);
