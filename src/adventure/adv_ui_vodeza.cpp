// The second story line's screens (diagnosis, text list, choice window,
// number display) and the key-item display, as far as the mode command
// starts them: what the story asked for is kept for their screens (and for
// tests); the display of a kind they do not belong to ignores the call.
#include <algorithm>

#include "adventure/adv_ui_manager.h"

namespace {

void CopyText(char16_t* out, int32_t capacity, const char16_t* text) {
  int32_t n = 0;
  for (; text != nullptr && text[n] != u'\0' && n < capacity - 1; ++n) out[n] = text[n];
  out[n] = u'\0';
}

}  // namespace

void AdvUiManager::StartVodezaList(const char16_t* const* texts, int32_t count) {
  if (kind_ != kKindVodeza) return;
  const int32_t n = std::clamp(count, 0, kVodezaListEntries);
  for (int32_t i = 0; i < kVodezaListEntries; ++i) vodeza_list_[i] = i < n && texts != nullptr ? texts[i] : nullptr;
  vodeza_.list_count = n;
  vodeza_.list_started = 1;
}

const char16_t* AdvUiManager::GetVodezaListText(int32_t i) const {
  return i >= 0 && i < vodeza_.list_count ? vodeza_list_[i] : nullptr;
}

void AdvUiManager::ShowVodezaChoices(int32_t count, int32_t value, int32_t time, const char16_t* const texts[4]) {
  if (kind_ != kKindVodeza) return;
  vodeza_.choice_count = count;
  vodeza_.choice_value = value;
  vodeza_.choice_time = time;
  vodeza_.choices_shown = 1;
  for (int32_t i = 0; i < 4; ++i) CopyText(vodeza_.choice_text[i], kVodezaTextUnits, texts != nullptr ? texts[i] : nullptr);
}

void AdvUiManager::SetVodezaNumbers(int32_t mode, int32_t value, int32_t a, int32_t b) {
  if (kind_ != kKindVodeza) return;
  vodeza_.numbers_mode = mode;
  vodeza_.numbers_value = value;
  vodeza_.numbers[0] = a;
  vodeza_.numbers[1] = b;
}
