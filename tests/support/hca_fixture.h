#pragma once
// HCA streams laid out bit by bit for the decoder tests and the hca_header_fuzz
// and hca_decoder_fuzz seeds: headers, frames of random scales and values, blocks.
// Its checks are GoogleTest expectations, as in the other fixtures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>
#include "formats/hca_decoder.h"
#include "formats/hca_header.h"
#include "formats/hca_tables.h"

namespace hca_fixture {

using Bytes = std::vector<uint8_t>;

class BitWriter {
 public:
  void Put(uint32_t value, int32_t bits) {
    for (int32_t i = bits - 1; i >= 0; --i) _bits.push_back(uint8_t((value >> i) & 1));
  }
  size_t size() const { return _bits.size(); }
  // Whole block: sync, the bits, zero padding, CRC.
  Bytes Block(int32_t block_size) const {
    Bytes out(size_t(block_size), 0);
    out[0] = 0xFF;
    out[1] = 0xFF;
    EXPECT_LE(_bits.size() + 32, size_t(block_size) * 8) << "block too small for its bits";
    for (size_t i = 0; i < _bits.size() && 16 + i < size_t(block_size - 2) * 8; ++i) {
      out[2 + i / 8] |= uint8_t(_bits[i] << (7 - i % 8));
    }
    const uint16_t crc = HcaCrc16(out.data(), out.size() - 2);
    out[out.size() - 2] = uint8_t(crc >> 8);
    out[out.size() - 1] = uint8_t(crc);
    return out;
  }

 private:
  std::vector<uint8_t> _bits;
};

// What one block says, channel by channel.
struct ChannelFrame {
  int32_t scale_width = 6;      // 0: all scale factors 0
  std::vector<int32_t> scales;  // coded bands
  std::vector<int32_t> hfr;     // HFR scales (roles 0 and 1)
  int32_t intensity[8] = {};    // role 2; intensity[0] == 15 writes the 4-bit escape only
  std::vector<std::vector<int32_t>> q;  // [subframe][coded band]
};

struct Frame {
  int32_t level = 0;
  int32_t fraction = 0;
  std::vector<ChannelFrame> channels;
};

inline HcaHeader StreamHeader(int32_t channels, int32_t blocks, int32_t total, int32_t base, int32_t stereo,
                       int32_t per_group, int32_t block_size = 0x400) {
  HcaHeader h;
  h.sample_rate = 48000;
  h.block_count = blocks;
  h.block_size = block_size;
  h.channels = channels;
  h.total_bands = total;
  h.base_bands = base;
  h.stereo_bands = stereo;
  h.bands_per_hfr_group = per_group;
  h.track_count = 1;
  if (per_group > 0) h.hfr_group_count = (total - base - stereo + per_group - 1) / per_group;
  h.header_size = h.CanonicalSize();
  return h;
}

inline Bytes HeaderBytes(HcaHeader h) {
  h.header_size = h.CanonicalSize();
  Bytes out(size_t(h.header_size));
  EXPECT_EQ(h.Write(out.data(), out.size()), kHcaHeaderOk);
  return out;
}

inline std::vector<HcaChannelType> Roles(const HcaHeader& h) {
  HcaChannelType roles[kHcaMaxChannels];
  HcaChannelRoles(h, roles);
  return std::vector<HcaChannelType>(roles, roles + h.channels);
}

inline void WriteScales(BitWriter* w, const ChannelFrame& c, int32_t count) {
  w->Put(uint32_t(c.scale_width), 3);
  if (c.scale_width == 0 || count == 0) return;
  w->Put(uint32_t(c.scales[0]), 6);
  const int32_t escape = (1 << c.scale_width) - 1;
  for (int32_t j = 1; j < count; ++j) {
    if (c.scale_width >= 6) {
      w->Put(uint32_t(c.scales[j]), 6);
      continue;
    }
    const int32_t delta = c.scales[j] - c.scales[j - 1] + (escape >> 1);
    if (delta >= 0 && delta < escape) {
      w->Put(uint32_t(delta), c.scale_width);
    } else {
      w->Put(uint32_t(escape), c.scale_width);
      w->Put(uint32_t(c.scales[j]), 6);
    }
  }
}

inline int32_t ScaleOf(const ChannelFrame& c, int32_t j) { return c.scale_width == 0 ? 0 : c.scales[size_t(j)]; }

inline BitWriter FrameBits(const HcaHeader& h, const Frame& f) {
  const std::vector<HcaChannelType> roles = Roles(h);
  BitWriter w;
  w.Put(uint32_t(f.level), 9);
  w.Put(uint32_t(f.fraction), 7);
  for (int32_t c = 0; c < h.channels; ++c) {
    const ChannelFrame& cf = f.channels[size_t(c)];
    WriteScales(&w, cf, h.CodedBands(roles[size_t(c)]));
    if (roles[size_t(c)] == HcaChannelType::kStereoSecondary) {
      // The escape is only peeked: the bits that follow must begin with 1111.
      if (cf.intensity[0] != 15) {
        for (int32_t v : cf.intensity) w.Put(uint32_t(v), 4);
      }
    } else {
      for (int32_t g = 0; g < h.hfr_group_count; ++g) w.Put(uint32_t(cf.hfr[size_t(g)]), 6);
    }
  }
  for (int32_t s = 0; s < 8; ++s) {
    for (int32_t c = 0; c < h.channels; ++c) {
      const ChannelFrame& cf = f.channels[size_t(c)];
      const int32_t count = h.CodedBands(roles[size_t(c)]);
      for (int32_t j = 0; j < count; ++j) {
        const int32_t r = HcaResolution(f.level, f.fraction, ScaleOf(cf, j), j);
        const int32_t q = cf.q.empty() ? 0 : cf.q[size_t(s)][size_t(j)];
        int32_t bits = 0;
        const uint32_t code = HcaEncodeCode(r, q, &bits);
        w.Put(code, bits);
      }
    }
  }
  return w;
}

inline Bytes BuildBlock(const HcaHeader& h, const Frame& f) { return FrameBits(h, f).Block(h.block_size); }

// A frame of random content for the header's band layout: scale factors near
// `loudness`, codes within each band's resolution.
inline Frame RandomFrame(const HcaHeader& h, std::mt19937* random, int32_t loudness = 40) {
  const std::vector<HcaChannelType> roles = Roles(h);
  Frame f;
  f.level = 90 + int32_t((*random)() % 70);  // resolutions over their whole range
  f.fraction = int32_t((*random)() % 128);
  for (int32_t c = 0; c < h.channels; ++c) {
    ChannelFrame cf;
    const int32_t count = h.CodedBands(roles[size_t(c)]);
    cf.scale_width = int32_t((*random)() % 3) == 0 ? 6 : 3;
    for (int32_t j = 0; j < count; ++j) {
      const int32_t s = loudness - j / 4 + int32_t((*random)() % 5) - 2;
      cf.scales.push_back(s < 1 ? 1 : (s > 63 ? 63 : s));
    }
    for (int32_t g = 0; g < h.hfr_group_count; ++g) cf.hfr.push_back(int32_t((*random)() % 64));
    for (int32_t& v : cf.intensity) v = int32_t((*random)() % 15);
    for (int32_t s = 0; s < 8; ++s) {
      std::vector<int32_t> row;
      for (int32_t j = 0; j < count; ++j) {
        const int32_t r = HcaResolution(f.level, f.fraction, ScaleOf(cf, j), j);
        const int32_t limit = kHcaMaxQuant[r];
        row.push_back(limit == 0 ? 0 : int32_t((*random)() % uint32_t(2 * limit + 1)) - limit);
      }
      cf.q.push_back(row);
    }
    f.channels.push_back(cf);
  }
  return f;
}

// A test stream: header, frames, and the bytes.
struct Stream {
  HcaHeader header;
  std::vector<Frame> frames;
  Bytes header_bytes;
  std::vector<Bytes> blocks;
  Bytes All() const {
    Bytes out = header_bytes;
    for (const Bytes& b : blocks) out.insert(out.end(), b.begin(), b.end());
    return out;
  }
};

// The blocks grow to hold the largest frame when the header's block size is too small.
inline Stream MakeStream(HcaHeader h, std::vector<Frame> frames) {
  Stream s;
  for (const Frame& f : frames) {
    const int32_t needed = int32_t((FrameBits(h, f).size() + 32 + 7) / 8);
    if (h.block_size < needed) h.block_size = needed;
  }
  s.header = h;
  s.frames = std::move(frames);
  s.header_bytes = HeaderBytes(h);
  for (const Frame& f : s.frames) s.blocks.push_back(BuildBlock(h, f));
  return s;
}

inline Stream RandomStream(const HcaHeader& h, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<Frame> frames;
  for (int32_t b = 0; b < h.block_count; ++b) frames.push_back(RandomFrame(h, &random));
  return MakeStream(h, frames);
}

}  // namespace hca_fixture
