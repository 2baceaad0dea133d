#include "shell/checker_list_cursor.h"

#include "shell/checker_pad.h"

bool CheckerListCursor::StepDown(int32_t count, bool fresh) {
  if (count <= 0) return false;
  if (cursor >= count - 1) {
    if (!fresh) return false;
    top = 0;
    cursor = 0;
    return true;
  }
  ++cursor;
  if (cursor >= top + kVisibleRows) ++top;
  return true;
}

bool CheckerListCursor::StepUp(int32_t count, bool fresh) {
  if (count <= 0) return false;
  if (cursor <= 0) {
    if (!fresh) return false;
    cursor = count - 1;
    // A list shorter than the panel keeps its first row at the top.
    top = count > kVisibleRows ? count - kVisibleRows : 0;
    return true;
  }
  --cursor;
  if (cursor < top) --top;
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
