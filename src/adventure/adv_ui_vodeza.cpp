// The second story line's screens (diagnosis, text list, choice window,
// number display) and the key-item display, as far as the mode command
// starts them: what the story asked for is kept for their screens (and for
// tests); the display of a kind they do not belong to ignores the call.
// Until their flashes exist the choice window and the key-item display
// answer by themselves, so the story they hold goes on.
#include <algorithm>
#include <cstdio>

#include "adventure/adv_ui_manager.h"
#include "flash/game_flash_text_filter.h"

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
  for (int32_t i = 0; i < 4; ++i) {
    const char16_t* text = texts != nullptr ? texts[i] : nullptr;
    CopyWideString(vodeza_.choice_text[i], kVodezaTextUnits, text, WideStringLength(text));
  }
  std::snprintf(vodeza_pick_, sizeof(vodeza_pick_), "%s", count > 0 ? "Choice1" : "");
  vodeza_pick_ready_ = true;
}

void AdvUiManager::SetVodezaNumbers(int32_t mode, int32_t value, int32_t a, int32_t b) {
  if (kind_ != kKindVodeza) return;
  vodeza_.numbers_mode = mode;
  vodeza_.numbers_value = value;
  vodeza_.numbers[0] = a;
  vodeza_.numbers[1] = b;
}

bool AdvUiManager::TakeVodezaPick(char (&out)[AdvChoiceWindow::kPickCapacity]) {
  if (!vodeza_pick_ready_) return false;
  vodeza_pick_ready_ = false;
  std::snprintf(out, sizeof(out), "%s", vodeza_pick_);
  return true;
}

bool AdvUiManager::TakeKeyItemDone() {
  if (!key_item_done_) return false;
  key_item_done_ = false;
  return true;
}
