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

// The sound calls the action makes; by default the game's sound manager. Tools
// and tests install their own (null restores the default).
class FlashSoundCalls {
 public:
  virtual ~FlashSoundCalls() = default;
  virtual int32_t PlaySe(const char* cue, float volume);
  virtual void StopAllSe();
  virtual void PlayJingle(const char* cue, float volume);
  virtual void PlayVoice(const char* cue, float volume);
  virtual void StopAllVoices();
  virtual void PlayBgm(const char* cue, float volume, int32_t fade, int32_t flag);
  virtual void StopBgm(int32_t fade);
  // The player destructor's stop of the effects it started.
  virtual void StopSeByHandle(int32_t handle);
};

void FlashSetSoundCalls(FlashSoundCalls* calls);
FlashSoundCalls& FlashGetSoundCalls();
