#pragma once
// HCA stream header, block framing and the CRC that guards both.
//
// A stream is a big-endian header of H bytes (chunks "HCA", "fmt", "comp" or the
// older "dec", then optionally "ath", "loop", "ciph", "rva", "comm" in that order,
// then padding and a CRC) followed by `block_count` blocks of exactly `block_size`
// bytes. Each block carries 1024 samples per channel as 8 subframes of 128.
//
// Tags are compared on the low 7 bits of each byte only: enciphered streams set
// the high bits of their tag bytes and still read the same.
//
// Block layout (bits read most significant first, starting at byte 2):
//   u16 sync 0xFFFF
//   9 bits level, 7 bits level fraction
//   per channel:
//     scale factors of its coded bands (role 2: base bands, else base + stereo):
//       3 bits width w; w = 0: all zero, nothing more.
//       first: 6 bits; further: 6 bits when w is 6 or 7, else w bits v where
//       v = 2^w - 1 escapes to a 6-bit value and any other v gives
//       previous + v - ((2^w - 1) >> 1).
//     role 2: intensity values of the 8 subframes: when the next 4 bits are 15
//       the first value becomes 15 and NO bits are consumed (the other seven keep
//       their previous values); otherwise 32 bits = 8 values of 4 bits.
//     other roles, when there are HFR groups: one 6-bit HFR scale per group.
//   8 subframes: per channel in order, one code per coded band (hca_tables.h).
//   zero padding, u16 CRC (of every byte before it).
#include <cstddef>
#include <cstdint>

// CRC-16 of polynomial 0x8005, initial value 0, not reflected, no final XOR
// (CRC-16/UMTS). A header or block with its stored CRC included sums to 0.
uint16_t HcaCrc16(const uint8_t* data, size_t length, uint16_t crc = 0);

// Results of HcaHeader::Parse / Check / Write.
enum : int32_t {
  kHcaHeaderOk = 0,
  kHcaHeaderNeedMoreData = 1,  // fewer than 8 bytes, or fewer than the header size
  kHcaHeaderInvalid = 2,       // tag, CRC, missing chunk, channels/tracks; Write: record fails Check
  kHcaHeaderBadVersion = 3,    // version outside 0x0102-0x0200; also a sample rate outside 1-0x7FFFFF
  kHcaHeaderBadBlockCount = 4,
  kHcaHeaderBadLoop = 5,
  kHcaHeaderBadCipher = 6,
  kHcaHeaderBadBlockSize = 7,
  kHcaHeaderBadResolution = 9,
};

constexpr int32_t kHcaSamplesPerBlock = 1024;
constexpr int32_t kHcaSamplesPerSubframe = 128;
constexpr int32_t kHcaSubframesPerBlock = 8;
constexpr int32_t kHcaMaxChannels = 16;
constexpr int32_t kHcaMaxBands = 128;
constexpr int32_t kHcaMinBlockSize = 8;
constexpr int32_t kHcaMaxBlockSize = 0xFFFF;
constexpr uint16_t kHcaBlockSync = 0xFFFF;
constexpr uint16_t kHcaVersionMin = 0x0102;
constexpr uint16_t kHcaVersionMax = 0x0200;
constexpr uint16_t kHcaVersionWritten = 0x0200;

// Channel roles within a track group.
enum class HcaChannelType : uint8_t {
  kDiscrete = 0,
  kStereoPrimary = 1,    // first channel of an intensity-stereo pair
  kStereoSecondary = 2,  // second of the pair: base bands only, rebuilt from its partner
};

struct HcaHeader {
  int32_t header_size = 0;  // H, CRC included
  int32_t sample_rate = 0;
  int32_t block_count = 0;
  int32_t start_drop = 0;  // samples dropped at the start of the stream
  int32_t end_drop = 0;    // samples dropped at the end of the last block
  int32_t block_size = 0;
  int32_t channels = 0;
  int32_t max_resolution = 15;
  int32_t min_resolution = 1;
  int32_t total_bands = 0;
  int32_t base_bands = 0;
  int32_t stereo_bands = 0;
  int32_t bands_per_hfr_group = 0;
  int32_t track_count = 1;
  int32_t channel_layout = 0;
  int32_t loop_start_block = 0;
  int32_t loop_start_skip = 0;  // samples skipped at the start of the loop start block
  int32_t loop_end_block = 0;
  int32_t loop_end_drop = 1024;  // samples dropped at the end of the loop end block
  int32_t cipher_type = 0;       // 0 plain, 1 fixed table, 56 keyed table
  float volume = 1.0f;           // "rva"; reported, never applied by the decoder
  const char* comment = nullptr;  // view into the parsed bytes (not NUL-terminated when cut off); null when absent
  int32_t comment_length = 0;
  int32_t hfr_group_count = 0;  // ceil((total - base - stereo) / bands per group), 0 without HFR
  bool has_loop = false;        // a "loop" chunk was read

  // Parses and checks `length` bytes at `data` into *out. Result 0 or one of the
  // codes above. `comment` points into `data`.
  static int32_t Parse(const uint8_t* data, size_t length, HcaHeader* out);
  // Checks 1-3 (need 8 bytes, tag, version); on success *header_size = H.
  static int32_t ProbeSize(const uint8_t* data, size_t length, int32_t* header_size);
  // The value checks (channels/tracks, rate, block size, resolutions, block count,
  // loop, cipher) on this record; 0 when valid.
  int32_t Check() const;

  // Samples a plain playback yields: block_count x 1024 - start drop - end drop (0 when negative).
  int64_t SampleCount() const;
  // Loop range in stream samples, end exclusive (only meaningful with has_loop).
  int64_t LoopStartSample() const { return int64_t(loop_start_block) * kHcaSamplesPerBlock + loop_start_skip; }
  int64_t LoopEndSample() const { return (int64_t(loop_end_block) + 1) * kHcaSamplesPerBlock - loop_end_drop; }
  // Coded bands of a channel of role `type`.
  int32_t CodedBands(HcaChannelType type) const {
    return type == HcaChannelType::kStereoSecondary ? base_bands : base_bands + stereo_bands;
  }

  // The smallest H that holds what Write writes for this record.
  int32_t CanonicalSize() const;
  // Writes the canonical header of this record (H = header_size bytes, which must
  // be at least CanonicalSize()): "HCA" version 0x0200, "fmt", "comp", "loop" (when
  // the loop length (end - start) x 1024 - start skip - end drop is -1023 or more),
  // "ciph", "rva" (volume not negative and not 1.0), "comm" or "pad", zeros, CRC.
  // With a cipher type of 2 or more every tag byte has its high bit set.
  // Result 1 when `capacity` < H, 2 when Check fails or H is too small, else 0.
  int32_t Write(uint8_t* buffer, size_t capacity) const;
};

// Roles of the header's channels (kHcaMaxChannels entries are filled; unused ones 0).
void HcaChannelRoles(const HcaHeader& header, HcaChannelType roles[kHcaMaxChannels]);
