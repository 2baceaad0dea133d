#pragma once
// The flash slots the game's screens are handed: the game's flash manager,
// or, before it exists (tools, tests of other layers), slots with no players,
// whose loads are refused.
class FlashSlots;

FlashSlots& AdvGameFlashSlots();
