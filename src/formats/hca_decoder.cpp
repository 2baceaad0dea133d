#include "formats/hca_decoder.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>

#include "formats/hca_tables.h"
#include "kernel/byte_order.h"

namespace {

std::atomic<int32_t> g_library_count{0};

constexpr size_t kAlign = 64;
// Zero bytes after a block: a channel's reads (under 1600 bits of frame header or
// 1536 bits of codes, and the codes' look-ahead 56 bits further) may run past the
// block's end before the position is clamped, and each read loads 8 bytes.
constexpr int32_t kBlockPadding = 256;
// The block buffer also joins a header split across the two input buffers.
constexpr int32_t kMinBuffer = 1024;

size_t AlignUp(size_t value) { return (value + kAlign - 1) & ~(kAlign - 1); }

struct Synthesis {
  alignas(64) float overlap[128];
  float scratch[128];
};

}  // namespace

struct HcaDecoder::Channel {
  alignas(64) float spectral[128];
  float factor[128];
  uint8_t scale[128];  // HFR scales from base + stereo on
  uint8_t resolution[128];
  uint8_t intensity[8];
  HcaChannelType type;
  int32_t coded_bands;
  Synthesis* synthesis;  // null without synthesis state
};

namespace {

size_t ChannelsOffset() { return AlignUp(sizeof(HcaDecoder)); }

size_t FixedSize(int32_t channels, bool without_synthesis) {
  size_t size = ChannelsOffset() + AlignUp(sizeof(HcaDecoder::Channel) * size_t(channels));
  if (!without_synthesis) size += AlignUp(sizeof(Synthesis) * size_t(channels));
  return size;
}

// The next 64 bits of the stream at bit `position` (big-endian, most significant first).
inline uint64_t Peek64(const uint8_t* data, int32_t position) {
  return ReadBe64(data + (position >> 3)) << (position & 7);
}

struct BitReader {
  const uint8_t* data;
  int32_t position;
  uint32_t Read(int32_t bits) {
    const uint32_t value = uint32_t(Peek64(data, position) >> (64 - bits));
    position += bits;
    return value;
  }
  uint32_t Peek(int32_t bits) const { return uint32_t(Peek64(data, position) >> (64 - bits)); }
};

// BitReader with the next bits held in a register: reads of 1-32 bits each
// load again only when the window runs short.
struct WindowReader {
  const uint8_t* data;
  int32_t position;
  uint64_t window = 0;
  int32_t valid = 0;  // bits of the window that are the stream's, from the top
  uint32_t Read(int32_t bits) {
    if (valid < bits) {
      window = Peek64(data, position);
      valid = 64 - (position & 7);
    }
    const uint32_t value = uint32_t(window >> (64 - bits));
    window <<= bits;
    valid -= bits;
    position += bits;
    return value;
  }
};

// Bytes to skip over two buffers: from index 1 up to the first byte matching `match`.
template <typename Match>
int32_t SkipCount(const uint8_t* data1, int32_t length1, const uint8_t* data2, int32_t length2, Match match) {
  for (int32_t i = 1; i < length1; ++i) {
    if (match(data1[i])) return i;
  }
  // Counts stay within int32: a skip past the first buffer stops at its end plus the second's.
  const int64_t start = length1 > 0 ? 0 : 1;
  for (int64_t i = start; i < length2; ++i) {
    if (match(data2[i])) return int32_t(int64_t(length1) + i > INT32_MAX ? INT32_MAX : int64_t(length1) + i);
  }
  const int64_t total = int64_t(length1) + length2;
  return int32_t(total > INT32_MAX ? INT32_MAX : total);
}

// Code tables per resolution. Every code is m bits (the code width) or m - 1,
// and the shorter ones are those whose top m - 1 bits fall below a bound (a
// zero at resolutions 8-15; the first entries of the table at 1-7), so a
// code's length is one comparison of the window against a constant: the chain
// from one code's position to the next is short. Resolutions 0-7 read their
// value from the table by the top m bits p, one load.
struct PackedCodes {
  int8_t value_of[8 * 16] = {};   // resolutions 0-7: [r * 16 + p], the value of peeked p
  uint8_t top_shift[16] = {};     // 64 - code width (63 at resolution 0)
  uint8_t width[16] = {};
  uint64_t short_below[16] = {};  // a window below this takes m - 1 bits
};

PackedCodes MakePackedCodes() {
  PackedCodes t;
  for (int32_t r = 0; r < 16; ++r) {
    const int32_t m = kHcaCodeWidth[r];
    t.width[r] = uint8_t(m);
    t.top_shift[r] = uint8_t(r == 0 ? 63 : 64 - m);
    if (r == 0) continue;  // no bits: never shorter
    // At 1-7 the shorter codes come first, each filling two entries.
    int32_t shorter = 1;
    if (r < 8) {
      shorter = 0;
      while (shorter < (1 << (m - 1)) && kHcaSmallCodes[r][shorter * 2].bits == m - 1) ++shorter;
    }
    t.short_below[r] = uint64_t(shorter) << (65 - m);
  }
  for (int32_t r = 1; r < 8; ++r) {
    for (int32_t p = 0; p < (1 << kHcaCodeWidth[r]); ++p) {
      t.value_of[r * 16 + p] = kHcaSmallCodes[r][p].value;
    }
  }
  return t;
}

const PackedCodes kPacked = MakePackedCodes();
const int8_t* const kSmallValueOf = kPacked.value_of;
const uint8_t* const kTopShift = kPacked.top_shift;
const uint8_t* const kWidth = kPacked.width;
const uint64_t* const kShortBelow = kPacked.short_below;

struct ResolutionTable {
  static constexpr int32_t kLowest = -160;
  uint8_t of_x[704] = {};
};

ResolutionTable MakeResolutionTable() {
  ResolutionTable t;
  for (int32_t i = 0; i < 704; ++i) {
    const int32_t x = i + ResolutionTable::kLowest;
    t.of_x[i] = uint8_t(x < 0 ? 15 : (x >= 57 ? 1 : kHcaResolutionOfX[x]));
  }
  return t;
}

const ResolutionTable kResolutions = MakeResolutionTable();

bool IsHeaderStart(uint8_t byte) { return (byte & 0x7F) == 'H'; }
bool IsSyncStart(uint8_t byte) { return byte == 0xFF; }

}  // namespace

void HcaDecoder::InitializeLibrary() { g_library_count.fetch_add(1); }

void HcaDecoder::FinalizeLibrary() {
  int32_t count = g_library_count.load();
  while (count > 0 && !g_library_count.compare_exchange_weak(count, count - 1)) {
  }
}

bool HcaDecoder::IsLibraryInitialized() { return g_library_count.load() > 0; }

const char* HcaDecoder::Version() { return "\nHCA Decoder (Float) Ver.2.06.04 Build:Oct 18 2016 15:06:40\n"; }

int32_t HcaDecoder::WorkSize(int32_t channels, bool without_synthesis, int32_t max_block_size) {
  if (channels < 1 || channels > kHcaMaxChannels || max_block_size < kHcaMinBlockSize ||
      max_block_size > kHcaMaxBlockSize) {
    return 0;
  }
  const int32_t buffer = max_block_size > kMinBuffer ? max_block_size : kMinBuffer;
  return int32_t(kAlign - 1 + FixedSize(channels, without_synthesis) + size_t(buffer) + kBlockPadding);
}

int32_t HcaDecoder::Create(int32_t channels, bool without_synthesis, void* work, int32_t work_size,
                           HcaDecoder** out) {
  if (out != nullptr) *out = nullptr;
  if (!IsLibraryInitialized()) return kHcaNotInitialized;
  if (channels < 1 || channels > kHcaMaxChannels) return kHcaOutOfRange;
  if (work == nullptr || out == nullptr || work_size < WorkSize(channels, without_synthesis, kHcaMinBlockSize)) {
    return kHcaNoMemory;
  }
  uint8_t* base = static_cast<uint8_t*>(work);
  uint8_t* aligned = reinterpret_cast<uint8_t*>(AlignUp(reinterpret_cast<uintptr_t>(base)));
  const size_t usable = size_t(work_size) - size_t(aligned - base);
  const size_t fixed = FixedSize(channels, without_synthesis);
  size_t block_capacity = usable - fixed - kBlockPadding;
  if (block_capacity > size_t(kHcaMaxBlockSize)) block_capacity = kHcaMaxBlockSize;

  HcaDecoder* decoder = new (aligned) HcaDecoder();
  decoder->_capacity = channels;
  decoder->_has_synthesis = !without_synthesis;
  decoder->_channel = reinterpret_cast<Channel*>(aligned + ChannelsOffset());
  Synthesis* synthesis = nullptr;
  size_t at = ChannelsOffset() + AlignUp(sizeof(Channel) * size_t(channels));
  if (!without_synthesis) {
    synthesis = reinterpret_cast<Synthesis*>(aligned + at);
    at += AlignUp(sizeof(Synthesis) * size_t(channels));
  }
  for (int32_t c = 0; c < channels; ++c) {
    Channel* channel = new (&decoder->_channel[c]) Channel();
    std::memset(channel, 0, sizeof(Channel));
    channel->synthesis = synthesis != nullptr ? new (&synthesis[c]) Synthesis() : nullptr;
  }
  decoder->_block = aligned + at;
  decoder->_block_capacity = int32_t(block_capacity);
  std::memset(decoder->_block, 0, block_capacity + kBlockPadding);
  decoder->Reset();
  *out = decoder;
  return kHcaOk;
}

void HcaDecoder::Destroy() {
  // Everything lives in the caller's work area; forget the state so a stale
  // pointer fails cleanly.
  Reset();
  _capacity = 0;
}

void HcaDecoder::Reset() {
  for (int32_t c = 0; c < _capacity; ++c) {
    Channel& channel = _channel[c];
    if (channel.synthesis != nullptr) std::memset(channel.synthesis->overlap, 0, sizeof(channel.synthesis->overlap));
    std::memset(channel.intensity, 0, sizeof(channel.intensity));
  }
  _counter = 0;
  _frame_unread = false;
  _skip = 0;
  _remaining = INT64_MAX;
  _header_size = 0;
  _volume = -1.0f;
  _header = HcaHeader();
}

int32_t HcaDecoder::DecodeHeader(const uint8_t* data1, int32_t length1, const uint8_t* data2, int32_t length2,
                                 int32_t* consumed) {
  if (consumed == nullptr || length1 < 0 || length2 < 0 || (data1 == nullptr && length1 > 0) ||
      (data2 == nullptr && length2 > 0)) {
    return kHcaBadArgument;
  }
  *consumed = 0;
  if (length1 == 0) {  // everything is in the second buffer
    data1 = data2;
    length1 = length2;
    data2 = nullptr;
    length2 = 0;
  }
  if (length1 == 0) return kHcaNeedMoreData;
  if (!IsHeaderStart(data1[0])) {
    *consumed = SkipCount(data1, length1, data2, length2, IsHeaderStart);
    return kHcaSkipBytes;
  }
  HcaHeader header;
  int32_t result = HcaHeader::Parse(data1, size_t(length1), &header);
  if (result == kHcaHeaderNeedMoreData && length2 > 0) {
    // Split across the ring buffer's end: parse a joined copy.
    const int32_t first = length1 < _block_capacity ? length1 : _block_capacity;
    const int32_t room = _block_capacity - first;
    const int32_t second = length2 < room ? length2 : room;
    std::memcpy(_block, data1, size_t(first));
    std::memcpy(_block + first, data2, size_t(second));
    result = HcaHeader::Parse(_block, size_t(first + second), &header);
    if (result == kHcaHeaderNeedMoreData && first + second == _block_capacity) return kHcaUnsupported;
  }
  if (result == kHcaHeaderNeedMoreData) {
    int32_t size = 0;
    if (HcaHeader::ProbeSize(data1, size_t(length1), &size) == kHcaHeaderOk && size > _block_capacity &&
        int64_t(length1) + length2 >= _block_capacity) {
      return kHcaUnsupported;  // can never be joined in our buffer
    }
    return kHcaNeedMoreData;
  }
  if (result != kHcaHeaderOk) {
    *consumed = SkipCount(data1, length1, data2, length2, IsHeaderStart);
    return kHcaSkipBytes;
  }
  // Bands beyond 128 (or a split that does not add up) would index past the
  // per-band arrays: refuse them like any other stream we cannot play.
  if (header.channels > _capacity || header.block_size > _block_capacity || header.min_resolution != 1 ||
      header.max_resolution != 15 || header.total_bands > kHcaMaxBands || header.base_bands < 0 ||
      header.stereo_bands < 0 || header.base_bands + header.stereo_bands > header.total_bands) {
    return kHcaUnsupported;
  }

  header.comment = nullptr;
  header.comment_length = 0;
  _header = header;
  _channels = header.channels;
  _sample_rate = header.sample_rate;
  _block_count = header.block_count;
  _start_drop = header.start_drop;
  _end_drop = header.end_drop;
  _loop_start_block = header.loop_start_block;
  _loop_start_skip = header.loop_start_skip;
  _loop_end_block = header.loop_end_block;
  _loop_end_drop = header.loop_end_drop;
  _header_size = header.header_size;
  _block_size = header.block_size;
  _block_bits = header.block_size * 8;
  _total_bands = header.total_bands;
  _base_bands = header.base_bands;
  _stereo_bands = header.stereo_bands;
  _hfr_groups = header.hfr_group_count;
  _bands_per_hfr_group = header.bands_per_hfr_group;
  _track_count = header.track_count;
  _channel_layout = header.channel_layout;
  _volume = header.volume;
  _has_stereo = header.stereo_bands > 0;
  HcaChannelType roles[kHcaMaxChannels];
  HcaChannelRoles(header, roles);
  for (int32_t c = 0; c < _channels; ++c) {
    _channel[c].type = roles[c];
    _channel[c].coded_bands = header.CodedBands(roles[c]);
  }
  // Reads that run past a block's end see zeros, not the header copy.
  std::memset(_block + _block_size, 0, size_t(kBlockPadding));
  _counter = 0;
  *consumed = _header_size;
  return kHcaOk;
}

int32_t HcaDecoder::SetBlock(const uint8_t* data1, int32_t length1, const uint8_t* data2, int32_t length2,
                             int32_t* consumed) {
  if (consumed == nullptr || length1 < 0 || length2 < 0 || (data1 == nullptr && length1 > 0) ||
      (data2 == nullptr && length2 > 0)) {
    return kHcaBadArgument;
  }
  *consumed = 0;
  if (!HasHeader()) return kHcaNoHeader;
  if (length1 == 0) {
    data1 = data2;
    length1 = length2;
    data2 = nullptr;
    length2 = 0;
  }
  if (length1 == 0) return kHcaNeedMoreData;
  if (data1[0] != 0xFF) {
    *consumed = SkipCount(data1, length1, data2, length2, IsSyncStart);
    return kHcaSkipBytes;
  }
  if (int64_t(length1) + length2 < _block_size) return kHcaNeedMoreData;
  const int32_t first = length1 < _block_size ? length1 : _block_size;
  const int32_t second = _block_size - first;
  uint16_t crc = HcaCrc16(data1, size_t(first));
  if (second > 0) crc = HcaCrc16(data2, size_t(second), crc);
  if (crc != 0) {
    *consumed = SkipCount(data1, length1, data2, length2, IsSyncStart);
    return kHcaBlockCrcError;
  }
  std::memcpy(_block, data1, size_t(first));
  if (second > 0) std::memcpy(_block + first, data2, size_t(second));
  if (_cipher_table != nullptr) {
    for (int32_t i = 0; i < _block_size; ++i) _block[i] = _cipher_table[_block[i]];
  }
  if (_block[0] != 0xFF || _block[1] != 0xFF) {
    if (_counter >= 1 && _counter <= 10) _counter = 0;  // the buffer no longer holds that block
    *consumed = SkipCount(data1, length1, data2, length2, IsSyncStart);
    return kHcaSkipBytes;
  }
  _counter = 1;
  _frame_unread = false;
  _bit_position = 16;
  *consumed = _block_size;
  return kHcaOk;
}

void HcaDecoder::ReadFrameHeader() {
  BitReader reader{_block, 16};
  _level = int32_t(reader.Read(9));
  _level_fraction = int32_t(reader.Read(7));
  const int32_t stream_bands = _base_bands + _stereo_bands;
  for (int32_t c = 0; c < _channels; ++c) {
    Channel& channel = _channel[c];
    const int32_t count = channel.coded_bands;
    const int32_t width = int32_t(reader.Read(3));
    if (width == 0) {
      std::memset(channel.scale, 0, size_t(count));
    } else if (count > 0) {
      // Read from a window refilled once it runs short, so that the reads
      // (one or two a band) do not each load and shift again.
      WindowReader scales{_block, reader.position};
      int32_t previous = int32_t(scales.Read(6));
      channel.scale[0] = uint8_t(previous);
      const int32_t escape = (1 << width) - 1;
      for (int32_t j = 1; j < count; ++j) {
        int32_t value;
        if (width >= 6) {
          value = int32_t(scales.Read(6));
        } else {
          value = int32_t(scales.Read(width));
          if (value == escape) {
            value = int32_t(scales.Read(6));
          } else {
            // A delta may leave 0-63 in a damaged block: keep it a valid table index.
            value = previous + value - (escape >> 1);
            value = value < 0 ? 0 : (value > 63 ? 63 : value);
          }
        }
        channel.scale[j] = uint8_t(value);
        previous = value;
      }
      reader.position = scales.position;
    }
    if (channel.type == HcaChannelType::kStereoSecondary) {
      if (reader.Peek(4) == 15) {
        channel.intensity[0] = 15;
      } else {
        const uint32_t bits = reader.Read(32);
        for (int32_t i = 0; i < 8; ++i) channel.intensity[i] = uint8_t((bits >> (28 - 4 * i)) & 15);
      }
    } else {
      for (int32_t g = 0; g < _hfr_groups; ++g) channel.scale[stream_bands + g] = uint8_t(reader.Read(6));
    }
    if (reader.position > _block_bits) reader.position = _block_bits;

    // HcaResolution without branches: x spans -156 to 512 for 9-bit levels and 6-bit scales.
    const int32_t v = _level * 256 - _level_fraction;
    for (int32_t j = 0; j < count; ++j) {
      const int32_t scale = channel.scale[j];
      const int32_t x = ((v + j) >> 8) - ((5 * scale) >> 1) + 1;
      // Looked up for a zero scale too (in range) and masked: a zero scale here
      // and there is no branch to mispredict.
      const int32_t resolution = kResolutions.of_x[x - ResolutionTable::kLowest] & -int32_t(scale != 0);
      channel.resolution[j] = uint8_t(resolution);
      channel.factor[j] = kHcaScaleGain[scale] * kHcaResolutionStep[resolution];
    }
  }
  _bit_position = reader.position;
}

void HcaDecoder::SkipSubframe() {
  _frame_unread = true;  // the bit position no longer matches the next subframe
  _counter = _counter == 1 ? 3 : _counter + 1;
  if (_counter >= 10) _counter = 11;
}

int32_t HcaDecoder::DecodeSubframe(float* const* outputs, bool synthesize) {
  if (_counter == 1) {
    ReadFrameHeader();
    _counter = 2;
  }
  const int32_t subframe = _counter - 2;  // 0-7
  const uint8_t* block = _block;
  int32_t position = _bit_position;
  for (int32_t c = 0; c < _channels; ++c) {
    Channel& channel = _channel[c];
    float* __restrict spectral = channel.spectral;
    const uint8_t* resolution = channel.resolution;
    const float* factor = channel.factor;
    const int32_t count = channel.coded_bands;
    // Four codes (at most 48 bits) per group. The window holds at least the 57
    // bits from the group's start; the 64 bits from 56 past that start are
    // loaded while the group decodes and shifted in behind it, so no load waits
    // on the chain of bit positions, which is a comparison and a shift a code.
    uint64_t window = Peek64(block, position);
    for (int32_t j = 0; j < count; j += 4) {
      const uint64_t ahead = Peek64(block, position + 56);
      const int32_t start = position;
      const int32_t n = count - j < 4 ? count - j : 4;
      for (int32_t i = 0; i < n; ++i) {
        const int32_t r = resolution[j + i];
        const int32_t bits = kWidth[r] - (window < kShortBelow[r] ? 1 : 0);
        int32_t value;
        if (__builtin_expect(r >= 8, 0)) {
          // p >> 1 from the top m bits, negative when p is odd.
          const uint32_t p = uint32_t(window >> kTopShift[r]);
          const int32_t magnitude = int32_t(p >> 1);
          value = (p & 1) ? -magnitude : magnitude;
        } else {
          // The table's value for p, the top m bits (resolution 0: p is the top bit, its row zeros).
          value = kSmallValueOf[r * 16 + int32_t(window >> kTopShift[r])];
        }
        window <<= bits;
        position += bits;
        spectral[j + i] = float(value) * factor[j + i];
      }
      window |= ahead >> (56 - (position - start));
    }
    for (int32_t j = count; j < 128; ++j) spectral[j] = 0.0f;
    // Keeps the next channel's reads inside the padding after the block.
    if (position > _block_bits) position = _block_bits + 1;
  }
  if (position <= _block_bits) _bit_position = position;
  ++_counter;

  if (_bands_per_hfr_group > 0) {
    const int32_t start = _base_bands + _stereo_bands;
    for (int32_t c = 0; c < _channels; ++c) {
      Channel& channel = _channel[c];
      if (channel.type == HcaChannelType::kStereoSecondary) continue;
      float* spectral = channel.spectral;
      int32_t dest = start;
      int32_t source = start - 1;
      for (int32_t g = 0; g < _hfr_groups; ++g) {
        const int32_t hfr_scale = channel.scale[start + g];
        for (int32_t b = 0; b < _bands_per_hfr_group && dest < _total_bands; ++b, ++dest, --source) {
          // With more HFR bands than coded ones the source runs out: those stay silent.
          if (source < 0) {
            spectral[dest] = 0.0f;
            continue;
          }
          const int32_t d = hfr_scale - channel.scale[source];
          spectral[dest] = kHcaHfrRatio[d + 63] * spectral[source];
        }
      }
      spectral[127] = 0.0f;
    }
  }
  if (_has_stereo) {
    for (int32_t c = 0; c + 1 < _channels; ++c) {
      Channel& own = _channel[c];
      Channel& partner = _channel[c + 1];
      if (own.type != HcaChannelType::kStereoPrimary || partner.type != HcaChannelType::kStereoSecondary) continue;
      const float ratio = kHcaIntensityRatio[partner.intensity[subframe] & 15];
      const float other = 2.0f - ratio;
      for (int32_t b = _base_bands; b < _total_bands; ++b) {
        partner.spectral[b] = own.spectral[b] * other;
        own.spectral[b] *= ratio;
      }
    }
  }
  if (synthesize) {
    for (int32_t c = 0; c < _channels; ++c) {
      Synthesis* state = _channel[c].synthesis;
      HcaDct4(_channel[c].spectral, state->scratch);
      HcaOverlapAdd(state->scratch, state->overlap, outputs[c]);
    }
  }
  if (_counter == 10) _counter = 11;
  return kHcaOk;
}

int32_t HcaDecoder::DecodeFloat(float* const* outputs, int32_t count, int32_t capacity, int32_t* written) {
  if (written != nullptr) *written = 0;
  if (!HasHeader()) return kHcaNoHeader;
  if (outputs == nullptr || written == nullptr || count < _channels || capacity < 128) return kHcaOutOfRange;
  for (int32_t c = 0; c < _channels; ++c) {
    if (outputs[c] == nullptr) return kHcaOutOfRange;
  }
  if (!_has_synthesis) return kHcaLayoutError;
  if (_counter < 1 || _counter > 10) return kHcaOk;
  if (_frame_unread && _remaining >= 1) {
    // This block's frame header was skipped unread: none of its subframes can be
    // decoded (only a range set in mid-block gets here with little left to skip).
    SkipSubframe();
    _skip = _skip > 128 ? _skip - 128 : 0;
    return kHcaOk;
  }
  if (_skip <= 0 && _remaining >= 128) {
    DecodeSubframe(outputs, true);
    *written = 128;
    _remaining -= 128;
    if (_remaining < 1) _counter = 11;
    return kHcaOk;
  }
  if (_remaining < 1) {
    _counter = 11;
    return kHcaOk;
  }
  if (_skip > 1152) {
    // Unread: this subframe cannot reach any delivered sample. Once a frame
    // header is skipped, the rest of its block is skipped too (above).
    SkipSubframe();
    _skip = _skip > 128 ? _skip - 128 : 0;
    return kHcaOk;
  }
  if (_skip > 256) {
    DecodeSubframe(outputs, false);
    _skip -= 128;
    return kHcaOk;
  }
  DecodeSubframe(outputs, true);
  if (_skip >= 128) {  // primes the overlap; the output is discarded
    _skip -= 128;
    return kHcaOk;
  }
  const int32_t first = _skip > 0 ? int32_t(_skip) : 0;
  const int32_t delivered = _remaining < 128 - first ? int32_t(_remaining) : 128 - first;
  if (first > 0) {
    for (int32_t c = 0; c < _channels; ++c) std::memmove(outputs[c], outputs[c] + first, size_t(delivered) * 4);
  }
  _skip = 0;
  _remaining -= delivered;
  if (_remaining < 1) _counter = 11;
  *written = delivered;
  return kHcaOk;
}

int32_t HcaDecoder::DecodeInt(int32_t* const* outputs, int32_t count, int32_t capacity, int32_t* written) {
  if (written != nullptr) *written = 0;
  if (!HasHeader()) return kHcaNoHeader;
  if (outputs == nullptr || written == nullptr || count < _channels || capacity < 128) return kHcaOutOfRange;
  alignas(64) float planes[kHcaMaxChannels][128];
  float* pointers[kHcaMaxChannels];
  for (int32_t c = 0; c < _channels; ++c) {
    if (outputs[c] == nullptr) return kHcaOutOfRange;
    pointers[c] = planes[c];
  }
  const int32_t result = DecodeFloat(pointers, _channels, 128, written);
  if (result != kHcaOk) return result;
  for (int32_t c = 0; c < _channels; ++c) {
    for (int32_t i = 0; i < *written; ++i) {
      // Clamped before the conversion: out-of-range floats (and NaN) would be undefined.
      const float x = planes[c][i] * 32768.0f;
      outputs[c][i] = x >= 2147483648.0f ? INT32_MAX : (x > -2147483648.0f ? int32_t(x) : (x < 0 ? INT32_MIN : 0));
    }
  }
  return kHcaOk;
}

int32_t HcaDecoder::DecodeFloatInterleaved(float* out, int32_t capacity_frames, int32_t* written) {
  if (written != nullptr) *written = 0;
  if (!HasHeader()) return kHcaNoHeader;
  if (out == nullptr || written == nullptr || capacity_frames < 128) return kHcaOutOfRange;
  alignas(64) float planes[kHcaMaxChannels][128];
  float* pointers[kHcaMaxChannels];
  for (int32_t c = 0; c < _channels; ++c) pointers[c] = planes[c];
  const int32_t result = DecodeFloat(pointers, _channels, 128, written);
  if (result != kHcaOk) return result;
  const int32_t channels = _channels;
  if (channels == 2) {
    for (int32_t i = 0; i < *written; ++i) {
      out[2 * i] = planes[0][i];
      out[2 * i + 1] = planes[1][i];
    }
  } else {
    for (int32_t i = 0; i < *written; ++i) {
      for (int32_t c = 0; c < channels; ++c) out[i * channels + c] = planes[c][i];
    }
  }
  return kHcaOk;
}

int32_t HcaDecoder::DecodeSpectrum(float* const* outputs, int32_t count, int32_t capacity, int32_t* written) {
  if (written != nullptr) *written = 0;
  if (!HasHeader()) return kHcaNoHeader;
  if (outputs == nullptr || written == nullptr || count < _channels || capacity < 128) return kHcaOutOfRange;
  for (int32_t c = 0; c < _channels; ++c) {
    if (outputs[c] == nullptr) return kHcaOutOfRange;
  }
  if (_counter < 1 || _counter > 10) return kHcaOk;
  if (_frame_unread) {
    SkipSubframe();
    return kHcaOk;
  }
  DecodeSubframe(outputs, false);
  for (int32_t c = 0; c < _channels; ++c) {
    std::memcpy(outputs[c], _channel[c].spectral, size_t(_total_bands) * 4);
    for (int32_t j = _total_bands; j < 128; ++j) outputs[c][j] = 0.0f;
  }
  *written = 128;
  return kHcaOk;
}

int32_t HcaDecoder::SetRange(int64_t skip, int64_t remaining) {
  if (skip < 0 || remaining < 0) return kHcaBadArgument;
  _skip = skip;
  _remaining = remaining;
  return kHcaOk;
}

int32_t HcaDecoder::SetCipherTable(const uint8_t* table, int32_t size) {
  if (table == nullptr) {
    _cipher_table = nullptr;
    return kHcaOk;
  }
  if (size != 256 || table[0] != 0 || table[255] != 255) return kHcaOutOfRange;
  _cipher_table = table;
  return kHcaOk;
}

int32_t HcaDecoder::GetChannels(int32_t* channels) const {
  if (!HasHeader()) return kHcaNoHeader;
  if (channels != nullptr) *channels = _channels;
  return kHcaOk;
}

int32_t HcaDecoder::GetSampleRate(int32_t* rate) const {
  if (!HasHeader()) return kHcaNoHeader;
  if (rate != nullptr) *rate = _sample_rate;
  return kHcaOk;
}

int32_t HcaDecoder::GetBlockInfo(int32_t* block_count, int32_t* start_drop, int32_t* end_drop) const {
  if (!HasHeader()) return kHcaNoHeader;
  if (block_count != nullptr) *block_count = _block_count;
  if (start_drop != nullptr) *start_drop = _start_drop;
  if (end_drop != nullptr) *end_drop = _end_drop;
  return kHcaOk;
}

int32_t HcaDecoder::GetBlockSize(int32_t* block_size) const {
  if (!HasHeader()) return kHcaNoHeader;
  if (block_size != nullptr) *block_size = _block_size;
  return kHcaOk;
}

int32_t HcaDecoder::GetLoopInfo(int32_t* start_block, int32_t* start_skip, int32_t* end_block,
                                int32_t* end_drop) const {
  if (!HasHeader()) return kHcaNoHeader;
  if (start_block != nullptr) *start_block = _loop_start_block;
  if (start_skip != nullptr) *start_skip = _loop_start_skip;
  if (end_block != nullptr) *end_block = _loop_end_block;
  if (end_drop != nullptr) *end_drop = _loop_end_drop;
  return kHcaOk;
}

int32_t HcaDecoder::GetTrackCount(int32_t* tracks) const {
  if (!HasHeader()) return kHcaNoHeader;
  if (tracks != nullptr) *tracks = _track_count;
  return kHcaOk;
}

int32_t HcaDecoder::GetChannelLayout(int32_t* layout) const {
  if (!HasHeader()) return kHcaNoHeader;
  if (layout != nullptr) *layout = _channel_layout;
  return kHcaOk;
}

int32_t HcaDecoder::GetVolume(float* volume) const {
  if (volume != nullptr) *volume = HasHeader() ? _volume : -1.0f;
  return HasHeader() ? kHcaOk : kHcaNoHeader;
}

int32_t HcaDecoder::GetHeaderSize(int32_t* size) const {
  if (!HasHeader()) return kHcaNoHeader;
  if (size != nullptr) *size = _header_size;
  return kHcaOk;
}

int32_t HcaDecoder::GetHeader(HcaHeader* header) const {
  if (!HasHeader()) return kHcaNoHeader;
  if (header != nullptr) *header = _header;
  return kHcaOk;
}
