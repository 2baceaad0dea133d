#include "sound/cri_atom_ex.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "formats/acf_file.h"
#include "formats/hca_decoder.h"
#include "platform/audio_output.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/thread.h"
#include "sound/sound_library.h"
#include "sound/sound_stream.h"
#include "kernel/byte_order.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

const CriAtomExAllocator kStandardAllocator;
const CriAtomExAllocator* g_allocator = &kStandardAllocator;

// Default read interface: loose files through the platform file layer.
class LooseFile final : public CriAtomExFile {
 public:
  explicit LooseFile(std::unique_ptr<platform::File> file) : file_(std::move(file)) {}
  int64_t Read(int64_t offset, uint8_t* buffer, int64_t size) override {
    if (offset < 0 || size < 0) return -1;
    return platform::ReadFileAt(*file_, static_cast<uint64_t>(offset), buffer, static_cast<uint64_t>(size));
  }

 private:
  std::unique_ptr<platform::File> file_;
};

const CriAtomExReadInterface kLooseFiles;
const CriAtomExReadInterface* g_read_interface = &kLooseFiles;

// Category command lists: command 1 (volume in hundredths) multiplies parameter 0.
void RunCategoryCommands(const uint8_t* commands, uint32_t size, AcfCommandResult* result) {
  uint32_t at = 0;
  while (at + 3 <= size) {
    const uint16_t code = ReadBe16(commands + at);
    const uint8_t length = commands[at + 2];
    if (code == 0 || at + 3 + length > size) break;
    if (code == 1 && length >= 2) {
      result->parameter0 *= static_cast<float>(ReadBe16(commands + at + 3)) / 100.0f;
    }
    at += 3u + length;
  }
}

thread_local bool t_realtime_mix = false;

// The device thread waits for the library lock at most half a buffer; past
// that the game holds it too long, and the buffer goes out as silence (an
// underrun) rather than late.
int32_t RenderCallback(void* /*user*/, float* out, int32_t frames) {
  if (out == nullptr || frames <= 0) return 0;
  SoundLibrary& lib = SoundLib();
  // Polled with try_lock: timed locks are not seen by the thread sanitiser.
  const uint64_t deadline = platform::SystemMicroseconds() + static_cast<uint64_t>(frames) * 500000 / 48000;
  while (!lib.lock.try_lock()) {
    // A last try after the deadline: on a busy machine the sleep itself can
    // overshoot it while the lock has long been free.
    if (platform::SystemMicroseconds() >= deadline) {
      if (lib.lock.try_lock()) break;
      return 0;
    }
    platform::SleepMicroseconds(100);
  }
  std::lock_guard<std::recursive_mutex> lock(lib.lock, std::adopt_lock);
  t_realtime_mix = true;
  SoundMix(out, frames);
  t_realtime_mix = false;
  return frames;
}

// An output the game pulls itself, at its own pace: the mix may wait for the
// library lock and for late stream bytes, as an offline render does.
int32_t PaceFreeRenderCallback(void* /*user*/, float* out, int32_t frames) { return CriAtomExRender(out, frames); }

uint64_t NextRandom(uint64_t* s) {
  // xorshift128+
  uint64_t a = s[0];
  const uint64_t b = s[1];
  s[0] = b;
  a ^= a << 23;
  s[1] = a ^ b ^ (a >> 17) ^ (b >> 26);
  return s[1] + b;
}

}  // namespace

bool SoundMixIsRealtime() { return t_realtime_mix; }

SoundLibrary& SoundLib() {
  static SoundLibrary library;
  return library;
}

uint8_t* CriAtomExAllocator::Allocate(uint32_t size) const { return static_cast<uint8_t*>(std::malloc(size)); }
void CriAtomExAllocator::Release(uint8_t* memory) const { std::free(memory); }

void* SoundAllocate(uint32_t size) {
  if (size == 0) size = 1;
  return g_allocator->Allocate(size);
}

void SoundFree(void* memory) {
  if (memory == nullptr) return;
  g_allocator->Release(static_cast<uint8_t*>(memory));
}

int32_t SoundRandom(int32_t low, int32_t high) {
  SoundLibrary& lib = SoundLib();
  if (high < low) return low;
  if (lib.random != nullptr) {
    int32_t value = lib.random(lib.random_user, low, high);
    if (value < low) value = low;
    if (value > high) value = high;
    return value;
  }
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
  return static_cast<int32_t>(low + static_cast<int64_t>(NextRandom(lib.random_state) % span));
}

std::unique_ptr<CriAtomExFile> CriAtomExReadInterface::Open(CriFsBinder* /*binder*/, const char* path,
                                                            int64_t* size) const {
  if (path == nullptr) return nullptr;
  std::unique_ptr<platform::File> file = platform::OpenFile(path);
  if (file == nullptr) return nullptr;
  if (size != nullptr) *size = file->GetSize();
  return std::unique_ptr<CriAtomExFile>(new (std::nothrow) LooseFile(std::move(file)));
}

const CriAtomExReadInterface& SoundReadInterface() { return *g_read_interface; }

uint8_t* SoundReadWholeFile(CriFsBinder* binder, const char* path, int32_t* size) {
  int64_t file_size = -1;
  std::unique_ptr<CriAtomExFile> file = SoundReadInterface().Open(binder, path, &file_size);
  if (file == nullptr) return nullptr;
  uint8_t* data = nullptr;
  if (file_size > 0 && file_size <= 0x7FFFFFFF) {
    data = static_cast<uint8_t*>(SoundAllocate(static_cast<uint32_t>(file_size)));
    if (data != nullptr && file->Read(0, data, file_size) != file_size) {
      SoundFree(data);
      data = nullptr;
    }
  }
  if (data != nullptr) *size = static_cast<int32_t>(file_size);
  return data;
}

void CriAtomExSetUserAllocator(const CriAtomExAllocator* allocator) {
  Lock lock(SoundLib().lock);
  g_allocator = allocator != nullptr ? allocator : &kStandardAllocator;
}

bool CriAtomExInitialize(const CriAtomExConfig* config) {
  SoundLibrary& lib = SoundLib();
  Lock lock(lib.lock);
  if (lib.initialized) return false;
  CriAtomExConfig c = config != nullptr ? *config : CriAtomExConfig{};
  if (c.output_sampling_rate != 48000 || c.max_virtual_voices < 0 || c.max_players < 0) return false;
  lib.config = c;
  lib.output_value = 0;
  lib.library_mode = 0;
  lib.next_playback_id = 1;
  lib.live_voices = 0;
  lib.live_streams = 0;
  lib.stats = CriAtomExStatistics{};
  const uint64_t seed = c.random_seed != 0 ? c.random_seed : 0x51F15EEDu;
  lib.random_state[0] = seed * 0x9E3779B97F4A7C15ull + 1;
  lib.random_state[1] = (seed ^ 0xDEADBEEFu) * 0xBF58476D1CE4E5B9ull + 3;
  HcaDecoder::InitializeLibrary();
  static CriAtomAcfKitConfig kit;
  kit.categories_per_playback = c.categories_per_playback;
  kit.max_categories = c.max_categories;
  kit.max_category_groups = c.max_categories;
  CriAtomTblAcf::SetKitConfig(&kit);
  CriAtomTblAcf::SetCommandRunner(&RunCategoryCommands);
  SoundStreamerStart();
  lib.initialized = true;
  return true;
}

void CriAtomExFinalize() {
  SoundLibrary& lib = SoundLib();
  CriAtomExStopOutput();
  Lock lock(lib.lock);
  if (!lib.initialized) return;
  SoundDestroyAllPlayers();
  SoundReleaseAllAcbs();
  SoundUnregisterAcf();
  SoundStreamerStop();
  for (CriAtomExVoicePool* pool : lib.pools) delete pool;
  lib.pools.clear();
  lib.streamer = false;
  CriAtomTblAcf::SetKitConfig(nullptr);
  HcaDecoder::FinalizeLibrary();
  lib.initialized = false;
}

bool CriAtomExIsInitialized() {
  Lock lock(SoundLib().lock);
  return SoundLib().initialized;
}

void CriAtomExSetOutputValue(int32_t value) {
  Lock lock(SoundLib().lock);
  SoundLib().output_value = value;
}

int32_t CriAtomExGetOutputValue() {
  Lock lock(SoundLib().lock);
  return SoundLib().output_value;
}

void CriAtomExSetLibraryMode(int32_t mode) {
  Lock lock(SoundLib().lock);
  SoundLib().library_mode = mode;
}

int32_t CriAtomExGetLibraryMode() {
  Lock lock(SoundLib().lock);
  return SoundLib().library_mode;
}

void CriAtomExSetReadInterface(const CriAtomExReadInterface* io) {
  Lock lock(SoundLib().lock);
  g_read_interface = io != nullptr ? io : &kLooseFiles;
}

bool CriAtomExCreateStreamer(const CriAtomExStreamerConfig* config) {
  SoundLibrary& lib = SoundLib();
  Lock lock(lib.lock);
  if (!lib.initialized || lib.streamer) return false;
  lib.streamer_config = config != nullptr ? *config : CriAtomExStreamerConfig{};
  if (lib.streamer_config.max_streams < 0) return false;
  lib.streamer = true;
  return true;
}

void CriAtomExDestroyStreamer() {
  Lock lock(SoundLib().lock);
  SoundLib().streamer = false;
}

int32_t CriAtomExCalculateBps(int32_t channels, int32_t rate) {
  if (channels <= 0 || rate <= 0) return 0;
  const int64_t bps = static_cast<int64_t>(channels) * rate * 16;
  return bps > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(bps);
}

void CriAtomExSetRandomFunction(CriAtomExRandomFunction function, void* user) {
  Lock lock(SoundLib().lock);
  SoundLib().random = function;
  SoundLib().random_user = function != nullptr ? user : nullptr;
}

// ---- Voice pools ------------------------------------------------------------

CriAtomExVoicePool* CriAtomExVoicePoolAllocateStandardVoicePool(const CriAtomExStandardVoicePoolConfig* config) {
  SoundLibrary& lib = SoundLib();
  Lock lock(lib.lock);
  if (!lib.initialized) return nullptr;
  CriAtomExStandardVoicePoolConfig c = config != nullptr ? *config : CriAtomExStandardVoicePoolConfig{};
  if (c.num_voices < 0 || c.max_channels < 1 || c.max_sampling_rate < 1) return nullptr;
  auto* pool = new (std::nothrow) CriAtomExVoicePool;
  if (pool == nullptr) return nullptr;
  pool->config = c;
  lib.pools.push_back(pool);
  return pool;
}

void CriAtomExVoicePoolFree(CriAtomExVoicePool* pool) {
  SoundLibrary& lib = SoundLib();
  Lock lock(lib.lock);
  if (pool == nullptr) return;
  for (size_t i = 0; i < lib.pools.size(); ++i) {
    if (lib.pools[i] != pool) continue;
    // Voices of the pool stop with it.
    for (SoundPlayback* playback : lib.playbacks) {
      for (SoundPlaybackVoice& v : playback->voices) {
        if (v.pool != pool || v.voice == nullptr) continue;
        delete v.voice;
        v.voice = nullptr;
        v.pool = nullptr;
        --lib.live_voices;
        if (v.streamed) --lib.live_streams;
      }
    }
    lib.pools.erase(lib.pools.begin() + static_cast<std::ptrdiff_t>(i));
    delete pool;
    return;
  }
}

void CriAtomExVoicePoolGetNumUsedVoices(const CriAtomExVoicePool* pool, int32_t* used, int32_t* limit) {
  Lock lock(SoundLib().lock);
  if (used != nullptr) *used = pool != nullptr ? pool->used : 0;
  if (limit != nullptr) *limit = pool != nullptr ? pool->config.num_voices : 0;
}

CriAtomExVoicePool* SoundTakePoolVoice(int32_t channels, int32_t rate, bool streamed) {
  SoundLibrary& lib = SoundLib();
  if (lib.live_voices >= lib.config.max_virtual_voices) return nullptr;
  if (streamed && (!lib.streamer || lib.live_streams >= lib.streamer_config.max_streams)) return nullptr;
  for (CriAtomExVoicePool* pool : lib.pools) {
    const CriAtomExStandardVoicePoolConfig& c = pool->config;
    if (streamed && c.streaming_flag == 0) continue;
    if (channels > c.max_channels || rate > c.max_sampling_rate) continue;
    if (pool->used >= c.num_voices) continue;
    ++pool->used;
    ++lib.live_voices;
    if (streamed) ++lib.live_streams;
    return pool;
  }
  return nullptr;
}

void SoundReturnPoolVoice(CriAtomExVoicePool* pool, bool streamed) {
  SoundLibrary& lib = SoundLib();
  if (pool == nullptr) return;
  if (pool->used > 0) --pool->used;
  if (lib.live_voices > 0) --lib.live_voices;
  if (streamed && lib.live_streams > 0) --lib.live_streams;
}

// ---- Mixing and output ------------------------------------------------------

int32_t CriAtomExRender(float* out, int32_t frames) {
  if (out == nullptr || frames <= 0) return 0;
  SoundLibrary& lib = SoundLib();
  Lock lock(lib.lock);
  SoundMix(out, frames);
  return frames;
}

bool CriAtomExStartOutput(const platform::AudioOutputOptions& options, platform::AudioOutput* output) {
  SoundLibrary& lib = SoundLib();
  platform::AudioOutput* chosen = output;
  {
    Lock lock(lib.lock);
    if (!lib.initialized || lib.output != nullptr) return false;
  }
  bool owned = false;
  if (chosen == nullptr) {
    chosen = platform::CreateSdlAudioOutput(options);
    if (chosen == nullptr) return false;
    owned = true;
  }
  // Opened outside the lock: the device's first callback takes it.
  if (!chosen->Open(chosen->PullsInRealTime() ? &RenderCallback : &PaceFreeRenderCallback, nullptr)) {
    if (owned) delete chosen;
    return false;
  }
  Lock lock(lib.lock);
  lib.output = chosen;
  lib.output_owned = owned;
  return true;
}

void CriAtomExStopOutput() {
  SoundLibrary& lib = SoundLib();
  platform::AudioOutput* output = nullptr;
  bool owned = false;
  {
    Lock lock(lib.lock);
    output = lib.output;
    owned = lib.output_owned;
    lib.output = nullptr;
    lib.output_owned = false;
  }
  if (output == nullptr) return;
  // Closed outside the lock: closing waits for a callback that may be waiting for it.
  output->Close();
  if (owned) delete output;
}

bool CriAtomExIsOutputRunning() {
  Lock lock(SoundLib().lock);
  return SoundLib().output != nullptr;
}

int64_t CriAtomExGetOutputUnderruns() {
  Lock lock(SoundLib().lock);
  return SoundLib().output != nullptr ? SoundLib().output->GetUnderrunCount() : 0;
}

const char* CriAtomExGetOutputDriverName() {
  Lock lock(SoundLib().lock);
  return SoundLib().output != nullptr ? SoundLib().output->GetDriverName() : "";
}

const char* CriAtomExGetOutputDeviceName() {
  Lock lock(SoundLib().lock);
  return SoundLib().output != nullptr ? SoundLib().output->GetDeviceName() : "";
}

void CriAtomExGetStatistics(CriAtomExStatistics* statistics) {
  if (statistics == nullptr) return;
  Lock lock(SoundLib().lock);
  *statistics = SoundLib().stats;
  statistics->active_voices = SoundLib().live_voices;
}
