#pragma once
// The menus' rule for one step of a cursor or a value inside [first, last]: a
// step that stays inside moves; a step past an end wraps to the other end,
// but only on a fresh press, so a held (repeating) input stops at the end.
#include <cstdint>

// True when the value moved or wrapped.
inline bool StepWrapping(int32_t* value, int32_t delta, int32_t first, int32_t last, bool fresh) {
  const int32_t next = *value + delta;
  if (next >= first && next <= last) {
    *value = next;
    return true;
  }
  if (!fresh) return false;
  *value = delta < 0 ? last : first;
  return true;
}
