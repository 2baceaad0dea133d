// The game's flash players for the trial's panels: the flash manager's slots.
#include "flash/game_flash_manager.h"
#include "trial/trial_flash_panel.h"

int32_t GameTrialFlashPlayers::Load(const char* path, int32_t group) { return flash_.Load(path, group, -1); }
bool GameTrialFlashPlayers::IsLoaded(int32_t slot) { return flash_.IsLoaded(slot); }
bool GameTrialFlashPlayers::IsFailed(int32_t slot) { return flash_.IsFailed(slot); }
void GameTrialFlashPlayers::Release(int32_t slot) { flash_.Release(slot); }
void GameTrialFlashPlayers::SetPriority(int32_t slot, int32_t priority) { flash_.SetPriority(slot, priority); }
void GameTrialFlashPlayers::GotoLabel(int32_t slot, uint32_t label_hash, int32_t play) {
  flash_.GotoLabel(slot, label_hash, play);
}
bool GameTrialFlashPlayers::IsPlayEnd(int32_t slot) { return flash_.IsPlayEnd(slot); }
void GameTrialFlashPlayers::CreateTextDictionary(int32_t slot, int32_t capacity) {
  flash_.CreateTextDictionary(slot, capacity);
}
void GameTrialFlashPlayers::SetDictionaryText(int32_t slot, uint32_t key_hash, const char16_t* text) {
  flash_.SetDictionaryText(slot, key_hash, text);
}
int32_t GameTrialFlashPlayers::GetTextureCount(int32_t slot) { return flash_.GetTextureCount(slot); }
void GameTrialFlashPlayers::SetTextureItem(int32_t slot, int32_t index, int32_t item) {
  flash_.SetTexture(slot, index, flash_.GetTexture(slot, item));
}
void GameTrialFlashPlayers::SetChildVisible(int32_t slot, const char* name, int32_t visible) {
  flash_.SetChildVisible(slot, name, visible);
}
void GameTrialFlashPlayers::SetDraw3D(int32_t slot, int32_t on) { flash_.SetDraw3D(slot, on); }
void GameTrialFlashPlayers::SetLayer(int32_t slot, int32_t layer) { flash_.SetLayer(slot, layer); }
void GameTrialFlashPlayers::Set3DPosition(int32_t slot, const float* xyzw) { flash_.Set3DPosition(slot, xyzw); }
void GameTrialFlashPlayers::Set3DAngles(int32_t slot, const float* xyzw_degrees) {
  flash_.Set3DAngles(slot, xyzw_degrees);
}
void GameTrialFlashPlayers::Set3DScale(int32_t slot, const float* xyzw) { flash_.Set3DScale(slot, xyzw); }
