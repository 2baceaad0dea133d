#include "formats/crilayla.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "formats/cri_error.h"
#include "writers/crilayla_compressor.h"
#include "format_test_support.h"
#include "support/crilayla_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace crilayla_fixture;


// Writes tokens in decoding order, independently of the compressor: bits most
// significant first, the bytes then stored last-written-first.
class StreamBuilder {
 public:
  StreamBuilder& Bits(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) _bits.push_back((value >> i) & 1);
    return *this;
  }
  StreamBuilder& Literal(uint8_t value) { return Bits(0, 1).Bits(value, 8); }
  // Flag and distance only; the length code follows through Bits().
  StreamBuilder& Reference(uint32_t d) { return Bits(1, 1).Bits(d, 13); }

  // The stream as stored: its first bits in its last byte.
  Bytes Stream() const {
    Bytes bytes((_bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < _bits.size(); ++i) bytes[i / 8] |= uint8_t(_bits[i] << (7 - i % 8));
    return Bytes(bytes.rbegin(), bytes.rend());
  }

  // Image of a compressed part of `decoded_part` bytes after `prefix` (256 bytes).
  Bytes Image(uint32_t decoded_part, const Bytes& prefix) const {
    const Bytes stream = Stream();
    Bytes image = {'C', 'R', 'I', 'L', 'A', 'Y', 'L', 'A'};
    for (uint32_t value : {decoded_part, uint32_t(stream.size())}) {
      for (int i = 0; i < 4; ++i) image.push_back(uint8_t(value >> (8 * i)));
    }
    image.insert(image.end(), stream.begin(), stream.end());
    image.insert(image.end(), prefix.begin(), prefix.end());
    return image;
  }

 private:
  std::vector<uint8_t> _bits;
};

// Decodes into a separate buffer of `size` bytes; the decoder's result and the bytes.
int64_t DecodeTo(const Bytes& image, int64_t size, Bytes* out) {
  alignas(16) unsigned char work[kLaylaDecoderWorkSize];
  LaylaDecoder* decoder = crifsdecomplayla_Create(work, sizeof(work));
  out->assign(size_t(size), 0xEE);
  return decoder->Decode(image.data(), int64_t(image.size()), out->data(), size);
}

TEST(Crilayla, ReferenceWithDistanceZeroRepeatsAPeriodOfThree) {
  // Output runs from the end down: 'a' is the last byte, then 'b', 'c', then ten
  // bytes copied from three above.
  const Bytes image = StreamBuilder()
                          .Literal('a')
                          .Literal('b')
                          .Literal('c')
                          .Reference(0)
                          .Bits(3, 2)
                          .Bits(4, 3)  // L = 3 + 4: n = 10
                          .Image(13, Prefix());
  Bytes out;
  ASSERT_EQ(DecodeTo(image, 256 + 13, &out), 256 + 13);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 256), Prefix());
  EXPECT_EQ(std::string(out.begin() + 256, out.end()), "acbacbacbacba");
}

TEST(Crilayla, LongLengthCodeGives303) {
  // 3 (2 bits), 7 (3 bits), 31 (5 bits), then 255 and 4: L = 41 + 255 + 4.
  StreamBuilder builder;
  builder.Literal('x').Literal('y').Literal('z').Reference(0).Bits(3, 2).Bits(7, 3).Bits(31, 5).Bits(255, 8).Bits(4, 8);
  Bytes out;
  ASSERT_EQ(DecodeTo(builder.Image(3 + 303, Prefix()), 256 + 306, &out), 256 + 306);
  for (size_t i = 256; i < out.size(); ++i) ASSERT_EQ(out[i], "xyz"[(out.size() - 1 - i) % 3]) << i;
  // One byte less to produce: the copy would end below the output's start.
  EXPECT_EQ(DecodeTo(builder.Image(3 + 302, Prefix()), 256 + 305, &out), 0);
}

TEST(Crilayla, DecodedSizeZeroFails) {
  const Bytes image = StreamBuilder().Image(0, Prefix());
  LaylaDecoder decoder;
  EXPECT_EQ(decoder.GetDecodedSize(image.data(), int64_t(image.size())), 256);
  Bytes out;
  EXPECT_EQ(DecodeTo(image, 256, &out), 0);

  CriMessageCapture capture;
  CriFsDecodeDevice device;
  EXPECT_EQ(CriFsDecodeCompressed(&device, 0, image.data(), int64_t(image.size()), out.data(), 256), -1);
  EXPECT_EQ(capture.texts(), std::vector<std::string>{"E2008090502:Decoded size is incorrect."});
}

TEST(Crilayla, BrokenStreamsFail) {
  const Bytes prefix = Prefix();
  struct Case {
    const char* name;
    Bytes image;
    int64_t dest_size;
  };
  const Bytes good = StreamBuilder().Literal(1).Literal(2).Literal(3).Reference(0).Bits(0, 2).Image(6, prefix);
  const Case cases[] = {
      // More output asked for than the stream holds: the reader would go below the stream.
      {"stream runs out", StreamBuilder().Literal(1).Literal(2).Image(40, prefix), 256 + 40},
      {"reference before anything is produced", StreamBuilder().Reference(0).Bits(0, 2).Image(3, prefix), 256 + 3},
      {"reference from beyond the produced bytes",
       StreamBuilder().Literal(1).Literal(2).Literal(3).Reference(1).Bits(0, 2).Image(6, prefix), 256 + 6},
      {"reference below the output's start", good, 256 + 5},
      {"length run of 255s past the output",
       StreamBuilder().Literal(1).Literal(2).Literal(3).Reference(0).Bits(1023, 10).Bits(255, 8).Bits(255, 8).Image(
           100, prefix),
       256 + 100},
      {"no stream", StreamBuilder().Image(6, prefix), 256 + 6},
      {"shorter than header and prefix", Bytes(good.begin(), good.begin() + 271), 256},
      {"empty image", {}, 256},
      {"destination below the prefix", good, 255},
  };
  for (const Case& c : cases) {
    Bytes out;
    EXPECT_EQ(DecodeTo(c.image, c.dest_size, &out), 0) << c.name;
  }
  Bytes out;
  EXPECT_EQ(DecodeTo(good, 256 + 6, &out), 256 + 6);
}

TEST(Crilayla, ReaderStopsAtTheStreamStart) {
  // Zero bytes below the stream would read as literals and finish the output.
  const Bytes stream = StreamBuilder().Literal(1).Literal(2).Stream();
  Bytes buffer(8, 0);
  buffer.insert(buffer.end(), stream.begin(), stream.end());
  uint8_t out[3];
  EXPECT_EQ(LaylaDecodeCore(buffer.data(), int64_t(buffer.size()), out, 3), 3);
  EXPECT_EQ(LaylaDecodeCore(buffer.data() + 8, int64_t(stream.size()), out, 3), 0);
}

TEST(Crilayla, HeaderQueries) {
  const Bytes image = StreamBuilder().Literal(9).Image(1, Prefix());
  LaylaDecoder decoder;
  EXPECT_TRUE(decoder.IsLayla(image.data(), 8));
  EXPECT_FALSE(decoder.IsLayla(image.data(), 7));
  EXPECT_EQ(decoder.GetCodecId(), 0);
  EXPECT_EQ(decoder.GetDecodedSize(image.data(), int64_t(image.size())), 257);
  // The size lies at offset 8: shorter data, or data of another kind, has none.
  EXPECT_EQ(decoder.GetDecodedSize(image.data(), 11), -1);
  EXPECT_EQ(decoder.GetDecodedSize(image.data(), 3), -1);
  Bytes other = image;
  other[0] = 'X';
  EXPECT_EQ(decoder.GetDecodedSize(other.data(), int64_t(other.size())), -1);

  uint32_t decoded_part = 0, stream_size = 0;
  ASSERT_TRUE(LaylaHeaderInfo(image.data(), 16, &decoded_part, &stream_size));
  EXPECT_EQ(decoded_part, 1u);
  EXPECT_EQ(stream_size, 2u);
  EXPECT_FALSE(LaylaHeaderInfo(image.data(), 15, &decoded_part, &stream_size));
}

TEST(Crilayla, CreateNeedsItsWorkArea) {
  alignas(16) unsigned char work[kLaylaDecoderWorkSize + 16];
  CriMessageCapture capture;
  EXPECT_EQ(crifsdecomplayla_Create(work, kLaylaDecoderWorkSize - 1), nullptr);
  EXPECT_EQ(crifsdecomplayla_Create(nullptr, kLaylaDecoderWorkSize), nullptr);
  EXPECT_EQ(capture.texts(), (std::vector<std::string>{"E2011121301:crifsdecomplayla_Create wrok_size too small.",
                                                       "E2011121302:crifsdecomplayla_Create failed to create."}));
  EXPECT_NE(crifsdecomplayla_Create(work, kLaylaDecoderWorkSize), nullptr);
  // A misaligned area still holds the decoder when it is large enough.
  LaylaDecoder* decoder = crifsdecomplayla_Create(work + 1, kLaylaDecoderWorkSize + 15);
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(capture.texts().size(), 2u);
  const Bytes image = StreamBuilder().Literal(9).Image(1, Prefix());
  Bytes out(257);
  EXPECT_EQ(decoder->Decode(image.data(), int64_t(image.size()), out.data(), 257), 257);
  EXPECT_EQ(out[256], 9);
}

TEST(Crilayla, CodecPicksTheDecoder) {
  const Bytes data = TextLike(5000, 1);
  Bytes image;
  ASSERT_TRUE(CrilaylaCompress(data.data(), data.size(), &image));
  CriFsDecodeDevice device;
  for (uint32_t codec : {0u, 1u, 130u, 0x00100000u}) {
    Bytes out(data.size());
    EXPECT_EQ(
        CriFsDecodeCompressed(&device, codec, image.data(), int64_t(image.size()), out.data(), int64_t(out.size())),
        int64_t(data.size()))
        << codec;
    EXPECT_EQ(out, data);
  }
  for (uint32_t codec : {128u, 129u}) {
    CriMessageCapture capture;
    Bytes out(data.size());
    EXPECT_EQ(
        CriFsDecodeCompressed(&device, codec, image.data(), int64_t(image.size()), out.data(), int64_t(out.size())),
        -1);
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"E2011121404:criFsDecodeDevice_GetDecoder return NULL."});
  }
}

TEST(Crilayla, LoaderRules) {
  struct Case {
    int64_t offset, load_size, extracted_size, buffer_size;
    const char* message;  // null: allowed
  };
  const Case cases[] = {
      {0, 4096, 4096, 4096, nullptr},
      {0, 6144, 4096, 8192, nullptr},  // whole sectors asked for
      {2048, 4096, 4096, 4096, "E2008082703:Can not load compressed data from nonzero offset."},
      {0, 2048, 4096, 4096, "E2008090510:Can not load a part of compressed data. Load whole of data at a time."},
      {0, 4096, 4096, 4095, "E2008090511:Buffer size is insufficient to decompress data."},
  };
  for (const Case& c : cases) {
    CriMessageCapture capture;
    EXPECT_EQ(CriFsCheckCompressedLoad(c.offset, c.load_size, c.extracted_size, c.buffer_size), c.message == nullptr);
    EXPECT_EQ(capture.texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
  }

  const Bytes data = TextLike(3000, 2);
  Bytes image;
  ASSERT_TRUE(CrilaylaCompress(data.data(), data.size(), &image));
  CriFsDecodeDevice device;
  {
    // Refused before anything is written.
    CriMessageCapture capture;
    Bytes out(data.size() - 1, 0xEE);
    EXPECT_EQ(CriFsDecodeCompressed(&device, 0, image.data(), int64_t(image.size()), out.data(), int64_t(out.size())),
              -1);
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"E2008082710:Buffer size is insufficient to decompress data."});
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0xEE; }));
  }
  {
    CriMessageCapture capture;
    Bytes out(data.size());
    EXPECT_EQ(CriFsDecodeCompressed(&device, 0, data.data(), int64_t(data.size()), out.data(), int64_t(out.size())),
              -1);
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"E2008090501:Failed to get compressed data size."});
  }
  {
    // A larger buffer is fine: the decoded size comes from the image.
    CriMessageCapture capture;
    Bytes out(data.size() + 100);
    EXPECT_EQ(CriFsDecodeCompressed(&device, 0, image.data(), int64_t(image.size()), out.data(), int64_t(out.size())),
              int64_t(data.size()));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + ptrdiff_t(data.size())), data);
    EXPECT_TRUE(capture.texts().empty());
  }
}

// Decodes with the image copied to `image_offset` inside the destination buffer.
struct InPlaceResult {
  int64_t result;
  Bytes buffer;
};
InPlaceResult DecodeInPlace(const Bytes& image, size_t decoded_size, size_t image_offset) {
  InPlaceResult r{0, Bytes(std::max(decoded_size, image_offset + image.size()), 0xEE)};
  std::copy(image.begin(), image.end(), r.buffer.begin() + ptrdiff_t(image_offset));
  alignas(16) unsigned char work[kLaylaDecoderWorkSize];
  LaylaDecoder* decoder = crifsdecomplayla_Create(work, sizeof(work));
  r.result =
      decoder->Decode(r.buffer.data() + image_offset, int64_t(image.size()), r.buffer.data(), int64_t(decoded_size));
  return r;
}

// After a failed in-place decode, whatever was written must be correct output:
// had unread input been overwritten, the bytes decoded after it would be wrong.
void ExpectWrittenBytesCorrect(const InPlaceResult& r, const Bytes& image, size_t image_offset, const Bytes& data) {
  Bytes original(r.buffer.size(), 0xEE);
  std::copy(image.begin(), image.end(), original.begin() + ptrdiff_t(image_offset));
  size_t lowest_changed = r.buffer.size();
  for (size_t i = 0; i < r.buffer.size(); ++i) {
    if (r.buffer[i] != original[i]) {
      lowest_changed = i;
      break;
    }
  }
  for (size_t i = lowest_changed; i < data.size(); ++i) ASSERT_EQ(r.buffer[i], data[i]) << i;
}

TEST(Crilayla, InPlaceBehindTheImage) {
  // The image at the buffer's start: the output trails the reader from above.
  for (const Bytes& data : {TextLike(100000, 3), Concat({TextLike(3000, 4), Bytes(50000, 0), TextLike(7000, 5)})}) {
    Bytes image;
    ASSERT_TRUE(CrilaylaCompress(data.data(), data.size(), &image));
    const InPlaceResult r = DecodeInPlace(image, data.size(), 0);
    ASSERT_EQ(r.result, int64_t(data.size()));
    EXPECT_EQ(r.buffer, data);
  }
  // Zeros at the end come out first and catch up with the random bytes' stream
  // below them: fails without spoiling what it had not read.
  const Bytes data = Concat({RandomBytes(8000, 6), Bytes(40000, 0)});
  Bytes image;
  ASSERT_TRUE(CrilaylaCompress(data.data(), data.size(), &image));
  const InPlaceResult r = DecodeInPlace(image, data.size(), 0);
  EXPECT_EQ(r.result, 0);
  ExpectWrittenBytesCorrect(r, image, 0, data);
}

TEST(Crilayla, InPlaceAtTheEndOfTheBuffer) {
  // Random bytes come out first and leave room; the short run at the start then fits.
  {
    const Bytes data = Concat({Prefix(), Bytes(400, 0), RandomBytes(2000, 7)});
    Bytes image;
    ASSERT_TRUE(CrilaylaCompress(data.data(), data.size(), &image));
    const InPlaceResult r = DecodeInPlace(image, data.size(), data.size() - image.size());
    ASSERT_EQ(r.result, int64_t(data.size()));
    EXPECT_EQ(r.buffer, data);
  }
  // A long run at the end would be written over the whole stream before it is read.
  const Bytes data = Concat({RandomBytes(4000, 8), Bytes(60000, 0)});
  Bytes image;
  ASSERT_TRUE(CrilaylaCompress(data.data(), data.size(), &image));
  const size_t offset = data.size() - image.size();
  const InPlaceResult r = DecodeInPlace(image, data.size(), offset);
  EXPECT_EQ(r.result, 0);
  // Fails at the run's copy: the random bytes' stream is still as it was.
  const size_t unread_end = image.size() - kLaylaPrefixSize - 300;
  EXPECT_TRUE(std::equal(image.begin(), image.begin() + ptrdiff_t(unread_end), r.buffer.begin() + ptrdiff_t(offset)));
  ExpectWrittenBytesCorrect(r, image, offset, data);
}

TEST(CrilaylaCompress, RoundTrips) {
  Bytes runs;
  std::mt19937 random(9);
  while (runs.size() < 200000) runs.insert(runs.end(), random() % 3000, uint8_t(random() % 3 == 0 ? random() : 0));
  Bytes mixed;
  for (int i = 0; mixed.size() < (1u << 20); ++i) {
    const Bytes part = i % 4 == 0   ? TextLike(30000, i)
                       : i % 4 == 1 ? RandomBytes(9000, i)
                       : i % 4 == 2 ? Bytes(20000, uint8_t(i))
                                    : Concat({TextLike(500, i), RandomBytes(700, i), TextLike(500, i)});
    mixed.insert(mixed.end(), part.begin(), part.end());
  }
  struct Case {
    const char* name;
    Bytes data;
    bool compresses;
  };
  const Case cases[] = {
      {"empty", {}, false},
      {"one byte", {7}, false},
      {"256 bytes", Bytes(256, 0), false},
      {"274 bytes", Bytes(274, 0), false},
      {"300 zeros", Bytes(300, 0), true},
      {"random", RandomBytes(100000, 10), false},
      {"text", TextLike(200000, 11), true},
      {"zero runs", runs, true},
      {"one long zero run", Bytes(300000, 0), true},
      {"period two",
       Concat({Prefix(),
               [] {
                 Bytes b(10000);
                 for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i & 1);
                 return b;
               }()}),
       true},
      {"repeat at the farthest distance", Concat({RandomBytes(8194, 12), RandomBytes(8194, 12)}), true},
      {"repeat just beyond it", Concat({RandomBytes(8195, 13), RandomBytes(8195, 13)}), false},
      {"1 MB mixed", mixed, true},
  };
  CriFsDecodeDevice device;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes image = {1, 2, 3};
    ASSERT_EQ(CrilaylaCompress(c.data.data(), c.data.size(), &image), c.compresses);
    if (!c.compresses) {
      EXPECT_TRUE(image.empty());
      continue;
    }
    EXPECT_LT(image.size(), c.data.size());
    Bytes out(c.data.size());
    ASSERT_EQ(CriFsDecodeCompressed(&device, 0, image.data(), int64_t(image.size()), out.data(), int64_t(out.size())),
              int64_t(c.data.size()));
    EXPECT_EQ(out, c.data);
    uint32_t decoded_part = 0, stream_size = 0;
    ASSERT_TRUE(LaylaHeaderInfo(image.data(), int64_t(image.size()), &decoded_part, &stream_size));
    EXPECT_EQ(decoded_part, c.data.size() - 256);
    EXPECT_EQ(stream_size, image.size() - 272);

    const InPlaceResult r = DecodeInPlace(image, c.data.size(), 0);
    ASSERT_EQ(r.result, int64_t(c.data.size()));
    EXPECT_EQ(r.buffer, c.data);
  }
}

// Streams of random tokens (literal runs of 0 to 9, references of every length
// form and of short and far distances) against a byte-by-byte model of the
// format; the small sizes put runs and copies right at the output's start.
TEST(Crilayla, RandomTokenStreamsMatchAByteByByteModel) {
  for (uint32_t seed = 0; seed < 300; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const size_t target = seed % 3 == 0 ? 3 + random() % 40 : 100 + random() % 4000;
    StreamBuilder builder;
    Bytes produced;  // in decoding order: produced[i] is the i-th byte from the end
    while (produced.size() < target) {
      for (uint32_t run = random() % 10; run > 0 && produced.size() < target; --run) {
        const uint8_t byte = uint8_t(random());
        builder.Literal(byte);
        produced.push_back(byte);
      }
      const size_t room = target - produced.size();
      if (produced.size() < 3 || room < 3) continue;
      const uint32_t far = uint32_t(std::min<size_t>(produced.size() - 3, 8191));
      const uint32_t d = random() % 2 == 0 ? random() % std::min<uint32_t>(far + 1, 40) : random() % (far + 1);
      // Lengths of each form, cut to what is left to produce.
      const uint32_t forms[4] = {uint32_t(random() % 3), uint32_t(3 + random() % 7), uint32_t(10 + random() % 31),
                                 uint32_t(41 + random() % 700)};
      const uint32_t length = std::min<uint32_t>(forms[random() % 4], uint32_t(room - 3));
      builder.Reference(d);
      if (length < 3) {
        builder.Bits(length, 2);
      } else if (length < 10) {
        builder.Bits(3, 2).Bits(length - 3, 3);
      } else if (length < 41) {
        builder.Bits(3, 2).Bits(7, 3).Bits(length - 10, 5);
      } else {
        builder.Bits(3, 2).Bits(7, 3).Bits(31, 5);
        uint32_t rest = length - 41;
        for (; rest >= 255; rest -= 255) builder.Bits(255, 8);
        builder.Bits(rest, 8);
      }
      for (uint32_t k = 0; k < 3 + length; ++k) produced.push_back(produced[produced.size() - (d + 3)]);
    }
    Bytes expected = Prefix();
    expected.insert(expected.end(), produced.rbegin(), produced.rend());
    Bytes out;
    ASSERT_EQ(DecodeTo(builder.Image(uint32_t(produced.size()), Prefix()), int64_t(expected.size()), &out),
              int64_t(expected.size()));
    EXPECT_EQ(out, expected);
  }
}

}  // namespace
