// The adventure screen's two background layers as the story sets them: the
// flash behind each comes with the flash layers' own work; until then a
// layer keeps what it shows and the label it plays.
#include <cstdio>

#include "adventure/adv_flash_ui.h"

void AdvFlashUi::RestartBackground(int32_t layer, const char* label, int32_t background, int32_t flash,
                                   int32_t camera) {
  if (layer < 0 || layer >= kBackgroundCount) return;
  Background& b = backgrounds_[layer];
  b.background = background;
  b.flash = flash;
  b.camera = camera;
  b.mode = background == 1000 ? 6 : background == 1001 ? 7 : 1;
  std::snprintf(b.label, sizeof(b.label), "%s", label != nullptr ? label : "");
  ++b.restarts;
  background_states_[layer] = kElementShown;
  _RestartPicture(layer, label, background, flash, camera);
}

const AdvFlashUi::Background* AdvFlashUi::GetBackground(int32_t layer) const {
  return layer >= 0 && layer < kBackgroundCount ? &backgrounds_[layer] : nullptr;
}
