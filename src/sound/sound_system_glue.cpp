#include "sound/sound_system_glue.h"

#include <cstring>
#include <new>

#include "files/cri_file_system.h"
#include "files/file_system_glue.h"
#include "kernel/heap.h"
#include "platform/audio_output.h"
#include "platform/thread.h"
#include "sound/cri_atom_ex.h"
#include "sound/cri_atom_ex_acb.h"


const VoicePoolDescriptor kGameVoicePools[kGameVoicePoolCount] = {
    {0, 0, 2, 48000, 32}, {0, 1, 2, 48000, 3}, {0, 1, 1, 96000, 8}, {0, 0, 8, 48000, 1}, {0, 1, 8, 48000, 1},
};

namespace {

struct SoundGlueState {
  bool initialized = false;
  CriAtomExAcb** acb_handles = nullptr;
  // The glue's copy of each sheet loaded from memory (null for files, which the
  // library owns): the library refers to the image until the sheet is released.
  void** acb_images = nullptr;
  int32_t acb_handle_count = 0;
  CriAtomExVoicePool** pools = nullptr;
  int32_t pool_count = 0;
  bool acf_registered = false;
  void* acf_image = nullptr;  // the copy of a settings file registered from memory
};

SoundGlueState& SoundGlue() {
  static SoundGlueState state;
  return state;
}

// "Cri Sound Allocater": small blocks from the Kernel heap, large ones from Main.
class SoundHeap final : public CriAtomExAllocator {
 public:
  uint8_t* Allocate(uint32_t size) const override {
    const int32_t heap = size <= 65536 ? kKtHeapKernel : kKtHeapMain;
    return static_cast<uint8_t*>(KtHeapAlloc(heap, size, 16, kKtHeapBack));
  }
  void Release(uint8_t* memory) const override {
    if (memory != nullptr) KtHeapFree(memory);
  }
};
const SoundHeap kSoundHeap;

// A copy of a caller's image that lives as long as the library refers to it.
void* CopyImage(const void* data, int32_t size) {
  if (data == nullptr || size <= 0) return nullptr;
  void* copy = KtHeapAlloc(kKtHeapMain, uint64_t(size), 16, kKtHeapBack);
  if (copy != nullptr) std::memcpy(copy, data, size_t(size));
  return copy;
}

void FreeImage(void** image) {
  if (*image != nullptr) KtHeapFree(*image);
  *image = nullptr;
}

void PollStep() {
  RunMiddlewareServer();
  platform::YieldThread();
}

// The sound library's reads go through the kit file system: an archive entry
// through the binder, else a loose file. Each open file has a loader of its own.
class SoundFile final : public CriAtomExFile {
 public:
  SoundFile(CriFsLoader* loader, CriFsBinder* binder, const char* path) : loader_(loader), binder_(binder) {
    std::memcpy(path_, path, std::strlen(path) + 1);
  }
  ~SoundFile() override {
    CriFsLoaderStop(loader_);
    CriFsLoaderDestroy(loader_);
  }
  int64_t Read(int64_t offset, uint8_t* buffer, int64_t size) override {
    if (offset < 0 || size < 0) return -1;
    if (!CriFsLoaderLoad(loader_, binder_, path_, offset, size, buffer, size)) return -1;
    while (CriFsLoaderGetStatus(loader_) == kCriFsLoaderStatusLoading) PollStep();
    if (CriFsLoaderGetStatus(loader_) != kCriFsLoaderStatusComplete) return -1;
    return CriFsLoaderGetLoadedSize(loader_);
  }

 private:
  CriFsLoader* loader_;
  CriFsBinder* binder_;
  char path_[KtFileHandle::kPathSize] = {};
};

class SoundReads final : public CriAtomExReadInterface {
 public:
  std::unique_ptr<CriAtomExFile> Open(CriFsBinder* binder, const char* path, int64_t* size) const override {
    if (path == nullptr || std::strlen(path) >= KtFileHandle::kPathSize) return nullptr;
    CriFsBinderFileInfo info;
    int64_t file_size = -1;
    if (binder != nullptr && CriFsBinderFind(binder, path, &info)) {
      file_size = info.extract_size;
    } else {
      binder = nullptr;
      file_size = CriFsBinderGetFileSize(nullptr, path);
    }
    if (file_size < 0) return nullptr;
    CriFsLoader* loader = CriFsLoaderCreate();
    if (loader == nullptr) return nullptr;
    std::unique_ptr<CriAtomExFile> file(new (std::nothrow) SoundFile(loader, binder, path));
    if (file == nullptr) {
      CriFsLoaderDestroy(loader);
      return nullptr;
    }
    if (size != nullptr) *size = file_size;
    return file;
  }
};

bool ValidAcbIndex(int32_t index) { return index >= 0 && index < SoundGlue().acb_handle_count; }

// Where a sound file is: the binder and the archive path when the archives hold
// it, else no binder and the loose path. False when a path does not fit.
bool LocateSoundFile(const char* name, CriFsBinder** binder, char* path, int32_t size) {
  *binder = nullptr;
  if (name == nullptr) return false;
  if (ResolveArchivePath(name, path, size) && GetPartitionBinder() != nullptr) {
    CriFsBinderFileInfo info;
    if (CriFsBinderFind(GetPartitionBinder(), path, &info)) {
      *binder = GetPartitionBinder();
      return true;
    }
  }
  return ResolveLoosePath(name, path, size);
}

void AttachDspBusSetting() {
  const char* name = GetFileSystemSettings().dsp_bus_setting_name;
  if (name != nullptr) CriAtomExAcfAttachDspBusSetting(name);
}

}  // namespace

bool InitSoundSystem() {
  SoundGlueState& sound = SoundGlue();
  if (sound.initialized) return true;
  const FileSystemSettings& settings = GetFileSystemSettings();
  CriAtomExSetUserAllocator(&kSoundHeap);
  CriAtomExConfig config;
  if (settings.sound_configuration != nullptr) config = *settings.sound_configuration;
  config.output_sampling_rate = 48000;
  const VoicePoolDescriptor* pools = settings.voice_pools;
  const int32_t pool_count = pools != nullptr && settings.voice_pool_count > 0 ? settings.voice_pool_count : 0;
  int64_t voices = settings.extra_voices;
  for (int32_t i = 0; i < pool_count; ++i) voices += pools[i].voices > 0 ? pools[i].voices : 0;
  config.max_virtual_voices = static_cast<int32_t>(voices < 0 ? 0 : voices > 0x7FFFFFFF ? 0x7FFFFFFF : voices);
  config.categories_per_playback = 8;
  if (!CriAtomExInitialize(&config)) return false;
  CriAtomExSetLibraryMode(3);
  static const SoundReads kReads;
  CriAtomExSetReadInterface(&kReads);
  CriAtomExStreamerConfig streamer;
  streamer.max_streams = 8;
  streamer.max_bps = 8 * CriAtomExCalculateBps(2, 48000);
  CriAtomExCreateStreamer(&streamer);

  const int32_t handle_count = settings.cue_sheet_handle_count > 0 ? settings.cue_sheet_handle_count : 0;
  if (handle_count > 0) {
    // "cri system sound acb handle"
    void* block = KtHeapAlloc(kKtHeapKernel, sizeof(CriAtomExAcb*) * handle_count, 16, kKtHeapBack);
    void* images = KtHeapAlloc(kKtHeapKernel, sizeof(void*) * handle_count, 16, kKtHeapBack);
    if (block == nullptr || images == nullptr) {
      if (block != nullptr) KtHeapFree(block);
      if (images != nullptr) KtHeapFree(images);
      ShutdownSoundSystem();
      return false;
    }
    std::memset(block, 0, sizeof(CriAtomExAcb*) * handle_count);
    std::memset(images, 0, sizeof(void*) * handle_count);
    sound.acb_handles = static_cast<CriAtomExAcb**>(block);
    sound.acb_images = static_cast<void**>(images);
    sound.acb_handle_count = handle_count;
  }
  if (pool_count > 0) {
    void* block = KtHeapAlloc(kKtHeapKernel, sizeof(CriAtomExVoicePool*) * pool_count, 16, kKtHeapBack);
    if (block != nullptr) {
      sound.pools = static_cast<CriAtomExVoicePool**>(block);
      sound.pool_count = pool_count;
      for (int32_t i = 0; i < pool_count; ++i) {
        sound.pools[i] = nullptr;
        if (pools[i].type != 0) continue;
        CriAtomExStandardVoicePoolConfig pool;
        pool.num_voices = pools[i].voices;
        pool.max_channels = pools[i].max_channels;
        pool.max_sampling_rate = pools[i].max_sampling_rate;
        pool.streaming_flag = pools[i].streaming;
        sound.pools[i] = CriAtomExVoicePoolAllocateStandardVoicePool(&pool);
      }
    }
  }
  sound.initialized = true;
  return true;
}

void ShutdownSoundSystem() {
  SoundGlueState& sound = SoundGlue();
  // The sheets go before their images, and before the library ends.
  for (int32_t i = 0; i < sound.acb_handle_count; ++i) ReleaseAcb(i);
  for (int32_t i = 0; i < sound.pool_count; ++i) {
    if (sound.pools[i] != nullptr) CriAtomExVoicePoolFree(sound.pools[i]);
  }
  if (sound.pools != nullptr) KtHeapFree(sound.pools);
  sound.pools = nullptr;
  sound.pool_count = 0;
  if (sound.acb_handles != nullptr) KtHeapFree(sound.acb_handles);
  if (sound.acb_images != nullptr) KtHeapFree(sound.acb_images);
  sound.acb_handles = nullptr;
  sound.acb_images = nullptr;
  sound.acb_handle_count = 0;
  if (sound.acf_registered) CriAtomExAcfUnregister();
  sound.acf_registered = false;
  CriAtomExDestroyStreamer();
  CriAtomExFinalize();
  FreeImage(&sound.acf_image);
  CriAtomExSetReadInterface(nullptr);
  CriAtomExSetUserAllocator(nullptr);
  sound.initialized = false;
}

bool IsSoundSystemInitialized() { return SoundGlue().initialized; }

CriAtomExVoicePool* GetVoicePool(int32_t index) {
  const SoundGlueState& sound = SoundGlue();
  return index >= 0 && index < sound.pool_count ? sound.pools[index] : nullptr;
}

CriAtomExAcb* GetAcbHandle(int32_t index) { return ValidAcbIndex(index) ? SoundGlue().acb_handles[index] : nullptr; }

int32_t GetAcbHandleCount() { return SoundGlue().acb_handle_count; }

void ReleaseAcb(int32_t index) {
  if (!ValidAcbIndex(index)) return;
  CriAtomExAcb*& slot = SoundGlue().acb_handles[index];
  if (slot != nullptr) CriAtomExAcbRelease(slot);
  slot = nullptr;
  FreeImage(&SoundGlue().acb_images[index]);
}

CriAtomExAcb* LoadAcbData(int32_t index, void* data, int32_t size, const char* awb_name) {
  if (!ValidAcbIndex(index)) return nullptr;
  ReleaseAcb(index);
  CriFsBinder* binder = nullptr;
  char awb[KtFileHandle::kPathSize];
  const bool has_awb = awb_name != nullptr && LocateSoundFile(awb_name, &binder, awb, sizeof(awb));
  // The caller's bytes may go before the sheet does; the sheet gets a copy that
  // the slot keeps until it is released.
  void* image = CopyImage(data, size);
  if (image == nullptr) return nullptr;
  CriAtomExAcb* acb = CriAtomExAcbLoadAcbData(image, size, binder, has_awb ? awb : nullptr);
  if (acb == nullptr) {
    KtHeapFree(image);
    return nullptr;
  }
  SoundGlue().acb_handles[index] = acb;
  SoundGlue().acb_images[index] = image;
  return acb;
}

CriAtomExAcb* LoadAcbFile(int32_t index, const char* acb_name, const char* awb_name) {
  if (!ValidAcbIndex(index)) return nullptr;
  ReleaseAcb(index);
  CriFsBinder* acb_binder = nullptr;
  CriFsBinder* awb_binder = nullptr;
  char acb_path[KtFileHandle::kPathSize];
  char awb[KtFileHandle::kPathSize];
  if (!LocateSoundFile(acb_name, &acb_binder, acb_path, sizeof(acb_path))) return nullptr;
  const bool has_awb = awb_name != nullptr && LocateSoundFile(awb_name, &awb_binder, awb, sizeof(awb));
  CriAtomExAcb* acb = CriAtomExAcbLoadAcbFile(acb_binder, acb_path, awb_binder, has_awb ? awb : nullptr);
  SoundGlue().acb_handles[index] = acb;
  return acb;
}

bool RegisterAcfData(void* data, int32_t size) {
  SoundGlueState& sound = SoundGlue();
  if (sound.acf_registered) return false;
  // As with cue sheets: the library refers to the bytes until it lets them go.
  void* image = CopyImage(data, size);
  if (image == nullptr) return false;
  if (!CriAtomExAcfRegisterAcfData(image, size)) {
    KtHeapFree(image);
    return false;
  }
  FreeImage(&sound.acf_image);
  sound.acf_image = image;
  AttachDspBusSetting();
  sound.acf_registered = true;
  return true;
}

bool RegisterAcfFile(const char* name) {
  SoundGlueState& sound = SoundGlue();
  CriFsBinder* binder = nullptr;
  char path[KtFileHandle::kPathSize];
  if (!LocateSoundFile(name, &binder, path, sizeof(path))) return false;
  if (binder != nullptr) {
    // From the archives the kit is asked every time.
    if (!CriAtomExAcfRegisterAcfFile(binder, path)) return false;
    sound.acf_registered = true;
    return true;
  }
  if (sound.acf_registered) return false;
  if (!CriAtomExAcfRegisterAcfFile(nullptr, path)) return false;
  AttachDspBusSetting();
  sound.acf_registered = true;
  return true;
}

void UnregisterAcf() {
  CriAtomExAcfUnregister();
  SoundGlue().acf_registered = false;
  FreeImage(&SoundGlue().acf_image);
}

bool IsAcfRegistered() { return SoundGlue().acf_registered; }

void SetSoundOutputValue(int32_t value) { CriAtomExSetOutputValue(value); }

bool StartSoundOutput(bool headless, const char* wav_path) {
  if (!SoundGlue().initialized) return false;
  platform::AudioOutputOptions options;
  options.dummy_driver = headless;
  options.wav_path = wav_path != nullptr ? wav_path : "";
  return CriAtomExStartOutput(options);
}

bool StartSoundOutputOn(platform::AudioOutput& output) {
  if (!SoundGlue().initialized) return false;
  return CriAtomExStartOutput(platform::AudioOutputOptions{}, &output);
}

int64_t StopSoundOutput() {
  const int64_t underruns = CriAtomExGetOutputUnderruns();
  CriAtomExStopOutput();
  return underruns;
}
