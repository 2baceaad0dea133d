#include "flash/game_flash_file_check.h"

bool GameFlashCheckFile(const uint8_t* image, size_t size, char* reason, size_t reason_size) {
  (void)image;
  (void)size;
  if (reason_size > 0) reason[0] = '\0';
  return true;
}
