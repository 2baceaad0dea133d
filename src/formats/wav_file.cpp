#include "formats/wav_file.h"

#include <cmath>
#include <cstring>
#include <new>

#include "kernel/byte_order.h"
#include "kernel/try_resize.h"

namespace {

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

namespace {

WavResult HeaderFail(std::string* error, WavResult result, const char* text) {
  if (error != nullptr) *error = text;
  return result;
}

}  // namespace

WavResult WavParseHeader(const uint8_t* data, size_t size, uint64_t file_size, WavHeader* header, std::string* error) {
  *header = WavHeader();
  const bool sized = file_size != kWavUnknownSize;
  if (sized && size > file_size) size = size_t(file_size);
  if (data == nullptr || size < 12) {
    if (!sized || file_size >= 12) {
      if (data != nullptr && size >= 4 && std::memcmp(data, "RIFF", 4) != 0)
        return HeaderFail(error, WavResult::kNotWave, "not a RIFF WAVE file");
      return HeaderFail(error, WavResult::kNeedMoreData, "the header runs past the bytes read");
    }
    return HeaderFail(error, WavResult::kNotWave, "not a RIFF WAVE file");
  }
  if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return HeaderFail(error, WavResult::kNotWave, "not a RIFF WAVE file");
  // Chunks are walked within the RIFF size when it is honest; streaming writers
  // leave it too large (or 0xFFFFFFFF), and then the file's end bounds them.
  const uint64_t riff_end = uint64_t(ReadLe32(data + 4)) + 8;
  const uint64_t limit = sized ? file_size : kWavUnknownSize;
  const uint64_t end = riff_end >= 12 && riff_end < limit ? riff_end : limit;

  uint64_t fmt = 0, body = 0;  // chunk bodies' offsets; 0 while not found
  uint32_t fmt_size = 0, body_size = 0;
  uint64_t at = 12;
  while ((fmt == 0 || body == 0) && end - at >= 8) {
    if (at + 8 > size) return HeaderFail(error, WavResult::kNeedMoreData, "the header runs past the bytes read");
    const uint8_t* chunk = data + at;
    const uint32_t chunk_size = ReadLe32(chunk + 4);
    const bool is_data = std::memcmp(chunk, "data", 4) == 0;
    // A stream's length is unknown: its samples are taken as the chunk says.
    if (chunk_size > end - at - 8 && (sized || !is_data))
      return HeaderFail(error, WavResult::kTruncated, "a chunk runs past the end of the file");
    if (std::memcmp(chunk, "fmt ", 4) == 0 && fmt == 0) {
      if (at + 8 + chunk_size > size)
        return HeaderFail(error, WavResult::kNeedMoreData, "the header runs past the bytes read");
      fmt = at + 8;
      fmt_size = chunk_size;
    } else if (is_data && body == 0) {
      body = at + 8;
      body_size = chunk_size;
    }
    // Odd-sized chunks are followed by a pad byte, which a cut file may lack.
    at += 8 + uint64_t(chunk_size);
    if ((chunk_size & 1) != 0 && at < end) ++at;
  }
  if (fmt == 0) return HeaderFail(error, WavResult::kNotWave, "no \"fmt \" chunk");
  if (body == 0) return HeaderFail(error, WavResult::kTruncated, "no \"data\" chunk");
  if (fmt_size < 16) return HeaderFail(error, WavResult::kBadFormat, "the \"fmt \" chunk is too short");

  const uint8_t* f = data + fmt;
  uint16_t tag = ReadLe16(f);
  const uint16_t channel_count = ReadLe16(f + 2);
  const uint32_t rate = ReadLe32(f + 4);
  const uint16_t block_align = ReadLe16(f + 12);
  const uint16_t bits = ReadLe16(f + 14);
  if (tag == kTagExtensible) {
    if (fmt_size < 40 || ReadLe16(f + 16) < 22)
      return HeaderFail(error, WavResult::kBadFormat, "the extensible \"fmt \" chunk is too short");
    if (std::memcmp(f + 26, kSubtypeTail, sizeof(kSubtypeTail)) != 0)
      return HeaderFail(error, WavResult::kUnsupported, "unknown extensible sub-format");
    tag = ReadLe16(f + 24);
  }
  if (channel_count == 0 || rate == 0) return HeaderFail(error, WavResult::kBadFormat, "zero channels or sample rate");
  if (channel_count > kMaxChannels) return HeaderFail(error, WavResult::kUnsupported, "more than 8 channels");
  if (rate > 0x7FFFFFFFu) return HeaderFail(error, WavResult::kBadFormat, "sample rate out of range");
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
    return HeaderFail(error, WavResult::kUnsupported,
                      "unsupported sample format (PCM 8/16/24/32-bit or float 32-bit)");
  }
  const uint32_t bytes_per_sample = bits / 8;
  if (block_align != channel_count * bytes_per_sample)
    return HeaderFail(error, WavResult::kBadFormat, "the block alignment does not match channels and bits");

  header->channels = channel_count;
  header->sample_rate = int32_t(rate);
  header->format = sample_format;
  header->block_align = block_align;
  header->data_offset = body;
  // A partial last frame (a writer cut short) is left out.
  header->frames = int64_t(body_size / block_align);
  if (error != nullptr) error->clear();
  return WavResult::kOk;
}

void WavConvertSamples(const uint8_t* p, size_t count, WavSampleFormat format, float* samples) {
  switch (format) {
    case WavSampleFormat::kPcm8:
      for (size_t i = 0; i < count; ++i) samples[i] = float(int32_t(p[i]) - 128) * (1.0f / 128.0f);
      break;
    case WavSampleFormat::kPcm16:
      for (size_t i = 0; i < count; ++i) samples[i] = float(int16_t(ReadLe16(p + 2 * i))) * (1.0f / 32768.0f);
      break;
    case WavSampleFormat::kPcm24:
      for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = p + 3 * i;
        const int32_t value = int32_t((uint32_t(s[0]) << 8) | (uint32_t(s[1]) << 16) | (uint32_t(s[2]) << 24)) >> 8;
        samples[i] = float(value) * (1.0f / 8388608.0f);
      }
      break;
    case WavSampleFormat::kPcm32:
      for (size_t i = 0; i < count; ++i) samples[i] = float(double(int32_t(ReadLe32(p + 4 * i))) * (1.0 / 2147483648.0));
      break;
    case WavSampleFormat::kFloat32:
      for (size_t i = 0; i < count; ++i) {
        const uint32_t word = ReadLe32(p + 4 * i);
        float value;
        std::memcpy(&value, &word, sizeof(value));
        samples[i] = value;
      }
      break;
  }
}

WavResult WavFile::Read(const uint8_t* data, size_t size, std::string* error) {
  WavHeader header;
  const WavResult result = WavParseHeader(data, size, data != nullptr ? size : 0, &header, error);
  if (result != WavResult::kOk) {
    const std::string reason = error != nullptr ? *error : std::string();
    return Fail(this, error, result, reason.c_str());
  }
  const size_t count = size_t(header.frames) * size_t(header.channels);
  if (!KtTryResize(&samples, count)) return Fail(this, error, WavResult::kNoMemory, "out of memory");
  WavConvertSamples(data + header.data_offset, count, header.format, samples.data());
  channels = header.channels;
  sample_rate = header.sample_rate;
  format = header.format;
  if (error != nullptr) error->clear();
  return WavResult::kOk;
}

bool WavFile::ToInt16(std::vector<int16_t>* out) const {
  if (!KtTryResize(out, samples.size())) return false;
  for (size_t i = 0; i < samples.size(); ++i) (*out)[i] = WavFloatToInt16(samples[i]);
  return true;
}

namespace {

// The 44 bytes of a canonical header; false for arguments no file can hold.
bool HeaderBytes(int64_t frames, int32_t channels, int32_t sample_rate, uint16_t tag, uint16_t bits,
                 uint64_t* data_size, std::vector<uint8_t>* out) {
  out->clear();
  if (frames < 0 || channels < 1 || channels > kMaxChannels || sample_rate < 1) return false;
  const uint64_t align = uint64_t(channels) * bits / 8;
  *data_size = uint64_t(frames) * align;
  if (*data_size > 0xFFFFFFFFull - 64) return false;
  const size_t pad = *data_size & 1;
  if (!KtTryResize(out, 44)) return false;
  std::memcpy(out->data(), "RIFF", 4);
  Put32(out, 4, uint32_t(36 + *data_size + pad));
  std::memcpy(out->data() + 8, "WAVEfmt ", 8);
  Put32(out, 16, 16);
  Put16(out, 20, tag);
  Put16(out, 22, uint32_t(channels));
  Put32(out, 24, uint32_t(sample_rate));
  Put32(out, 28, uint32_t(uint64_t(sample_rate) * align));
  Put16(out, 32, uint32_t(align));
  Put16(out, 34, bits);
  std::memcpy(out->data() + 36, "data", 4);
  Put32(out, 40, uint32_t(*data_size));
  return true;
}

bool WriteHeader(int64_t frames, int32_t channels, int32_t sample_rate, uint16_t tag, uint16_t bits,
                 std::vector<uint8_t>* out) {
  uint64_t data_size = 0;
  if (!HeaderBytes(frames, channels, sample_rate, tag, bits, &data_size, out)) return false;
  const size_t pad = data_size & 1;
  if (!KtTryResize(out, size_t(44 + data_size + pad))) {
    out->clear();
    return false;
  }
  if (pad != 0) out->back() = 0;
  return true;
}

}  // namespace

void WavStoreSamples(const float* samples, size_t count, WavSampleFormat format, uint8_t* out) {
  if (format == WavSampleFormat::kPcm16) {
    for (size_t i = 0; i < count; ++i) {
      const uint16_t value = uint16_t(WavFloatToInt16(samples[i]));
      out[2 * i] = uint8_t(value);
      out[2 * i + 1] = uint8_t(value >> 8);
    }
  } else if (format == WavSampleFormat::kFloat32) {
    for (size_t i = 0; i < count; ++i) {
      uint32_t word;
      std::memcpy(&word, &samples[i], sizeof(word));
      for (int b = 0; b < 4; ++b) out[4 * i + size_t(b)] = uint8_t(word >> (8 * b));
    }
  }
}

bool WavWriteHeader(int64_t frames, int32_t channels, int32_t sample_rate, WavSampleFormat format,
                    std::vector<uint8_t>* out) {
  uint64_t data_size = 0;
  if (format == WavSampleFormat::kPcm16) return HeaderBytes(frames, channels, sample_rate, kTagPcm, 16, &data_size, out);
  if (format == WavSampleFormat::kFloat32)
    return HeaderBytes(frames, channels, sample_rate, kTagFloat, 32, &data_size, out);
  out->clear();
  return false;
}

bool WavWrite(const float* samples, int64_t frames, int32_t channels, int32_t sample_rate, WavSampleFormat format,
              std::vector<uint8_t>* out) {
  const bool pcm16 = format == WavSampleFormat::kPcm16;
  if (!pcm16 && format != WavSampleFormat::kFloat32) {
    out->clear();
    return false;
  }
  if (!WriteHeader(frames, channels, sample_rate, pcm16 ? kTagPcm : kTagFloat, pcm16 ? 16 : 32, out)) return false;
  WavStoreSamples(samples, size_t(frames) * size_t(channels), format, out->data() + 44);
  return true;
}

bool WavWriteInt16(const int16_t* samples, int64_t frames, int32_t channels, int32_t sample_rate,
                   std::vector<uint8_t>* out) {
  if (!WriteHeader(frames, channels, sample_rate, kTagPcm, 16, out)) return false;
  const size_t count = size_t(frames) * size_t(channels);
  for (size_t i = 0; i < count; ++i) Put16(out, 44 + 2 * i, uint16_t(samples[i]));
  return true;
}
