#pragma once
// Copies of names into the fixed fields of the script state and the manager.
// A name that does not fit is never cut into another name silently: the copy
// is refused and the caller says so.
#include <cstddef>
#include <cstring>

// Copies `text` with its terminator into `out` (capacity bytes) when it fits;
// false (out untouched) when it does not fit or is null.
inline bool WrdCopyText(char* out, size_t capacity, const char* text) {
  if (out == nullptr || text == nullptr || capacity == 0) return false;
  const size_t length = strnlen(text, capacity);
  if (length >= capacity) return false;
  std::memcpy(out, text, length + 1);
  return true;
}
