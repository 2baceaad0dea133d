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
  missing_ = slot_ < 0;
}

void AdvFlashScreen::Update(int32_t dictionary_capacity) {
  GameFlashManager* flash = GameFlashManager::GetInstance();
  if (flash == nullptr || slot_ < 0 || loaded_) return;
  if (flash->IsFailed(slot_)) {
    // No picture: the screen goes on with its state alone.
    flash->Release(slot_);
    slot_ = -1;
    missing_ = true;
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
  missing_ = false;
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

namespace {

// The flash manager when the package is loaded in it, else null.
GameFlashManager* Loaded(bool loaded) { return loaded ? GameFlashManager::GetInstance() : nullptr; }

}  // namespace

void AdvFlashScreen::SetTexture(int32_t index, Kt2Texture* texture) {
  if (GameFlashManager* flash = Loaded(loaded_)) flash->SetTexture(slot_, index, texture);
}

void AdvFlashScreen::ClearTexture(int32_t index) {
  if (GameFlashManager* flash = Loaded(loaded_)) flash->ClearTexture(slot_, index);
}

Kt2Texture* AdvFlashScreen::GetTexture(int32_t index) const {
  GameFlashManager* flash = Loaded(loaded_);
  return flash != nullptr ? flash->GetTexture(slot_, index) : nullptr;
}

void AdvFlashScreen::RebindTextures() {
  if (GameFlashManager* flash = Loaded(loaded_)) flash->RebindTextures(slot_);
}

void AdvFlashScreen::SetVisible(int32_t visible) {
  if (GameFlashManager* flash = Loaded(loaded_)) flash->SetVisible(slot_, visible);
}

void AdvFlashScreen::SetActive(int32_t active) {
  if (GameFlashManager* flash = Loaded(loaded_)) flash->SetActive(slot_, active);
}

void AdvFlashScreen::SetPosition(float x, float y) {
  if (GameFlashManager* flash = Loaded(loaded_)) flash->SetPosition(slot_, x, y);
}

void AdvFlashScreen::SetPlaySpeed(float speed) {
  if (GameFlashManager* flash = Loaded(loaded_)) flash->SetPlaySpeed(slot_, speed);
}

void AdvFlashScreen::SetChildVisible(const char* name, int32_t visible) {
  if (GameFlashManager* flash = Loaded(loaded_)) flash->SetChildVisible(slot_, name, visible);
}
