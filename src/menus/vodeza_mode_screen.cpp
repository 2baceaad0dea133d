#include "menus/vodeza_mode_screen.h"

#include "flash/game_flash_manager.h"
#include "kernel/log.h"

void VodezaModeScreen::Start() {
  ReleaseFlash();
  frames_ = 0;
  GameFlashManager* flash = GameFlashManager::GetInstance();
  slot_ = flash != nullptr ? flash->Load(kPackage, kLoadGroup, -1) : -1;
  stage_ = slot_ >= 0 ? Stage::kLoading : Stage::kShown;
}

void VodezaModeScreen::Update() {
  GameFlashManager* flash = GameFlashManager::GetInstance();
  if (flash == nullptr || slot_ < 0) return;
  switch (stage_) {
    case Stage::kLoading:
      if (flash->IsLoaded(slot_)) {
        flash->SetLayer(slot_, kLayer);
        flash->GotoLabelName(slot_, "fl_in", 1);
        stage_ = Stage::kComingIn;
      } else if (flash->IsFailed(slot_) || ++frames_ >= kLoadTimeout) {
        KtLog(KtLogLevel::kWarning, "VodezaModeScreen: \"%s\" did not load; the menu shows without it", kPackage);
        ReleaseFlash();
        stage_ = Stage::kShown;
      }
      break;
    case Stage::kComingIn:
      if (flash->IsPlayEnd(slot_)) {
        flash->GotoLabelName(slot_, "fl_wait", 1);
        stage_ = Stage::kShown;
      }
      break;
    default:
      break;
  }
}

void VodezaModeScreen::ReleaseFlash() {
  if (GameFlashManager* flash = GameFlashManager::GetInstance(); flash != nullptr && slot_ >= 0) flash->Release(slot_);
  slot_ = -1;
}
