#pragma once
// Changed since first published: HcaMinimumBlockSize takes an intensity-stereo
// flag (default false), and HcaEncoderOptions gained stereo_bands (default 0).
// Encodes PCM as an HCA stream that formats/hca_decoder.h plays back: the same
// transform and window as the decoder's synthesis, scale factors and resolutions
// chosen per block from the signal to fill the block's bit budget, a loop region,
// and start/end drops so that the decoded length equals the source length.
#include <cstdint>
#include <string>
#include <vector>

// Quality 1 (smallest) to 5 (best): the bytes each channel gets per block of 1024
// samples, 128 bytes (1 bit per sample) to 512 bytes (4 bits per sample).
enum : int32_t {
  kHcaQualityLowest = 1,
  kHcaQualityHighest = 5,
  kHcaQualityDefault = 4,
};

struct HcaEncoderOptions {
  int32_t quality = kHcaQualityDefault;
  // Loop region in source samples, end exclusive; no loop chunk when loop_end is 0
  // or less. Needs 0 <= loop_start < loop_end <= frame count.
  int64_t loop_start = 0;
  int64_t loop_end = 0;
  // Overrides the quality's block size when nonzero: bytes per block, sync word
  // and CRC included, HcaMinimumBlockSize(channels) to 65535.
  int32_t block_size = 0;
  std::string comment;  // "comm" chunk text, when not empty
  // Intensity stereo: the top `stereo_bands` bands (0 to 127; 2 or more channels)
  // of each channel pair carry one downmix and a balance per subframe. Saves bits
  // at low qualities; those bands' waveforms are only approximated.
  int32_t stereo_bands = 0;
};

// The smallest block that holds a frame header for `channels` (silence fits in it),
// with or without intensity stereo.
int32_t HcaMinimumBlockSize(int32_t channels, bool intensity_stereo = false);
// The block size a quality gives for `channels` (0 for a quality outside 1 to 5).
int32_t HcaBlockSizeForQuality(int32_t quality, int32_t channels);

// Encodes `frames` frames of interleaved samples (float: [-1, 1], louder values are
// clamped; int16: full range) of 1 to 8 channels at 1 to 0x7FFFFF Hz into *out.
// False, with a one-line reason in `error` when given, on bad arguments, a stream
// longer than the format's 32-bit block count, or no memory.
bool HcaEncode(const float* samples, int64_t frames, int32_t channels, int32_t sample_rate,
               const HcaEncoderOptions& options, std::vector<uint8_t>* out, std::string* error = nullptr);
bool HcaEncodeInt16(const int16_t* samples, int64_t frames, int32_t channels, int32_t sample_rate,
                    const HcaEncoderOptions& options, std::vector<uint8_t>* out, std::string* error = nullptr);

// The same encoder fed piece by piece, for signals too long to hold: the length
// is known up front (the header holds it, and the loop points check against it),
// the samples come in pieces of any size, and each block goes out as soon as its
// frames and a look-ahead of one subframe (128 frames) are in. Memory stays at
// a block and the piece being written. The bytes are those of HcaEncode.
class HcaStreamEncoder {
 public:
  HcaStreamEncoder();
  ~HcaStreamEncoder();
  HcaStreamEncoder(const HcaStreamEncoder&) = delete;
  HcaStreamEncoder& operator=(const HcaStreamEncoder&) = delete;

  // Checks the arguments as HcaEncode does; *header gets the stream's header.
  bool Start(int64_t frames, int32_t channels, int32_t sample_rate, const HcaEncoderOptions& options,
             std::vector<uint8_t>* header, std::string* error = nullptr);
  // The next `count` frames of interleaved samples (as HcaEncode takes them);
  // appends the blocks they complete to *blocks. False past the promised length.
  bool Write(const float* samples, int64_t count, std::vector<uint8_t>* blocks, std::string* error = nullptr);
  bool WriteInt16(const int16_t* samples, int64_t count, std::vector<uint8_t>* blocks, std::string* error = nullptr);
  // After the last frame: appends the remaining blocks. False when frames are missing.
  bool Finish(std::vector<uint8_t>* blocks, std::string* error = nullptr);
  // Bytes of all the blocks together (0 before Start).
  int64_t StreamSize() const;

 private:
  struct State;
  State* state_ = nullptr;
};
