// The costume-change overlay of the adventure screen: a flash played over a
// character whose costume changes. Its flash comes with the flash player;
// until then the UI counts the plays.
#include "adventure/adv_flash_ui.h"

void AdvFlashUi::SetCostumeOverlay(int32_t on) {
  if (on != 0) ++costume_overlay_plays_;
}
