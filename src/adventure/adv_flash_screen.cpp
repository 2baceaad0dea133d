#include "adventure/adv_flash_screen.h"

#include <cstdio>

#include "flash/game_flash_manager.h"

namespace {

constexpr int32_t kLoadGroup = 10;

}  // namespace

void AdvFlashScreen::Load() {
  if (asked_) return;
  asked_ = true;
  GameFlashManager* flash = GameFlashManager::GetInstance();
  if (flash == nullptr || package_ == nullptr) return;
  slot_ = flash->Load(package_, kLoadGroup, -1);
}

void AdvFlashScreen::Update(int32_t dictionary_capacity) {
  GameFlashManager* flash = GameFlashManager::GetInstance();
  if (flash == nullptr || slot_ < 0 || loaded_) return;
  if (flash->IsFailed(slot_)) {
    // No picture: the screen goes on with its state alone.
    flash->Release(slot_);
    slot_ = -1;
    return;
  }
  if (!flash->IsLoaded(slot_)) return;
  loaded_ = true;
  if (priority_ != 0) flash->SetPriority(slot_, priority_);
  if (dictionary_capacity > 0) flash->CreateTextDictionary(slot_, dictionary_capacity);
  if (label_pending_) flash->GotoLabelName(slot_, label_, 1);
  label_pending_ = false;
}

void AdvFlashScreen::Release() {
  GameFlashManager* flash = GameFlashManager::GetInstance();
  if (flash != nullptr && slot_ >= 0) flash->Release(slot_);
  slot_ = -1;
  loaded_ = false;
  asked_ = false;
  label_pending_ = false;
}

void AdvFlashScreen::PlayLabel(const char* label) {
  if (label == nullptr) return;
  std::snprintf(label_, sizeof(label_), "%s", label);
  GameFlashManager* flash = GameFlashManager::GetInstance();
  if (flash != nullptr && loaded_) {
    flash->GotoLabelName(slot_, label_, 1);
  } else {
    label_pending_ = slot_ >= 0;
  }
}

bool AdvFlashScreen::IsLabelDone() const {
  const GameFlashManager* flash = GameFlashManager::GetInstance();
  if (flash == nullptr || slot_ < 0) return true;
  if (!loaded_) return !label_pending_;
  return flash->IsPlayEnd(slot_);
}

void AdvFlashScreen::SetDictionaryText(uint32_t key, const char16_t* text) {
  GameFlashManager* flash = GameFlashManager::GetInstance();
  if (flash != nullptr && loaded_) flash->SetDictionaryText(slot_, key, text);
}
