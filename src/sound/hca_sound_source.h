#pragma once
// A voice's HCA stream: decoded through the codec plug-in, fed from a ring
// buffer (SoundStream) that is filled from the wave bank in memory or, for
// streamed banks, read from the bank file by the streamer thread. The ring
// holds the bytes in feeding order: after the loop end block it continues with
// the loop start block, so the decoder always sees the next block it needs.
//
// A streamed source whose ring runs dry before its file is read is starved:
// Read returns short and IsStarved() says so. On the mixing thread of the
// output device that is a gap of silence; everywhere else (offline render,
// direct reads) Read waits for the streamer, so the output does not depend on
// the disk.
#include <cstdint>

#include "sound/sound_source.h"

class AwbHandle;
class HcaCodecPlugin;
class SoundStream;

struct HcaSourceOptions {
  bool loop = true;             // play the stream's loop (when it has one)
  int64_t start_sample = 0;     // first sample to play
  int64_t limit_samples = -1;   // stop after this many samples; -1 none
};

class HcaSoundSource final : public SoundSource {
 public:
  static constexpr int32_t kRingSize = 64 * 1024;

  // A stream held in memory (`data` must outlive the source). Null when the
  // header is refused or memory runs out.
  static HcaSoundSource* CreateFromMemory(const uint8_t* data, uint32_t size, const HcaSourceOptions& options);
  // A stream at `position` (`size` bytes) of a streamed bank, read through it.
  // With the format the cue sheet gives (`channels`, `rate`) and the streamer
  // running, the header is read by the streamer too: the source exists at once
  // and is not ready until its header and first bytes are in (a header that
  // disagrees with the format fails it). Otherwise the header is read now.
  static HcaSoundSource* CreateStreamed(AwbHandle* bank, uint64_t position, uint32_t size,
                                        const HcaSourceOptions& options, int32_t channels = 0, int32_t rate = 0);
  ~HcaSoundSource() override;

  int32_t GetChannels() const override { return channels_; }
  int32_t GetSamplingRate() const override { return rate_; }
  int32_t Read(float* out, int32_t frames) override;
  bool IsFailed() const override;
  bool IsStreamed() const override { return streamed_; }
  bool IsStarved() const override { return starved_; }
  bool IsReady() const override;
  void Poll() override { _Open(); }
  // False for a looping stream (and, until its header is in, for a streamed
  // source asked to loop).
  bool HasEnd() const override { return opened_ ? !looping_ : !options_.loop; }
  // Stops after `samples` samples (-1: no limit).
  void SetLimitSamples(int64_t samples) { limit_ = samples; }
  // As SetLimitSamples when the stream turns out not to loop (its header may not be in yet).
  void SetLimitSamplesIfEnds(int64_t samples);
  int64_t GetDecodeErrors() const { return decode_errors_; }
  int64_t GetReadErrors() const;

 private:
  enum DecodeResult { kDecoded, kStarved, kEnded };

  HcaSoundSource() = default;
  // Reads the header now and sets the decoder up.
  bool _Init();
  bool _InitFromHeader(const uint8_t* bytes, int32_t size);
  // Sets a deferred source up once the streamer has its header; false until then.
  bool _Open();
  DecodeResult _DecodeMore();

  SoundStream* stream_ = nullptr;
  bool streamed_ = false;
  bool opened_ = false;  // the decoder is set up from the header
  HcaSourceOptions options_;
  int64_t end_limit_ = -1;
  uint32_t size_ = 0;

  void* work_ = nullptr;
  HcaCodecPlugin* plugin_ = nullptr;
  int32_t channels_ = 0;
  int32_t rate_ = 0;
  bool looping_ = false;
  int64_t limit_ = -1;
  int64_t delivered_ = 0;
  bool failed_ = false;
  bool finished_ = false;
  bool starved_ = false;
  int64_t decode_errors_ = 0;

  float* planar_ = nullptr;      // channels x 128
  int32_t pending_ = 0;          // decoded frames not yet delivered
  int32_t pending_at_ = 0;
};
