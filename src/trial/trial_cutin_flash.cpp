#include "trial/trial_cutin_flash.h"

#include "flash/game_flash_manager.h"
#include "tables/resident_services.h"

namespace {

constexpr int32_t kCutinGroup = 6;

}  // namespace

TrialCutinFlash& NoTrialCutinFlash() {
  static TrialCutinFlash flash;
  return flash;
}

int32_t GameTrialCutinFlash::Load(const char* path) {
  GameFlashManager* flash = GameFlashManager::GetInstance();
  return flash != nullptr ? flash->Load(path, kCutinGroup, -1) : -1;
}

bool GameTrialCutinFlash::IsLoaded(int32_t slot) {
  GameFlashManager* flash = GameFlashManager::GetInstance();
  return flash != nullptr && flash->IsLoaded(slot);
}

bool GameTrialCutinFlash::IsFailed(int32_t slot) {
  GameFlashManager* flash = GameFlashManager::GetInstance();
  return flash == nullptr || flash->IsFailed(slot);
}

void GameTrialCutinFlash::Play(int32_t slot, const char* label, int32_t priority) {
  GameFlashManager* flash = GameFlashManager::GetInstance();
  if (flash == nullptr) return;
  flash->SetPriority(slot, priority);
  flash->GotoLabelName(slot, label, 1);
}

bool GameTrialCutinFlash::IsPlayEnd(int32_t slot) {
  GameFlashManager* flash = GameFlashManager::GetInstance();
  return flash == nullptr || flash->IsPlayEnd(slot);
}

void GameTrialCutinFlash::Release(int32_t slot) {
  GameFlashManager* flash = GameFlashManager::GetInstance();
  if (flash != nullptr) flash->Release(slot);
}

int32_t GameTrialCutinFlash::TextLanguage() { return ResidentTextLanguageIndex(); }
