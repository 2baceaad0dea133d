#pragma once
// RIFF wave files laid out by hand for the wave-file tests and the wav_file_fuzz seeds.
#include <cstdint>
#include <cstring>
#include <vector>

namespace wav_fixture {

using Bytes = std::vector<uint8_t>;

inline void PutLe(Bytes* out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(uint8_t(value >> (8 * i)));
}

// A chunk with its pad byte when the size is odd.
inline Bytes Chunk(const char* tag, const Bytes& body, int64_t claimed_size = -1) {
  Bytes out(tag, tag + 4);
  PutLe(&out, claimed_size >= 0 ? uint64_t(claimed_size) : body.size(), 4);
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2 == 1) out.push_back(0);
  return out;
}

inline Bytes Riff(const std::vector<Bytes>& chunks, int64_t claimed_size = -1) {
  Bytes body = {'W', 'A', 'V', 'E'};
  for (const Bytes& chunk : chunks) body.insert(body.end(), chunk.begin(), chunk.end());
  Bytes out = {'R', 'I', 'F', 'F'};
  PutLe(&out, claimed_size >= 0 ? uint64_t(claimed_size) : body.size(), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

inline Bytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, int32_t align = -1) {
  Bytes out;
  const uint16_t block_align = align >= 0 ? uint16_t(align) : uint16_t(channels * bits / 8);
  PutLe(&out, tag, 2);
  PutLe(&out, channels, 2);
  PutLe(&out, rate, 4);
  PutLe(&out, uint64_t(rate) * block_align, 4);
  PutLe(&out, block_align, 2);
  PutLe(&out, bits, 2);
  return Chunk("fmt ", out);
}

inline Bytes FmtExtensible(uint16_t subformat, uint16_t channels, uint32_t rate, uint16_t bits, uint8_t guid_byte = 0x00) {
  Bytes out;
  PutLe(&out, 0xFFFE, 2);
  PutLe(&out, channels, 2);
  PutLe(&out, rate, 4);
  PutLe(&out, uint64_t(rate) * channels * bits / 8, 4);
  PutLe(&out, channels * bits / 8, 2);
  PutLe(&out, bits, 2);
  PutLe(&out, 22, 2);    // extension size
  PutLe(&out, bits, 2);  // valid bits
  PutLe(&out, 0, 4);     // channel mask
  PutLe(&out, subformat, 2);
  const uint8_t tail[14] = {guid_byte, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  out.insert(out.end(), tail, tail + 14);
  return Chunk("fmt ", out);
}

inline Bytes Data(const Bytes& samples, int64_t claimed_size = -1) { return Chunk("data", samples, claimed_size); }

inline Bytes Le(const std::vector<int64_t>& values, int bytes) {
  Bytes out;
  for (int64_t v : values) PutLe(&out, uint64_t(v), bytes);
  return out;
}

inline Bytes WavFloats(const std::vector<float>& values) {
  Bytes out;
  for (float v : values) {
    uint32_t word;
    std::memcpy(&word, &v, 4);
    PutLe(&out, word, 4);
  }
  return out;
}

}  // namespace wav_fixture
