// The second story line's screens (destination list, diagnosis, choice
// window, day banner) and the key-item display, as far as the mode command
// starts them: what the story asked for is kept (and read by tests); the
// display of a kind they do not belong to ignores the call. Once the owner
// links the date mode's screens (SetVodezaLinks) they get the calls; until
// then the choice window and the key-item display answer by themselves, so
// the story they hold goes on.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "adventure/adv_ui_manager.h"
#include "flash/game_flash_manager.h"
#include "flash/game_flash_text_filter.h"

void AdvUiManager::SetVodezaLinks(FlashSlots& flash, VodezaHost& host, BgmVisualizerSource& music,
                                  const VodezaDateRows* rows) {
  if (!_Serves(kKind1)) return;
  vodeza_ui_.reset();
  // The game's flash slots draw with the game's name pictures; other slots
  // (tests, tools) with none.
  AdvPictures& pictures = &flash == &GameFlashManager::GetSlots() ? AdvPictures::Game() : NoAdvPictures();
  vodeza_ui_ = std::make_unique<VodezaUiManager>(flash, host, *sound_, music,
                                                 rows != nullptr ? *rows : VodezaDateRows::FromTable(), pictures);
  vodeza_ui_->message_window().SetServices(message_story_, message_sound_);
}

void AdvUiManager::StartVodezaDiagnosis() {
  if (!_Serves(kKind1)) return;
  scene_.diagnosis_started = 1;
  if (vodeza_ui_ != nullptr) vodeza_ui_->date_select().Open();
}

int32_t AdvUiManager::IsVodezaDiagnosisDone() const {
  return vodeza_ui_ == nullptr || vodeza_ui_->date_select().IsClosed() ? 1 : 0;
}

int32_t AdvUiManager::GetVodezaDiagnosisResult() const {
  return vodeza_ui_ != nullptr ? vodeza_ui_->date_select().GetResult() : scene_.diagnosis_result;
}

int32_t AdvUiManager::IsVodezaListDone() const {
  return vodeza_ui_ == nullptr || vodeza_ui_->diagnosis().IsClosed() ? 1 : 0;
}

int32_t AdvUiManager::IsVodezaNumbersIdle() const {
  return vodeza_ui_ == nullptr || vodeza_ui_->day_banner().IsIdle() ? 1 : 0;
}

void AdvUiManager::ShowTicket(const char* label) {
  if (vodeza_ui_ != nullptr) vodeza_ui_->hud().PlayPart(VodezaHud::kTicket, label);
}

void AdvUiManager::StartVodezaList(const char16_t* const* texts, int32_t count) {
  if (kind_ != kKindVodeza) return;
  const int32_t n = std::clamp(count, 0, kVodezaListEntries);
  for (int32_t i = 0; i < kVodezaListEntries; ++i) vodeza_list_[i] = i < n && texts != nullptr ? texts[i] : nullptr;
  vodeza_.list_count = n;
  vodeza_.list_started = 1;
  if (vodeza_ui_ != nullptr) vodeza_ui_->diagnosis().Start(vodeza_list_, n);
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
  // The window answers when the player has; a count it cannot show answers at once.
  if (vodeza_ui_ != nullptr && vodeza_ui_->OpenChoice(count, time, texts)) return;
  std::snprintf(vodeza_pick_, sizeof(vodeza_pick_), "%s", count > 0 ? "Choice1" : "");
  vodeza_pick_ready_ = true;
}

void AdvUiManager::SetVodezaNumbers(int32_t mode, int32_t value, int32_t a, int32_t b) {
  if (kind_ != kKindVodeza) return;
  vodeza_.numbers_mode = mode;
  vodeza_.numbers_value = value;
  vodeza_.numbers[0] = a;
  vodeza_.numbers[1] = b;
  if (vodeza_ui_ != nullptr) vodeza_ui_->day_banner().Start(mode, value, a, b);
}

bool AdvUiManager::TakeVodezaPick(char (&out)[AdvChoiceWindow::kPickCapacity]) {
  static_assert(VodezaChoiceWindow::kPickCapacity == AdvChoiceWindow::kPickCapacity);
  if (vodeza_ui_ != nullptr && vodeza_ui_->choice().TakePick(out)) return true;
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
