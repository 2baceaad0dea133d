#include "media/sound_player.h"

#include "sound/cri_atom_ex.h"
#include "sound/cri_atom_ex_acb.h"
#include "sound/cri_atom_ex_player.h"
#include "sound/sound_system_glue.h"

namespace {

using Guard = std::lock_guard<std::mutex>;

// Every property marked to be pushed before a start.
constexpr int32_t kAllChanges = 0xFFFFF10;
// The bits a push applies and clears.
constexpr int32_t kAppliedBits = 0x10 | 0xFFFFF00;
constexpr int32_t kPlayBits = 0xF0;  // pushed before start, prepared, started and the spare bit

float Clamp(float v, float low, float high) {
  if (!(v >= low)) return low;  // NaN too
  return v > high ? high : v;
}

CriAtomExVector ToLibrary(const KtSoundVector& v) { return {v.x, v.y, v.z}; }

}  // namespace

// ---- KtSoundPlayerManager ------------------------------------------------------

KtSoundPlayerManager::~KtSoundPlayerManager() {
  Guard guard(lock_);
  while (head_ != nullptr) {
    KtSoundPlayer* player = head_;
    player->_ReleaseHandles();
    _Remove(player);
  }
}

void KtSoundPlayerManager::_Append(KtSoundPlayer* player) {
  player->list_ = this;
  player->previous_ = tail_;
  player->next_ = nullptr;
  (tail_ != nullptr ? tail_->next_ : head_) = player;
  tail_ = player;
  ++count_;
}

void KtSoundPlayerManager::_Remove(KtSoundPlayer* player) {
  (player->previous_ != nullptr ? player->previous_->next_ : head_) = player->next_;
  (player->next_ != nullptr ? player->next_->previous_ : tail_) = player->previous_;
  player->next_ = player->previous_ = nullptr;
  player->list_ = nullptr;
  --count_;
}

void KtSoundPlayerManager::Update(bool volume_changed, bool listener_changed) {
  Guard guard(lock_);
  UpdateLocked(volume_changed, listener_changed);
}

void KtSoundPlayerManager::UpdateLocked(bool volume_changed, bool listener_changed) {
  for (KtSoundPlayer* player = head_; player != nullptr; player = player->next_) {
    if (volume_changed || (pending_ & 1) != 0) player->flags_ |= KtSoundPlayer::kVolumeChanged;
    if (listener_changed) player->flags_ |= KtSoundPlayer::kListenerChanged;
    player->_UpdateLocked();
  }
  pending_ = 0;
}

// ---- KtSoundPlayer: life -----------------------------------------------------------

KtSoundPlayer::KtSoundPlayer(KtSoundPlayerManager* list, const char* name, int32_t create_flags)
    : name_(name != nullptr ? name : ""), create_flags_(create_flags) {
  if (list != nullptr) {
    Guard guard(list->lock());
    list->_Append(this);
  }
  Guard guard(_Lock());
  _MakeHandles();
  _ResetParametersLocked();
}

KtSoundPlayer::~KtSoundPlayer() {
  std::mutex& lock = _Lock();
  Guard guard(lock);
  if (list_ != nullptr) list_->_Remove(this);
  _StopLocked();
  _ReleaseHandles();
}

bool KtSoundPlayer::_MakeHandles() {
  if (player_ != nullptr) return true;
  if (!CriAtomExIsInitialized()) return false;
  CriAtomExPlayerConfig config;
  if ((create_flags_ & kUpdatesTime) != 0) config.updates_time = 0;
  player_ = CriAtomExPlayerCreate(&config);
  if (player_ == nullptr) return false;
  if (HasFader()) CriAtomExPlayerAttachFader(player_);
  if (IsPositional() && source_ == nullptr) source_ = CriAtomEx3dSourceCreate();
  return true;
}

void KtSoundPlayer::_ReleaseHandles() {
  if (player_ != nullptr && CriAtomExIsInitialized()) {
    CriAtomExPlayerStop(player_);
    CriAtomExPlayerDestroy(player_);
  }
  player_ = nullptr;
  settled_ = false;
  if (source_ != nullptr) CriAtomEx3dSourceDestroy(source_);
  source_ = nullptr;
  playback_ = -1;
}

// ---- Setters: a value and a dirty bit, pushed by the next update -------------------------

void KtSoundPlayer::_SetVolumeLocked(float volume) {
  if (volume == volume_) return;
  volume_ = volume;
  flags_ |= kVolumeChanged;
}

void KtSoundPlayer::_SetPitchLocked(float cents) {
  if (cents == pitch_) return;
  pitch_ = cents;
  flags_ |= kPitchChanged;
}

void KtSoundPlayer::_SetPanLocked(float pan) {
  if (pan == pan_) return;
  pan_ = pan;
  flags_ |= kPanChanged;
}

void KtSoundPlayer::_SetAllAisacLocked(float value, bool force) {
  if (value == aisac_ && !force) return;
  aisac_ = value;
  flags_ |= kAisacChanged;
}

void KtSoundPlayer::_SetPlayIndexLocked(int32_t index, bool force) {
  if (index == play_index_ && !force) return;
  play_index_ = index;
  flags_ |= kPlayIndexChanged;
}

void KtSoundPlayer::_PauseLocked(bool on) {
  if (((flags_ & kPaused) != 0) == on) return;
  flags_ = (flags_ ^ kPaused) | kPauseChanged;
}

void KtSoundPlayer::_MuteLocked(bool on) {
  if (((flags_ & kMuted) != 0) == on) return;
  flags_ = (flags_ ^ kMuted) | kMuteChanged;
}

void KtSoundPlayer::_SetFaderTimeLocked(int32_t* time, int32_t ms) {
  if (!HasFader()) return;
  *time = ms;
  flags_ |= kFaderChanged;
}

void KtSoundPlayer::SetVolume(float volume) {
  Guard guard(_Lock());
  _SetVolumeLocked(volume);
}

void KtSoundPlayer::SetPitch(float cents) {
  Guard guard(_Lock());
  _SetPitchLocked(cents);
}

void KtSoundPlayer::SetPan(float pan) {
  Guard guard(_Lock());
  _SetPanLocked(pan);
}

void KtSoundPlayer::SetAllAisacControls(float value, bool force) {
  Guard guard(_Lock());
  _SetAllAisacLocked(value, force);
}

void KtSoundPlayer::SetPlayIndex(int32_t index, bool force) {
  Guard guard(_Lock());
  _SetPlayIndexLocked(index, force);
}

void KtSoundPlayer::SetAisacControl(uint32_t control, float value) {
  Guard guard(_Lock());
  // One control goes to the library at once; the all-controls value waiting
  // for the update would overwrite it, so it is dropped.
  if (player_ != nullptr) CriAtomExPlayerSetAisacControlById(player_, control, Clamp(value, 0.0f, 1.0f));
  flags_ = (flags_ & ~kAisacChanged) | kAisacControlSet;
}

void KtSoundPlayer::Set3DAttributes(const KtSoundVector* position, const KtSoundVector* velocity,
                                    const KtSoundVector* direction) {
  Guard guard(_Lock());
  if (position != nullptr) position_ = *position;
  if (velocity != nullptr) velocity_ = *velocity;
  if (direction != nullptr) direction_ = *direction;
  flags_ |= k3dChanged;
}

void KtSoundPlayer::SetPosition(const KtSoundVector& position) { Set3DAttributes(&position, nullptr, nullptr); }
void KtSoundPlayer::SetVelocity(const KtSoundVector& velocity) { Set3DAttributes(nullptr, &velocity, nullptr); }
void KtSoundPlayer::SetDirection(const KtSoundVector& direction) { Set3DAttributes(nullptr, nullptr, &direction); }

void KtSoundPlayer::SetFaderFirstTime(int32_t ms) {
  Guard guard(_Lock());
  _SetFaderTimeLocked(&fader_first_, ms);
}

void KtSoundPlayer::SetFaderSecondTime(int32_t ms) {
  Guard guard(_Lock());
  _SetFaderTimeLocked(&fader_second_, ms);
}

void KtSoundPlayer::_ResetParametersLocked() {
  _SetVolumeLocked(1.0f);
  _SetPitchLocked(0.0f);
  _SetPanLocked(0.0f);
  _SetAllAisacLocked(0.0f, false);
  _SetPlayIndexLocked(0, false);
  position_ = {0.0f, 0.0f, 0.0f, 1.0f};
  velocity_ = {};
  direction_ = {0.0f, 0.0f, -1.0f, 0.0f};
  flags_ |= k3dChanged;
  _SetFaderTimeLocked(&fader_first_, 0);
  _SetFaderTimeLocked(&fader_second_, 0);
}

void KtSoundPlayer::ResetParameters() {
  Guard guard(_Lock());
  _ResetParametersLocked();
}

void KtSoundPlayer::Pause(bool on) {
  Guard guard(_Lock());
  _PauseLocked(on);
}

void KtSoundPlayer::Mute(bool on) {
  Guard guard(_Lock());
  _MuteLocked(on);
}

void KtSoundPlayer::_StopAndClearLocked() {
  _StopLocked();
  _PauseLocked(false);
  _MuteLocked(false);
}

void KtSoundPlayer::_ResetLocked() {
  _ResetParametersLocked();
  _StopAndClearLocked();
}

void KtSoundPlayer::StopAndClear() {
  Guard guard(_Lock());
  _StopAndClearLocked();
}

void KtSoundPlayer::Reset() {
  Guard guard(_Lock());
  _ResetLocked();
}

// ---- Play, stop ------------------------------------------------------------------

int32_t KtSoundPlayer::Play(int32_t sheet, int32_t cue, int32_t category, int32_t setting_a, int32_t voice_control,
                            int32_t setting_b, int32_t start_offset, bool prepare) {
  Guard guard(_Lock());
  // A missing cue is found before the old sound stops: it keeps playing.
  CriAtomExAcb* acb = GetAcbHandle(sheet);
  if (acb == nullptr || cue < 0 || !CriAtomExAcbExistsId(acb, cue) || !_MakeHandles()) return -1;
  _StopLocked();
  CriAtomExPlayerResetParameters(player_);
  if (IsPositional()) {
    CriAtomExPlayerSet3dListenerHn(player_, list_ != nullptr ? list_->GetListener() : nullptr);
    CriAtomExPlayerSet3dSourceHn(player_, source_);
  }
  CriAtomExPlayerSetCueId(player_, acb, cue);
  if (category != -1) CriAtomExPlayerSetCategoryById(player_, static_cast<uint32_t>(category));
  // A start before the cue's beginning starts at it.
  if (start_offset != -1) CriAtomExPlayerSetStartTime(player_, start_offset > 0 ? start_offset : 0);
  if (voice_control >= 1 && voice_control <= 3) CriAtomExPlayerSetVoiceControlMethod(player_, voice_control - 1);
  sheet_ = sheet;
  cue_ = cue;
  category_ = category;
  setting_a_ = setting_a;
  setting_b_ = setting_b;
  start_offset_ = start_offset;
  samples_started_ = false;
  flags_ |= kAllChanges;
  _UpdateLocked();
  settled_ = false;
  const CriAtomExPlaybackId id = prepare ? CriAtomExPlayerPrepare(player_) : CriAtomExPlayerStart(player_);
  state_ = prepare ? kPrepare : kPlaying;
  flags_ |= prepare ? kPrepared : kStarted;
  playback_ = id == kCriAtomExInvalidPlaybackId ? -1 : static_cast<int32_t>(id);
  return playback_;
}

int32_t KtSoundPlayer::Prepare(int32_t sheet, int32_t cue) { return Play(sheet, cue, -1, -1, 0, -1, -1, true); }

int32_t KtSoundPlayer::Start(int32_t sheet, int32_t cue, int32_t voice_control) {
  return Play(sheet, cue, -1, -1, voice_control, -1, -1, false);
}

void KtSoundPlayer::StartPrepared() {
  Guard guard(_Lock());
  _UpdateLocked();
  if (player_ != nullptr) CriAtomExPlayerResume(player_, kCriAtomExResumePreparedPlayback);
  state_ = kPlaying;
  flags_ |= kStarted;
}

void KtSoundPlayer::_StopLocked() {
  if ((flags_ & (kPrepared | kStarted)) != 0) {
    _UpdateLocked();
    if (player_ != nullptr) CriAtomExPlayerStop(player_);
  }
  state_ = kStopping;
  flags_ &= ~kPlayBits;
  playback_ = sheet_ = cue_ = category_ = setting_a_ = setting_b_ = start_offset_ = -1;
  samples_started_ = false;
}

void KtSoundPlayer::Stop() {
  Guard guard(_Lock());
  _StopLocked();
}

// ---- Frame update ---------------------------------------------------------------------

void KtSoundPlayer::Update() {
  Guard guard(_Lock());
  _UpdateLocked();
}

void KtSoundPlayer::_UpdateLocked() {
  if ((flags_ & kPlayBits) != 0 && (flags_ & 0xFFFFF00) != 0) _PushChanges();
  _MapStatus();
}

float KtSoundPlayer::_MixVolume() const {
  const float factor = list_ != nullptr ? list_->GetVolumeFactor() : 1.0f;
  const float master = list_ != nullptr ? list_->GetMasterVolume() : 1.0f;
  return Clamp(volume_ * factor * master, 0.0f, 1.0f);
}

void KtSoundPlayer::_PushChanges() {
  CriAtomExPlayer* p = player_;
  if (p != nullptr) {
    if ((flags_ & kPauseChanged) != 0) {
      if ((flags_ & kPaused) != 0) {
        CriAtomExPlayerPause(p, true);
      } else {
        CriAtomExPlayerResume(p, kCriAtomExResumePausedPlayback);
      }
      ++pushes_.pause;
    }
    if ((flags_ & kPlayIndexChanged) != 0) {
      if (playback_ == -1) {
        CriAtomExPlayerSetFirstBlockIndex(p, play_index_);
      } else {
        CriAtomExPlaybackSetNextBlockIndex(static_cast<CriAtomExPlaybackId>(playback_), play_index_);
      }
      ++pushes_.play_index;
    }
    if ((flags_ & kFaderChanged) != 0 && HasFader()) {
      CriAtomExPlayerSetFadeInTime(p, fader_first_);
      CriAtomExPlayerSetFadeOutTime(p, fader_second_ > 0 ? fader_second_ : -1);
      ++pushes_.fader;
    }
    if ((flags_ & (kVolumeChanged | kMuteChanged)) != 0) {
      CriAtomExPlayerSetVolume(p, (flags_ & kMuted) != 0 ? 0.0f : _MixVolume());
      ++pushes_.volume;
    }
    if ((flags_ & kPitchChanged) != 0) {
      CriAtomExPlayerSetPitch(p, pitch_);
      ++pushes_.pitch;
    }
    if ((flags_ & kPanChanged) != 0 && !IsPositional()) {
      CriAtomExPlayerSetPan3dAngle(p, Clamp(pan_, -1.0f, 1.0f) * 90.0f);
      ++pushes_.pan;
    }
    if ((flags_ & kAisacChanged) != 0) {
      const CriAtomExAcb* acb = GetAcbHandle(sheet_);
      const int32_t count = acb != nullptr ? CriAtomExAcbGetNumUsableAisacControlsById(acb, cue_) : 0;
      for (int32_t i = 0; i < count; ++i) {
        CriAtomExAisacControlInfo info;
        if (CriAtomExAcbGetUsableAisacControlById(acb, cue_, i, &info))
          CriAtomExPlayerSetAisacControlById(p, info.id, Clamp(aisac_, 0.0f, 1.0f));
      }
      ++pushes_.aisac;
    }
    if ((flags_ & k3dChanged) != 0 && source_ != nullptr) {
      const CriAtomExVector position = ToLibrary(position_), velocity = ToLibrary(velocity_),
                            direction = ToLibrary(direction_);
      CriAtomEx3dSourceSetPosition(source_, &position);
      CriAtomEx3dSourceSetVelocity(source_, &velocity);
      CriAtomEx3dSourceSetConeOrientation(source_, &direction);
      CriAtomEx3dSourceUpdate(source_);
      ++pushes_.source;
    }
    CriAtomExPlayerUpdateAll(p);
    ++pushes_.apply;
  }
  flags_ &= ~kAppliedBits;
}

void KtSoundPlayer::_MapStatus() {
  if (player_ == nullptr) return;
  const uint64_t events = SoundStatusEvents();
  if (settled_ && state_ == settled_state_ && events == settled_events_) return;
  const CriAtomExPlayerStatus status = CriAtomExPlayerGetStatus(player_);
  switch (status) {
    case kCriAtomExPlayerStatusStop:
      state_ = kStop;
      break;
    case kCriAtomExPlayerStatusPlaying:
      if (!samples_started_ && playback_ != -1) {
        int64_t samples = 0;
        int32_t rate = 0;
        samples_started_ =
            CriAtomExPlaybackGetNumPlayedSamples(static_cast<CriAtomExPlaybackId>(playback_), &samples, &rate);
      }
      if ((flags_ & kPrepared) != 0 && (flags_ & kStarted) == 0) state_ = kPlayWait;
      break;
    case kCriAtomExPlayerStatusPlayEnd:
      state_ = kPlayEnd;
      break;
    case kCriAtomExPlayerStatusError:
      state_ = kError;
      break;
    default:  // preparing
      break;
  }
  settled_ = status == kCriAtomExPlayerStatusStop || status == kCriAtomExPlayerStatusPlayEnd ||
             status == kCriAtomExPlayerStatusError;
  settled_state_ = state_;
  settled_events_ = events;
}

// ---- Queries ---------------------------------------------------------------------

int64_t KtSoundPlayer::_CueLength() const {
  const CriAtomExAcb* acb = GetAcbHandle(sheet_);
  return acb != nullptr && cue_ >= 0 ? CriAtomExAcbGetLengthById(acb, cue_) : -2;
}

int64_t KtSoundPlayer::GetPlaybackTime() {
  Guard guard(_Lock());
  return playback_ == -1 ? -1 : CriAtomExPlaybackGetTime(static_cast<CriAtomExPlaybackId>(playback_));
}

float KtSoundPlayer::GetProgress() {
  Guard guard(_Lock());
  if (sheet_ < 0 || cue_ < 0 || playback_ == -1) return -1.0f;
  const int64_t time = CriAtomExPlaybackGetTime(static_cast<CriAtomExPlaybackId>(playback_));
  const int64_t length = _CueLength();
  // A cue of no length has no progress (rather than a division by 0).
  if (time < 0 || length <= 0) return -1.0f;
  const float progress = static_cast<float>(time) / static_cast<float>(length);
  return progress < 1.0f ? progress : 1.0f;
}

bool KtSoundPlayer::IsLoopingCue() {
  Guard guard(_Lock());
  return flags_ > 15 && cue_ >= 0 && _CueLength() == -1;
}

bool KtSoundPlayer::GetPlayedSamples(int64_t* samples, int32_t* rate) {
  Guard guard(_Lock());
  return playback_ != -1 &&
         CriAtomExPlaybackGetNumPlayedSamples(static_cast<CriAtomExPlaybackId>(playback_), samples, rate);
}

#define KT_SOUND_PLAYER_GETTER(type, name, field) \
  type KtSoundPlayer::name() {                    \
    Guard guard(_Lock());                         \
    return field;                                 \
  }
KT_SOUND_PLAYER_GETTER(int32_t, GetState, state_)
KT_SOUND_PLAYER_GETTER(int32_t, GetFlags, flags_)
KT_SOUND_PLAYER_GETTER(int32_t, GetSheet, sheet_)
KT_SOUND_PLAYER_GETTER(int32_t, GetCue, cue_)
KT_SOUND_PLAYER_GETTER(int32_t, GetPlaybackId, playback_)
KT_SOUND_PLAYER_GETTER(float, GetVolume, volume_)
KT_SOUND_PLAYER_GETTER(float, GetPitch, pitch_)
KT_SOUND_PLAYER_GETTER(float, GetPan, pan_)
KT_SOUND_PLAYER_GETTER(bool, HasSamplesStarted, samples_started_)
KT_SOUND_PLAYER_GETTER(KtSoundPlayer::PushCounts, GetPushCounts, pushes_)
#undef KT_SOUND_PLAYER_GETTER
