// The sound manager's music: two channels on the music sheet (slot 0) whose
// players fade in and out over their fader times, so a new tune cross-fades
// with the one before it.
#include "media/game_sound_manager.h"

namespace {

int32_t FramesToMs(int32_t frames) { return frames > 0 ? frames * 1000 / 60 : 0; }

}  // namespace

void GameSoundManager::PlayBgm(const char* cue, float volume, int32_t fade, int32_t /*flag*/) {
  Guard guard(lock_);
  const int32_t cue_id = KtSoundGetCueIdByName(kSheetBgm, cue);
  if (cue_id < 0 || bgm_[0].player == nullptr || bgm_[1].player == nullptr) return;
  // The channel that played last fades out while the other fades in.
  KtSoundPlayer* old_channel = bgm_[bgm_channel_].player;
  old_channel->SetFaderSecondTime(FramesToMs(fade));
  old_channel->Stop();
  bgm_channel_ ^= 1;
  _Slot& channel = bgm_[bgm_channel_];
  channel.player->SetFaderSecondTime(0);
  channel.player->Stop();
  channel.player->SetFaderFirstTime(FramesToMs(fade));
  channel.volume = volume;
  channel.player->SetVolume(volume * bgm_slot_factor_[bgm_channel_]);
  channel.player->Start(kSheetBgm, cue_id);
}

void GameSoundManager::StopBgm(int32_t fade) {
  Guard guard(lock_);
  for (_Slot& channel : bgm_) {
    if (channel.player == nullptr) continue;
    channel.player->SetFaderSecondTime(FramesToMs(fade));
    channel.player->Stop();
  }
}

void GameSoundManager::PauseBgm(int32_t on) {
  Guard guard(lock_);
  for (_Slot& channel : bgm_) {
    if (channel.player != nullptr) channel.player->Pause(on != 0);
  }
}

int32_t GameSoundManager::GetPlayingBgmChannel() const {
  Guard guard(lock_);
  for (int32_t channel = 0; channel < kBgmChannelCount; ++channel) {
    if (_IsBusy(bgm_[channel])) return channel;
  }
  return -1;
}

bool GameSoundManager::IsBgmPlaying() const { return GetPlayingBgmChannel() >= 0; }

const char* GameSoundManager::GetBgmName() const {
  const int32_t channel = GetPlayingBgmChannel();
  if (channel < 0) return nullptr;
  Guard guard(lock_);
  KtSoundPlayer* player = bgm_[channel].player;
  return player != nullptr ? KtSoundGetCueName(kSheetBgm, player->GetCue()) : nullptr;
}

void GameSoundManager::FadeBgmVolume(float volume, int32_t /*frames*/) {
  const int32_t channel = GetPlayingBgmChannel();
  Guard guard(lock_);
  bgm_fade_volume_ = volume;
  if (channel < 0) return;
  bgm_[channel].player->SetVolume(volume * bgm_slot_factor_[channel]);
}
