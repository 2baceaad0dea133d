// The sound manager's music: two channels on the music sheet (slot 0). A new
// cue starts on the idle channel; the frame step moves the levels of a
// fade-in, a cross-fade, a fade-out or a volume fade, and restarts a cue with
// the replay flag when it ends. The visualiser levels come from the current
// cue's ".vis" file at the playing sound's position.
#include <cstdio>
#include <new>

#include "files/file_server.h"
#include "kernel/heap.h"
#include "media/game_sound_manager.h"

namespace {

BgmGalleryMarks g_no_gallery_marks;

bool IsPlayingState(int32_t state) { return state == KtSoundPlayer::kPlaying || state == KtSoundPlayer::kStopping; }

}  // namespace

BgmVisualizerSource& NoBgmVisualizer() {
  static BgmVisualizerSource silent;
  return silent;
}

// ---- Channel helpers (under the lock) ----------------------------------------------

void GameSoundManager::_SetBgmLevel(_BgmChannel* channel, float level) {
  channel->level = level;
  if (channel->player != nullptr) channel->player->SetVolume(level * channel->master_factor);
}

void GameSoundManager::_StopBgmChannel(_BgmChannel* channel) {
  if (channel->player != nullptr) channel->player->Stop();
  channel->replay = 0;
}

void GameSoundManager::_LoadVisualiser(_BgmChannel* channel, const char* cue) {
  delete channel->visualiser;
  channel->visualiser = nullptr;
  char path[kBgmNameSize + 16];
  std::snprintf(path, sizeof(path), "sound/%.*s.vis", kBgmNameSize - 1, cue);
  channel->visualiser = new (std::nothrow) KtFile(path, kKtHeapMain);
  // Without a file server (tools, tests) the file never loads: the bars stay at 0.
  KtFileServer* server = KtFileServer::GetInstance();
  if (channel->visualiser != nullptr && server != nullptr) {
    server->LoadAsync(channel->visualiser, 0);
    server->Wake();
  }
}

void GameSoundManager::_StartBgmOn(_BgmChannel* channel, const char* cue, int32_t replay) {
  const int32_t cue_id = cue != nullptr ? KtSoundGetCueIdByName(kSheetBgm, cue) : -1;
  if (cue_id < 0 || channel->player == nullptr) return;
  KtSoundPlayer* player = channel->player;
  if (player->GetSheet() == kSheetBgm && player->GetCue() == cue_id) {
    // Prepared (or still playing) here already: its visualiser file is the cue's.
    const int32_t state = player->GetState();
    if (state == KtSoundPlayer::kPrepare || state == KtSoundPlayer::kPlayWait) {
      player->StartPrepared();
    } else {
      player->Start(kSheetBgm, cue_id);
    }
  } else {
    _LoadVisualiser(channel, cue);
    player->Start(kSheetBgm, cue_id);
  }
  channel->replay = replay;
}

// ---- Operations ------------------------------------------------------------------

void GameSoundManager::PlayBgm(const char* cue, float volume, int32_t fade, int32_t replay) {
  BgmGalleryMarks* marks = &g_no_gallery_marks;
  {
    Guard guard(lock_);
    if (gallery_marks_ != nullptr) marks = gallery_marks_;
  }
  // Outside the lock: the save layer may play a sound of its own.
  if (cue != nullptr) marks->MarkHeard(cue);
  StartBgm(cue, volume, fade, replay);
}

void GameSoundManager::StartBgm(const char* cue, float volume, int32_t fade, int32_t replay) {
  Guard guard(lock_);
  _BgmChannel& old_channel = bgm_[bgm_current_];
  _BgmChannel& new_channel = bgm_[bgm_current_ ^ 1];
  if (fade <= 0) {
    bgm_fade_mode_ = kFadeNone;
    if (old_channel.player != nullptr && old_channel.player->IsStarted()) _StopBgmChannel(&old_channel);
    new_channel.cue_volume = volume;
    _SetBgmLevel(&new_channel, volume);
  } else {
    bgm_fade_length_ = fade;
    bgm_fade_counter_ = 0;
    if (old_channel.player != nullptr && !old_channel.player->IsStarted()) {
      bgm_fade_mode_ = kFadeIn;  // the old channel was only prepared: it is left as it is
    } else {
      bgm_fade_mode_ = kFadeCross;
      old_channel.cue_volume = old_channel.level;  // fades out from where it stands
    }
    new_channel.cue_volume = volume;
    _SetBgmLevel(&new_channel, 0.0f);
  }
  _StartBgmOn(&new_channel, cue, replay);
  bgm_current_ ^= 1;
  vis_loaded_ = false;
  std::snprintf(bgm_name_, sizeof(bgm_name_), "%s", cue != nullptr ? cue : "");
}

void GameSoundManager::StopBgm(int32_t fade) {
  Guard guard(lock_);
  _BgmChannel& current = bgm_[bgm_current_];
  // A cross-fade cut short would leave its old channel sounding at the level
  // it had reached, with nothing left to stop it.
  if (bgm_fade_mode_ == kFadeCross) {
    _BgmChannel& old_channel = bgm_[bgm_current_ ^ 1];
    _SetBgmLevel(&old_channel, 0.0f);
    _StopBgmChannel(&old_channel);
  }
  if (fade <= 0) {
    bgm_fade_mode_ = kFadeNone;
    _StopBgmChannel(&current);
    return;
  }
  bgm_fade_mode_ = kFadeOut;
  bgm_fade_length_ = fade;
  bgm_fade_counter_ = 0;
  current.cue_volume = current.level;
}

void GameSoundManager::FadeBgmVolume(float volume, int32_t frames) {
  Guard guard(lock_);
  _BgmChannel& current = bgm_[bgm_current_];
  current.cue_volume = volume;
  if (frames <= 0) {
    bgm_fade_mode_ = kFadeNone;
    _SetBgmLevel(&current, volume);
    return;
  }
  bgm_fade_mode_ = kFadeVolume;
  bgm_fade_length_ = frames;
  bgm_fade_counter_ = 0;
}

void GameSoundManager::PauseBgm(int32_t on) {
  Guard guard(lock_);
  bgm_paused_ = on;
  for (_BgmChannel& channel : bgm_) {
    if (channel.player != nullptr) channel.player->Pause(on != 0);
  }
}

bool GameSoundManager::IsBgmPaused() const {
  Guard guard(lock_);
  return bgm_paused_ != 0;
}

bool GameSoundManager::IsBgmPlaying() const {
  Guard guard(lock_);
  KtSoundPlayer* player = bgm_[bgm_current_].player;
  return player != nullptr && IsPlayingState(player->GetState());
}

const char* GameSoundManager::GetBgmName() const {
  Guard guard(lock_);
  return bgm_name_;
}

void GameSoundManager::SetBgmMasterVolume(float volume) {
  Guard guard(lock_);
  bgm_master_ = volume;
  for (_BgmChannel& channel : bgm_) {
    channel.master_factor = kBgmSlotFactor * volume;
    if (channel.player != nullptr && IsPlayingState(channel.player->GetState())) _SetBgmLevel(&channel, channel.level);
  }
}

void GameSoundManager::PrepareNextBgm(const char* cue) {
  Guard guard(lock_);
  _BgmChannel& idle = bgm_[bgm_current_ ^ 1];
  const int32_t cue_id = cue != nullptr ? KtSoundGetCueIdByName(kSheetBgm, cue) : -1;
  if (cue_id < 0 || idle.player == nullptr) return;
  if (idle.player->GetSheet() != kSheetBgm || idle.player->GetCue() != cue_id) _LoadVisualiser(&idle, cue);
  idle.player->Prepare(kSheetBgm, cue_id);
}

bool GameSoundManager::IsNextBgmReady() const {
  Guard guard(lock_);
  KtSoundPlayer* player = bgm_[bgm_current_ ^ 1].player;
  return player == nullptr || player->GetState() == KtSoundPlayer::kPlayWait;
}

void GameSoundManager::SetBgmGalleryMarks(BgmGalleryMarks* marks) {
  Guard guard(lock_);
  gallery_marks_ = marks;
}

// ---- The frame step ----------------------------------------------------------------

void GameSoundManager::UpdateBgmFade() {
  Guard guard(lock_);
  _UpdateBgmFade();
}

void GameSoundManager::_UpdateBgmFade() {
  if (bgm_paused_ != 0) return;
  _BgmChannel& current = bgm_[bgm_current_];
  _BgmChannel& old_channel = bgm_[bgm_current_ ^ 1];
  const int32_t n = bgm_fade_length_;
  const float length = float(n);
  switch (bgm_fade_mode_) {
    case kFadeIn:
      if (++bgm_fade_counter_ >= n) {
        _SetBgmLevel(&current, current.cue_volume);
        bgm_fade_mode_ = kFadeNone;
      } else {
        _SetBgmLevel(&current, float(bgm_fade_counter_) / length * current.cue_volume);
      }
      break;
    case kFadeCross:
      if (++bgm_fade_counter_ >= n) {
        _SetBgmLevel(&old_channel, 0.0f);
        _StopBgmChannel(&old_channel);
        _SetBgmLevel(&current, current.cue_volume);
        bgm_fade_mode_ = kFadeNone;
      } else {
        const float k = float(bgm_fade_counter_);
        _SetBgmLevel(&old_channel, (length - k) / length * old_channel.cue_volume);
        _SetBgmLevel(&current, k / length * current.cue_volume);
      }
      break;
    case kFadeOut:
      if (++bgm_fade_counter_ < n) {
        _SetBgmLevel(&current, (length - float(bgm_fade_counter_)) / length * current.cue_volume);
      } else {
        _SetBgmLevel(&current, 0.0f);
        _StopBgmChannel(&current);
        bgm_fade_mode_ = kFadeNone;
      }
      break;
    case kFadeVolume: {
      // Each step moves the level by the same share of what is left, so it
      // runs linearly from where it stood when the fade began to the target.
      const float a = float(bgm_fade_counter_) / length;
      const float b = float(bgm_fade_counter_ + 1) / length;
      const float target = current.cue_volume;
      if (++bgm_fade_counter_ < n) {
        _SetBgmLevel(&current, (current.level - target * a) / (1.0f - a) * (1.0f - b) + target * b);
      } else {
        _SetBgmLevel(&current, target);
        bgm_fade_mode_ = kFadeNone;
      }
      break;
    }
    default:
      break;
  }
  for (_BgmChannel& channel : bgm_) {
    KtSoundPlayer* player = channel.player;
    if (player != nullptr && channel.replay != 0 && player->GetState() == KtSoundPlayer::kPlayEnd) {
      player->Start(kSheetBgm, player->GetCue());
    }
  }
}

// ---- Visualiser ----------------------------------------------------------------------

void GameSoundManager::GetBgmVisualizer(float out[kBgmVisualizerLevels]) {
  for (int32_t i = 0; i < kBgmVisualizerLevels; ++i) out[i] = 0.0f;
  Guard guard(lock_);
  const _BgmChannel& current = bgm_[bgm_current_];
  if (!vis_loaded_) {
    const KtFile* file = current.visualiser;
    if (file == nullptr || !file->IsLoaded() || file->GetData() == nullptr) return;
    if (!vis_.Open(static_cast<const uint8_t*>(file->GetData()), size_t(file->GetDataSize()))) return;
    vis_loaded_ = true;
  }
  KtSoundPlayer* player = current.player;
  if (player == nullptr || !IsPlayingState(player->GetState()) || player->GetPlaybackId() == -1) return;
  int64_t samples = 0;
  int32_t rate = 0;
  if (!player->GetPlayedSamples(&samples, &rate)) return;
  vis_.LevelsAt(samples, rate, out);
}

// ---- Queries -----------------------------------------------------------------------

int32_t GameSoundManager::GetPlayingBgmChannel() const {
  Guard guard(lock_);
  return _IsBusy(_Slot{bgm_[bgm_current_].player}) ? bgm_current_ : -1;
}

int32_t GameSoundManager::GetCurrentBgmChannel() const {
  Guard guard(lock_);
  return bgm_current_;
}

float GameSoundManager::GetBgmLevel(int32_t channel) const {
  Guard guard(lock_);
  return channel >= 0 && channel < kBgmChannelCount ? bgm_[channel].level : 0.0f;
}

float GameSoundManager::GetBgmCueVolume(int32_t channel) const {
  Guard guard(lock_);
  return channel >= 0 && channel < kBgmChannelCount ? bgm_[channel].cue_volume : 0.0f;
}

int32_t GameSoundManager::GetBgmFadeMode() const {
  Guard guard(lock_);
  return bgm_fade_mode_;
}

KtSoundPlayer* GameSoundManager::GetBgmPlayer(int32_t channel) const {
  Guard guard(lock_);
  return channel >= 0 && channel < kBgmChannelCount ? bgm_[channel].player : nullptr;
}

float GameSoundManager::GetBgmSlotFactor(int32_t channel) const {
  Guard guard(lock_);
  return channel >= 0 && channel < kBgmChannelCount ? bgm_[channel].master_factor : 0.0f;
}
