#include "kernel/debug/split_string.h"

#include <cstring>

namespace {

char kEmpty[1] = {'\0'};

}  // namespace

const char* ReadTextLine(char* buffer, int32_t size, const char* text) {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  if (text == nullptr) return nullptr;
  const char* p = text;
  int32_t copied = 0;
  while (*p != '\0' && *p != '\r' && *p != '\n') {
    if (buffer != nullptr && copied < size - 1) buffer[copied++] = *p;
    ++p;
  }
  if (buffer != nullptr && size > 0) buffer[copied] = '\0';
  while (*p == '\r' || *p == '\n') ++p;
  return *p != '\0' ? p : nullptr;
}

int32_t SplitString(char** parts, int32_t n, char* text, char separator) {
  if (parts == nullptr || n <= 0) return 0;
  // The slots are writable pointers by type; the shared empty string is never written through.
  for (int32_t i = 0; i < n; ++i) parts[i] = kEmpty;
  if (text == nullptr) return 0;
  int32_t count = 0;
  char* piece = text;
  while (count < n) {
    parts[count++] = piece;
    char* end = std::strchr(piece, separator);
    if (end == nullptr || separator == '\0') break;
    *end = '\0';
    piece = end + 1;
  }
  return count;
}

char* SplitStringOnce(char* text, char separator) {
  if (text == nullptr || *text == '\0' || separator == '\0') return nullptr;
  char* at = std::strchr(text, separator);
  if (at == nullptr) return nullptr;
  *at = '\0';
  return at + 1;
}

int32_t JoinStrings(char* buffer, int32_t size, const char* const* strings, int32_t count, const char* separator) {
  if (buffer == nullptr || size <= 0 || strings == nullptr) return 0;
  const int32_t limit = size - 1;
  int32_t written = 0;
  auto put = [&](const char* text) {
    if (text == nullptr) return;
    for (const char* p = text; *p != '\0' && written < limit; ++p) buffer[written++] = *p;
  };
  for (int32_t i = 0; i < count && written < limit; ++i) {
    if (i > 0) put(separator);
    put(strings[i]);
  }
  return written;
}
