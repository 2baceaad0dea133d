#pragma once
// What the screen composition reads of one element of a 2D manager (flash
// player, sprite, map sprite) to place it in the frame's draw list.
#include <atomic>
#include <cstdint>

struct GameScreenItem {
  int32_t layer = -1;     // layer code (game_screen_manager.h)
  int32_t priority = 0;   // draw order within the layer, smaller first
  int32_t draw_3d = 0;    // 1: drawn by the 3D passes instead of a 2D layer
  // When the element was asked for (its manager's running count, 0 where a
  // manager keeps none): equal priorities draw in this order, later on top.
  uint64_t sequence = 0;
};

// The next request's place in the running count the managers share.
inline uint64_t NextScreenItemSequence() {
  static std::atomic<uint64_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed) + 1;
}
