#pragma once
// What the screen composition reads of one element of a 2D manager (flash
// player, sprite, map sprite) to place it in the frame's draw list.
#include <cstdint>

struct GameScreenItem {
  int32_t layer = -1;     // layer code (game_screen_manager.h)
  int32_t priority = 0;   // draw order within the layer, smaller first
  int32_t draw_3d = 0;    // 1: drawn by the 3D passes instead of a 2D layer
};
