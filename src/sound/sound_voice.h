#pragma once
// One playing voice: pulls frames from its source, resamples them to the mix
// rate (linear interpolation; the step is the source rate over 48 kHz times
// the pitch ratio) and adds them to the stereo mix with a 2x2 gain matrix
// that ramps from the previous mix's gains so volume changes do not click.
#include <cstdint>

class SoundSource;

// Stereo gains of a voice: out_left = ll x left + rl x right, and so on. A
// mono source uses only the left column (ll, lr).
struct SoundVoiceGains {
  float ll = 0.0f, lr = 0.0f;  // from the source's left (or mono) channel to left, right
  float rl = 0.0f, rr = 0.0f;  // from the source's right channel to left, right
};

// Equal-power gains for a pan angle (degrees, -90 left to 90 right), scaled by
// `volume`. Mono: cos/sin of the angle mapped to 0..90 degrees (centre 0.707
// each). Stereo: each side keeps its own channel; panning away from a side
// moves that channel over with the same equal-power law, so the centre is
// unchanged.
SoundVoiceGains SoundPanGains(int32_t channels, float degrees, float volume);
// 2^(cents / 1200), with cents limited to +-4800.
double SoundPitchRatio(float cents);

class SoundVoice {
 public:
  static constexpr int32_t kMaxChannels = 16;
  static constexpr int32_t kMixRate = 48000;

  SoundVoice() = default;
  ~SoundVoice();
  SoundVoice(const SoundVoice&) = delete;
  SoundVoice& operator=(const SoundVoice&) = delete;

  // Takes the source (deleted with the voice). False for a source with no
  // channels, too many or a bad rate (the source is deleted then too).
  bool Start(SoundSource* source);
  void SetPitchRatio(double ratio);
  // Adds up to `frames` frames to `mix` (interleaved stereo). Returns the frames
  // mixed; fewer than asked when the sound ended. A starved source (its file's
  // bytes not in yet) leaves the rest silent without ending the voice; it goes
  // on from the same place at the next mix.
  int32_t Mix(float* mix, int32_t frames, const SoundVoiceGains& gains);
  // Mix frames left silent because the source was starved, since the last call.
  int64_t TakeStarvedFrames() {
    const int64_t n = starved_frames_;
    starved_frames_ = 0;
    return n;
  }
  bool IsEnded() const { return ended_; }
  bool IsFailed() const;
  // Source frames consumed so far.
  int64_t GetPlayedSamples() const { return played_; }
  int32_t GetChannels() const { return channels_; }
  int32_t GetSamplingRate() const { return rate_; }
  const SoundSource* GetSource() const { return source_; }
  // Lets the source take in what the streamer delivered (see SoundSource::Poll).
  void PollSource();

 private:
  // Keeps the frames from the current one on and tops the buffer up from the
  // source; at the source's end one silent frame follows the last. A starved
  // source adds what it has and is asked again later.
  void _Refill();

  SoundSource* source_ = nullptr;
  int32_t channels_ = 0;
  int32_t rate_ = 0;
  double step_ = 1.0;
  int32_t index_ = 0;     // the current frame in the buffer
  double frac_ = 0.0;     // position between it and the next
  int32_t count_ = 0;     // frames in the buffer (the silent end frame included)
  int32_t end_ = -1;      // index of the silent end frame, -1 before the source ended
  int64_t consumed_ = 0;  // frames dropped from the buffer's front
  bool ended_ = true;
  int64_t played_ = 0;
  int64_t starved_frames_ = 0;
  SoundVoiceGains last_{};
  bool have_last_ = false;

  static constexpr int32_t kBufferFrames = 256;
  float buffer_[(kBufferFrames + 1) * kMaxChannels] = {};
};
