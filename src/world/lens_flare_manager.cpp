#include "world/lens_flare_manager.h"

LensFlareManager::LensFlareManager() {
  for (int32_t i = 0; i < kFlareCount; ++i) flares_[i].number = i;
}

void LensFlareManager::SetFlareEnabled(int32_t n, int32_t on) {
  for (Flare& flare : flares_) {
    if (flare.number == n) flare.enabled = on != 0 ? 1 : 0;
  }
}

void LensFlareManager::SetFlareNumber(int32_t i, int32_t n) {
  if (i >= 0 && i < kFlareCount) flares_[i].number = n;
}
