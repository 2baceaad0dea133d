#include "trial/trial_sound_calls.h"

#include "media/game_sound_manager.h"

void GameTrialSoundCalls::PlaySe(const char* cue) { sound_.PlaySe(cue, 1.0f); }
bool GameTrialSoundCalls::IsSePlaying(const char* cue) const { return sound_.IsSePlaying(cue); }
void GameTrialSoundCalls::StopSe(const char* cue) { sound_.StopSe(cue); }
void GameTrialSoundCalls::StopAllSe() { sound_.StopAllSe(); }
int32_t GameTrialSoundCalls::PlayVoice(const char* cue, float volume) { return sound_.PlayVoice(cue, volume); }
bool GameTrialSoundCalls::IsVoicePlaying() const { return sound_.IsVoicePlaying(); }
