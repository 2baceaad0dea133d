#include "formats/format_error.h"

#include <cstdarg>
#include <cstdio>

bool FormatRefuse(char* error, size_t error_size, const char* format, ...) {
  if (error != nullptr && error_size > 0) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(error, error_size, format, args);
    va_end(args);
  }
  return false;
}
