#pragma once
// Inside of the sound library: the shared state behind one lock, the records
// of players, playbacks, voices, pools and cue sheets, and the hooks the tests
// use to play synthetic sources without cue sheets.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "sound/cri_atom_ex.h"
#include "sound/cri_atom_ex_acb.h"
#include "sound/cri_atom_ex_player.h"
#include "sound/sound_voice.h"

class SoundSource;
class CriAtomTblCsb;
class AwbHandle;
class SoundReadBinder;

struct CriAtomExVoicePool {
  CriAtomExStandardVoicePoolConfig config{};
  int32_t used = 0;
};

// One voice of a playback.
struct SoundPlaybackVoice {
  SoundVoice* voice = nullptr;
  CriAtomExVoicePool* pool = nullptr;
  float volume = 1.0f;       // the cue's factor for this voice
  float pitch_cents = 0.0f;  // the cue's pitch, added to the player's
  float pan_degrees = 0.0f;  // the cue's pan, used when pan_set and the player's pan is 0
  bool pan_set = false;
  int64_t delay_frames = 0;  // mix frames to wait before it sounds
  int16_t categories[4] = {-1, -1, -1, -1};  // settings-file category rows
  bool streamed = false;
  int64_t played = 0;  // source frames played (kept when the voice is gone)
  int32_t rate = 0;    // the source's sampling rate
};

struct SoundParameters {
  float volume = 1.0f;
  float pitch_cents = 0.0f;
  float pan_degrees = 0.0f;
  bool has_category = false;
  uint32_t category_id = 0;
  int64_t start_time_ms = 0;
  int32_t first_block = 0;
  int32_t voice_control = 0;
};

struct SoundPlayback {
  CriAtomExPlaybackId id = kCriAtomExInvalidPlaybackId;
  CriAtomExPlayer* player = nullptr;  // null once detached (player gone or stopped with a fade)
  CriAtomExAcb* acb = nullptr;
  int32_t cue_id = -1;
  std::vector<SoundPlaybackVoice> voices;
  SoundParameters params;
  bool held = false;       // prepared, waiting for resume
  bool prepared_ready = false;  // held and its data buffered (a mix has seen it)
  bool paused = false;
  bool ended = false;      // every voice finished by itself
  bool stopped = false;    // stopped (fading out when fade_out_frames > 0)
  bool played = false;     // has sounded at least once
  int64_t fade_in_frames = 0;
  int64_t fade_out_frames = 0;
  int64_t fade_out_left = 0;
  int64_t time_frames = 0;  // mixed while not paused or held
  int32_t block_index = 0;
};

struct CriAtomExPlayer {
  CriAtomExPlayerConfig config{};
  CriAtomExAcb* acb = nullptr;
  int32_t cue_id = -1;
  bool cue_missing = false;  // the last SetCue named no cue
  SoundParameters params;
  std::vector<std::pair<uint32_t, float>> aisac_values;
  bool fader = false;
  int32_t fade_in_ms = 0;
  int32_t fade_out_ms = 0;
  bool paused = false;
  bool failed = false;  // the last start failed
  SoundPlayback* current = nullptr;
  CriAtomEx3dListener* listener = nullptr;
  CriAtomEx3dSource* source = nullptr;
};

struct CriAtomExAcb {
  CriAtomTblCsb* sheet = nullptr;
  uint8_t* owned_data = nullptr;  // a cue sheet read from a file
  int32_t size = 0;
  SoundReadBinder* awb_binder = nullptr;
  std::vector<AwbHandle*> stream_banks;  // per stream slot (may hold nulls)
};

struct SoundCategory {
  uint32_t id = 0;
  uint32_t group = 0;
  const char* name = nullptr;
  float volume = 1.0f;
};

struct SoundLibrary {
  std::recursive_mutex lock;
  bool initialized = false;
  CriAtomExConfig config{};
  int32_t output_value = 0;
  int32_t library_mode = 0;
  bool streamer = false;
  CriAtomExStreamerConfig streamer_config{};
  CriAtomExRandomFunction random = nullptr;
  void* random_user = nullptr;
  uint64_t random_state[2] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull};
  std::vector<CriAtomExVoicePool*> pools;
  std::vector<CriAtomExPlayer*> players;
  // SoundStatusEvents: raised under the lock, read without it.
  std::atomic<uint64_t> status_events{0};
  std::vector<SoundPlayback*> playbacks;
  std::vector<CriAtomExAcb*> acbs;
  CriAtomExPlaybackId next_playback_id = 1;
  int32_t live_voices = 0;
  int32_t live_streams = 0;
  // Settings file.
  bool acf_registered = false;
  uint8_t* acf_owned = nullptr;
  std::vector<SoundCategory> categories;  // by settings-file row
  char dsp_bus_setting[64] = {};
  // Output.
  platform::AudioOutput* output = nullptr;
  bool output_owned = false;
  CriAtomExStatistics stats{};
  std::vector<float> scratch;
};

SoundLibrary& SoundLib();

// Memory of the library's allocator pair.
void* SoundAllocate(uint32_t size);
void SoundFree(void* memory);
// Uniform integer in [low, high] from the injected or built-in source.
int32_t SoundRandom(int32_t low, int32_t high);

// The read interface in use (never null).
const CriAtomExReadInterface& SoundReadInterface();
// Reads a whole file through the read interface into allocator memory.
uint8_t* SoundReadWholeFile(CriFsBinder* binder, const char* path, int32_t* size);

// Takes a voice of a fitting pool for a source; null when none is free.
CriAtomExVoicePool* SoundTakePoolVoice(int32_t channels, int32_t rate, bool streamed);
void SoundReturnPoolVoice(CriAtomExVoicePool* pool, bool streamed);

// Volume of a settings-file category row (1 for -1 or unknown rows).
float SoundCategoryVolumeByRow(int32_t row);
int32_t SoundCategoryRowById(uint32_t id);  // -1 when unknown

// Playback records (under the lock).
SoundPlayback* SoundFindPlayback(CriAtomExPlaybackId id);
// Ends and frees every voice of the playback (returns their pool voices).
void SoundReleaseVoices(SoundPlayback* playback);
// Stops the playbacks of one cue sheet (it is being released).
void SoundStopPlaybacksOfAcb(CriAtomExAcb* acb);
// Stops and frees every playback and player (library end).
void SoundDestroyAllPlayers();
void SoundReleaseAllAcbs();
void SoundUnregisterAcf();
// Where a positional player's sound sits for the mix: a gain from its distance
// to the listener and a pan angle from the listener's front and top.
struct Sound3dPlacement {
  float gain = 1.0f;
  float pan_degrees = 0.0f;  // -90 left .. 90 right
};
// Centred at full volume without a listener or a source. Under the lock.
Sound3dPlacement SoundPlace3d(const CriAtomEx3dListener* listener, const CriAtomEx3dSource* source);
// Mixes `frames` frames into `out` (zeroed first). Under the lock.
void SoundMix(float* out, int32_t frames);
// True on the output device's thread while it mixes: a starved streamed source
// then gives silence instead of waiting for its data (the offline render waits).
bool SoundMixIsRealtime();

// ---- Test hooks ------------------------------------------------------------
// Starts a playback of the player made of the given sources (taken over; each
// needs a free pool voice like a cue's voice). Voices that find no pool voice
// are dropped; the invalid id when none could start.
struct SoundTestVoice {
  SoundSource* source = nullptr;
  float volume = 1.0f;
  float pitch_cents = 0.0f;
  int16_t category_row = -1;
  int32_t delay_ms = 0;
};
CriAtomExPlaybackId SoundStartTestVoices(CriAtomExPlayer* player, const SoundTestVoice* voices, int32_t count,
                                         bool prepare);
