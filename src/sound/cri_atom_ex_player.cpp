// Players and playbacks of the sound library: cue starts become voices, the
// mix advances them.
#include "sound/cri_atom_ex_player.h"

#include <cstring>
#include <new>

#include "formats/acb_cue_expansion.h"
#include "formats/acb_cue_sheet.h"
#include "formats/awb_bank.h"
#include "sound/hca_sound_source.h"
#include "sound/sound_library.h"
#include "sound/sound_source.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;
constexpr int32_t kMixRate = 48000;

float Clamp(float v, float low, float high) {
  if (!(v >= low)) return low;  // NaN too
  return v > high ? high : v;
}

int64_t MsToFrames(int64_t ms) { return ms > 0 ? ms * kMixRate / 1000 : 0; }

bool IsPlayer(const CriAtomExPlayer* player) {
  if (player == nullptr) return false;
  for (const CriAtomExPlayer* p : SoundLib().players) {
    if (p == player) return true;
  }
  return false;
}

void DeletePlayback(SoundPlayback* playback) {
  SoundLibrary& lib = SoundLib();
  lib.status_events.fetch_add(1);
  SoundReleaseVoices(playback);
  if (playback->acb != nullptr && playback->acb->sheet != nullptr) playback->acb->sheet->ReleaseLimitNodes(playback->id);
  for (CriAtomExPlayer* player : lib.players) {
    if (player->current == playback) player->current = nullptr;
  }
  for (size_t i = 0; i < lib.playbacks.size(); ++i) {
    if (lib.playbacks[i] == playback) {
      lib.playbacks.erase(lib.playbacks.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  delete playback;
}

// Stops one playback: at once, or with a fade-out that the mix finishes.
void StopPlayback(SoundPlayback* playback, bool allow_fade) {
  if (playback->stopped) return;
  playback->stopped = true;
  SoundLib().status_events.fetch_add(1);
  if (playback->player != nullptr && playback->player->current == playback) playback->player->current = nullptr;
  if (allow_fade && playback->fade_out_frames > 0 && playback->played && !playback->ended && !playback->held &&
      !playback->paused) {
    playback->fade_out_left = playback->fade_out_frames;
    playback->player = nullptr;  // it fades out by itself
    return;
  }
  DeletePlayback(playback);
}

CriAtomExPlaybackId NewPlaybackId() {
  SoundLibrary& lib = SoundLib();
  CriAtomExPlaybackId id = lib.next_playback_id++;
  if (id == kCriAtomExInvalidPlaybackId || id == 0) {
    lib.next_playback_id = 2;
    id = 1;
  }
  return id;
}

SoundPlayback* NewPlayback(CriAtomExPlayer* player, bool prepare) {
  auto* playback = new (std::nothrow) SoundPlayback;
  if (playback == nullptr) return nullptr;
  playback->id = NewPlaybackId();
  playback->player = player;
  playback->acb = player->acb;
  playback->cue_id = player->cue_id;
  playback->params = player->params;
  playback->held = prepare;
  playback->paused = player->paused;
  playback->block_index = player->params.first_block;
  if (player->fader) {
    playback->fade_in_frames = MsToFrames(player->fade_in_ms);
    playback->fade_out_frames = MsToFrames(player->fade_out_ms);
  }
  return playback;
}

// Adds a voice for `source` (taken over). False when no pool voice is free.
bool AddVoice(SoundPlayback* playback, SoundSource* source, const SoundPlaybackVoice& settings) {
  SoundLibrary& lib = SoundLib();
  CriAtomExVoicePool* pool = SoundTakePoolVoice(source->GetChannels(), source->GetSamplingRate(), source->IsStreamed());
  if (pool == nullptr) {
    delete source;
    ++lib.stats.voices_refused;
    return false;
  }
  auto* voice = new (std::nothrow) SoundVoice;
  if (voice == nullptr || !voice->Start(source)) {
    if (voice == nullptr) delete source;
    delete voice;
    SoundReturnPoolVoice(pool, source->IsStreamed());
    ++lib.stats.voices_refused;
    return false;
  }
  SoundPlaybackVoice v = settings;
  v.voice = voice;
  v.pool = pool;
  v.streamed = source->IsStreamed();
  v.rate = source->GetSamplingRate();
  playback->voices.push_back(v);
  ++lib.stats.voices_started;
  return true;
}

int32_t DrawRandom(void* /*user*/, int32_t low, int32_t high) { return SoundRandom(low, high); }

// A source for one voice request of a cue: its waveform from the memory bank
// or streamed from the slot's bank.
SoundSource* SourceForRequest(const AcbVoiceRequest& request) {
  AwbHandle* bank = nullptr;
  int32_t wave_id = -1;
  if ((request.storage == 1 || request.storage == 2) && request.stream_bank != nullptr && request.stream_wave_id >= 0) {
    bank = request.stream_bank;
    wave_id = request.stream_wave_id;
  } else if ((request.storage == 0 || request.storage == 2) && request.memory_bank != nullptr &&
             request.memory_wave_id >= 0) {
    bank = request.memory_bank;
    wave_id = request.memory_wave_id;
  }
  if (bank == nullptr) return nullptr;
  AwbWaveformInfo info{};
  if (bank->GetWaveformInfo(static_cast<uint32_t>(wave_id), &info) == 0 || info.size == 0) return nullptr;
  HcaSourceOptions options;
  options.loop = request.loop_flag != 0;
  const int32_t rate = request.sampling_rate > 0 ? request.sampling_rate : kMixRate;
  options.start_sample = request.start_offset_ms > 0 ? int64_t(request.start_offset_ms) * rate / 1000 : 0;
  HcaSoundSource* source = nullptr;
  if (bank->IsOnMemory()) {
    const uint8_t* image = bank->GetImage();
    if (image == nullptr || info.position > bank->GetImageSize() || info.size > bank->GetImageSize() - info.position) {
      return nullptr;
    }
    source = HcaSoundSource::CreateFromMemory(image + info.position, info.size, options);
  } else {
    // The streamer reads its header too; the cue sheet's format stands in until then.
    source = HcaSoundSource::CreateStreamed(bank, info.position, info.size, options, request.channel_count,
                                            request.sampling_rate);
  }
  // A one-shot waveform stops at its play-time limit (it normally ends first);
  // a looping one plays until stopped.
  if (source != nullptr && request.play_time_limit_ms >= 0) {
    source->SetLimitSamplesIfEnds(int64_t(request.play_time_limit_ms) * source->GetSamplingRate() / 1000);
  }
  return source;
}

AcbExpansion* ExpansionBuffer() {
  static AcbExpansion* buffer = new (std::nothrow) AcbExpansion;
  return buffer;
}

CriAtomExPlaybackId StartCue(CriAtomExPlayer* player, bool prepare) {
  SoundLibrary& lib = SoundLib();
  player->failed = true;
  if (player->acb == nullptr || player->acb->sheet == nullptr || player->cue_missing) return kCriAtomExInvalidPlaybackId;
  AcbExpansion* expansion = ExpansionBuffer();
  if (expansion == nullptr) return kCriAtomExInvalidPlaybackId;
  SoundPlayback* playback = NewPlayback(player, prepare);
  if (playback == nullptr) return kCriAtomExInvalidPlaybackId;

  AcbControlValue controls[16];
  uint32_t control_count = 0;
  for (const auto& [id, value] : player->aisac_values) {
    if (control_count == 16) break;
    controls[control_count++] = AcbControlValue{static_cast<uint16_t>(id), value};
  }
  AcbPlaybackState state;
  state.playback_id = playback->id;
  state.controls = controls;
  state.control_count = control_count;
  state.block_index = player->params.first_block;
  state.start_offset_ms = static_cast<int32_t>(player->params.start_time_ms);
  state.clock_ms = static_cast<uint64_t>(lib.stats.frames_rendered * 1000 / kMixRate);
  state.random = CriAtomRandomSource{&DrawRandom, nullptr};
  *expansion = AcbExpansion{};
  AcbExpandCueById(player->acb->sheet, player->cue_id, state, expansion);
  if (!expansion->cue_found || expansion->refused) {
    if (playback->acb->sheet != nullptr) playback->acb->sheet->ReleaseLimitNodes(playback->id);
    delete playback;
    return kCriAtomExInvalidPlaybackId;
  }
  if (expansion->stopped_playback != 0) {
    SoundPlayback* victim = SoundFindPlayback(static_cast<CriAtomExPlaybackId>(expansion->stopped_playback));
    if (victim != nullptr) StopPlayback(victim, false);
  }
  for (int32_t i = 0; i < expansion->voice_count && i < kAcbMaxVoiceRequests; ++i) {
    const AcbVoiceRequest& request = expansion->voices[i];
    SoundSource* source = SourceForRequest(request);
    if (source == nullptr) {
      ++lib.stats.voices_refused;
      ++lib.stats.decode_errors;
      continue;
    }
    SoundPlaybackVoice settings;
    settings.volume = request.volume;
    settings.pitch_cents = request.pitch_cents;
    settings.pan_degrees = request.pan_degrees;
    settings.pan_set = request.pan_set;
    settings.delay_frames = MsToFrames(request.delay_ms);
    for (int32_t c = 0; c < 4 && c < request.category_count && c < kAcbMaxVoiceCategories; ++c) {
      settings.categories[c] = static_cast<int16_t>(SoundCategoryRowById(request.category_ids[c]));
    }
    AddVoice(playback, source, settings);
  }
  lib.playbacks.push_back(playback);
  player->current = playback;
  player->failed = false;
  // A cue whose every voice was refused still counts as started; it ends at the next mix.
  return playback->id;
}

}  // namespace

SoundPlayback* SoundFindPlayback(CriAtomExPlaybackId id) {
  for (SoundPlayback* playback : SoundLib().playbacks) {
    if (playback->id == id) return playback;
  }
  return nullptr;
}

void SoundReleaseVoices(SoundPlayback* playback) {
  for (SoundPlaybackVoice& v : playback->voices) {
    if (v.voice == nullptr) continue;
    v.played = v.voice->GetPlayedSamples();
    if (v.voice->IsFailed()) ++(v.streamed ? SoundLib().stats.stream_read_errors : SoundLib().stats.decode_errors);
    delete v.voice;
    v.voice = nullptr;
    SoundReturnPoolVoice(v.pool, v.streamed);
    v.pool = nullptr;
  }
}

void SoundStopPlaybacksOfAcb(CriAtomExAcb* acb) {
  SoundLibrary& lib = SoundLib();
  for (size_t i = lib.playbacks.size(); i-- > 0;) {
    if (i < lib.playbacks.size() && lib.playbacks[i]->acb == acb) DeletePlayback(lib.playbacks[i]);
  }
  for (CriAtomExPlayer* player : lib.players) {
    if (player->acb == acb) {
      player->acb = nullptr;
      player->cue_id = -1;
    }
  }
}

void SoundDestroyAllPlayers() {
  SoundLibrary& lib = SoundLib();
  while (!lib.playbacks.empty()) DeletePlayback(lib.playbacks.back());
  for (CriAtomExPlayer* player : lib.players) delete player;
  lib.status_events.fetch_add(lib.players.size());
  lib.players.clear();
}

namespace {
// True when every voice has its first data (streamed voices wait for the streamer).
bool PlaybackDataReady(const SoundPlayback* p) {
  for (const SoundPlaybackVoice& v : p->voices) {
    if (v.voice == nullptr || v.voice->GetSource() == nullptr) continue;
    v.voice->PollSource();
    if (!v.voice->GetSource()->IsReady()) return false;
  }
  return true;
}
}  // namespace

void SoundMix(float* out, int32_t frames) {
  SoundLibrary& lib = SoundLib();
  std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
  for (size_t i = 0; i < lib.playbacks.size(); ++i) {
    SoundPlayback* p = lib.playbacks[i];
    if (p->held) {
      // Once its data is buffered it reports playing, held.
      if (!p->prepared_ready) p->prepared_ready = PlaybackDataReady(p);
      continue;
    }
    if (p->paused || p->ended) continue;
    float gain = Clamp(p->params.volume, 0.0f, 1.0f);
    if (p->fade_in_frames > 0 && p->time_frames + frames < p->fade_in_frames) {
      gain *= static_cast<float>(p->time_frames + frames) / static_cast<float>(p->fade_in_frames);
    }
    if (p->stopped) {
      p->fade_out_left -= frames;
      if (p->fade_out_left < 0) p->fade_out_left = 0;
      gain *= static_cast<float>(p->fade_out_left) / static_cast<float>(p->fade_out_frames);
    }
    if (p->params.has_category) gain *= SoundCategoryVolumeByRow(SoundCategoryRowById(p->params.category_id));
    // A positional player's sound: its distance and direction replace the player's pan.
    float base_pan = p->params.pan_degrees;
    if (p->player != nullptr && p->player->listener != nullptr && p->player->source != nullptr) {
      const Sound3dPlacement placement = SoundPlace3d(p->player->listener, p->player->source);
      gain *= placement.gain;
      base_pan = placement.pan_degrees;
    }
    bool alive = false;
    for (SoundPlaybackVoice& v : p->voices) {
      if (v.voice == nullptr) continue;
      int32_t offset = 0;
      if (v.delay_frames >= frames) {
        v.delay_frames -= frames;
        alive = true;
        continue;
      }
      offset = static_cast<int32_t>(v.delay_frames);
      v.delay_frames = 0;
      float volume = gain * v.volume;
      for (int32_t c = 0; c < 4; ++c) {
        if (v.categories[c] >= 0) volume *= SoundCategoryVolumeByRow(v.categories[c]);
      }
      float pan = base_pan + (v.pan_set ? v.pan_degrees : 0.0f);
      v.voice->SetPitchRatio(SoundPitchRatio(p->params.pitch_cents + v.pitch_cents));
      const SoundVoiceGains gains = SoundPanGains(v.voice->GetChannels(), Clamp(pan, -90.0f, 90.0f), volume);
      v.voice->Mix(out + offset * 2, frames - offset, gains);
      lib.stats.stream_starved_frames += v.voice->TakeStarvedFrames();
      v.played = v.voice->GetPlayedSamples();
      if (v.voice->IsEnded()) {
        if (v.voice->IsFailed()) ++(v.streamed ? lib.stats.stream_read_errors : lib.stats.decode_errors);
        delete v.voice;
        v.voice = nullptr;
        SoundReturnPoolVoice(v.pool, v.streamed);
        v.pool = nullptr;
      } else {
        alive = true;
      }
    }
    p->played = true;
    p->time_frames += frames;
    if (!alive) {
      p->ended = true;
      if (p->acb != nullptr && p->acb->sheet != nullptr) p->acb->sheet->ReleaseLimitNodes(p->id);
    }
  }
  // Playbacks nobody can ask about any more go.
  for (size_t i = lib.playbacks.size(); i-- > 0;) {
    SoundPlayback* p = lib.playbacks[i];
    const bool faded = p->stopped && p->fade_out_left <= 0;
    const bool orphan_end = p->ended && (p->player == nullptr || p->player->current != p);
    if (faded || orphan_end) DeletePlayback(p);
  }
  lib.stats.frames_rendered += frames;
}

CriAtomExPlaybackId SoundStartTestVoices(CriAtomExPlayer* player, const SoundTestVoice* voices, int32_t count,
                                         bool prepare) {
  SoundLibrary& lib = SoundLib();
  Lock lock(lib.lock);
  if (!IsPlayer(player) || voices == nullptr) return kCriAtomExInvalidPlaybackId;
  SoundPlayback* playback = NewPlayback(player, prepare);
  if (playback == nullptr) return kCriAtomExInvalidPlaybackId;
  for (int32_t i = 0; i < count; ++i) {
    if (voices[i].source == nullptr) continue;
    SoundPlaybackVoice settings;
    settings.volume = voices[i].volume;
    settings.pitch_cents = voices[i].pitch_cents;
    settings.categories[0] = voices[i].category_row;
    settings.delay_frames = MsToFrames(voices[i].delay_ms);
    AddVoice(playback, voices[i].source, settings);
  }
  if (playback->voices.empty()) {
    delete playback;
    player->failed = true;
    return kCriAtomExInvalidPlaybackId;
  }
  lib.playbacks.push_back(playback);
  player->current = playback;
  player->failed = false;
  return playback->id;
}

// ---- Players -----------------------------------------------------------------

CriAtomExPlayer* CriAtomExPlayerCreate(const CriAtomExPlayerConfig* config) {
  SoundLibrary& lib = SoundLib();
  Lock lock(lib.lock);
  if (!lib.initialized || static_cast<int32_t>(lib.players.size()) >= lib.config.max_players) return nullptr;
  auto* player = new (std::nothrow) CriAtomExPlayer;
  if (player == nullptr) return nullptr;
  if (config != nullptr) player->config = *config;
  lib.players.push_back(player);
  return player;
}

void CriAtomExPlayerDestroy(CriAtomExPlayer* player) {
  SoundLibrary& lib = SoundLib();
  Lock lock(lib.lock);
  if (!IsPlayer(player)) return;
  for (size_t i = lib.playbacks.size(); i-- > 0;) {
    if (i < lib.playbacks.size() && lib.playbacks[i]->player == player) DeletePlayback(lib.playbacks[i]);
  }
  for (size_t i = 0; i < lib.players.size(); ++i) {
    if (lib.players[i] == player) {
      lib.players.erase(lib.players.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  delete player;
  lib.status_events.fetch_add(1);
}

bool CriAtomExPlayerAttachFader(CriAtomExPlayer* player) {
  Lock lock(SoundLib().lock);
  if (!IsPlayer(player)) return false;
  player->fader = true;
  return true;
}

void CriAtomExPlayerDetachFader(CriAtomExPlayer* player) {
  Lock lock(SoundLib().lock);
  if (IsPlayer(player)) player->fader = false;
}

void CriAtomExPlayerSetFadeInTime(CriAtomExPlayer* player, int32_t ms) {
  Lock lock(SoundLib().lock);
  if (IsPlayer(player) && player->fader) player->fade_in_ms = ms > 0 ? ms : 0;
}

void CriAtomExPlayerSetFadeOutTime(CriAtomExPlayer* player, int32_t ms) {
  Lock lock(SoundLib().lock);
  if (IsPlayer(player) && player->fader) player->fade_out_ms = ms > 0 ? ms : 0;
}

void CriAtomExPlayerSetCueId(CriAtomExPlayer* player, CriAtomExAcb* acb, int32_t id) {
  Lock lock(SoundLib().lock);
  if (!IsPlayer(player)) return;
  player->acb = acb;
  player->cue_id = id;
  player->cue_missing = acb == nullptr || acb->sheet == nullptr || !acb->sheet->ExistsCueById(id);
}

void CriAtomExPlayerSetCueName(CriAtomExPlayer* player, CriAtomExAcb* acb, const char* name) {
  Lock lock(SoundLib().lock);
  if (!IsPlayer(player)) return;
  player->acb = acb;
  player->cue_id = acb != nullptr && acb->sheet != nullptr && name != nullptr ? acb->sheet->GetCueIdByName(name) : -1;
  player->cue_missing = acb == nullptr || acb->sheet == nullptr || name == nullptr ||
                        !acb->sheet->ExistsCueByName(name);
}

void CriAtomExPlayerSetVolume(CriAtomExPlayer* player, float volume) {
  Lock lock(SoundLib().lock);
  if (IsPlayer(player)) player->params.volume = Clamp(volume, 0.0f, 1.0f);
}

void CriAtomExPlayerSetPitch(CriAtomExPlayer* player, float cents) {
  Lock lock(SoundLib().lock);
  if (IsPlayer(player)) player->params.pitch_cents = Clamp(cents, -4800.0f, 4800.0f);
}

void CriAtomExPlayerSetPan3dAngle(CriAtomExPlayer* player, float degrees) {
  Lock lock(SoundLib().lock);
  if (IsPlayer(player)) player->params.pan_degrees = Clamp(degrees, -90.0f, 90.0f);
}

void CriAtomExPlayerSetCategoryById(CriAtomExPlayer* player, uint32_t id) {
  Lock lock(SoundLib().lock);
  if (!IsPlayer(player)) return;
  player->params.has_category = true;
  player->params.category_id = id;
}

void CriAtomExPlayerUnsetCategory(CriAtomExPlayer* player) {
  Lock lock(SoundLib().lock);
  if (IsPlayer(player)) player->params.has_category = false;
}

void CriAtomExPlayerSetAisacControlById(CriAtomExPlayer* player, uint32_t control_id, float value) {
  Lock lock(SoundLib().lock);
  if (!IsPlayer(player)) return;
  value = Clamp(value, 0.0f, 1.0f);
  for (auto& entry : player->aisac_values) {
    if (entry.first == control_id) {
      entry.second = value;
      return;
    }
  }
  player->aisac_values.emplace_back(control_id, value);
}

void CriAtomExPlayerSetVoiceControlMethod(CriAtomExPlayer* player, int32_t method) {
  Lock lock(SoundLib().lock);
  if (IsPlayer(player)) player->params.voice_control = method;
}

void CriAtomExPlayerSetStartTime(CriAtomExPlayer* player, int64_t ms) {
  Lock lock(SoundLib().lock);
  if (IsPlayer(player)) player->params.start_time_ms = ms > 0 ? ms : 0;
}

void CriAtomExPlayerSetFirstBlockIndex(CriAtomExPlayer* player, int32_t index) {
  Lock lock(SoundLib().lock);
  if (IsPlayer(player)) player->params.first_block = index > 0 ? index : 0;
}

void CriAtomExPlayerResetParameters(CriAtomExPlayer* player) {
  Lock lock(SoundLib().lock);
  if (!IsPlayer(player)) return;
  player->params = SoundParameters{};
  player->aisac_values.clear();
}

void CriAtomExPlayerSet3dListenerHn(CriAtomExPlayer* player, CriAtomEx3dListener* listener) {
  Lock lock(SoundLib().lock);
  if (IsPlayer(player)) player->listener = listener;
}

void CriAtomExPlayerSet3dSourceHn(CriAtomExPlayer* player, CriAtomEx3dSource* source) {
  Lock lock(SoundLib().lock);
  if (IsPlayer(player)) player->source = source;
}

CriAtomExPlaybackId CriAtomExPlayerStart(CriAtomExPlayer* player) {
  Lock lock(SoundLib().lock);
  if (!IsPlayer(player)) return kCriAtomExInvalidPlaybackId;
  return StartCue(player, false);
}

CriAtomExPlaybackId CriAtomExPlayerPrepare(CriAtomExPlayer* player) {
  Lock lock(SoundLib().lock);
  if (!IsPlayer(player)) return kCriAtomExInvalidPlaybackId;
  return StartCue(player, true);
}

namespace {
void StopPlayer(CriAtomExPlayer* player, bool allow_fade) {
  SoundLibrary& lib = SoundLib();
  for (size_t i = lib.playbacks.size(); i-- > 0;) {
    if (i < lib.playbacks.size() && lib.playbacks[i]->player == player) StopPlayback(lib.playbacks[i], allow_fade);
  }
  player->current = nullptr;
  player->failed = false;
}
}  // namespace

void CriAtomExPlayerStop(CriAtomExPlayer* player) {
  Lock lock(SoundLib().lock);
  if (IsPlayer(player)) StopPlayer(player, true);
}

void CriAtomExPlayerStopWithoutReleaseTime(CriAtomExPlayer* player) {
  Lock lock(SoundLib().lock);
  if (IsPlayer(player)) StopPlayer(player, false);
}

void CriAtomExPlayerPause(CriAtomExPlayer* player, bool sw) {
  Lock lock(SoundLib().lock);
  if (!IsPlayer(player)) return;
  player->paused = sw;
  for (SoundPlayback* p : SoundLib().playbacks) {
    if (p->player == player) p->paused = sw;
  }
}

void CriAtomExPlayerResume(CriAtomExPlayer* player, CriAtomExResumeMode mode) {
  Lock lock(SoundLib().lock);
  if (!IsPlayer(player)) return;
  const bool paused = mode == kCriAtomExResumeAllPlayback || mode == kCriAtomExResumePausedPlayback;
  const bool prepared = mode == kCriAtomExResumeAllPlayback || mode == kCriAtomExResumePreparedPlayback;
  if (paused) player->paused = false;
  for (SoundPlayback* p : SoundLib().playbacks) {
    if (p->player != player) continue;
    if (paused) p->paused = false;
    if (prepared) p->held = false;
  }
}

bool CriAtomExPlayerIsPaused(const CriAtomExPlayer* player) {
  Lock lock(SoundLib().lock);
  return IsPlayer(player) && player->paused;
}

void CriAtomExPlayerUpdateAll(CriAtomExPlayer* player) {
  Lock lock(SoundLib().lock);
  if (!IsPlayer(player)) return;
  for (SoundPlayback* p : SoundLib().playbacks) {
    if (p->player == player) p->params = player->params;
  }
}

void CriAtomExPlayerUpdate(CriAtomExPlayer* player, CriAtomExPlaybackId id) {
  Lock lock(SoundLib().lock);
  if (!IsPlayer(player)) return;
  SoundPlayback* p = SoundFindPlayback(id);
  if (p != nullptr && p->player == player) p->params = player->params;
}

namespace {
CriAtomExPlayerStatus PlaybackStatus(const SoundPlayback* p) {
  if (p == nullptr || p->stopped) return kCriAtomExPlayerStatusStop;
  if (p->ended) return kCriAtomExPlayerStatusPlayEnd;
  // Held playbacks report their data ready once a mix has seen it (the query still lets voices take in headers).
  const bool ready = PlaybackDataReady(p);
  if (p->held ? !p->prepared_ready : !ready) return kCriAtomExPlayerStatusPrep;
  return kCriAtomExPlayerStatusPlaying;
}
}  // namespace

CriAtomExPlayerStatus CriAtomExPlayerGetStatus(const CriAtomExPlayer* player) {
  Lock lock(SoundLib().lock);
  if (!IsPlayer(player)) return kCriAtomExPlayerStatusError;
  if (player->failed) return kCriAtomExPlayerStatusError;
  return PlaybackStatus(player->current);
}

uint64_t SoundStatusEvents() { return SoundLib().status_events.load(); }

CriAtomExPlayerStatus CriAtomExPlaybackGetStatus(CriAtomExPlaybackId id) {
  Lock lock(SoundLib().lock);
  return PlaybackStatus(SoundFindPlayback(id));
}

bool CriAtomExPlaybackGetNumPlayedSamples(CriAtomExPlaybackId id, int64_t* samples, int32_t* sampling_rate) {
  Lock lock(SoundLib().lock);
  const SoundPlayback* p = SoundFindPlayback(id);
  if (p == nullptr || p->voices.empty() || !p->played || p->stopped) return false;
  const SoundPlaybackVoice& v = p->voices.front();
  if (samples != nullptr) *samples = v.voice != nullptr ? v.voice->GetPlayedSamples() : v.played;
  if (sampling_rate != nullptr) *sampling_rate = v.rate;
  return true;
}

int64_t CriAtomExPlaybackGetTime(CriAtomExPlaybackId id) {
  Lock lock(SoundLib().lock);
  const SoundPlayback* p = SoundFindPlayback(id);
  if (p == nullptr) return -1;
  return p->time_frames * 1000 / kMixRate;
}

int32_t CriAtomExPlaybackGetCurrentBlockIndex(CriAtomExPlaybackId id) {
  Lock lock(SoundLib().lock);
  const SoundPlayback* p = SoundFindPlayback(id);
  return p != nullptr ? p->block_index : -1;
}

void CriAtomExPlaybackSetNextBlockIndex(CriAtomExPlaybackId id, int32_t index) {
  Lock lock(SoundLib().lock);
  SoundPlayback* p = SoundFindPlayback(id);
  if (p != nullptr && index >= 0) p->block_index = index;
}

void CriAtomExPlaybackStop(CriAtomExPlaybackId id) {
  Lock lock(SoundLib().lock);
  SoundPlayback* p = SoundFindPlayback(id);
  if (p != nullptr) StopPlayback(p, true);
}
