#pragma once
// The whole-file check that a flash file passes before anything is built on
// it: every size, count and offset against the bytes, every kind, character id,
// depth and texture slot against what the file declares. What passes may be
// walked and executed without further bounds checks.
#include <cstddef>
#include <cstdint>

// True when the file is sound; otherwise false with a one-line reason in
// `reason` (at most `reason_size` bytes, NUL-terminated).
bool GameFlashCheckFile(const uint8_t* image, size_t size, char* reason, size_t reason_size);
