// The sound manager's effects: 32 players (24 plain, 8 positional) chosen
// free first, then stopping, then by stealing the oldest handle that does not
// loop; names pick their cue-sheet slot by their seventh character.
#include "kernel/log.h"
#include "media/game_sound_manager.h"

namespace {

constexpr KtSoundVector kNoVelocity{};
constexpr KtSoundVector kDownwards{0.0f, -1.0f, 0.0f, 0.0f};

bool IsFree(int32_t state) { return state == KtSoundPlayer::kStop || state == KtSoundPlayer::kPlayEnd; }

}  // namespace

int32_t GameSoundManager::_FindSePlayer(bool positional) const {
  const int32_t first = positional ? kSePlainPlayerCount : 0;
  const int32_t end = positional ? kSePlayerCount : kSePlainPlayerCount;
  for (int32_t i = first; i < end; ++i) {
    if (IsFree(_State(se_[i]))) return i;
  }
  for (int32_t i = first; i < end; ++i) {
    if (_State(se_[i]) == KtSoundPlayer::kStopping) return i;
  }
  // The oldest handle: the smallest distance back from the serial, wrapping.
  int32_t best = -1;
  int32_t best_age = 0;
  for (int32_t i = first; i < end; ++i) {
    const _Slot& slot = se_[i];
    if (slot.player == nullptr || slot.player->IsLoopingCue()) continue;
    const int32_t age = static_cast<int32_t>(static_cast<uint32_t>(slot.handle) - static_cast<uint32_t>(se_serial_));
    if (best < 0 || age < best_age) {
      best = i;
      best_age = age;
    }
  }
  return best;
}

GameSoundManager::_Slot* GameSoundManager::_SeByHandle(int32_t handle) const {
  if (handle == 0) return nullptr;
  for (const _Slot& slot : se_) {
    if (slot.handle == handle && slot.player != nullptr) return const_cast<_Slot*>(&slot);
  }
  return nullptr;
}

GameSoundManager::_Slot* GameSoundManager::_TakeSeSlot(const char* cue, bool positional, int32_t* sheet,
                                                       int32_t* cue_id) {
  *sheet = _SeSheet(cue);
  if (*sheet < 0) return nullptr;
  *cue_id = KtSoundGetCueIdByName(*sheet, cue);
  const int32_t i = _FindSePlayer(positional);
  if (i < 0) return nullptr;
  se_[i].handle = NextPlayHandle(&se_serial_);
  return &se_[i];
}

int32_t GameSoundManager::_StartSe(_Slot* slot, int32_t sheet, int32_t cue_id, float volume, int32_t voice_control) {
  slot->volume = volume;
  _ApplySeVolume(slot);
  slot->player->SetPitch(0.0f);
  if (cue_id >= 0) {
    slot->player->Pause(false);
    slot->player->Start(sheet, cue_id, voice_control);
  }
  return slot->handle;
}

int32_t GameSoundManager::_PlaySe(const char* cue, float volume, float pan) {
  int32_t sheet = -1, cue_id = -1;
  _Slot* slot = _TakeSeSlot(cue, false, &sheet, &cue_id);
  if (slot == nullptr) return 0;
  slot->player->SetPan(pan);
  return _StartSe(slot, sheet, cue_id, volume, 0);
}

int32_t GameSoundManager::PlaySe(const char* cue, float volume) {
  Guard guard(lock_);
  return _PlaySe(cue, volume, 0.0f);
}

int32_t GameSoundManager::PlaySeWithPan(const char* cue, float volume, float pan) {
  Guard guard(lock_);
  return _PlaySe(cue, volume, pan);
}

int32_t GameSoundManager::PlaySe3D(const char* cue, float volume, const KtSoundVector* position,
                                   const KtSoundVector* velocity, const KtSoundVector* direction) {
  Guard guard(lock_);
  int32_t sheet = -1, cue_id = -1;
  _Slot* slot = _TakeSeSlot(cue, true, &sheet, &cue_id);
  if (slot == nullptr || position == nullptr) return 0;
  slot->player->Set3DAttributes(position, velocity != nullptr ? velocity : &kNoVelocity,
                                direction != nullptr ? direction : &kDownwards);
  // The positional players leave the pan alone: the listener places them.
  return _StartSe(slot, sheet, cue_id, volume, 2);
}

int32_t GameSoundManager::PlaySe3DAt(const char* cue, float volume, const KtSoundVector* position,
                                     const KtSoundVector* velocity, const KtSoundVector* direction) {
  return position != nullptr ? PlaySe3D(cue, volume, position, velocity, direction) : 0;
}

void GameSoundManager::StopSe(const char* cue) {
  Guard guard(lock_);
  _ForCue(se_, _SeSheet(cue), cue, false, [](_Slot& slot) {
    if (slot.player->GetState() != KtSoundPlayer::kStop) slot.player->Stop();
  });
}

void GameSoundManager::StopSeByHandle(int32_t handle) {
  Guard guard(lock_);
  if (_Slot* slot = _SeByHandle(handle)) slot->player->Stop();
}

void GameSoundManager::StopAllSe() {
  Guard guard(lock_);
  _StopActive(se_, kSePlayerCount);
}

void GameSoundManager::PauseAllSe(int32_t flag) {
  Guard guard(lock_);
  _PauseAll(se_, kSePlayerCount, flag != 0);
}

bool GameSoundManager::IsSePlaying(const char* cue) const {
  Guard guard(lock_);
  const int32_t sheet = _SeSheet(cue);
  const int32_t cue_id = sheet >= 0 ? KtSoundGetCueIdByName(sheet, cue) : -1;
  for (const _Slot& slot : se_) {
    if (_Holds(slot, sheet, cue_id) && _IsPlaying(slot)) return true;
  }
  return false;
}

bool GameSoundManager::IsSeHandlePlaying(int32_t handle) const {
  Guard guard(lock_);
  const _Slot* slot = _SeByHandle(handle);
  return slot != nullptr && _IsPlaying(*slot);
}

bool GameSoundManager::IsAnySePlaying() const {
  Guard guard(lock_);
  return _AnyPlaying(se_, kSePlayerCount);
}

bool GameSoundManager::IsAnySePaused() const {
  Guard guard(lock_);
  return _AnyPaused(se_, kSePlayerCount);
}

bool GameSoundManager::IsSeCueKnown(const char* cue) const {
  const int32_t sheet = _SeSheet(cue);
  return sheet >= 0 && KtSoundGetCueIdByName(sheet, cue) >= 0;
}

bool GameSoundManager::IsSeLooping(const char* cue) const {
  const int32_t sheet = _SeSheet(cue);
  return sheet >= 0 && KtSoundIsCueLooping(sheet, KtSoundGetCueIdByName(sheet, cue));
}

bool GameSoundManager::IsSeHandleLooping(int32_t handle) const {
  Guard guard(lock_);
  const _Slot* slot = _SeByHandle(handle);
  return slot != nullptr && slot->player->IsLoopingCue();
}

int32_t GameSoundManager::GetSeSheet(const char* cue) const { return _SeSheet(cue); }

float GameSoundManager::GetSeVolume(const char* cue) const {
  Guard guard(lock_);
  const int32_t sheet = _SeSheet(cue);
  const int32_t cue_id = sheet >= 0 ? KtSoundGetCueIdByName(sheet, cue) : -1;
  for (const _Slot& slot : se_) {
    if (_Holds(slot, sheet, cue_id) && _State(slot) == KtSoundPlayer::kPlaying) return slot.volume;
  }
  return 0.0f;
}

void GameSoundManager::SetSeVolume(const char* cue, float volume) {
  Guard guard(lock_);
  _ForCue(se_, _SeSheet(cue), cue, true, [&](_Slot& slot) {
    slot.volume = volume;
    _ApplySeVolume(&slot);
  });
}

void GameSoundManager::SetSeVolumeByHandle(int32_t handle, float volume) {
  Guard guard(lock_);
  if (_Slot* slot = _SeByHandle(handle)) {
    slot->volume = volume;
    _ApplySeVolume(slot);
  }
}

void GameSoundManager::SetSePitch(const char* cue, float ratio) {
  Guard guard(lock_);
  _ForCue(se_, _SeSheet(cue), cue, true, [&](_Slot& slot) { _SetPitchRatio(slot.player, ratio, true); });
}

void GameSoundManager::SetSePitchByHandle(int32_t handle, float ratio) {
  Guard guard(lock_);
  if (_Slot* slot = _SeByHandle(handle)) _SetPitchRatio(slot->player, ratio, true);
}

void GameSoundManager::SetSePan(const char* cue, float pan) {
  Guard guard(lock_);
  _ForCue(se_, _SeSheet(cue), cue, true, [&](_Slot& slot) { slot.player->SetPan(pan); });
}

void GameSoundManager::SetSePanByHandle(int32_t handle, float pan) {
  Guard guard(lock_);
  if (_Slot* slot = _SeByHandle(handle)) slot->player->SetPan(pan);
}

void GameSoundManager::SetSe3D(const char* cue, const KtSoundVector* position, const KtSoundVector* velocity,
                               const KtSoundVector* direction) {
  Guard guard(lock_);
  _ForCue(se_, _SeSheet(cue), cue, true, [&](_Slot& slot) { slot.player->Set3DAttributes(position, velocity, direction); });
}

void GameSoundManager::SetSe3DByHandle(int32_t handle, const KtSoundVector* position, const KtSoundVector* velocity,
                                       const KtSoundVector* direction) {
  Guard guard(lock_);
  if (_Slot* slot = _SeByHandle(handle)) slot->player->Set3DAttributes(position, velocity, direction);
}

void GameSoundManager::SetSeListener(const KtSoundVector* position, const KtSoundVector* velocity,
                                     const KtSoundVector* front, const KtSoundVector* top) {
  KtSoundSetListener(position, velocity, front, top);
}

void GameSoundManager::RenewSeHandle(int32_t slot) {
  Guard guard(lock_);
  if (slot >= 0 && slot < kSePlayerCount) se_[slot].handle = NextPlayHandle(&se_serial_);
}

int32_t GameSoundManager::GetSeHandle(int32_t slot) const {
  Guard guard(lock_);
  return slot >= 0 && slot < kSePlayerCount ? se_[slot].handle : 0;
}

KtSoundPlayer* GameSoundManager::GetSePlayer(int32_t i) const {
  return i >= 0 && i < kSePlayerCount ? se_[i].player : nullptr;
}

bool GameSoundManager::IsHandlePlaying(int32_t handle) const {
  Guard guard(lock_);
  if (handle == 0) return false;
  for (const _Slot& slot : se_) {
    if (slot.handle == handle && _IsBusy(slot)) return true;
  }
  for (const _Slot& slot : voices_) {
    if (slot.handle == handle && _IsBusy(slot)) return true;
  }
  return false;
}
