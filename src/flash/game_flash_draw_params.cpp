#include "flash/game_flash_draw_params.h"

#include <cstring>

void GameFlashDrawParams::SetTransform(const float* matrix9) {
  if (matrix9 != nullptr) std::memcpy(transform, matrix9, sizeof(transform));
}

void GameFlashDrawParams::SetColorTransform(const float* color8) {
  if (color8 == nullptr) return;
  std::memcpy(color_multiply, color8, sizeof(color_multiply));
  std::memcpy(color_add, color8 + 4, sizeof(color_add));
}
