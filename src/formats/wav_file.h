#pragma once
// RIFF WAVE files: read PCM (8, 16, 24, 32-bit integer, 32-bit float, also behind
// WAVE_FORMAT_EXTENSIBLE) of 1 to 8 channels; write 16-bit PCM or 32-bit float.
// Used by the audio encoder's tools and by the sound library's offline render.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class WavSampleFormat : uint8_t {
  kPcm8,     // unsigned, 128 is silence
  kPcm16,
  kPcm24,
  kPcm32,
  kFloat32,  // IEEE 754 single
};

enum class WavResult : int32_t {
  kOk = 0,
  kNotWave,      // no "RIFF"/"WAVE" signature, or no "fmt " chunk
  kTruncated,    // a chunk runs past the end of the bytes, or there is no "data" chunk
  kBadFormat,    // inconsistent "fmt " fields (short chunk, block align, zero channels or rate)
  kUnsupported,  // a well-formed format this reader does not take (ADPCM, 12-bit, 9+ channels, ...)
  kNoMemory,
  kNeedMoreData,  // WavParseHeader: the chunks before the samples run past the bytes given
};

// What a file's chunks say, up to its samples: enough to read the samples piece
// by piece (WavConvertSamples) without the whole file in memory.
struct WavHeader {
  int32_t channels = 0;
  int32_t sample_rate = 0;
  WavSampleFormat format = WavSampleFormat::kPcm16;
  int32_t block_align = 0;   // bytes per frame
  uint64_t data_offset = 0;  // the first sample's byte in the file
  int64_t frames = 0;        // whole frames of the "data" chunk (a partial last one is left out)
};

constexpr uint64_t kWavUnknownSize = ~uint64_t(0);

// Parses the chunks from the file's first `size` bytes. `file_size` is the whole
// file's length (chunks must lie within it, as WavFile::Read checks), or
// kWavUnknownSize for a stream, whose "data" chunk is taken at its word.
// kNeedMoreData: give more of the file's start (a "fmt " chunk after a long
// chunk, or after the samples, needs those bytes too).
WavResult WavParseHeader(const uint8_t* data, size_t size, uint64_t file_size, WavHeader* header,
                         std::string* error = nullptr);
// Converts `count` samples (frames x channels) stored as `format` at `bytes` the
// way WavFile::Read does.
void WavConvertSamples(const uint8_t* bytes, size_t count, WavSampleFormat format, float* out);

// One decoded file: interleaved samples, frame after frame.
struct WavFile {
  int32_t channels = 0;
  int32_t sample_rate = 0;
  WavSampleFormat format = WavSampleFormat::kPcm16;  // what the file held
  // Integer formats map to [-1, 1) (16-bit: value / 32768); float samples are kept as
  // stored, so they may lie outside [-1, 1].
  std::vector<float> samples;

  int64_t FrameCount() const { return channels > 0 ? int64_t(samples.size()) / channels : 0; }

  // Parses a whole file held in memory; on failure *this is left empty and `error`
  // (when given) holds a one-line reason.
  WavResult Read(const uint8_t* data, size_t size, std::string* error = nullptr);
  // The samples as 16-bit integers: rounded, clamped to [-32768, 32767]; NaN is 0.
  bool ToInt16(std::vector<int16_t>* out) const;
};

// Converts one float sample to 16 bits the way WavToInt16 and WavWrite do.
int16_t WavFloatToInt16(float value);

// Writes a canonical file (RIFF, "fmt ", "data") of interleaved samples. Only
// kPcm16 (rounded and clamped) and kFloat32 are written; false for any other
// format, a channel count outside 1 to 8, a rate of 0, a size beyond 4 GB, or no memory.
bool WavWrite(const float* samples, int64_t frames, int32_t channels, int32_t sample_rate, WavSampleFormat format,
              std::vector<uint8_t>* out);
bool WavWriteInt16(const int16_t* samples, int64_t frames, int32_t channels, int32_t sample_rate,
                   std::vector<uint8_t>* out);

// A file written piece by piece: the 44 header bytes of a canonical file of
// `frames` frames (false as WavWrite refuses), then the samples in any pieces
// through WavStoreSamples (2 bytes a sample for kPcm16, 4 for kFloat32; neither
// needs a pad byte at the end).
bool WavWriteHeader(int64_t frames, int32_t channels, int32_t sample_rate, WavSampleFormat format,
                    std::vector<uint8_t>* out);
void WavStoreSamples(const float* samples, size_t count, WavSampleFormat format, uint8_t* out);
