#include "trial_minigames/anagram_host.h"

#include "flash/flash_slots.h"
#include "media/pad_input_manager.h"
#include "trial/minigame_overlay_host.h"

FlashSlots& AnagramHost::GetFlash() {
  static FlashSlots none;
  return none;
}

const PadInputManager& AnagramHost::GetPad() {
  static const PadInputManager idle;
  return idle;
}

MinigameOverlayHost& AnagramHost::GetOverlayHost() {
  static MinigameOverlayHost none;
  return none;
}

AnagramResultSink& NoAnagramResultSink() {
  static AnagramResultSink none;
  return none;
}
