#pragma once
// The one mixed sound output of the game: 48 kHz, stereo, float samples,
// interleaved. The output pulls frames from a render function on its own
// thread (SDL's audio callback); the memory sink has no thread and the caller
// pulls frames itself (tests, offline runs).
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform {

constexpr int32_t kAudioOutputRate = 48000;
constexpr int32_t kAudioOutputChannels = 2;

// Fills `frames` stereo frames at `out` (interleaved L, R). Returns the number
// of frames it produced; the output fills the rest with silence and counts an
// underrun (the mixer was late or could not run).
using AudioRenderFunction = int32_t (*)(void* user, float* out, int32_t frames);

struct AudioOutputOptions {
  // Frames per device buffer (SDL rounds it to a power of two).
  int32_t buffer_frames = 1024;
  // Use SDL's "dummy" driver (no device, the callback still runs in real time).
  // Without it the system's driver is tried first and "dummy" taken when
  // opening fails.
  bool dummy_driver = false;
  // Also write what is handed to the device to this WAV file (empty: none).
  // A file that cannot be written is reported on standard error once and the
  // sound plays on.
  std::string wav_path;
};

// Writes the mixed frames as a WAV file: 16-bit PCM, stereo, 48 kHz. The sizes
// in the header are filled in by Close (a file cut off before reads as empty).
class WavAudioTap {
 public:
  WavAudioTap() = default;
  ~WavAudioTap() { Close(); }
  WavAudioTap(const WavAudioTap&) = delete;
  WavAudioTap& operator=(const WavAudioTap&) = delete;

  // False (with the reason in `error`) when the file cannot be created.
  bool Open(const std::string& path, std::string* error);
  // Appends interleaved stereo frames, clipped to -1..1. From one thread at a time.
  void Write(const float* frames, int32_t count);
  // Fills in the header's sizes and closes the file; false when a write failed.
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }
  int64_t GetFrameCount() const { return frames_; }

 private:
  std::FILE* file_ = nullptr;
  int64_t frames_ = 0;
  bool failed_ = false;
  std::vector<int16_t> buffer_;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // Starts pulling from `render`. False when the device cannot be opened.
  virtual bool Open(AudioRenderFunction render, void* user) = 0;
  // Stops pulling; no call of the render function runs after it returns.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // The driver in use ("memory" for the memory sink), "" when closed.
  virtual const char* GetDriverName() const = 0;
  // The device the driver opened, as the system names it; "" when closed or
  // when the driver has no named devices (SDL's dummy driver).
  virtual const char* GetDeviceName() const { return ""; }

  // Callbacks that had to fill some silence.
  virtual int64_t GetUnderrunCount() const = 0;
  // Frames handed to the device (or pulled from the memory sink).
  virtual int64_t GetFrameCount() const = 0;
  // Whether the frames are pulled at the wall clock's pace, which does not
  // wait for anything (a device's callback): the mixer then plays on without
  // a stream whose bytes are late rather than wait for them.
  virtual bool PullsInRealTime() const { return true; }
};

// SDL2 audio. Null when out of memory.
AudioOutput* CreateSdlAudioOutput(const AudioOutputOptions& options);

// The memory sink: no device and no thread.
class MemoryAudioOutput final : public AudioOutput {
 public:
  bool Open(AudioRenderFunction render, void* user) override;
  void Close() override;
  bool IsOpen() const override { return render_ != nullptr; }
  const char* GetDriverName() const override { return render_ ? "memory" : ""; }
  int64_t GetUnderrunCount() const override { return underruns_; }
  int64_t GetFrameCount() const override { return frames_; }

  // Pulls `frames` frames into `out` (2 x frames floats) exactly as the device
  // callback would; silence when closed.
  void Pull(float* out, int32_t frames);

 private:
  AudioRenderFunction render_ = nullptr;
  void* user_ = nullptr;
  int64_t underruns_ = 0;
  int64_t frames_ = 0;
};

// The frame-driven output: no device and no thread; the game pulls a fixed
// number of frames once per logic frame (Advance), so that the mix follows the
// logic frames and not the wall clock, and sound ends fall on the same frame
// in every run. The mix waits for late stream bytes. Every frame pulled goes
// to the WAV tap in order.
class FrameDrivenAudioOutput final : public AudioOutput {
 public:
  // Frames a logic frame at 60 Hz.
  static constexpr int32_t kFramesPerLogicFrame = kAudioOutputRate / 60;

  // `wav_path`: the tap (empty: none); a file that cannot be created is
  // reported on standard error once and the sound plays on.
  explicit FrameDrivenAudioOutput(std::string wav_path = {}) : wav_path_(std::move(wav_path)) {}
  ~FrameDrivenAudioOutput() override { Close(); }

  bool Open(AudioRenderFunction render, void* user) override;
  // Finishes the WAV file.
  void Close() override;
  bool IsOpen() const override { return open_.load(); }
  const char* GetDriverName() const override { return IsOpen() ? "frame-driven" : ""; }
  int64_t GetUnderrunCount() const override { return underruns_.load(); }
  int64_t GetFrameCount() const override { return frames_.load(); }
  bool PullsInRealTime() const override { return false; }

  // Pulls one logic frame's sound (kFramesPerLogicFrame frames) into the tap;
  // nothing when closed. From one thread at a time.
  void Advance();
  // The frames of the last Advance (interleaved, 2 x kFramesPerLogicFrame).
  const float* last_frames() const { return buffer_; }

 private:
  std::string wav_path_;
  // Held by Advance around the pull, so that Close (from another thread) waits
  // for it. The readings below are atomics: the sound library asks them under
  // its own lock, which the pull takes inside this one.
  std::mutex lock_;
  AudioRenderFunction render_ = nullptr;
  void* user_ = nullptr;
  WavAudioTap tap_;
  std::atomic<bool> open_{false};
  std::atomic<int64_t> underruns_{0};
  std::atomic<int64_t> frames_{0};
  float buffer_[kFramesPerLogicFrame * kAudioOutputChannels] = {};
};

// Shared by both outputs: runs `render` and fills what it left with silence.
// Returns true when the render function produced every frame.
bool PullAudioFrames(AudioRenderFunction render, void* user, float* out, int32_t frames);

}  // namespace platform
