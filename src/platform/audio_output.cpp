#include "platform/audio_output.h"

#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/sdl_library.h"

namespace platform {

bool PullAudioFrames(AudioRenderFunction render, void* user, float* out, int32_t frames) {
  if (frames <= 0) return true;
  int32_t produced = render != nullptr ? render(user, out, frames) : 0;
  if (produced < 0) produced = 0;
  if (produced > frames) produced = frames;
  if (produced < frames) {
    std::memset(out + static_cast<size_t>(produced) * kAudioOutputChannels, 0,
                static_cast<size_t>(frames - produced) * kAudioOutputChannels * sizeof(float));
    return false;
  }
  return true;
}

namespace {

void PutLe(uint8_t* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The 44-byte header of a 16-bit stereo 48 kHz PCM file with `data_bytes` of samples.
void WavHeader(uint8_t* header, uint32_t data_bytes) {
  constexpr uint32_t kBlock = kAudioOutputChannels * 2;
  std::memcpy(header, "RIFF", 4);
  PutLe(header + 4, 36 + data_bytes, 4);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  PutLe(header + 16, 16, 4);
  PutLe(header + 20, 1, 2);  // PCM
  PutLe(header + 22, kAudioOutputChannels, 2);
  PutLe(header + 24, kAudioOutputRate, 4);
  PutLe(header + 28, kAudioOutputRate * kBlock, 4);
  PutLe(header + 32, kBlock, 2);
  PutLe(header + 34, 16, 2);
  std::memcpy(header + 36, "data", 4);
  PutLe(header + 40, data_bytes, 4);
}

}  // namespace

bool WavAudioTap::Open(const std::string& path, std::string* error) {
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    if (error != nullptr) *error = std::strerror(errno);
    return false;
  }
  uint8_t header[44];
  WavHeader(header, 0);
  failed_ = std::fwrite(header, 1, sizeof header, file_) != sizeof header;
  frames_ = 0;
  return true;
}

void WavAudioTap::Write(const float* frames, int32_t count) {
  if (file_ == nullptr || frames == nullptr || count <= 0) return;
  // The header's sizes are 32-bit: a file that would outgrow them stops growing.
  if (frames_ + count > (int64_t{0x7FFFFFFF} - 44) / (kAudioOutputChannels * 2)) return;
  const size_t samples = static_cast<size_t>(count) * kAudioOutputChannels;
  if (buffer_.size() < samples) buffer_.resize(samples);
  for (size_t i = 0; i < samples; ++i) {
    float v = frames[i];
    v = v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : (v == v ? v : 0.0f));
    buffer_[i] = static_cast<int16_t>(v * 32767.0f);
  }
  if (std::fwrite(buffer_.data(), sizeof(int16_t), samples, file_) != samples) failed_ = true;
  frames_ += count;
}

bool WavAudioTap::Close() {
  if (file_ == nullptr) return !failed_;
  uint8_t header[44];
  WavHeader(header, static_cast<uint32_t>(frames_ * kAudioOutputChannels * 2));
  if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header, 1, sizeof header, file_) != sizeof header)
    failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  const bool ok = !failed_;
  failed_ = false;
  return ok;
}

bool MemoryAudioOutput::Open(AudioRenderFunction render, void* user) {
  if (render == nullptr || render_ != nullptr) return false;
  render_ = render;
  user_ = user;
  return true;
}

void MemoryAudioOutput::Close() {
  render_ = nullptr;
  user_ = nullptr;
}

void MemoryAudioOutput::Pull(float* out, int32_t frames) {
  if (out == nullptr || frames <= 0) return;
  if (render_ == nullptr) {
    std::memset(out, 0, static_cast<size_t>(frames) * kAudioOutputChannels * sizeof(float));
    return;
  }
  if (!PullAudioFrames(render_, user_, out, frames)) ++underruns_;
  frames_ += frames;
}

bool FrameDrivenAudioOutput::Open(AudioRenderFunction render, void* user) {
  std::lock_guard<std::mutex> hold(lock_);
  if (render == nullptr || render_ != nullptr) return false;
  render_ = render;
  user_ = user;
  open_.store(true);
  if (!wav_path_.empty()) {
    std::string error;
    if (!tap_.Open(wav_path_, &error))
      std::fprintf(stderr, "q7: warning: the sound is not written to %s: %s\n", wav_path_.c_str(), error.c_str());
  }
  return true;
}

void FrameDrivenAudioOutput::Close() {
  std::lock_guard<std::mutex> hold(lock_);
  if (render_ == nullptr) return;
  render_ = nullptr;
  user_ = nullptr;
  open_.store(false);
  if (tap_.IsOpen() && !tap_.Close())
    std::fprintf(stderr, "q7: warning: the sound written to %s is incomplete\n", wav_path_.c_str());
}

void FrameDrivenAudioOutput::Advance() {
  std::lock_guard<std::mutex> hold(lock_);
  if (render_ == nullptr) return;
  if (!PullAudioFrames(render_, user_, buffer_, kFramesPerLogicFrame)) underruns_.fetch_add(1);
  tap_.Write(buffer_, kFramesPerLogicFrame);
  frames_.fetch_add(kFramesPerLogicFrame);
}

namespace {

void IgnoreAlsaReport(const char*, int, const char*, int, const char*, ...) {}

// alsa-lib reports a failed probe (no sound card, no "default" device) on
// standard error by itself, and SDL probes it while looking for a device.
// Its reports go nowhere instead: whether an output opened is ours to say.
void SilenceAlsaReports() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Kept loaded, so SDL's own loading of it finds the handler in place.
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set_handler = reinterpret_cast<int (*)(Handler)>(dlsym(library, "snd_lib_error_set_handler"));
    if (set_handler != nullptr) set_handler(&IgnoreAlsaReport);
  });
}

class SdlAudioOutput final : public AudioOutput {
 public:
  explicit SdlAudioOutput(const AudioOutputOptions& options) : options_(options) {}
  ~SdlAudioOutput() override { Close(); }

  bool Open(AudioRenderFunction render, void* user) override {
    if (render == nullptr || device_ != 0) return false;
    render_ = render;
    user_ = user;
    if (!options_.wav_path.empty()) {
      std::string error;
      if (!tap_.Open(options_.wav_path, &error))
        std::fprintf(stderr, "q7: warning: the sound is not written to %s: %s\n", options_.wav_path.c_str(),
                     error.c_str());
    }
    std::string why;
    if (OpenSdlLibrary(&why) == nullptr) {
      std::fprintf(stderr, "q7: warning: no audio output: %s\n", why.c_str());
      render_ = nullptr;
      user_ = nullptr;
      tap_.Close();
      return false;
    }
    // Headless runs have no device: SDL's dummy driver still runs the callback in real time.
    if (options_.dummy_driver) Sdl().SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    SilenceAlsaReports();
    if (_OpenDevice()) return true;
    if (!options_.dummy_driver) {
      // No usable device on this machine: fall back to the dummy driver.
      Sdl().SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
      if (_OpenDevice()) return true;
    }
    render_ = nullptr;
    user_ = nullptr;
    tap_.Close();
    return false;
  }

  void Close() override {
    if (device_ == 0) return;
    // SDL_CloseAudioDevice waits for a running callback to finish.
    Sdl().SDL_CloseAudioDevice(device_);
    device_ = 0;
    Sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // The callback has stopped: the file is this thread's now.
    if (tap_.IsOpen() && !tap_.Close())
      std::fprintf(stderr, "q7: warning: the sound written to %s is incomplete\n", options_.wav_path.c_str());
    driver_[0] = '\0';
    device_name_[0] = '\0';
    render_ = nullptr;
    user_ = nullptr;
  }

  bool IsOpen() const override { return device_ != 0; }
  const char* GetDriverName() const override { return driver_; }
  const char* GetDeviceName() const override { return device_name_; }
  int64_t GetUnderrunCount() const override { return underruns_.load(std::memory_order_relaxed); }
  int64_t GetFrameCount() const override { return frames_.load(std::memory_order_relaxed); }

 private:
  bool _OpenDevice() {
    if (Sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = kAudioOutputRate;
    want.format = AUDIO_F32SYS;
    want.channels = kAudioOutputChannels;
    int32_t samples = 256;
    while (samples < options_.buffer_frames && samples < 16384) samples *= 2;
    want.samples = static_cast<Uint16>(samples);
    want.callback = &SdlAudioOutput::_Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: the mixer only produces 48 kHz stereo float.
    device_ = Sdl().SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      Sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    const char* name = Sdl().SDL_GetCurrentAudioDriver();
    std::strncpy(driver_, name != nullptr ? name : "", sizeof(driver_) - 1);
    driver_[sizeof(driver_) - 1] = '\0';
    _NameDevice();
    Sdl().SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  // The default device is what was opened; SDL names it when the driver knows.
  void _NameDevice() {
    device_name_[0] = '\0';
    char* name = nullptr;
    SDL_AudioSpec spec{};
    if (Sdl().SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0 && name != nullptr) {
      std::strncpy(device_name_, name, sizeof(device_name_) - 1);
      Sdl().SDL_free(name);
    } else if (Sdl().SDL_GetNumAudioDevices(0) > 0) {
      const char* first = Sdl().SDL_GetAudioDeviceName(0, 0);
      std::strncpy(device_name_, first != nullptr ? first : "", sizeof(device_name_) - 1);
    }
    device_name_[sizeof(device_name_) - 1] = '\0';
  }

  static void SDLCALL _Callback(void* userdata, Uint8* stream, int length) {
    auto* self = static_cast<SdlAudioOutput*>(userdata);
    const int32_t frames = length / static_cast<int32_t>(sizeof(float) * kAudioOutputChannels);
    if (!PullAudioFrames(self->render_, self->user_, reinterpret_cast<float*>(stream), frames)) {
      self->underruns_.fetch_add(1, std::memory_order_relaxed);
    }
    self->tap_.Write(reinterpret_cast<const float*>(stream), frames);
    self->frames_.fetch_add(frames, std::memory_order_relaxed);
  }

  AudioOutputOptions options_;
  SDL_AudioDeviceID device_ = 0;
  AudioRenderFunction render_ = nullptr;
  void* user_ = nullptr;
  WavAudioTap tap_;
  char driver_[32] = {};
  char device_name_[128] = {};
  std::atomic<int64_t> underruns_{0};
  std::atomic<int64_t> frames_{0};
};

}  // namespace

AudioOutput* CreateSdlAudioOutput(const AudioOutputOptions& options) {
  return new (std::nothrow) SdlAudioOutput(options);
}

}  // namespace platform
