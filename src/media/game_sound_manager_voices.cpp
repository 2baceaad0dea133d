// The sound manager's voices (eight players on the voice sheet, slot 2), the
// jingle and the movie soundtrack, and the voice players' debug text.
#include <cstdio>

#include "media/game_sound_manager.h"

namespace {

bool IsHeld(int32_t state) { return state == KtSoundPlayer::kPrepare || state == KtSoundPlayer::kPlayWait; }

}  // namespace

int32_t GameSoundManager::_FindVoicePlayer() const {
  for (int32_t i = 0; i < kVoicePlayerCount; ++i) {
    const int32_t state = _State(voices_[i]);
    if (state == KtSoundPlayer::kStop || state == KtSoundPlayer::kPlayEnd) return i;
  }
  for (int32_t i = 0; i < kVoicePlayerCount; ++i) {
    if (_State(voices_[i]) == KtSoundPlayer::kStopping) return i;
  }
  // The oldest handle among the prepared ones, else among all (the lower slot on a tie).
  for (bool held_only : {true, false}) {
    int32_t best = -1;
    int32_t best_age = 0;
    for (int32_t i = 0; i < kVoicePlayerCount; ++i) {
      const _Slot& slot = voices_[i];
      if (slot.player == nullptr || (held_only && !IsHeld(_State(slot)))) continue;
      const int32_t age = static_cast<int32_t>(static_cast<uint32_t>(slot.handle) - static_cast<uint32_t>(voice_serial_));
      if (best < 0 || age < best_age) {
        best = i;
        best_age = age;
      }
    }
    if (best >= 0) return best;
  }
  return -1;
}

GameSoundManager::_Slot* GameSoundManager::_VoiceByHandle(int32_t handle) const {
  if (handle == 0) return nullptr;
  for (const _Slot& slot : voices_) {
    if (slot.handle == handle && slot.player != nullptr) return const_cast<_Slot*>(&slot);
  }
  return nullptr;
}

int32_t GameSoundManager::_PlayVoice(const char* cue, float volume, float pan) {
  const int32_t cue_id = KtSoundGetCueIdByName(kSheetVoice, cue);
  if (cue_id < 0) return 0;
  _Slot* slot = nullptr;
  for (_Slot& held : voices_) {
    if (_Holds(held, kSheetVoice, cue_id) && IsHeld(_State(held))) {
      slot = &held;
      break;
    }
  }
  const bool prepared = slot != nullptr;
  if (!prepared) {
    const int32_t i = _FindVoicePlayer();
    if (i < 0) return 0;
    slot = &voices_[i];
    slot->handle = NextPlayHandle(&voice_serial_);
  }
  slot->volume = volume;
  _ApplyVoiceVolume(slot);
  slot->player->SetPitch(0.0f);
  slot->player->SetPan(pan);
  slot->player->Pause(false);
  if (prepared) {
    slot->player->StartPrepared();
  } else {
    slot->player->Start(kSheetVoice, cue_id);
  }
  return slot->handle;
}

int32_t GameSoundManager::PlayVoice(const char* cue, float volume) {
  Guard guard(lock_);
  return _PlayVoice(cue, volume, 0.0f);
}

int32_t GameSoundManager::PlayVoiceWithPan(const char* cue, float volume, float pan) {
  Guard guard(lock_);
  return _PlayVoice(cue, volume, pan);
}

void GameSoundManager::PrepareVoice(const char* cue) {
  Guard guard(lock_);
  const int32_t cue_id = KtSoundGetCueIdByName(kSheetVoice, cue);
  if (cue_id < 0) return;
  for (const _Slot& slot : voices_) {
    if (_Holds(slot, kSheetVoice, cue_id) && IsHeld(_State(slot))) return;
  }
  const int32_t i = _FindVoicePlayer();
  if (i < 0) return;
  voices_[i].handle = NextPlayHandle(&voice_serial_);
  voices_[i].player->Prepare(kSheetVoice, cue_id);
}

bool GameSoundManager::IsVoiceReady(const char* cue) const {
  Guard guard(lock_);
  const int32_t cue_id = KtSoundGetCueIdByName(kSheetVoice, cue);
  if (cue_id < 0) return true;
  for (const _Slot& slot : voices_) {
    if (_Holds(slot, kSheetVoice, cue_id) && _State(slot) == KtSoundPlayer::kPlayWait) return true;
  }
  return false;
}

bool GameSoundManager::IsVoicePrepared(const char* cue) const {
  Guard guard(lock_);
  const int32_t cue_id = KtSoundGetCueIdByName(kSheetVoice, cue);
  for (const _Slot& slot : voices_) {
    if (_Holds(slot, kSheetVoice, cue_id) && IsHeld(_State(slot))) return true;
  }
  return false;
}

bool GameSoundManager::IsVoicePlaying() const {
  Guard guard(lock_);
  return _AnyPlaying(voices_, kVoicePlayerCount);
}

bool GameSoundManager::IsVoiceCuePlaying(const char* cue) const {
  Guard guard(lock_);
  const int32_t cue_id = KtSoundGetCueIdByName(kSheetVoice, cue);
  for (const _Slot& slot : voices_) {
    if (_Holds(slot, kSheetVoice, cue_id) && _IsPlaying(slot)) return true;
  }
  return false;
}

bool GameSoundManager::IsVoiceHandlePlaying(int32_t handle) const {
  Guard guard(lock_);
  const _Slot* slot = _VoiceByHandle(handle);
  return slot != nullptr && _IsPlaying(*slot);
}

bool GameSoundManager::IsNoVoicePreparing() const {
  Guard guard(lock_);
  for (const _Slot& slot : voices_) {
    if (_State(slot) == KtSoundPlayer::kPrepare) return false;
  }
  return true;
}

bool GameSoundManager::IsAnyVoicePaused() const {
  Guard guard(lock_);
  return _AnyPaused(voices_, kVoicePlayerCount);
}

void GameSoundManager::StopVoice(const char* cue) {
  Guard guard(lock_);
  _ForCue(voices_, kSheetVoice, cue, false, [](_Slot& slot) {
    if (slot.player->GetState() != KtSoundPlayer::kStop) slot.player->Stop();
  });
}

void GameSoundManager::StopVoiceByHandle(int32_t handle) {
  Guard guard(lock_);
  if (_Slot* slot = _VoiceByHandle(handle)) slot->player->Stop();
}

void GameSoundManager::StopAllVoices() {
  Guard guard(lock_);
  _StopActive(voices_, kVoicePlayerCount);
}

void GameSoundManager::PauseAllVoices(int32_t flag) {
  Guard guard(lock_);
  _PauseAll(voices_, kVoicePlayerCount, flag != 0);
}

void GameSoundManager::SetVoiceVolume(const char* cue, float volume) {
  Guard guard(lock_);
  _ForCue(voices_, kSheetVoice, cue, true, [&](_Slot& slot) {
    slot.volume = volume;
    _ApplyVoiceVolume(&slot);
  });
}

void GameSoundManager::SetVoiceVolumeByHandle(int32_t handle, float volume) {
  Guard guard(lock_);
  if (_Slot* slot = _VoiceByHandle(handle)) {
    slot->volume = volume;
    _ApplyVoiceVolume(slot);
  }
}

void GameSoundManager::SetAllVoicesVolume(float volume) {
  Guard guard(lock_);
  for (_Slot& slot : voices_) {
    if (!_IsPlaying(slot)) continue;
    slot.volume = volume;
    _ApplyVoiceVolume(&slot);
  }
}

void GameSoundManager::SetVoicePitch(const char* cue, float ratio) {
  Guard guard(lock_);
  _ForCue(voices_, kSheetVoice, cue, true, [&](_Slot& slot) { _SetPitchRatio(slot.player, ratio, false); });
}

void GameSoundManager::SetVoicePitchByHandle(int32_t handle, float ratio) {
  Guard guard(lock_);
  if (_Slot* slot = _VoiceByHandle(handle)) _SetPitchRatio(slot->player, ratio, false);
}

void GameSoundManager::SetVoiceSpeed(float ratio) {
  Guard guard(lock_);
  if (!(ratio > 0.0f)) return;
  voice_speed_ = ratio;
  for (_Slot& slot : voices_) {
    if (_IsPlaying(slot)) _SetPitchRatio(slot.player, ratio, false);
  }
}

void GameSoundManager::SetVoicePan(const char* cue, float pan) {
  Guard guard(lock_);
  _ForCue(voices_, kSheetVoice, cue, true, [&](_Slot& slot) { slot.player->SetPan(pan); });
}

void GameSoundManager::SetVoicePanByHandle(int32_t handle, float pan) {
  Guard guard(lock_);
  if (_Slot* slot = _VoiceByHandle(handle)) slot->player->SetPan(pan);
}

void GameSoundManager::SetAllVoicesPan(float pan) {
  Guard guard(lock_);
  for (_Slot& slot : voices_) {
    if (_IsPlaying(slot)) slot.player->SetPan(pan);
  }
}

const char* GameSoundManager::GetVoiceCueName(int32_t number) const { return KtSoundGetCueName(kSheetVoice, number); }

void GameSoundManager::RenewVoiceHandle(int32_t slot) {
  Guard guard(lock_);
  if (slot >= 0 && slot < kVoicePlayerCount) voices_[slot].handle = NextPlayHandle(&voice_serial_);
}

int32_t GameSoundManager::GetVoiceHandle(int32_t slot) const {
  Guard guard(lock_);
  return slot >= 0 && slot < kVoicePlayerCount ? voices_[slot].handle : 0;
}

KtSoundPlayer* GameSoundManager::GetVoicePlayer(int32_t i) const {
  return i >= 0 && i < kVoicePlayerCount ? voices_[i].player : nullptr;
}

void GameSoundManager::DumpVoicePlayers(char* text, int32_t size) const {
  if (text == nullptr || size <= 0) return;
  Guard guard(lock_);
  text[0] = '\0';
  int32_t used = 0;
  for (int32_t i = 0; i < kVoicePlayerCount && used < size; ++i) {
    const _Slot& slot = voices_[i];
    const int32_t n = std::snprintf(text + used, static_cast<size_t>(size - used), "{[%d]cue=%5d,stat=%s,%s}\n", i,
                                    slot.player != nullptr ? slot.player->GetCue() : -1, GetStateName(_State(slot)),
                                    slot.player != nullptr && slot.player->IsPaused() ? "PAUSE  " : "UNPAUSE");
    if (n < 0) break;
    used += n;
  }
}

void GameSoundManager::DrawPlayerStatus(char* text, int32_t size) const {
  if (text == nullptr || size <= 0) return;
  Guard guard(lock_);
  text[0] = '\0';
  int32_t used = 0;
  for (int32_t i = 0; i < kVoicePlayerCount && used < size; ++i) {
    const int32_t state = _State(voices_[i]);
    const int32_t n = std::snprintf(text + used, static_cast<size_t>(size - used), "%s: %s\n", GetVoicePlayerName(i),
                                    state < 0 ? GetStateName(KtSoundPlayer::kStop) : GetStateName(state));
    if (n < 0) break;
    used += n;
  }
}

// ---- Jingle and movie soundtrack --------------------------------------------------

void GameSoundManager::_PlayOne(_Slot* slot, int32_t sheet, float factor, float master, const char* cue,
                                float volume) {
  const int32_t cue_id = KtSoundGetCueIdByName(sheet, cue);
  if (cue_id < 0 || slot->player == nullptr) return;
  slot->player->SetVolume(factor * master * volume);
  slot->volume = volume;
  if (_Holds(*slot, sheet, cue_id) && IsHeld(_State(*slot))) {
    slot->player->StartPrepared();
  } else {
    slot->player->Start(sheet, cue_id);
  }
}

void GameSoundManager::_PrepareOne(_Slot* slot, int32_t sheet, const char* cue) {
  const int32_t cue_id = KtSoundGetCueIdByName(sheet, cue);
  if (cue_id >= 0 && slot->player != nullptr) slot->player->Prepare(sheet, cue_id);
}

void GameSoundManager::PlayJingle(const char* cue, float volume) {
  Guard guard(lock_);
  _PlayOne(&jingle_, kSheetJingle, kJingleFactor, jingle_master_, cue, volume);
}

void GameSoundManager::PrepareJingle(const char* cue) {
  Guard guard(lock_);
  _PrepareOne(&jingle_, kSheetJingle, cue);
}

bool GameSoundManager::IsJinglePrepared() const {
  Guard guard(lock_);
  return _State(jingle_) == KtSoundPlayer::kPlayWait;
}

bool GameSoundManager::IsJinglePlaying() const {
  Guard guard(lock_);
  return _IsPlaying(jingle_);
}

void GameSoundManager::PrepareMovieSound(const char* cue) {
  Guard guard(lock_);
  _PrepareOne(&movie_, kSheetMovie, cue);
}

void GameSoundManager::PlayMovieSound(const char* cue, float volume) {
  Guard guard(lock_);
  _PlayOne(&movie_, kSheetMovie, kMovieFactor, movie_master_, cue, volume);
}

bool GameSoundManager::IsMovieSoundPrepared() const {
  Guard guard(lock_);
  return _State(movie_) == KtSoundPlayer::kPlayWait;
}

bool GameSoundManager::IsMovieSoundPlaying() const {
  Guard guard(lock_);
  return _IsPlaying(movie_);
}

void GameSoundManager::StopMovieSound() {
  Guard guard(lock_);
  if (movie_.player != nullptr) movie_.player->Stop();
}
