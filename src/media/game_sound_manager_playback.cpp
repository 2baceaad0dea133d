// The sound manager's playback calls: effects, voices, the jingle and the two
// cross-fading music channels, each a player of the sound library made on
// first use. Effects and voices answer with a play handle that names the
// start, so a later stop reaches only the sound it started.
#include <climits>

#include "kernel/log.h"
#include "media/game_sound_manager.h"
#include "sound/cri_atom_ex_acb.h"
#include "sound/cri_atom_ex_player.h"
#include "sound/sound_system_glue.h"

namespace {

// The sheets an effect cue is looked up in: the resident effects, then the banks.
constexpr int32_t kFirstSeSheet = GameSoundManager::kSheetSe0;
constexpr int32_t kLastSeSheet = SoundBankTable::kFirstBankSheet + SoundBankTable::kBankCount - 1;

int32_t FramesToMs(int32_t frames) { return frames > 0 ? frames * 1000 / 60 : 0; }

// The sheet of [first, last] holding the cue, -1 when none does.
int32_t FindCueSheet(const char* cue, int32_t first, int32_t last) {
  if (cue == nullptr || cue[0] == '\0') return -1;
  for (int32_t sheet = first; sheet <= last; ++sheet) {
    const CriAtomExAcb* acb = GetAcbHandle(sheet);
    if (acb != nullptr && CriAtomExAcbGetCueIdByName(acb, cue) >= 0) return sheet;
  }
  return -1;
}

}  // namespace

int32_t GameSoundManager::_FindSeSheet(const char* cue) { return FindCueSheet(cue, kFirstSeSheet, kLastSeSheet); }

bool GameSoundManager::_MakePlayers() {
  if (players_made_) return true;
  if (!IsSoundSystemInitialized()) return false;
  bool made = true;
  auto make = [&made](_Player* p, bool fader) {
    p->player = CriAtomExPlayerCreate(nullptr);
    if (p->player == nullptr) made = false;
    if (p->player != nullptr && fader) CriAtomExPlayerAttachFader(p->player);
  };
  for (_Player& p : se_players_) make(&p, false);
  for (_Player& p : voice_players_) make(&p, false);
  for (_Player& p : bgm_players_) make(&p, true);
  make(&jingle_player_, false);
  if (!made) {
    KtLog(KtLogLevel::kError, "GameSoundManager: the sound library has no room for the game's players");
    _DestroyPlayers();
    return false;
  }
  players_made_ = true;
  return true;
}

void GameSoundManager::_DestroyPlayers() {
  auto destroy = [](_Player* p) {
    // A library that was shut down took its players with it.
    if (p->player != nullptr && IsSoundSystemInitialized()) CriAtomExPlayerDestroy(p->player);
    *p = _Player{};
  };
  for (_Player& p : se_players_) destroy(&p);
  for (_Player& p : voice_players_) destroy(&p);
  for (_Player& p : bgm_players_) destroy(&p);
  destroy(&jingle_player_);
  players_made_ = false;
}

bool GameSoundManager::_IsBusy(const _Player& p) {
  if (p.player == nullptr || p.playback == 0) return false;
  const CriAtomExPlayerStatus status = CriAtomExPlaybackGetStatus(p.playback);
  return status == kCriAtomExPlayerStatusPrep || status == kCriAtomExPlayerStatusPlaying;
}

int32_t GameSoundManager::_NextHandle() {
  // Handles count up from 1 and wrap past the largest; 0 and -1 never occur.
  last_handle_ = last_handle_ >= INT_MAX || last_handle_ < 1 ? 1 : last_handle_ + 1;
  return last_handle_;
}

int32_t GameSoundManager::_Start(_Player* p, int32_t sheet, const char* cue, float volume, bool prepare) {
  CriAtomExAcb* acb = GetAcbHandle(sheet);
  if (p->player == nullptr || acb == nullptr) return 0;
  CriAtomExPlayerSetCueName(p->player, acb, cue);
  CriAtomExPlayerSetVolume(p->player, volume);
  p->sheet = sheet;
  p->cue_id = CriAtomExAcbGetCueIdByName(acb, cue);
  p->prepared = false;
  const CriAtomExPlaybackId id = prepare ? CriAtomExPlayerPrepare(p->player) : CriAtomExPlayerStart(p->player);
  if (id == kCriAtomExInvalidPlaybackId) {
    p->playback = 0;
    return 0;
  }
  p->playback = id;
  p->prepared = prepare;
  return 1;
}

int32_t GameSoundManager::PlaySe(const char* cue, float volume) {
  const int32_t sheet = _FindSeSheet(cue);
  if (sheet < 0 || !_MakePlayers()) return 0;
  for (int32_t i = 0; i < kSePlainPlayerCount; ++i) {
    _Player& p = se_players_[i];
    if (_IsBusy(p)) continue;
    if (_Start(&p, sheet, cue, volume * se_master_) == 0) return 0;
    p.handle = _NextHandle();
    return p.handle;
  }
  return 0;  // every plain effect player is busy
}

void GameSoundManager::StopSeByHandle(int32_t handle) {
  if (handle == 0 || handle == -1) return;
  for (_Player& p : se_players_) {
    if (p.handle == handle && _IsBusy(p)) CriAtomExPlaybackStop(p.playback);
  }
}

void GameSoundManager::StopAllSe() {
  for (_Player& p : se_players_) {
    if (p.player != nullptr) CriAtomExPlayerStop(p.player);
  }
}

void GameSoundManager::PlayJingle(const char* cue, float volume) {
  if (FindCueSheet(cue, kSheetJingle, kSheetJingle) < 0 || !_MakePlayers()) return;
  CriAtomExPlayerStop(jingle_player_.player);
  _Start(&jingle_player_, kSheetJingle, cue, volume * jingle_master_);
}

int32_t GameSoundManager::PlayVoice(const char* cue, float volume) {
  if (FindCueSheet(cue, kSheetVoice, kSheetVoice) < 0 || !_MakePlayers()) return 0;
  if (const int32_t handle = _ResumePreparedVoice(cue)) return handle;
  for (_Player& p : voice_players_) {
    if (_IsBusy(p)) continue;
    if (_Start(&p, kSheetVoice, cue, volume * voice_master_) == 0) return 0;
    p.handle = _NextHandle();
    return p.handle;
  }
  return 0;
}

void GameSoundManager::PrepareVoice(const char* cue) {
  if (IsVoicePrepared(cue) || FindCueSheet(cue, kSheetVoice, kSheetVoice) < 0 || !_MakePlayers()) return;
  for (_Player& p : voice_players_) {
    if (_IsBusy(p)) continue;
    if (_Start(&p, kSheetVoice, cue, voice_master_, true) != 0) p.handle = _NextHandle();
    return;
  }
}

void GameSoundManager::StopAllVoices() {
  for (_Player& p : voice_players_) {
    if (p.player != nullptr) CriAtomExPlayerStop(p.player);
  }
}

void GameSoundManager::PlayBgm(const char* cue, float volume, int32_t fade, int32_t /*flag*/) {
  if (FindCueSheet(cue, kSheetBgm, kSheetBgm) < 0 || !_MakePlayers()) return;
  // The channel that played last fades out while the other fades in.
  _Player& old_channel = bgm_players_[bgm_channel_];
  CriAtomExPlayerSetFadeOutTime(old_channel.player, FramesToMs(fade));
  CriAtomExPlayerStop(old_channel.player);
  bgm_channel_ ^= 1;
  _Player& channel = bgm_players_[bgm_channel_];
  CriAtomExPlayerStopWithoutReleaseTime(channel.player);
  CriAtomExPlayerSetFadeInTime(channel.player, FramesToMs(fade));
  _Start(&channel, kSheetBgm, cue, volume * GetBgmSlotFactor(bgm_channel_));
}

void GameSoundManager::StopBgm(int32_t fade) {
  for (_Player& p : bgm_players_) {
    if (p.player == nullptr) continue;
    CriAtomExPlayerSetFadeOutTime(p.player, FramesToMs(fade));
    CriAtomExPlayerStop(p.player);
  }
}

bool GameSoundManager::IsHandlePlaying(int32_t handle) const {
  if (handle == 0 || handle == -1) return false;
  for (const _Player& p : se_players_) {
    if (p.handle == handle) return _IsBusy(p);
  }
  for (const _Player& p : voice_players_) {
    if (p.handle == handle) return _IsBusy(p);
  }
  return false;
}

bool GameSoundManager::IsJinglePlaying() const { return _IsBusy(jingle_player_); }

int32_t GameSoundManager::GetPlayingBgmChannel() const {
  for (int32_t channel = 0; channel < kBgmChannelCount; ++channel) {
    if (_IsBusy(bgm_players_[channel])) return channel;
  }
  return -1;
}
