#include "shell/text_helpers.h"

#include <cstring>

int32_t ParseDecimal(const char* text) {
  if (text == nullptr) return 0;
  uint32_t value = 0;  // unsigned: the wrap of a long run of digits is defined
  for (const char* at = text; *at != '\0'; ++at) {
    if (*at >= '0' && *at <= '9') value = value * 10u + static_cast<uint32_t>(*at - '0');
  }
  return static_cast<int32_t>(value);
}

void TextAfterLastBar(char* destination, const char* text) {
  if (destination == nullptr || text == nullptr || text[0] == '\0') return;
  const char* bar = std::strrchr(text, '|');
  const char* from = bar ? bar + 1 : text;
  std::memmove(destination, from, std::strlen(from) + 1);
}
