#include "flash/flash_sound_action.h"

int32_t FlashSoundAction(GxFlashPlayer*, const GxFlashActionRequest*, uint64_t) { return 1; }
