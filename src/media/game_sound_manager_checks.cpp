// The sound manager's calls that the sound checkers use: which effect cues are
// loaded and which loop, stops and pitch by cue name, the voice sheet's cue
// names, prepared voices (PrepareVoice itself starts its player with the
// other playback calls), the voices' pause and speed, the music volume and
// the players' debug status.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "media/game_sound_manager.h"
#include "sound/cri_atom_ex_acb.h"
#include "sound/cri_atom_ex_player.h"
#include "sound/sound_system_glue.h"

namespace {

// 1200 / ln 2: cents per natural-log unit of a frequency ratio.
constexpr float kCentsPerLog = 1731.234f;

const char* StatusText(const CriAtomExPlayer* player, uint32_t playback, bool prepared) {
  if (player == nullptr || playback == 0) return "STOP    ";
  switch (CriAtomExPlaybackGetStatus(playback)) {
    case kCriAtomExPlayerStatusPrep:
      return "PREPARE ";
    case kCriAtomExPlayerStatusPlaying:
      return prepared ? "PLAYWAIT" : "PLAYING ";
    case kCriAtomExPlayerStatusPlayEnd:
      return "PLAYEND ";
    default:
      return "STOP    ";
  }
}

}  // namespace

bool GameSoundManager::_Holds(const _Player& p, const char* cue) {
  if (cue == nullptr || !_IsBusy(p)) return false;
  const CriAtomExAcb* acb = GetAcbHandle(p.sheet);
  const char* name = acb != nullptr ? CriAtomExAcbGetCueNameById(acb, p.cue_id) : nullptr;
  return name != nullptr && std::strcmp(name, cue) == 0;
}

bool GameSoundManager::IsSeCueLoaded(const char* cue) const { return _FindSeSheet(cue) >= 0; }

bool GameSoundManager::IsSeLooping(int32_t handle) const {
  if (handle == 0 || handle == -1) return false;
  for (const _Player& p : se_players_) {
    if (p.handle != handle || !_IsBusy(p)) continue;
    const CriAtomExAcb* acb = GetAcbHandle(p.sheet);
    return acb != nullptr && CriAtomExAcbGetLengthById(acb, p.cue_id) == -1;
  }
  return false;
}

void GameSoundManager::StopSe(const char* cue) {
  for (_Player& p : se_players_) {
    if (_Holds(p, cue)) CriAtomExPlaybackStop(p.playback);
  }
}

void GameSoundManager::SetSePitch(const char* cue, float ratio) {
  // Not-a-number and ratios of 1 or more leave the pitch as recorded.
  const float cents = ratio > 0.0f && ratio < 1.0f ? kCentsPerLog * std::log(ratio) : 0.0f;
  for (_Player& p : se_players_) {
    if (!_Holds(p, cue)) continue;
    CriAtomExPlayerSetPitch(p.player, cents);
    CriAtomExPlayerUpdate(p.player, p.playback);
  }
}

const char* GameSoundManager::GetVoiceCueName(int32_t number) const {
  const CriAtomExAcb* acb = GetAcbHandle(kSheetVoice);
  if (acb == nullptr || number < 0 || !CriAtomExAcbExistsId(acb, number)) return nullptr;
  return CriAtomExAcbGetCueNameById(acb, number);
}

int32_t GameSoundManager::_ResumePreparedVoice(const char* cue) {
  for (_Player& p : voice_players_) {
    if (!p.prepared || !_Holds(p, cue)) continue;
    CriAtomExPlayerResume(p.player, kCriAtomExResumePreparedPlayback);
    p.prepared = false;
    return p.handle;
  }
  return 0;
}

void GameSoundManager::StopVoice(const char* cue) {
  for (_Player& p : voice_players_) {
    if (!_Holds(p, cue)) continue;
    CriAtomExPlaybackStop(p.playback);
    p.prepared = false;
  }
}

template <size_t N>
void GameSoundManager::_PauseAll(_Player (&players)[N], int32_t on) {
  for (_Player& p : players) {
    if (p.player != nullptr) CriAtomExPlayerPause(p.player, on != 0);
  }
}

void GameSoundManager::PauseAllVoices(int32_t flag) { _PauseAll(voice_players_, flag); }

void GameSoundManager::PauseAllSe(int32_t flag) { _PauseAll(se_players_, flag); }

void GameSoundManager::PauseBgm(int32_t on) { _PauseAll(bgm_players_, on); }

void GameSoundManager::SetVoiceSpeed(float ratio) {
  if (!(ratio > 0.0f)) return;
  voice_speed_ = ratio;
  for (_Player& p : voice_players_) {
    if (p.player == nullptr) continue;
    CriAtomExPlayerSetPitch(p.player, kCentsPerLog * std::log(ratio));
    CriAtomExPlayerUpdateAll(p.player);
  }
}

void GameSoundManager::FadeBgmVolume(float volume, int32_t /*frames*/) {
  bgm_fade_volume_ = volume;
  const int32_t channel = GetPlayingBgmChannel();
  if (channel < 0) return;
  _Player& p = bgm_players_[channel];
  CriAtomExPlayerSetVolume(p.player, volume * GetBgmSlotFactor(channel));
  CriAtomExPlayerUpdateAll(p.player);
}

bool GameSoundManager::IsSePlaying(const char* cue) const {
  for (const _Player& p : se_players_) {
    if (_Holds(p, cue)) return true;
  }
  return false;
}

bool GameSoundManager::IsVoicePlaying(const char* cue) const {
  for (const _Player& p : voice_players_) {
    if (!p.prepared && _Holds(p, cue)) return true;
  }
  return false;
}

bool GameSoundManager::IsVoicePrepared(const char* cue) const {
  for (const _Player& p : voice_players_) {
    if (p.prepared && _Holds(p, cue)) return true;
  }
  return false;
}

void GameSoundManager::DrawPlayerStatus(char* text, int32_t size) const {
  if (text == nullptr || size <= 0) return;
  text[0] = '\0';
  int32_t used = 0;
  for (int32_t i = 0; i < kVoicePlayerCount && used < size; ++i) {
    const _Player& p = voice_players_[i];
    const int32_t n = std::snprintf(text + used, static_cast<size_t>(size - used), "%s: %s\n", GetVoicePlayerName(i),
                                    StatusText(p.player, p.playback, p.prepared));
    if (n < 0) break;
    used += n;
  }
}
