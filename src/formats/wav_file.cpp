#include "formats/wav_file.h"

#include <cmath>
#include <cstring>
#include <new>

#include "kernel/try_resize.h"

namespace {

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

void Put16(std::vector<uint8_t>* out, size_t at, uint32_t value) {
  (*out)[at] = uint8_t(value);
  (*out)[at + 1] = uint8_t(value >> 8);
}
void Put32(std::vector<uint8_t>* out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*out)[at + i] = uint8_t(value >> (8 * i));
}

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;
// The tail every KSDATAFORMAT_SUBTYPE_* GUID shares after its 16-bit format tag.
constexpr uint8_t kSubtypeTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr int32_t kMaxChannels = 8;

WavResult Fail(WavFile* file, std::string* error, WavResult result, const char* text) {
  file->channels = 0;
  file->sample_rate = 0;
  file->samples.clear();
  file->samples.shrink_to_fit();
  if (error != nullptr) *error = text;
  return result;
}

}  // namespace

int16_t WavFloatToInt16(float value) {
  if (!(value == value)) return 0;  // NaN
  const float scaled = std::nearbyint(value * 32768.0f);
  if (scaled >= 32767.0f) return 32767;
  if (scaled <= -32768.0f) return -32768;
  return int16_t(scaled);
}

WavResult WavFile::Read(const uint8_t* data, size_t size, std::string* error) {
  if (data == nullptr || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return Fail(this, error, WavResult::kNotWave, "not a RIFF WAVE file");
  // Chunks are walked within the RIFF size when it is honest; streaming writers
  // leave it too large (or 0xFFFFFFFF), and then the file's end bounds them.
  const uint64_t riff_end = uint64_t(Le32(data + 4)) + 8;
  const size_t end = riff_end >= 12 && riff_end < size ? size_t(riff_end) : size;

  const uint8_t* fmt = nullptr;
  uint32_t fmt_size = 0;
  const uint8_t* body = nullptr;
  uint32_t body_size = 0;
  size_t at = 12;
  while ((fmt == nullptr || body == nullptr) && end - at >= 8) {
    const uint8_t* chunk = data + at;
    const uint32_t chunk_size = Le32(chunk + 4);
    if (chunk_size > end - at - 8) return Fail(this, error, WavResult::kTruncated, "a chunk runs past the end of the file");
    if (std::memcmp(chunk, "fmt ", 4) == 0 && fmt == nullptr) {
      fmt = chunk + 8;
      fmt_size = chunk_size;
    } else if (std::memcmp(chunk, "data", 4) == 0 && body == nullptr) {
      body = chunk + 8;
      body_size = chunk_size;
    }
    // Odd-sized chunks are followed by a pad byte, which a cut file may lack.
    at += 8 + size_t(chunk_size);
    if ((chunk_size & 1) != 0 && at < end) ++at;
  }
  if (fmt == nullptr) return Fail(this, error, WavResult::kNotWave, "no \"fmt \" chunk");
  if (body == nullptr) return Fail(this, error, WavResult::kTruncated, "no \"data\" chunk");
  if (fmt_size < 16) return Fail(this, error, WavResult::kBadFormat, "the \"fmt \" chunk is too short");

  uint16_t tag = Le16(fmt);
  const uint16_t channel_count = Le16(fmt + 2);
  const uint32_t rate = Le32(fmt + 4);
  const uint16_t block_align = Le16(fmt + 12);
  const uint16_t bits = Le16(fmt + 14);
  if (tag == kTagExtensible) {
    if (fmt_size < 40 || Le16(fmt + 16) < 22)
      return Fail(this, error, WavResult::kBadFormat, "the extensible \"fmt \" chunk is too short");
    if (std::memcmp(fmt + 26, kSubtypeTail, sizeof(kSubtypeTail)) != 0)
      return Fail(this, error, WavResult::kUnsupported, "unknown extensible sub-format");
    tag = Le16(fmt + 24);
  }
  if (channel_count == 0 || rate == 0) return Fail(this, error, WavResult::kBadFormat, "zero channels or sample rate");
  if (channel_count > kMaxChannels) return Fail(this, error, WavResult::kUnsupported, "more than 8 channels");
  if (rate > 0x7FFFFFFFu) return Fail(this, error, WavResult::kBadFormat, "sample rate out of range");
  WavSampleFormat sample_format;
  if (tag == kTagPcm && bits == 8) {
    sample_format = WavSampleFormat::kPcm8;
  } else if (tag == kTagPcm && bits == 16) {
    sample_format = WavSampleFormat::kPcm16;
  } else if (tag == kTagPcm && bits == 24) {
    sample_format = WavSampleFormat::kPcm24;
  } else if (tag == kTagPcm && bits == 32) {
    sample_format = WavSampleFormat::kPcm32;
  } else if (tag == kTagFloat && bits == 32) {
    sample_format = WavSampleFormat::kFloat32;
  } else {
    return Fail(this, error, WavResult::kUnsupported, "unsupported sample format (PCM 8/16/24/32-bit or float 32-bit)");
  }
  const uint32_t bytes_per_sample = bits / 8;
  if (block_align != channel_count * bytes_per_sample)
    return Fail(this, error, WavResult::kBadFormat, "the block alignment does not match channels and bits");

  // A partial last frame (a writer cut short) is left out.
  const size_t frames = body_size / block_align;
  const size_t count = frames * channel_count;
  if (!KtTryResize(&samples, count)) return Fail(this, error, WavResult::kNoMemory, "out of memory");
  const uint8_t* p = body;
  switch (sample_format) {
    case WavSampleFormat::kPcm8:
      for (size_t i = 0; i < count; ++i) samples[i] = float(int32_t(p[i]) - 128) * (1.0f / 128.0f);
      break;
    case WavSampleFormat::kPcm16:
      for (size_t i = 0; i < count; ++i) samples[i] = float(int16_t(Le16(p + 2 * i))) * (1.0f / 32768.0f);
      break;
    case WavSampleFormat::kPcm24:
      for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = p + 3 * i;
        const int32_t value = int32_t((uint32_t(s[0]) << 8) | (uint32_t(s[1]) << 16) | (uint32_t(s[2]) << 24)) >> 8;
        samples[i] = float(value) * (1.0f / 8388608.0f);
      }
      break;
    case WavSampleFormat::kPcm32:
      for (size_t i = 0; i < count; ++i) samples[i] = float(double(int32_t(Le32(p + 4 * i))) * (1.0 / 2147483648.0));
      break;
    case WavSampleFormat::kFloat32:
      for (size_t i = 0; i < count; ++i) {
        const uint32_t word = Le32(p + 4 * i);
        float value;
        std::memcpy(&value, &word, sizeof(value));
        samples[i] = value;
      }
      break;
  }
  channels = channel_count;
  sample_rate = int32_t(rate);
  format = sample_format;
  if (error != nullptr) error->clear();
  return WavResult::kOk;
}

bool WavFile::ToInt16(std::vector<int16_t>* out) const {
  if (!KtTryResize(out, samples.size())) return false;
  for (size_t i = 0; i < samples.size(); ++i) (*out)[i] = WavFloatToInt16(samples[i]);
  return true;
}

namespace {

bool WriteHeader(int64_t frames, int32_t channels, int32_t sample_rate, uint16_t tag, uint16_t bits,
                 std::vector<uint8_t>* out) {
  out->clear();
  if (frames < 0 || channels < 1 || channels > kMaxChannels || sample_rate < 1) return false;
  const uint64_t align = uint64_t(channels) * bits / 8;
  const uint64_t data_size = uint64_t(frames) * align;
  if (data_size > 0xFFFFFFFFull - 64) return false;
  const size_t pad = data_size & 1;
  if (!KtTryResize(out, size_t(44 + data_size + pad))) return false;
  std::memcpy(out->data(), "RIFF", 4);
  Put32(out, 4, uint32_t(36 + data_size + pad));
  std::memcpy(out->data() + 8, "WAVEfmt ", 8);
  Put32(out, 16, 16);
  Put16(out, 20, tag);
  Put16(out, 22, uint32_t(channels));
  Put32(out, 24, uint32_t(sample_rate));
  Put32(out, 28, uint32_t(uint64_t(sample_rate) * align));
  Put16(out, 32, uint32_t(align));
  Put16(out, 34, bits);
  std::memcpy(out->data() + 36, "data", 4);
  Put32(out, 40, uint32_t(data_size));
  if (pad != 0) out->back() = 0;
  return true;
}

}  // namespace

bool WavWrite(const float* samples, int64_t frames, int32_t channels, int32_t sample_rate, WavSampleFormat format,
              std::vector<uint8_t>* out) {
  if (format == WavSampleFormat::kPcm16) {
    if (!WriteHeader(frames, channels, sample_rate, kTagPcm, 16, out)) return false;
    const size_t count = size_t(frames) * size_t(channels);
    for (size_t i = 0; i < count; ++i) Put16(out, 44 + 2 * i, uint16_t(WavFloatToInt16(samples[i])));
    return true;
  }
  if (format == WavSampleFormat::kFloat32) {
    if (!WriteHeader(frames, channels, sample_rate, kTagFloat, 32, out)) return false;
    const size_t count = size_t(frames) * size_t(channels);
    for (size_t i = 0; i < count; ++i) {
      uint32_t word;
      std::memcpy(&word, &samples[i], sizeof(word));
      Put32(out, 44 + 4 * i, word);
    }
    return true;
  }
  out->clear();
  return false;
}

bool WavWriteInt16(const int16_t* samples, int64_t frames, int32_t channels, int32_t sample_rate,
                   std::vector<uint8_t>* out) {
  if (!WriteHeader(frames, channels, sample_rate, kTagPcm, 16, out)) return false;
  const size_t count = size_t(frames) * size_t(channels);
  for (size_t i = 0; i < count; ++i) Put16(out, 44 + 2 * i, uint16_t(samples[i]));
  return true;
}
