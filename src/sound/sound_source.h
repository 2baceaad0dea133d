#pragma once
// Where a voice's samples come from: a decoded HCA stream (from memory or
// streamed from a wave-bank file) or, in tests, plain PCM. A source delivers
// float frames at its own rate; the voice resamples and mixes them.
#include <cstdint>
#include <vector>

class SoundSource {
 public:
  virtual ~SoundSource() = default;
  virtual int32_t GetChannels() const = 0;
  virtual int32_t GetSamplingRate() const = 0;
  // Reads up to `frames` frames into `out` (interleaved, GetChannels() per
  // frame). Fewer than asked at the end of the sound, on a failure, or when a
  // streamed source is starved (IsStarved).
  virtual int32_t Read(float* out, int32_t frames) = 0;
  // True when the last Read came short only because the file's bytes have not
  // come in yet: the sound goes on later (not an end).
  virtual bool IsStarved() const { return false; }
  // False while a streamed source waits for its first data.
  virtual bool IsReady() const { return true; }
  // Takes in what the streamer has delivered so far (a header). Called by the
  // mix and the status queries, under the library lock.
  virtual void Poll() {}
  // True when the source stopped because of bad data or a failed read.
  virtual bool IsFailed() const { return false; }
  // True when the source reads from a wave-bank file (needs a streaming voice).
  virtual bool IsStreamed() const { return false; }
  // False for a looping source (its sound has no end).
  virtual bool HasEnd() const { return true; }
};

// Plain PCM held in memory, optionally looping over [loop_start, loop_end).
class PcmSoundSource final : public SoundSource {
 public:
  PcmSoundSource(std::vector<float> samples, int32_t channels, int32_t rate, int64_t loop_start = -1,
                 int64_t loop_end = -1, bool streamed = false)
      : samples_(static_cast<std::vector<float>&&>(samples)),
        channels_(channels > 0 ? channels : 1),
        rate_(rate),
        loop_start_(loop_start),
        loop_end_(loop_end),
        streamed_(streamed) {}

  int32_t GetChannels() const override { return channels_; }
  int32_t GetSamplingRate() const override { return rate_; }
  bool IsStreamed() const override { return streamed_; }
  bool HasEnd() const override { return !_Loops(); }
  int32_t Read(float* out, int32_t frames) override {
    const int64_t total = static_cast<int64_t>(samples_.size()) / channels_;
    int32_t done = 0;
    while (done < frames) {
      const int64_t end = _Loops() ? loop_end_ : total;
      if (position_ >= end) {
        if (!_Loops()) break;
        position_ = loop_start_;
      }
      int64_t run = end - position_;
      if (run > frames - done) run = frames - done;
      const float* from = samples_.data() + position_ * channels_;
      for (int64_t i = 0; i < run * channels_; ++i) out[done * channels_ + i] = from[i];
      done += static_cast<int32_t>(run);
      position_ += run;
    }
    return done;
  }

 private:
  bool _Loops() const {
    return loop_start_ >= 0 && loop_end_ > loop_start_ &&
           loop_end_ <= static_cast<int64_t>(samples_.size()) / channels_;
  }

  std::vector<float> samples_;
  int32_t channels_;
  int32_t rate_;
  int64_t loop_start_;
  int64_t loop_end_;
  bool streamed_;
  int64_t position_ = 0;
};
