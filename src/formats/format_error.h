#pragma once
// The one-line reason a reader of outside data gives for refusing it.
#include <cstddef>

// printf-style into `error` (`error_size` bytes; nothing when null); returns false.
bool FormatRefuse(char* error, size_t error_size, const char* format, ...) __attribute__((format(printf, 3, 4)));
