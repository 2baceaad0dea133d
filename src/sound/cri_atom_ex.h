#pragma once
// Our stand-in for the middleware kit's sound library: library start and end,
// the allocator pair, the read interface through which cue sheets, settings
// files and streamed wave banks are read, voice pools, the settings file with
// its categories, the mix (to the audio output or offline), and the random
// source of the cue selection rules.
//
// Threads: the game calls the API from any thread; the output thread mixes.
// Both go through one library lock, so every call is serialised with the mix.
// A streamer thread does the file reads of streamed wave banks ahead of the
// mix (without the library lock), so a slow disk starves a voice (a gap of
// silence) instead of the whole output.
// Cue sheets: cri_atom_ex_acb.h. Players and playbacks: cri_atom_ex_player.h.
#include <cstdint>
#include <memory>

struct CriFsBinder;  // the file system's binder (files/cri_file_system.h); passed through untouched

namespace platform {
class AudioOutput;
struct AudioOutputOptions;
}  // namespace platform

// ---- Library -------------------------------------------------------------

struct CriAtomExConfig {
  int32_t max_virtual_voices = 16;     // voices that may exist at once (over every pool)
  int32_t max_players = 64;
  int32_t max_categories = 64;
  int32_t categories_per_playback = 4;
  int32_t max_voice_limit_groups = 8;
  int32_t output_sampling_rate = 48000;  // the mix rate; only 48000 is supported
  uint32_t random_seed = 0;              // seed of the built-in random source
};

// The library's memory (cue sheets read from files, voices, decoders); by
// default the standard allocator.
class CriAtomExAllocator {
 public:
  virtual ~CriAtomExAllocator() = default;
  // Null when there is no room.
  virtual uint8_t* Allocate(uint32_t size) const;
  virtual void Release(uint8_t* memory) const;
};
// Kept, not copied; null restores the standard allocator. Set before
// CriAtomExInitialize.
void CriAtomExSetUserAllocator(const CriAtomExAllocator* allocator);

// False when already initialised or the configuration is refused.
bool CriAtomExInitialize(const CriAtomExConfig* config);  // null: defaults
// Stops the output, destroys every player, cue sheet and pool, unregisters
// the settings file.
void CriAtomExFinalize();
bool CriAtomExIsInitialized();
// One integer the game hands through unchanged (its "sound output value"),
// and the library mode; both are stored and reported back.
void CriAtomExSetOutputValue(int32_t value);
int32_t CriAtomExGetOutputValue();
void CriAtomExSetLibraryMode(int32_t mode);
int32_t CriAtomExGetLibraryMode();

// ---- Read interface -------------------------------------------------------
// One file opened through the read interface; deleting it closes it.
class CriAtomExFile {
 public:
  virtual ~CriAtomExFile() = default;
  // Reads up to `size` bytes at `offset`; the number read, -1 on error. Called
  // from the streamer thread for streamed wave banks (one read at a time).
  virtual int64_t Read(int64_t offset, uint8_t* buffer, int64_t size) = 0;
};

// How the library reads cue-sheet files, settings files and streamed wave
// banks. The default reads loose files through platform/file and ignores the
// binder; the engine's glue supplies one that goes through the archives.
class CriAtomExReadInterface {
 public:
  virtual ~CriAtomExReadInterface() = default;
  // Opens `path` (through `binder` when not null); null when absent. `size` gets the file's size.
  virtual std::unique_ptr<CriAtomExFile> Open(CriFsBinder* binder, const char* path, int64_t* size) const;
};
// Kept, not copied; null restores the default. Set while no cue sheet is loaded.
void CriAtomExSetReadInterface(const CriAtomExReadInterface* io);

// Streaming reader: how many streamed voices may read at once and the bit rate
// it is sized for. Streamed voices beyond max_streams do not play.
struct CriAtomExStreamerConfig {
  int32_t max_streams = 8;
  int32_t max_bps = 0;
};
bool CriAtomExCreateStreamer(const CriAtomExStreamerConfig* config);
void CriAtomExDestroyStreamer();
// Bits per second of an uncompressed 16-bit stream of `channels` at `rate`.
int32_t CriAtomExCalculateBps(int32_t channels, int32_t rate);

// ---- Random source --------------------------------------------------------
// Uniform integer in [low, high], both inclusive. Null restores the built-in
// generator. Used by the random and shuffle selection rules of cues.
using CriAtomExRandomFunction = int32_t (*)(void* user, int32_t low, int32_t high);
void CriAtomExSetRandomFunction(CriAtomExRandomFunction function, void* user);

// ---- Voice pools ----------------------------------------------------------
struct CriAtomExVoicePool;

struct CriAtomExStandardVoicePoolConfig {
  int32_t num_voices = 8;
  int32_t max_channels = 2;
  int32_t max_sampling_rate = 48000;
  int32_t streaming_flag = 0;  // 1: voices play from streamed wave banks (and from memory)
};
// A voice of a cue takes a free voice of the first pool (in creation order)
// that fits it: streamed waveforms need a streaming pool, and the waveform's
// channels and rate must not exceed the pool's. With no free voice in any
// fitting pool the voice does not play (counted, see CriAtomExGetStatistics).
CriAtomExVoicePool* CriAtomExVoicePoolAllocateStandardVoicePool(const CriAtomExStandardVoicePoolConfig* config);
void CriAtomExVoicePoolFree(CriAtomExVoicePool* pool);
void CriAtomExVoicePoolGetNumUsedVoices(const CriAtomExVoicePool* pool, int32_t* used, int32_t* limit);

// ---- Settings file (ACF) and categories -----------------------------------
// The bytes stay the caller's, must outlive the registration and be writable.
bool CriAtomExAcfRegisterAcfData(void* data, int32_t size);
// Reads the file through the read interface; the library owns the copy.
bool CriAtomExAcfRegisterAcfFile(CriFsBinder* binder, const char* path);
void CriAtomExAcfUnregister();
bool CriAtomExAcfIsRegistered();
// Attaches the DSP bus setting of that name; the mix has no effects, so this
// only checks that the setting exists and remembers its name.
bool CriAtomExAcfAttachDspBusSetting(const char* name);
const char* CriAtomExAcfGetAttachedDspBusSetting();  // "" when none

struct CriAtomExCategoryInfo {
  uint32_t group_no = 0;
  uint32_t id = 0;
  const char* name = nullptr;
  float volume = 1.0f;
};
int32_t CriAtomExAcfGetNumCategories();  // -1 without a settings file
bool CriAtomExAcfGetCategoryInfo(int32_t index, CriAtomExCategoryInfo* info);
bool CriAtomExAcfGetCategoryInfoById(uint32_t id, CriAtomExCategoryInfo* info);
bool CriAtomExAcfGetCategoryInfoByName(const char* name, CriAtomExCategoryInfo* info);
// Category volumes (0 to 1) multiply the voices of every cue in the category.
// A category starts at the volume its settings-file command list gives (1.0 without).
float CriAtomExCategoryGetVolumeById(uint32_t id);  // -1 when unknown
void CriAtomExCategorySetVolumeById(uint32_t id, float volume);

// ---- Mixing ---------------------------------------------------------------
// Mixes `frames` stereo frames at 48 kHz into `out` (interleaved, overwritten),
// advancing every playback. This is the offline render; the output thread
// calls the same. Returns `frames`.
int32_t CriAtomExRender(float* out, int32_t frames);

// Opens the SDL output with `options` and mixes into it; with `output` given,
// mixes into that output instead (tests pass a memory sink). False when it
// cannot open. The library keeps a given output's ownership with the caller.
bool CriAtomExStartOutput(const platform::AudioOutputOptions& options, platform::AudioOutput* output = nullptr);
void CriAtomExStopOutput();
bool CriAtomExIsOutputRunning();
int64_t CriAtomExGetOutputUnderruns();
const char* CriAtomExGetOutputDriverName();  // "" when stopped
const char* CriAtomExGetOutputDeviceName();  // "" when stopped or the driver names none

struct CriAtomExStatistics {
  int32_t active_voices = 0;        // voices playing now
  int64_t voices_started = 0;       // voices that got a pool voice
  int64_t voices_refused = 0;       // voices that found no free voice (or stream)
  int64_t decode_errors = 0;        // waveforms that could not be opened, or stopped on bad data
  int64_t stream_read_errors = 0;   // streamed voices that stopped on bad data or a failed read
  int64_t stream_starved_frames = 0;  // mix frames streamed voices sat silent waiting for their file
  int64_t frames_rendered = 0;
};
void CriAtomExGetStatistics(CriAtomExStatistics* statistics);
