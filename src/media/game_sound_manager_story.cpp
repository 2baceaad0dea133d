// The sound manager's calls the story's sound commands add: whether music
// plays and its cue, looping effect cues by name and the panned voice (the
// music's pause is with the other pauses in game_sound_manager_checks.cpp).
#include "media/game_sound_manager.h"
#include "sound/cri_atom_ex_acb.h"
#include "sound/cri_atom_ex_player.h"
#include "sound/sound_system_glue.h"

bool GameSoundManager::IsBgmPlaying() const { return GetPlayingBgmChannel() >= 0; }

const char* GameSoundManager::GetBgmName() const {
  const int32_t channel = GetPlayingBgmChannel();
  if (channel < 0) return nullptr;
  const CriAtomExAcb* acb = GetAcbHandle(bgm_players_[channel].sheet);
  return acb != nullptr ? CriAtomExAcbGetCueNameById(acb, bgm_players_[channel].cue_id) : nullptr;
}

bool GameSoundManager::IsLoopingSe(const char* cue) const {
  const int32_t sheet = _FindSeSheet(cue);
  const CriAtomExAcb* acb = sheet >= 0 ? GetAcbHandle(sheet) : nullptr;
  return acb != nullptr && CriAtomExAcbGetLengthById(acb, CriAtomExAcbGetCueIdByName(acb, cue)) == -1;
}

int32_t GameSoundManager::PlayVoicePanned(const char* cue, float volume, float /*pan*/) {
  // The voice players have no panning yet: the voice plays centred.
  return PlayVoice(cue, volume);
}
