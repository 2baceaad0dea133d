#pragma once
// A voice's HCA stream: decoded through the codec plug-in, fed from a ring
// buffer that is filled from the wave bank in memory or, for streamed banks,
// read from the bank file (through the bank's reads). The ring holds the bytes
// in feeding order: after the loop end block it continues with the loop start
// block, so the decoder always sees the next block it needs.
#include <cstdint>

#include "sound/sound_source.h"

class AwbHandle;
class HcaCodecPlugin;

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
  static HcaSoundSource* CreateStreamed(AwbHandle* bank, uint64_t position, uint32_t size,
                                        const HcaSourceOptions& options);
  ~HcaSoundSource() override;

  int32_t GetChannels() const override { return channels_; }
  int32_t GetSamplingRate() const override { return rate_; }
  int32_t Read(float* out, int32_t frames) override;
  bool IsFailed() const override { return failed_; }
  bool IsStreamed() const override { return bank_ != nullptr; }
  bool HasEnd() const override { return !looping_; }
  // Stops after `samples` samples (-1: no limit).
  void SetLimitSamples(int64_t samples) { limit_ = samples; }
  int64_t GetDecodeErrors() const { return decode_errors_; }
  int64_t GetReadErrors() const { return read_errors_; }

 private:
  HcaSoundSource() = default;
  bool _Init(const HcaSourceOptions& options);
  // Copies `n` stream bytes at `offset`; the number copied, -1 on failure.
  int64_t _Fetch(uint64_t offset, uint8_t* out, uint32_t n);
  void _Refill();
  bool _DecodeMore();

  const uint8_t* memory_ = nullptr;
  AwbHandle* bank_ = nullptr;
  uint64_t position_ = 0;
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
  int64_t decode_errors_ = 0;
  int64_t read_errors_ = 0;

  // Feeding order of the stream's bytes.
  uint64_t fetch_ = 0;        // next stream offset to fetch
  uint64_t stream_end_ = 0;   // end of the blocks (within size)
  uint64_t loop_begin_ = 0;   // offset of the loop start block
  uint64_t loop_end_ = 0;     // end of the loop end block
  bool fetch_done_ = false;

  uint8_t* ring_ = nullptr;
  uint32_t ring_read_ = 0;
  uint32_t ring_fill_ = 0;

  float* planar_ = nullptr;      // channels x 128
  int32_t pending_ = 0;          // decoded frames not yet delivered
  int32_t pending_at_ = 0;
};
