#pragma once
// The action callback the flash manager installs on every player: URL actions
// of a movie play the game's sounds.
//
//   URL "SE"      target: cue to play (its handle goes into the player's ring), "999" stops all effects
//   URL "JINGLE"  target: jingle cue
//   URL "VOICE"   target: voice cue, "999" stops all voices
//   URL "BGM"     target: music cue (no fade), "999" fades the music out over 60 frames
//   any other URL "KIND:NAME": as above with NAME in place of the target
//
// Actions of frames that a goto replays are ignored. Comparisons are exact.
// Always returns 1.
#include <cstdint>

#include "flash/gx_flash_player.h"

int32_t FlashSoundAction(GxFlashPlayer* player, const GxFlashActionRequest* request, uint64_t user_data = 0);
