#include "debug_menus/checker_list_cursor.h"

#include "shell/checker_pad.h"
#include "shell/wrapping_step.h"

bool CheckerListCursor::StepDown(int32_t count, bool fresh) {
  if (count <= 0) return false;
  const bool wraps = cursor >= count - 1;
  if (!StepWrapping(&cursor, 1, 0, count - 1, fresh)) return false;
  if (wraps) {
    top = 0;
  } else if (cursor >= top + kVisibleRows) {
    ++top;
  }
  return true;
}

bool CheckerListCursor::StepUp(int32_t count, bool fresh) {
  if (count <= 0) return false;
  const bool wraps = cursor <= 0;
  if (!StepWrapping(&cursor, -1, 0, count - 1, fresh)) return false;
  if (wraps) {
    // A list shorter than the panel keeps its first row at the top.
    top = count > kVisibleRows ? count - kVisibleRows : 0;
  } else if (cursor < top) {
    --top;
  }
  return true;
}

bool CheckerListCursor::Move(const CheckerPad& pad, int32_t count) {
  const bool down = pad.IsRepeat(CheckerPad::kDown);
  const bool up = !down && pad.IsRepeat(CheckerPad::kUp);
  if (!down && !up) return false;
  const int32_t steps = pad.IsHeld(CheckerPad::kRB) ? 10 : pad.IsHeld(CheckerPad::kLB) ? 100 : 1;
  const bool fresh = pad.IsTrigger(down ? CheckerPad::kDown : CheckerPad::kUp);
  bool moved = false;
  for (int32_t i = 0; i < steps; ++i) {
    const int32_t before = cursor;
    if (!(down ? StepDown(count, fresh) : StepUp(count, fresh))) break;
    moved = true;
    // A wrap ends the move.
    if (down ? cursor < before : cursor > before) break;
  }
  return moved;
}
