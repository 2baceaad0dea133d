#include "formats/hca_header.h"

#include <cstring>

#include "kernel/byte_order.h"

namespace {

// Slice-by-16: v[k][b] is the CRC of byte b followed by k zero bytes, so
// sixteen (or eight) bytes fold in with independent lookups (blocks are
// checked on every decode).
struct CrcTable {
  uint16_t v[16][256];
  constexpr CrcTable() : v() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t crc = i << 8;
      for (int b = 0; b < 8; ++b) crc = (crc & 0x8000) ? (crc << 1) ^ 0x8005 : crc << 1;
      v[0][i] = uint16_t(crc);
    }
    for (int k = 1; k < 16; ++k) {
      for (uint32_t i = 0; i < 256; ++i) v[k][i] = uint16_t(v[k - 1][i] << 8) ^ v[0][v[k - 1][i] >> 8];
    }
  }
};
constexpr CrcTable kCrcTable;

// Tags compare on the low 7 bits; `tag` is 4 bytes ("fmt" includes its zero).
bool TagIs(const uint8_t* p, const char* tag) {
  for (int i = 0; i < 4; ++i) {
    if ((p[i] & 0x7F) != uint8_t(tag[i])) return false;
  }
  return true;
}

const char kTagHca[4] = {'H', 'C', 'A', 0};
const char kTagFmt[4] = {'f', 'm', 't', 0};
const char kTagComp[4] = {'c', 'o', 'm', 'p'};
const char kTagDec[4] = {'d', 'e', 'c', 0};
const char kTagAth[4] = {'a', 't', 'h', 0};
const char kTagLoop[4] = {'l', 'o', 'o', 'p'};
const char kTagCiph[4] = {'c', 'i', 'p', 'h'};
const char kTagRva[4] = {'r', 'v', 'a', 0};
const char kTagComm[4] = {'c', 'o', 'm', 'm'};
const char kTagPad[4] = {'p', 'a', 'd', 0};

bool WritesLoop(const HcaHeader& h) {
  const int64_t length =
      (int64_t(h.loop_end_block) - h.loop_start_block) * kHcaSamplesPerBlock - h.loop_start_skip - h.loop_end_drop;
  return length >= -1023;
}

bool WritesVolume(const HcaHeader& h) { return !(h.volume < 0.0f) && h.volume != 1.0f; }

}  // namespace

uint16_t HcaCrc16(const uint8_t* data, size_t length, uint16_t crc) {
  const auto& t = kCrcTable.v;
  size_t i = 0;
  // Sixteen bytes a step: the CRC waits on two lookups per step, not per eight bytes.
  for (; i + 16 <= length; i += 16) {
    const uint8_t* d = data + i;
    crc = t[15][d[0] ^ (crc >> 8)] ^ t[14][d[1] ^ (crc & 0xFF)] ^ t[13][d[2]] ^ t[12][d[3]] ^ t[11][d[4]] ^
          t[10][d[5]] ^ t[9][d[6]] ^ t[8][d[7]] ^ t[7][d[8]] ^ t[6][d[9]] ^ t[5][d[10]] ^ t[4][d[11]] ^
          t[3][d[12]] ^ t[2][d[13]] ^ t[1][d[14]] ^ t[0][d[15]];
  }
  for (; i + 8 <= length; i += 8) {
    const uint8_t* d = data + i;
    crc = t[7][d[0] ^ (crc >> 8)] ^ t[6][d[1] ^ (crc & 0xFF)] ^ t[5][d[2]] ^ t[4][d[3]] ^ t[3][d[4]] ^ t[2][d[5]] ^
          t[1][d[6]] ^ t[0][d[7]];
  }
  for (; i < length; ++i) crc = uint16_t(crc << 8) ^ t[0][(crc >> 8) ^ data[i]];
  return crc;
}

int32_t HcaHeader::ProbeSize(const uint8_t* data, size_t length, int32_t* header_size) {
  if (data == nullptr || length < 8) return kHcaHeaderNeedMoreData;
  if (!TagIs(data, kTagHca)) return kHcaHeaderInvalid;
  const uint32_t version = ReadBe16(data + 4);
  if (version < kHcaVersionMin || version > kHcaVersionMax) return kHcaHeaderBadVersion;
  if (header_size != nullptr) *header_size = int32_t(ReadBe16(data + 6));
  return kHcaHeaderOk;
}

int32_t HcaHeader::Parse(const uint8_t* data, size_t length, HcaHeader* out) {
  int32_t size = 0;
  const int32_t probe = ProbeSize(data, length, &size);
  if (probe != kHcaHeaderOk) return probe;
  if (length < size_t(size)) return kHcaHeaderNeedMoreData;
  // The smallest header: "HCA" (8), "fmt" (16), "dec" (12), CRC (2).
  if (size < 38 || HcaCrc16(data, size_t(size)) != 0) return kHcaHeaderInvalid;
  const size_t end = size_t(size) - 2;  // chunks lie before the CRC

  HcaHeader h;
  h.header_size = size;
  if (!TagIs(data + 8, kTagFmt)) return kHcaHeaderInvalid;
  h.channels = data[12];
  h.sample_rate = int32_t(ReadBe24(data + 13));
  h.block_count = int32_t(ReadBe32(data + 16));
  h.start_drop = int32_t(ReadBe16(data + 20));
  h.end_drop = int32_t(ReadBe16(data + 22));
  size_t at = 24;
  if (at + 16 <= end && TagIs(data + at, kTagComp)) {
    const uint8_t* c = data + at;
    h.block_size = int32_t(ReadBe16(c + 4));
    h.min_resolution = c[6];
    h.max_resolution = c[7];
    h.track_count = c[8] == 0 ? 1 : c[8];
    h.channel_layout = c[9];
    h.total_bands = c[10];
    h.base_bands = c[11];
    h.stereo_bands = c[12];
    h.bands_per_hfr_group = c[13];
    at += 16;
  } else if (at + 12 <= end && TagIs(data + at, kTagDec)) {
    const uint8_t* c = data + at;
    h.block_size = int32_t(ReadBe16(c + 4));
    h.min_resolution = c[6];
    h.max_resolution = c[7];
    h.total_bands = c[8] + 1;
    const int32_t base = c[9] + 1;
    h.track_count = (c[10] >> 4) == 0 ? 1 : (c[10] >> 4);
    h.channel_layout = c[10] & 0x0F;
    if (c[11] != 0) {
      h.base_bands = base;
      h.stereo_bands = h.total_bands - base;
    } else {
      h.base_bands = h.total_bands;
      h.stereo_bands = 0;
    }
    h.bands_per_hfr_group = 0;
    at += 12;
  } else {
    return kHcaHeaderInvalid;
  }

  // Optional chunks, each in its place; a recognised tag whose body runs into
  // the CRC makes the header invalid.
  if (at + 4 <= end && TagIs(data + at, kTagAth)) {
    if (at + 6 > end) return kHcaHeaderInvalid;
    at += 6;
  }
  if (at + 4 <= end && TagIs(data + at, kTagLoop)) {
    if (at + 16 > end) return kHcaHeaderInvalid;
    h.loop_start_block = int32_t(ReadBe32(data + at + 4));
    h.loop_end_block = int32_t(ReadBe32(data + at + 8));
    h.loop_start_skip = int32_t(ReadBe16(data + at + 12));
    h.loop_end_drop = int32_t(ReadBe16(data + at + 14));
    h.has_loop = true;
    at += 16;
  }
  if (at + 4 <= end && TagIs(data + at, kTagCiph)) {
    if (at + 6 > end) return kHcaHeaderInvalid;
    h.cipher_type = int32_t(ReadBe16(data + at + 4));
    at += 6;
  }
  if (at + 4 <= end && TagIs(data + at, kTagRva)) {
    if (at + 8 > end) return kHcaHeaderInvalid;
    const uint32_t bits = ReadBe32(data + at + 4);
    std::memcpy(&h.volume, &bits, 4);
    at += 8;
  }
  if (at + 4 <= end && TagIs(data + at, kTagComm)) {
    if (at + 5 > end) return kHcaHeaderInvalid;
    const char* text = reinterpret_cast<const char*>(data + at + 5);
    const size_t room = end - (at + 5);
    const void* nul = std::memchr(text, 0, room);
    h.comment = text;
    h.comment_length = int32_t(nul != nullptr ? static_cast<const char*>(nul) - text : ptrdiff_t(room));
  }

  if (h.bands_per_hfr_group > 0) {
    const int32_t rest = h.total_bands - h.base_bands - h.stereo_bands;
    h.hfr_group_count = rest > 0 ? (rest + h.bands_per_hfr_group - 1) / h.bands_per_hfr_group : 0;
  }
  const int32_t check = h.Check();
  if (check != kHcaHeaderOk) return check;
  if (out != nullptr) *out = h;
  return kHcaHeaderOk;
}

int32_t HcaHeader::Check() const {
  if (channels < 1 || channels > kHcaMaxChannels || channels < track_count) return kHcaHeaderInvalid;
  if (sample_rate < 1 || sample_rate > 0x7FFFFF) return kHcaHeaderBadVersion;
  if (block_size < kHcaMinBlockSize || block_size > kHcaMaxBlockSize) return kHcaHeaderBadBlockSize;
  if (min_resolution < 0 || max_resolution >= 32 || max_resolution < min_resolution) return kHcaHeaderBadResolution;
  if (block_count < 0) return kHcaHeaderBadBlockCount;
  if (loop_start_block < 0 || loop_end_block < 0 || loop_end_block < loop_start_block ||
      (block_count > 0 && loop_end_block >= block_count)) {
    return kHcaHeaderBadLoop;
  }
  if (cipher_type != 0 && cipher_type != 1 && cipher_type != 56) return kHcaHeaderBadCipher;
  return kHcaHeaderOk;
}

int64_t HcaHeader::SampleCount() const {
  const int64_t count = int64_t(block_count) * kHcaSamplesPerBlock - start_drop - end_drop;
  return count > 0 ? count : 0;
}

int32_t HcaHeader::CanonicalSize() const {
  int32_t size = 8 + 16 + 16;  // "HCA", "fmt", "comp"
  if (WritesLoop(*this)) size += 16;
  size += 6;  // "ciph"
  if (WritesVolume(*this)) size += 8;
  size += comment != nullptr ? 5 + comment_length + 1 : 4;
  return size + 2;
}

int32_t HcaHeader::Write(uint8_t* buffer, size_t capacity) const {
  if (buffer == nullptr || header_size < 0 || capacity < size_t(header_size)) return kHcaHeaderNeedMoreData;
  if (Check() != kHcaHeaderOk || comment_length < 0 || header_size < CanonicalSize() || header_size > 0xFFFF ||
      track_count < 0 || track_count > 255 || channel_layout < 0 || channel_layout > 255 || total_bands < 0 ||
      total_bands > 255 || base_bands < 0 || base_bands > 255 || stereo_bands < 0 || stereo_bands > 255 ||
      bands_per_hfr_group < 0 || bands_per_hfr_group > 255 || start_drop < 0 || start_drop > 0xFFFF ||
      end_drop < 0 || end_drop > 0xFFFF || min_resolution > 255) {
    return kHcaHeaderInvalid;
  }
  const bool writes_loop = WritesLoop(*this);
  if (writes_loop && (loop_start_skip < 0 || loop_start_skip > 0xFFFF || loop_end_drop < 0 || loop_end_drop > 0xFFFF)) {
    return kHcaHeaderInvalid;
  }
  uint8_t* p = buffer;
  std::memset(p, 0, size_t(header_size));
  // Tag bytes get the high bit in an enciphered stream.
  const uint8_t high = cipher_type >= 2 ? 0x80 : 0;
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) *p++ = uint8_t(t[i]) | high;
  };
  tag(kTagHca);
  WriteBe16(p, kHcaVersionWritten);
  WriteBe16(p + 2, uint32_t(header_size));
  p += 4;
  tag(kTagFmt);
  p[0] = uint8_t(channels);
  p[1] = uint8_t(sample_rate >> 16);
  p[2] = uint8_t(sample_rate >> 8);
  p[3] = uint8_t(sample_rate);
  WriteBe32(p + 4, uint32_t(block_count));
  WriteBe16(p + 8, uint32_t(start_drop));
  WriteBe16(p + 10, uint32_t(end_drop));
  p += 12;
  tag(kTagComp);
  WriteBe16(p, uint32_t(block_size));
  p[2] = uint8_t(min_resolution);
  p[3] = uint8_t(max_resolution);
  p[4] = uint8_t(track_count);
  p[5] = uint8_t(channel_layout);
  p[6] = uint8_t(total_bands);
  p[7] = uint8_t(base_bands);
  p[8] = uint8_t(stereo_bands);
  p[9] = uint8_t(bands_per_hfr_group);
  p += 12;
  if (writes_loop) {
    tag(kTagLoop);
    WriteBe32(p, uint32_t(loop_start_block));
    WriteBe32(p + 4, uint32_t(loop_end_block));
    WriteBe16(p + 8, uint32_t(loop_start_skip));
    WriteBe16(p + 10, uint32_t(loop_end_drop));
    p += 12;
  }
  tag(kTagCiph);
  WriteBe16(p, uint32_t(cipher_type));
  p += 2;
  if (WritesVolume(*this)) {
    tag(kTagRva);
    uint32_t bits;
    std::memcpy(&bits, &volume, 4);
    WriteBe32(p, bits);
    p += 4;
  }
  if (comment != nullptr) {
    tag(kTagComm);
    *p++ = 0;
    std::memcpy(p, comment, size_t(comment_length));
    p += comment_length + 1;  // NUL from the memset
  } else {
    tag(kTagPad);
  }
  WriteBe16(buffer + header_size - 2, HcaCrc16(buffer, size_t(header_size) - 2));
  return kHcaHeaderOk;
}

void HcaChannelRoles(const HcaHeader& header, HcaChannelType roles[kHcaMaxChannels]) {
  for (int32_t i = 0; i < kHcaMaxChannels; ++i) roles[i] = HcaChannelType::kDiscrete;
  const int32_t tracks = header.track_count < 1 ? 1 : header.track_count;
  const int32_t n = header.channels / tracks;
  if (header.stereo_bands <= 0 || n == 1 || header.channels < 1 || header.channels > kHcaMaxChannels) return;
  // Per group of n channels: 0 discrete, 1 primary, 2 secondary.
  const char* pattern = nullptr;
  switch (n) {
    case 2: pattern = "12"; break;
    case 3: pattern = "120"; break;
    case 4: pattern = header.channel_layout == 0 ? "1212" : "1200"; break;
    case 5: pattern = header.channel_layout > 2 ? "12000" : "12012"; break;
    case 6: pattern = "120012"; break;
    case 7: pattern = "1200120"; break;
    case 8: pattern = "12001212"; break;
    default: return;
  }
  for (int32_t t = 0; t < tracks; ++t) {
    for (int32_t i = 0; i < n; ++i) roles[t * n + i] = HcaChannelType(pattern[i] - '0');
  }
}
