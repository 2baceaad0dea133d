#include "trial_minigames/game_theory_arming_flash.h"

#include "kernel/log.h"
#include "kernel/string_hash.h"

int32_t GameTheoryArmingFlash::Load(const char* path, int32_t layer, int32_t priority) {
  const int32_t slot = slots_.Load(path, kGroup, -1);
  if (slot < 0) {
    KtLog(KtLogLevel::kWarning, "theory arming: flash %s could not be loaded; it draws nothing", path);
    return -1;
  }
  if (slot < kSlots) {
    layers_[slot] = static_cast<int16_t>(layer);
    priorities_[slot] = priority;
    pending_[slot] = true;
  }
  return slot;
}

bool GameTheoryArmingFlash::IsLoaded(int32_t flash) {
  if (slots_.IsFailed(flash)) return true;  // settled: it draws nothing
  if (!slots_.IsLoaded(flash)) return false;
  if (flash >= 0 && flash < kSlots && pending_[flash]) {
    slots_.SetLayer(flash, layers_[flash]);
    slots_.SetPriority(flash, priorities_[flash]);
    slots_.ReserveSpriteLabels(flash, 50);
    pending_[flash] = false;
  }
  return true;
}

void GameTheoryArmingFlash::SetDictionaryText(int32_t flash, const char* key, const char16_t* text) {
  if (key == nullptr || slots_.IsFailed(flash)) return;
  slots_.SetDictionaryText(flash, KtStringHash(key), text != nullptr ? text : u"");
}
