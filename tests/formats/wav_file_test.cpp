#include "formats/wav_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "format_test_support.h"
#include "support/wav_fixture.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace wav_file_test {

namespace {

using Bytes = std::vector<uint8_t>;
using namespace wav_fixture;

TEST(WavFileTest, ReadsEachSampleFormat) {
  struct Case {
    const char* name;
    Bytes fmt;
    Bytes data;
    WavSampleFormat format;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {"pcm8", Fmt(1, 1, 8000, 8), Bytes{0, 64, 128, 255}, WavSampleFormat::kPcm8,
       {-1.0f, -0.5f, 0.0f, 127.0f / 128.0f}},
      {"pcm16", Fmt(1, 2, 44100, 16), Le({-32768, 32767, 0, -16384}, 2), WavSampleFormat::kPcm16,
       {-1.0f, 32767.0f / 32768.0f, 0.0f, -0.5f}},
      {"pcm24", Fmt(1, 1, 48000, 24), Le({-8388608, 8388607, 4194304, -1}, 3), WavSampleFormat::kPcm24,
       {-1.0f, 8388607.0f / 8388608.0f, 0.5f, -1.0f / 8388608.0f}},
      {"pcm32", Fmt(1, 2, 48000, 32), Le({INT32_MIN, 1 << 30, 0, -(1 << 29)}, 4), WavSampleFormat::kPcm32,
       {-1.0f, 0.5f, 0.0f, -0.25f}},
      {"float", Fmt(3, 1, 22050, 32), WavFloats({0.25f, -1.5f, 2.0f, 0.0f}), WavSampleFormat::kFloat32,
       {0.25f, -1.5f, 2.0f, 0.0f}},
      {"extensible pcm16", FmtExtensible(1, 2, 44100, 16), Le({100, -100, 32767, -32768}, 2), WavSampleFormat::kPcm16,
       {100.0f / 32768.0f, -100.0f / 32768.0f, 32767.0f / 32768.0f, -1.0f}},
      {"extensible float", FmtExtensible(3, 4, 96000, 32), WavFloats({0.1f, 0.2f, -0.3f, 0.4f}),
       WavSampleFormat::kFloat32, {0.1f, 0.2f, -0.3f, 0.4f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = Riff({c.fmt, Data(c.data)});
    WavFile wav;
    std::string error;
    ASSERT_EQ(wav.Read(file.data(), file.size(), &error), WavResult::kOk) << error;
    EXPECT_EQ(wav.format, c.format);
    EXPECT_EQ(wav.samples, c.expected);
    EXPECT_EQ(wav.FrameCount(), int64_t(c.expected.size()) / wav.channels);
  }
}

TEST(WavFileTest, WalksOtherChunksPaddingAndOrder) {
  // An odd-sized chunk with its pad byte, the data before "fmt ", and a RIFF size
  // as streaming writers leave it.
  const Bytes samples = Le({1, 2, 3, 4, 5, 6}, 2);
  const Bytes list = Chunk("LIST", Bytes{'I', 'N', 'F', 'O', 'x'});
  for (int64_t riff_size : {int64_t(-1), int64_t(0xFFFFFFFF), int64_t(0)}) {
    SCOPED_TRACE(riff_size);
    const Bytes file = Riff({list, Data(samples), Fmt(1, 3, 8000, 16)}, riff_size);
    WavFile wav;
    ASSERT_EQ(wav.Read(file.data(), file.size()), WavResult::kOk);
    EXPECT_EQ(wav.channels, 3);
    EXPECT_EQ(wav.sample_rate, 8000);
    ASSERT_EQ(wav.FrameCount(), 2);
    EXPECT_EQ(wav.samples[5], 6.0f / 32768.0f);
  }
  // Bytes after the RIFF size are not looked at.
  Bytes file = Riff({Fmt(1, 1, 8000, 16), Data(Le({7}, 2))});
  file.insert(file.end(), {'j', 'u', 'n', 'k', 0xFF, 0xFF, 0xFF, 0x7F});
  WavFile wav;
  ASSERT_EQ(wav.Read(file.data(), file.size()), WavResult::kOk);
  EXPECT_EQ(wav.FrameCount(), 1);
  // A partial last frame (3 bytes of 2-channel 16-bit) is left out.
  const Bytes partial = Riff({Fmt(1, 2, 8000, 16), Data(Bytes{1, 0, 2, 0, 3, 0, 4})});
  ASSERT_EQ(wav.Read(partial.data(), partial.size()), WavResult::kOk);
  EXPECT_EQ(wav.FrameCount(), 1);
}

TEST(WavFileTest, RefusesBadFilesCleanly) {
  const Bytes pcm = Le({1, 2, 3, 4}, 2);
  struct Case {
    const char* name;
    Bytes file;
    WavResult result;
  };
  Bytes not_wave = Riff({Fmt(1, 1, 8000, 16), Data(pcm)});
  not_wave[8] = 'X';
  const Case cases[] = {
      {"empty", Bytes{}, WavResult::kNotWave},
      {"not wave", not_wave, WavResult::kNotWave},
      {"no fmt", Riff({Data(pcm)}), WavResult::kNotWave},
      {"no data", Riff({Fmt(1, 1, 8000, 16)}), WavResult::kTruncated},
      {"data past the end", Riff({Fmt(1, 1, 8000, 16), Data(pcm, 100)}), WavResult::kTruncated},
      {"data size 0xFFFFFFFF", Riff({Fmt(1, 1, 8000, 16), Data(pcm, 0xFFFFFFFF)}), WavResult::kTruncated},
      {"fmt past the end", Riff({Chunk("fmt ", Bytes(16), 1000)}), WavResult::kTruncated},
      {"short fmt", Riff({Chunk("fmt ", Bytes(14)), Data(pcm)}), WavResult::kBadFormat},
      {"block align", Riff({Fmt(1, 2, 8000, 16, 2), Data(pcm)}), WavResult::kBadFormat},
      {"zero channels", Riff({Fmt(1, 0, 8000, 16, 0), Data(pcm)}), WavResult::kBadFormat},
      {"zero rate", Riff({Fmt(1, 1, 0, 16), Data(pcm)}), WavResult::kBadFormat},
      {"nine channels", Riff({Fmt(1, 9, 8000, 16), Data(Bytes(18))}), WavResult::kUnsupported},
      {"adpcm", Riff({Fmt(2, 1, 8000, 4, 256), Data(pcm)}), WavResult::kUnsupported},
      {"12-bit", Riff({Fmt(1, 1, 8000, 12, 2), Data(pcm)}), WavResult::kUnsupported},
      {"64-bit float", Riff({Fmt(3, 1, 8000, 64), Data(Bytes(16))}), WavResult::kUnsupported},
      {"16-bit float", Riff({Fmt(3, 1, 8000, 16), Data(pcm)}), WavResult::kUnsupported},
      {"extensible other guid", Riff({FmtExtensible(1, 1, 8000, 16, 0x55), Data(pcm)}), WavResult::kUnsupported},
      {"extensible short", Riff({Fmt(0xFFFE, 1, 8000, 16), Data(pcm)}), WavResult::kBadFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WavFile wav;
    wav.channels = 5;
    wav.samples.assign(3, 1.0f);
    std::string error;
    EXPECT_EQ(wav.Read(c.file.data(), c.file.size(), &error), c.result);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(wav.samples.empty());
    EXPECT_EQ(wav.channels, 0);
  }
}

TEST(WavFileTest, EveryCutOfAFileIsRefused) {
  std::vector<float> samples(301 * 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = std::sin(float(i) * 0.1f) * 0.5f;
  Bytes file;
  ASSERT_TRUE(WavWrite(samples.data(), 301, 2, 32000, WavSampleFormat::kPcm16, &file));
  for (size_t cut = 0; cut < file.size(); ++cut) {
    WavFile wav;
    EXPECT_NE(wav.Read(file.data(), cut), WavResult::kOk) << cut;
  }
}

TEST(WavFileTest, WriteReadRoundTrip) {
  for (int32_t channels : {1, 2, 5, 8}) {
    const int64_t frames = 257;
    std::vector<float> samples(size_t(frames * channels));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = std::sin(float(i) * 0.37f) * 0.9f;
    for (WavSampleFormat format : {WavSampleFormat::kPcm16, WavSampleFormat::kFloat32}) {
      SCOPED_TRACE(testing::Message() << channels << " channels, format " << int(format));
      Bytes file;
      ASSERT_TRUE(WavWrite(samples.data(), frames, channels, 44100, format, &file));
      WavFile wav;
      ASSERT_EQ(wav.Read(file.data(), file.size()), WavResult::kOk);
      EXPECT_EQ(wav.channels, channels);
      EXPECT_EQ(wav.sample_rate, 44100);
      EXPECT_EQ(wav.format, format);
      ASSERT_EQ(wav.samples.size(), samples.size());
      for (size_t i = 0; i < samples.size(); ++i) {
        const float expected = format == WavSampleFormat::kFloat32 ? samples[i] : WavFloatToInt16(samples[i]) / 32768.0f;
        ASSERT_EQ(wav.samples[i], expected) << i;
      }
      // 16-bit samples survive a second trip bit for bit.
      std::vector<int16_t> ints;
      ASSERT_TRUE(wav.ToInt16(&ints));
      Bytes again;
      ASSERT_TRUE(WavWriteInt16(ints.data(), frames, channels, 44100, &again));
      if (format == WavSampleFormat::kPcm16) {
        EXPECT_EQ(again, file);
      }
    }
  }
}

// The header parsed from the file's first bytes, then the samples converted
// piece by piece, read as WavFile::Read reads the whole file: with the file's
// size known (a regular file) and unknown (a pipe). The start is given in
// growing prefixes until the chunks before the samples are in.
TEST(WavFileTest, HeaderAndPiecesReadAsTheWholeFile) {
  const Bytes samples = Le({1, -2, 3, -4, 5, -6, 7, -8, 9, -10, 11, -12}, 2);
  const Bytes list = Chunk("LIST", Bytes(301, 'i'));
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"canonical", Riff({Fmt(1, 2, 8000, 16), Data(samples)})},
      {"a long chunk first", Riff({list, Fmt(1, 3, 8000, 16), Data(samples)})},
      {"samples before fmt", Riff({Data(samples), list, Fmt(1, 2, 8000, 16)})},
      {"streaming RIFF size", Riff({Fmt(1, 2, 8000, 16), Data(samples)}, 0xFFFFFFFF)},
      {"24-bit", Riff({Fmt(1, 1, 8000, 24), Data(Le({1, -2, 3, 0x7FFFFF}, 3))})},
  };
  for (const auto& c : cases) {
    for (bool sized : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.name << (sized ? ", sized" : ", a stream"));
      WavFile whole;
      ASSERT_EQ(whole.Read(c.file.data(), c.file.size()), WavResult::kOk);
      WavHeader header;
      WavResult result = WavResult::kNeedMoreData;
      size_t given = 0;
      while (result == WavResult::kNeedMoreData && given < c.file.size()) {
        given = std::min(c.file.size(), given + 7);
        result = WavParseHeader(c.file.data(), given, sized ? c.file.size() : kWavUnknownSize, &header);
      }
      ASSERT_EQ(result, WavResult::kOk);
      EXPECT_EQ(header.channels, whole.channels);
      EXPECT_EQ(header.sample_rate, whole.sample_rate);
      EXPECT_EQ(header.format, whole.format);
      ASSERT_EQ(header.frames, whole.FrameCount());
      ASSERT_LE(header.data_offset + uint64_t(header.frames) * uint64_t(header.block_align), c.file.size());
      std::vector<float> pieces(size_t(header.frames) * size_t(header.channels));
      for (int64_t frame = 0; frame < header.frames; ++frame) {
        WavConvertSamples(c.file.data() + header.data_offset + uint64_t(frame) * uint64_t(header.block_align),
                          size_t(header.channels), header.format, pieces.data() + frame * header.channels);
      }
      EXPECT_EQ(pieces, whole.samples);
    }
  }
  // Short of its "fmt " chunk, a stream asks for more; a file of that size is cut.
  const Bytes file = Riff({list, Fmt(1, 1, 8000, 16), Data(samples)});
  WavHeader header;
  EXPECT_EQ(WavParseHeader(file.data(), 100, kWavUnknownSize, &header), WavResult::kNeedMoreData);
  EXPECT_EQ(WavParseHeader(file.data(), 100, 100, &header), WavResult::kTruncated);
  EXPECT_EQ(WavParseHeader(file.data(), 6, kWavUnknownSize, &header), WavResult::kNeedMoreData);
  // A stream's samples are taken at the "data" chunk's word; a file's must be there.
  const Bytes claimed = Riff({Fmt(1, 1, 8000, 16), Data(samples, 0xFFFFFFFF)}, 0xFFFFFFFF);
  ASSERT_EQ(WavParseHeader(claimed.data(), claimed.size(), kWavUnknownSize, &header), WavResult::kOk);
  EXPECT_EQ(header.frames, int64_t(0xFFFFFFFF / 2));
  EXPECT_EQ(WavParseHeader(claimed.data(), claimed.size(), claimed.size(), &header), WavResult::kTruncated);
  // Not a WAV file is known from its first bytes.
  EXPECT_EQ(WavParseHeader(reinterpret_cast<const uint8_t*>("OggS"), 4, kWavUnknownSize, &header),
            WavResult::kNotWave);
}

// The header and the samples written in pieces make the file WavWrite makes.
TEST(WavFileTest, WrittenInPiecesAsWhole) {
  std::vector<float> samples(3 * 301);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = std::sin(float(i) * 0.21f) * 1.2f;
  for (WavSampleFormat format : {WavSampleFormat::kPcm16, WavSampleFormat::kFloat32}) {
    SCOPED_TRACE(int(format));
    Bytes whole;
    ASSERT_TRUE(WavWrite(samples.data(), 301, 3, 22050, format, &whole));
    Bytes pieces;
    ASSERT_TRUE(WavWriteHeader(301, 3, 22050, format, &pieces));
    ASSERT_EQ(pieces.size(), 44u);
    const size_t width = format == WavSampleFormat::kPcm16 ? 2 : 4;
    for (size_t at = 0; at < samples.size(); at += 100) {
      const size_t n = std::min<size_t>(100, samples.size() - at);
      const size_t size = pieces.size();
      pieces.resize(size + n * width);
      WavStoreSamples(samples.data() + at, n, format, pieces.data() + size);
    }
    EXPECT_EQ(pieces, whole);
  }
  Bytes out;
  EXPECT_FALSE(WavWriteHeader(1, 1, 8000, WavSampleFormat::kPcm24, &out));
  EXPECT_FALSE(WavWriteHeader(1, 0, 8000, WavSampleFormat::kPcm16, &out));
}

TEST(WavFileTest, WriteRefusesWhatItCannotWrite) {
  const float samples[4] = {};
  Bytes out = {1, 2, 3};
  EXPECT_FALSE(WavWrite(samples, 1, 0, 8000, WavSampleFormat::kPcm16, &out));
  EXPECT_FALSE(WavWrite(samples, 1, 9, 8000, WavSampleFormat::kPcm16, &out));
  EXPECT_FALSE(WavWrite(samples, 1, 1, 0, WavSampleFormat::kFloat32, &out));
  EXPECT_FALSE(WavWrite(samples, -1, 1, 8000, WavSampleFormat::kPcm16, &out));
  EXPECT_FALSE(WavWrite(samples, 1, 1, 8000, WavSampleFormat::kPcm24, &out));
  EXPECT_FALSE(WavWrite(samples, int64_t(1) << 31, 2, 8000, WavSampleFormat::kPcm16, &out));
  EXPECT_TRUE(out.empty());
  // No samples is a valid, empty file.
  ASSERT_TRUE(WavWrite(nullptr, 0, 1, 8000, WavSampleFormat::kPcm16, &out));
  WavFile wav;
  ASSERT_EQ(wav.Read(out.data(), out.size()), WavResult::kOk);
  EXPECT_EQ(wav.FrameCount(), 0);
}

TEST(WavFileTest, FloatToInt16RoundsAndClamps) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float in;
    int16_t out;
  } cases[] = {{0.0f, 0},        {1.0f, 32767},      {-1.0f, -32768}, {2.5f, 32767},   {-7.0f, -32768},
               {0.5f, 16384},    {-0.5f, -16384},    {nan, 0},        {inf, 32767},    {-inf, -32768},
               {1.4f / 32768, 1}, {-1.6f / 32768, -2}};
  for (const auto& c : cases) EXPECT_EQ(WavFloatToInt16(c.in), c.out) << c.in;
}

#ifdef Q7_TEST_DATA_DIR
TEST(WavFileTest, ReadsTheSpeechSample) {
  const std::string path = std::string(Q7_TEST_DATA_DIR) + "/speech_22050.wav";
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr) << path;
  Bytes bytes;
  uint8_t buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  std::fclose(file);
  WavFile wav;
  ASSERT_EQ(wav.Read(bytes.data(), bytes.size()), WavResult::kOk);
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.sample_rate, 22050);
  EXPECT_EQ(wav.format, WavSampleFormat::kPcm16);
  EXPECT_GT(wav.FrameCount(), 22050);
}
#endif

}  // namespace

}  // namespace wav_file_test
