#include "flash/game_flash_text_filter.h"

namespace {

// The holder cell: what text objects filter through.
GameFlashTextFilter** g_holder = nullptr;

char16_t Widen(char c) {
  if (c == '<') return u'(';
  if (c == '>') return u')';
  return char16_t(static_cast<uint8_t>(c));
}

}  // namespace

int32_t GameFlashTextFilter::Filter(char16_t* output, int32_t capacity, const char* text) {
  int32_t length = 0;
  if (text != nullptr)
    while (text[length] != '\0') ++length;
  return CopyNarrowText(output, capacity, text, length);
}

int32_t CopyNarrowText(char16_t* output, int32_t capacity, const char* text, int32_t length) {
  if (output == nullptr || capacity < 1) return 0;
  if (text == nullptr || length < 0) length = 0;
  const int32_t count = length < capacity - 1 ? length : capacity - 1;
  for (int32_t i = 0; i < count; ++i) output[i] = Widen(text[i]);
  output[count] = 0;
  return count;
}

int32_t CopyWideString(char16_t* output, int32_t capacity, const char16_t* text, int32_t length) {
  if (output == nullptr || capacity < 1) return 0;
  if (text == nullptr || length < 0) length = 0;
  const int32_t count = length < capacity - 1 ? length : capacity - 1;
  for (int32_t i = 0; i < count; ++i) output[i] = text[i];
  output[count] = 0;
  return count;
}

int32_t WideStringLength(const char16_t* text) {
  int32_t length = 0;
  if (text != nullptr)
    while (text[length] != 0) ++length;
  return length;
}

GameFlashTextFilter* GetDefaultTextFilter() {
  static GameFlashTextFilter filter;
  return &filter;
}

void CreateTextFilterHolder() {
  if (g_holder != nullptr) return;
  static GameFlashTextFilter* cell = nullptr;
  cell = GetDefaultTextFilter();
  g_holder = &cell;
}

GameFlashTextFilter* GetCurrentTextFilter() {
  return g_holder != nullptr && *g_holder != nullptr ? *g_holder : GetDefaultTextFilter();
}

void SetCurrentTextFilter(GameFlashTextFilter* filter) {
  CreateTextFilterHolder();
  *g_holder = filter != nullptr ? filter : GetDefaultTextFilter();
}
