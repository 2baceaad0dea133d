#pragma once
// The cursor of a checker list: ten rows shown from `top`, the chosen row
// `cursor`. Up and down with repeat move 10 entries while RB is held, else 100
// while LB is held, else 1; at either end a fresh press wraps (to the last
// entry or the first) and ends the move, a repeat stops there.
#include <cstdint>

class CheckerPad;

struct CheckerListCursor {
  static constexpr int32_t kVisibleRows = 10;

  int32_t top = 0;
  int32_t cursor = 0;

  // One frame's up/down input over a list of `count` entries; true when the
  // cursor moved.
  bool Move(const CheckerPad& pad, int32_t count);
  bool StepDown(int32_t count, bool fresh);
  bool StepUp(int32_t count, bool fresh);
};
