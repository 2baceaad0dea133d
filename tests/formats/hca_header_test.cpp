#include "formats/hca_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

HcaHeader BaseHeader() {
  HcaHeader h;
  h.sample_rate = 48000;
  h.block_count = 10;
  h.start_drop = 128;
  h.end_drop = 100;
  h.block_size = 0x200;
  h.channels = 2;
  h.total_bands = 128;
  h.base_bands = 96;
  h.stereo_bands = 16;
  h.bands_per_hfr_group = 3;
  h.track_count = 1;
  return h;
}

Bytes WriteHeader(HcaHeader h) {
  h.header_size = h.CanonicalSize();
  Bytes bytes(size_t(h.header_size));
  EXPECT_EQ(h.Write(bytes.data(), bytes.size()), kHcaHeaderOk);
  return bytes;
}

void Reseal(Bytes* header) {
  const size_t n = header->size() - 2;
  const uint16_t crc = HcaCrc16(header->data(), n);
  (*header)[n] = uint8_t(crc >> 8);
  (*header)[n + 1] = uint8_t(crc);
}

TEST(HcaCrc, MatchesTheUmtsCheckValueAndSumsToZeroWithItself) {
  const char* text = "123456789";
  EXPECT_EQ(HcaCrc16(reinterpret_cast<const uint8_t*>(text), 9), 0xFEE8);
  Bytes bytes(text, text + 9);
  bytes.push_back(0xFE);
  bytes.push_back(0xE8);
  EXPECT_EQ(HcaCrc16(bytes.data(), bytes.size()), 0);
  // Chained over two pieces equals one pass.
  EXPECT_EQ(HcaCrc16(bytes.data() + 4, 7, HcaCrc16(bytes.data(), 4)), 0);
}

TEST(HcaCrc, MatchesTheBitAtATimeFormAtEveryLengthAndStart) {
  // Lengths across the sixteen-, eight- and one-byte steps, from several starting values.
  std::mt19937 random(3);
  Bytes bytes(80);
  for (uint8_t& b : bytes) b = uint8_t(random());
  for (uint16_t start : {uint16_t(0), uint16_t(0x1234), uint16_t(0xFFFF)}) {
    for (size_t length = 0; length <= bytes.size(); ++length) {
      uint32_t crc = start;
      for (size_t i = 0; i < length; ++i) {
        crc ^= uint32_t(bytes[i]) << 8;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? ((crc << 1) ^ 0x8005) & 0xFFFF : (crc << 1) & 0xFFFF;
      }
      EXPECT_EQ(HcaCrc16(bytes.data(), length, start), crc) << length << " bytes from " << start;
    }
  }
}

TEST(HcaHeader, WriteThenParseRoundTrips) {
  struct Case {
    const char* name;
    void (*edit)(HcaHeader*);
  };
  static const char kComment[] = "made by our encoder";
  const Case cases[] = {
      {"plain", [](HcaHeader*) {}},
      {"loop", [](HcaHeader* h) {
         h->loop_start_block = 2;
         h->loop_end_block = 7;
         h->loop_start_skip = 300;
         h->loop_end_drop = 50;
       }},
      {"volume and comment", [](HcaHeader* h) {
         h->volume = 0.5f;
         h->comment = kComment;
         h->comment_length = int32_t(std::strlen(kComment));
       }},
      {"cipher 1", [](HcaHeader* h) { h->cipher_type = 1; }},
      {"cipher 56 sets tag high bits", [](HcaHeader* h) { h->cipher_type = 56; }},
      {"mono, no stereo bands", [](HcaHeader* h) {
         h->channels = 1;
         h->stereo_bands = 0;
         h->bands_per_hfr_group = 0;
       }},
      {"no blocks", [](HcaHeader* h) { h->block_count = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HcaHeader in = BaseHeader();
    c.edit(&in);
    const Bytes bytes = WriteHeader(in);
    EXPECT_EQ(HcaCrc16(bytes.data(), bytes.size()), 0);
    HcaHeader out;
    ASSERT_EQ(HcaHeader::Parse(bytes.data(), bytes.size(), &out), kHcaHeaderOk);
    EXPECT_EQ(out.header_size, int32_t(bytes.size()));
    EXPECT_EQ(out.sample_rate, in.sample_rate);
    EXPECT_EQ(out.block_count, in.block_count);
    EXPECT_EQ(out.start_drop, in.start_drop);
    EXPECT_EQ(out.end_drop, in.end_drop);
    EXPECT_EQ(out.block_size, in.block_size);
    EXPECT_EQ(out.channels, in.channels);
    EXPECT_EQ(out.total_bands, in.total_bands);
    EXPECT_EQ(out.base_bands, in.base_bands);
    EXPECT_EQ(out.stereo_bands, in.stereo_bands);
    EXPECT_EQ(out.bands_per_hfr_group, in.bands_per_hfr_group);
    EXPECT_EQ(out.loop_start_block, in.loop_start_block);
    EXPECT_EQ(out.loop_end_block, in.loop_end_block);
    EXPECT_EQ(out.loop_start_skip, in.loop_start_skip);
    EXPECT_EQ(out.loop_end_drop, in.loop_end_drop);
    EXPECT_EQ(out.cipher_type, in.cipher_type);
    EXPECT_EQ(out.volume, in.volume);
    EXPECT_EQ(std::string(out.comment ? out.comment : "", size_t(out.comment_length)),
              std::string(in.comment ? in.comment : "", size_t(in.comment_length)));
    const bool high = in.cipher_type >= 2;
    EXPECT_EQ((bytes[0] & 0x80) != 0, high);
    EXPECT_EQ((bytes[8] & 0x80) != 0, high);
    // Written again from the parsed record: the same bytes.
    out.comment = in.comment;
    EXPECT_EQ(WriteHeader(out), bytes);
  }
}

TEST(HcaHeader, ChunksAreWrittenOnlyWhenTheyCarrySomething) {
  HcaHeader h = BaseHeader();
  const Bytes plain = WriteHeader(h);
  HcaHeader parsed;
  ASSERT_EQ(HcaHeader::Parse(plain.data(), plain.size(), &parsed), kHcaHeaderOk);
  EXPECT_FALSE(parsed.has_loop);  // defaults 0, 0, 0, 1024: loop length -1024
  EXPECT_EQ(parsed.volume, 1.0f);
  EXPECT_EQ(parsed.comment, nullptr);
  // Loop length exactly -1023 is still written.
  h.loop_end_drop = 1023;
  const Bytes looped = WriteHeader(h);
  ASSERT_EQ(HcaHeader::Parse(looped.data(), looped.size(), &parsed), kHcaHeaderOk);
  EXPECT_TRUE(parsed.has_loop);
  EXPECT_EQ(looped.size(), plain.size() + 16);
  // A negative volume is not written and reads back as 1.0.
  h = BaseHeader();
  h.volume = -2.0f;
  const Bytes quiet = WriteHeader(h);
  EXPECT_EQ(quiet.size(), plain.size());
}

TEST(HcaHeader, TagsAreComparedOnTheirLowSevenBits) {
  Bytes bytes = WriteHeader(BaseHeader());
  HcaHeader plain;
  ASSERT_EQ(HcaHeader::Parse(bytes.data(), bytes.size(), &plain), kHcaHeaderOk);
  // Every tag of the written header: "HCA", "fmt", "comp", "ciph", "pad".
  for (size_t at : {size_t(0), size_t(8), size_t(24), size_t(40), size_t(46)}) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] |= 0x80;
  }
  Reseal(&bytes);
  HcaHeader high;
  ASSERT_EQ(HcaHeader::Parse(bytes.data(), bytes.size(), &high), kHcaHeaderOk);
  EXPECT_EQ(high.block_size, plain.block_size);
  EXPECT_EQ(high.total_bands, plain.total_bands);
  EXPECT_EQ(high.cipher_type, plain.cipher_type);
}

TEST(HcaHeader, VersionRange) {
  const struct {
    uint16_t version;
    int32_t result;
  } cases[] = {{0x0101, kHcaHeaderBadVersion}, {0x0102, kHcaHeaderOk}, {0x0200, kHcaHeaderOk},
               {0x0201, kHcaHeaderBadVersion}, {0x0000, kHcaHeaderBadVersion}};
  for (const auto& c : cases) {
    Bytes bytes = WriteHeader(BaseHeader());
    bytes[4] = uint8_t(c.version >> 8);
    bytes[5] = uint8_t(c.version);
    Reseal(&bytes);
    HcaHeader h;
    EXPECT_EQ(HcaHeader::Parse(bytes.data(), bytes.size(), &h), c.result) << std::hex << c.version;
    int32_t size = 0;
    EXPECT_EQ(HcaHeader::ProbeSize(bytes.data(), bytes.size(), &size), c.result);
  }
}

TEST(HcaHeader, AnyChangedByteFails) {
  HcaHeader h = BaseHeader();
  h.loop_end_block = 5;
  const Bytes good = WriteHeader(h);
  for (size_t i = 0; i < good.size(); ++i) {
    for (uint8_t flip : {uint8_t(0x01), uint8_t(0x40)}) {
      Bytes bytes = good;
      bytes[i] ^= flip;
      HcaHeader parsed;
      const int32_t result = HcaHeader::Parse(bytes.data(), bytes.size(), &parsed);
      if (i >= 4 && i < 8) {
        EXPECT_NE(result, kHcaHeaderOk) << i;  // version (3) or size (1 or 2)
      } else {
        EXPECT_EQ(result, kHcaHeaderInvalid) << i << " " << int(flip);  // tag or CRC
      }
    }
  }
}

TEST(HcaHeader, NeedsEightBytesThenTheWholeHeader) {
  const Bytes bytes = WriteHeader(BaseHeader());
  HcaHeader h;
  int32_t size = 0;
  EXPECT_EQ(HcaHeader::Parse(bytes.data(), 7, &h), kHcaHeaderNeedMoreData);
  EXPECT_EQ(HcaHeader::ProbeSize(bytes.data(), 7, &size), kHcaHeaderNeedMoreData);
  EXPECT_EQ(HcaHeader::ProbeSize(bytes.data(), 8, &size), kHcaHeaderOk);
  EXPECT_EQ(size, int32_t(bytes.size()));
  EXPECT_EQ(HcaHeader::Parse(bytes.data(), bytes.size() - 1, &h), kHcaHeaderNeedMoreData);
  EXPECT_EQ(HcaHeader::Parse(nullptr, 100, &h), kHcaHeaderNeedMoreData);
}

// A "dec" header written byte by byte: the older layout our writer never produces.
Bytes DecHeader(uint8_t total_minus_1, uint8_t base_minus_1, uint8_t tracks_layout, uint8_t stereo_flag) {
  Bytes b = {'H', 'C', 'A', 0, 0x01, 0x02, 0, 40, 'f', 'm', 't', 0, 2, 0x00, 0xAC, 0x44, 0, 0, 0, 4, 0, 0, 0, 0,
             'd', 'e', 'c', 0, 0x01, 0x00, 1, 15, total_minus_1, base_minus_1, tracks_layout, stereo_flag, 'p', 'a',
             0, 0};
  Reseal(&b);
  return b;
}

TEST(HcaHeader, DecChunkSplitsBandsByItsStereoFlag) {
  HcaHeader h;
  Bytes bytes = DecHeader(31, 19, 0x10, 0);
  ASSERT_EQ(HcaHeader::Parse(bytes.data(), bytes.size(), &h), kHcaHeaderOk);
  EXPECT_EQ(h.total_bands, 32);
  EXPECT_EQ(h.base_bands, 32);
  EXPECT_EQ(h.stereo_bands, 0);
  EXPECT_EQ(h.bands_per_hfr_group, 0);
  EXPECT_EQ(h.hfr_group_count, 0);
  EXPECT_EQ(h.track_count, 1);
  EXPECT_EQ(h.block_size, 0x100);
  EXPECT_EQ(h.sample_rate, 44100);

  bytes = DecHeader(31, 19, 0x03, 1);
  ASSERT_EQ(HcaHeader::Parse(bytes.data(), bytes.size(), &h), kHcaHeaderOk);
  EXPECT_EQ(h.base_bands, 20);
  EXPECT_EQ(h.stereo_bands, 12);
  EXPECT_EQ(h.track_count, 1);  // 0 reads as 1
  EXPECT_EQ(h.channel_layout, 3);
}

TEST(HcaHeader, ValueChecksGiveTheirCodes) {
  // Byte patches on a written header (CRC resealed).
  struct Case {
    const char* name;
    size_t offset;
    Bytes value;
    int32_t result;
  };
  const Case cases[] = {
      {"no fmt", 8, {'f', 'm', 'x', 0}, kHcaHeaderInvalid},
      {"no comp", 24, {'c', 'o', 'm', 'x'}, kHcaHeaderInvalid},
      {"0 channels", 12, {0}, kHcaHeaderInvalid},
      {"17 channels", 12, {17}, kHcaHeaderInvalid},
      {"fewer channels than tracks", 32, {3}, kHcaHeaderInvalid},
      {"rate 0", 13, {0, 0, 0}, kHcaHeaderBadVersion},
      {"block size 7", 28, {0, 7}, kHcaHeaderBadBlockSize},
      {"highest below lowest", 30, {5, 4}, kHcaHeaderBadResolution},
      {"highest 32", 31, {32}, kHcaHeaderBadResolution},
      {"negative block count", 16, {0x80, 0, 0, 0}, kHcaHeaderBadBlockCount},
      {"loop end at block count", 48, {0, 0, 0, 10}, kHcaHeaderBadLoop},
      {"loop end below start", 44, {0, 0, 0, 3}, kHcaHeaderBadLoop},
      {"negative loop start", 44, {0xFF, 0xFF, 0xFF, 0xFF}, kHcaHeaderBadLoop},
      {"cipher 2", 60, {0, 2}, kHcaHeaderBadCipher},
  };
  HcaHeader h = BaseHeader();
  h.loop_start_block = 1;
  h.loop_end_block = 2;
  const Bytes good = WriteHeader(h);
  ASSERT_EQ(good[40], 'l');  // loop at 40, ciph at 56
  for (const Case& c : cases) {
    Bytes bytes = good;
    std::copy(c.value.begin(), c.value.end(), bytes.begin() + ptrdiff_t(c.offset));
    Reseal(&bytes);
    HcaHeader parsed;
    EXPECT_EQ(HcaHeader::Parse(bytes.data(), bytes.size(), &parsed), c.result) << c.name;
  }
  // With no blocks the loop end is not bounded by the count.
  h.block_count = 0;
  h.loop_end_block = 20;
  EXPECT_EQ(h.Check(), kHcaHeaderOk);
}

TEST(HcaHeader, OptionalChunksAreReadInTheirOrder) {
  // "ath", "loop", "rva" and "comm" by hand; a chunk out of order is not read.
  Bytes b = WriteHeader(BaseHeader());
  b.resize(40);  // "HCA", "fmt", "comp"
  const Bytes tail = {'a', 't', 'h', 0, 0, 1, 'r', 'v', 'a', 0, 0x3F, 0x00, 0x00, 0x00,
                      'c', 'o', 'm', 'm', 0, 'h', 'i', 0, 0, 0, 0, 0};
  b.insert(b.end(), tail.begin(), tail.end());
  b[6] = 0;
  b[7] = uint8_t(b.size());
  Reseal(&b);
  HcaHeader h;
  ASSERT_EQ(HcaHeader::Parse(b.data(), b.size(), &h), kHcaHeaderOk);
  EXPECT_EQ(h.volume, 0.5f);
  EXPECT_EQ(std::string(h.comment, size_t(h.comment_length)), "hi");
  EXPECT_FALSE(h.has_loop);

  // Chunks may be left out; one out of order ends the optional chunks.
  Bytes c = WriteHeader(BaseHeader());
  c.resize(40);
  const Bytes swapped = {'r', 'v', 'a', 0, 0x3F, 0x00, 0x00, 0x00, 'a', 't', 'h', 0, 0, 1, 0, 0};
  c.insert(c.end(), swapped.begin(), swapped.end());
  c[7] = uint8_t(c.size());
  Reseal(&c);
  ASSERT_EQ(HcaHeader::Parse(c.data(), c.size(), &h), kHcaHeaderOk);
  EXPECT_EQ(h.volume, 0.5f);

  // A comment that runs into the CRC is cut there.
  Bytes d = WriteHeader(BaseHeader());
  d.resize(40);
  const Bytes open_comment = {'c', 'o', 'm', 'm', 0, 'a', 'b', 'c', 'd', 0, 0};
  d.insert(d.end(), open_comment.begin(), open_comment.end());
  d[7] = uint8_t(d.size());
  Reseal(&d);
  ASSERT_EQ(HcaHeader::Parse(d.data(), d.size(), &h), kHcaHeaderOk);
  EXPECT_EQ(std::string(h.comment, size_t(h.comment_length)), "abcd");

  // A recognised chunk that overruns the header is refused.
  Bytes e = WriteHeader(BaseHeader());
  e.resize(40);
  const Bytes short_loop = {'l', 'o', 'o', 'p', 0, 0, 0, 0, 0, 0};
  e.insert(e.end(), short_loop.begin(), short_loop.end());
  e[7] = uint8_t(e.size());
  Reseal(&e);
  EXPECT_EQ(HcaHeader::Parse(e.data(), e.size(), &h), kHcaHeaderInvalid);
}

TEST(HcaHeader, WriteRefusesSmallBuffersAndBadRecords) {
  HcaHeader h = BaseHeader();
  h.header_size = h.CanonicalSize();
  Bytes buffer(size_t(h.header_size));
  EXPECT_EQ(h.Write(buffer.data(), buffer.size() - 1), kHcaHeaderNeedMoreData);
  HcaHeader bad = h;
  bad.channels = 0;
  EXPECT_EQ(bad.Write(buffer.data(), buffer.size()), kHcaHeaderInvalid);
  bad = h;
  bad.header_size = h.CanonicalSize() - 1;
  EXPECT_EQ(bad.Write(buffer.data(), buffer.size()), kHcaHeaderInvalid);
  // A larger header is padded with zeros and still parses.
  HcaHeader big = h;
  big.header_size = 0x60;
  Bytes padded(0x60);
  ASSERT_EQ(big.Write(padded.data(), padded.size()), kHcaHeaderOk);
  HcaHeader parsed;
  EXPECT_EQ(HcaHeader::Parse(padded.data(), padded.size(), &parsed), kHcaHeaderOk);
  EXPECT_EQ(parsed.header_size, 0x60);
}

TEST(HcaHeader, HfrGroupCountRoundsUp) {
  HcaHeader h = BaseHeader();  // 128 - 96 - 16 = 16 bands in groups of 3
  const Bytes bytes = WriteHeader(h);
  ASSERT_EQ(HcaHeader::Parse(bytes.data(), bytes.size(), &h), kHcaHeaderOk);
  EXPECT_EQ(h.hfr_group_count, 6);
}

TEST(HcaChannelRoles, FollowTheGroupTable) {
  struct Case {
    int32_t channels, tracks, layout, stereo_bands;
    const char* roles;
  };
  const Case cases[] = {
      {2, 1, 0, 10, "12"},        {2, 1, 0, 0, "00"},          {1, 1, 0, 10, "0"},
      {2, 2, 0, 10, "00"},        {3, 1, 0, 10, "120"},        {4, 1, 0, 10, "1212"},
      {4, 1, 1, 10, "1200"},      {4, 2, 0, 10, "1212"},       {5, 1, 3, 10, "12000"},
      {5, 1, 2, 10, "12012"},     {6, 1, 0, 10, "120012"},     {7, 1, 0, 10, "1200120"},
      {8, 1, 0, 10, "12001212"},  {9, 1, 0, 10, "000000000"},  {5, 2, 0, 10, "12120"},
      {16, 2, 0, 10, "1200121212001212"},
  };
  for (const Case& c : cases) {
    HcaHeader h = BaseHeader();
    h.channels = c.channels;
    h.track_count = c.tracks;
    h.channel_layout = c.layout;
    h.stereo_bands = c.stereo_bands;
    HcaChannelType roles[kHcaMaxChannels];
    HcaChannelRoles(h, roles);
    std::string text;
    for (int32_t i = 0; i < c.channels; ++i) text += char('0' + int(roles[i]));
    EXPECT_EQ(text, c.roles) << c.channels << " channels, " << c.tracks << " tracks, layout " << c.layout;
  }
}

}  // namespace
