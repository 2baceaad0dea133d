#include "adventure/adv_ui_manager.h"

#include "flash/game_flash_manager.h"
#include "kernel/log.h"

AdvUiManager::AdvUiManager(int32_t kind)
    : key_items_(GameFlashManager::GetSlots(), AdvPictures::Game(), AdvUiSound::Game(), key_item_story_), kind_(kind) {
  cutin_.SetFlash(GameFlashManager::GetSlots());
  field_hud_.SetLinks(GameFlashManager::GetSlots(), field_hud_world_);
  if (kind < kKindAdventure || kind > kKindSubManager) {
    KtLog(KtLogLevel::kWarning, "AdvUiManager: kind %d is none of 0-3; made as the sub-manager", kind);
    kind_ = kKindSubManager;
  }
  if (kind_ == kKindSubManager) scene_ui_ = std::make_unique<AdvMessageSceneUi>();
}

void AdvUiManager::ShowKinemaPosition(int32_t position, int32_t flag, int32_t frames) {
  if (position < 0 || position > 2 || !_Serves(kKinds0To1)) return;
  shown_position_ = position;
  shown_flag_ = flag;
  shown_frames_ = frames;
  cutin_.RequestViewRefresh(position, flag, frames);
}

int32_t AdvUiManager::IsMessageComplete() const {
  if (!_Serves(kKinds0To2)) return 1;
  if (pworld_ != nullptr) return pworld_->IsRevealDone() ? 1 : 0;
  if (const VodezaMessageWindow* date = _DateWindow()) return date->IsTextComplete() ? 1 : 0;
  return message_window_.IsComplete() ? 1 : 0;
}

int32_t AdvUiManager::IsWaitingAdvance() const {
  if (!_Serves(kKinds0To2)) return 0;
  if (pworld_ != nullptr) return pworld_->GetWindowState() == 3 ? 1 : 0;
  if (const VodezaMessageWindow* date = _DateWindow()) {
    return date->IsAwaitingButton() != 0 && date->IsTextComplete() ? 1 : 0;
  }
  return message_window_.IsAwaitingButton() != 0 && message_window_.IsComplete() ? 1 : 0;
}
