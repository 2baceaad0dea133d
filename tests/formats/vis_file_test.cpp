// Music visualiser files: the frame the game reads at a playback position
// (the loop, a rate of 0, positions past 32 bits, frames the bytes do not
// hold), the two frame kinds, the tool's whole-file check, and the writer's
// text form and measure.
#include "formats/vis_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "formats/wav_file.h"
#include "writers/vis_writer.h"

namespace {

// A float file whose frame f holds f in bar 0 (stored x 256) and `stored`
// frames of data behind a header claiming `count`.
std::vector<uint8_t> CountingFile(uint32_t count, uint32_t stored, uint32_t loop_start = 0, uint32_t loop_length = 0) {
  VisDocument document;
  document.loop_start = loop_start;
  document.loop_length = loop_length;
  for (uint32_t f = 0; f < stored; ++f) {
    document.values.push_back(float(f) * 256.0f);
    for (int32_t i = 1; i < kVisLevelCount; ++i) document.values.push_back(0.0f);
  }
  std::vector<uint8_t> bytes = VisWrite(document);
  bytes[4] = uint8_t(count);
  bytes[5] = uint8_t(count >> 8);
  bytes[6] = uint8_t(count >> 16);
  bytes[7] = uint8_t(count >> 24);
  return bytes;
}

struct PositionCase {
  const char* what;
  uint32_t count, stored, loop_start, loop_length;
  int64_t samples;
  int32_t rate;
  int64_t frame;  // -1: none
  float bar0;     // what the game reads in bar 0
};

class VisPositionTest : public testing::TestWithParam<PositionCase> {};

TEST_P(VisPositionTest, ReadsTheFrameOfThePosition) {
  const PositionCase& c = GetParam();
  const std::vector<uint8_t> bytes = CountingFile(c.count, c.stored, c.loop_start, c.loop_length);
  VisView view;
  ASSERT_TRUE(view.Open(bytes.data(), bytes.size()));
  EXPECT_EQ(view.FrameAt(c.samples, c.rate), c.frame);
  float levels[kVisLevelCount];
  for (float& level : levels) level = -1.0f;
  EXPECT_EQ(view.LevelsAt(c.samples, c.rate, levels), c.bar0 != 0.0f || (c.frame == 0 && c.stored > 0));
  EXPECT_FLOAT_EQ(levels[0], c.bar0);
  for (int32_t i = 1; i < kVisLevelCount; ++i) EXPECT_EQ(levels[i], 0.0f) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Positions, VisPositionTest,
    testing::Values(
        PositionCase{"start", 200, 200, 0, 0, 0, 44100, 0, 0.0f},
        PositionCase{"one second in", 200, 200, 0, 0, 44100, 44100, 60, 60.0f},
        // Past the loop's end the position wraps: 150000 -> 61800, frame 84.
        PositionCase{"wrapped", 200, 200, 1000, 88200, 150000, 44100, 84, 84.0f},
        PositionCase{"before the loop end", 200, 200, 1000, 88200, 89000, 44100, 121, 121.0f},
        PositionCase{"at the frame count", 100, 100, 0, 0, 100 * 735, 44100, -1, 0.0f},
        PositionCase{"rate 0", 200, 200, 0, 0, 44100, 0, -1, 0.0f},
        PositionCase{"negative rate", 200, 200, 0, 0, 44100, -48000, -1, 0.0f},
        PositionCase{"negative position", 200, 200, 0, 0, -1, 44100, -1, 0.0f},
        // samples x 60 is past 32 bits; with a loop the wrapped frame is read.
        PositionCase{"past 32 bits", 200, 200, 0, 48000, int64_t(1) << 40, 48000, (((int64_t(1) << 40) % 48000) * 60) / 48000,
                     float((((int64_t(1) << 40) % 48000) * 60) / 48000)},
        // The header claims frames the bytes do not hold: they read as zeros.
        PositionCase{"claimed, not stored", 1000, 10, 0, 0, 500 * 800, 48000, 500, 0.0f},
        PositionCase{"last stored", 1000, 10, 0, 0, 9 * 800, 48000, 9, 9.0f},
        PositionCase{"count beyond any file", 0xFFFFFFFFu, 3, 0, 0, int64_t(4000000000) * 800, 48000,
                     4000000000, 0.0f}),
    [](const testing::TestParamInfo<PositionCase>& info) {
      std::string name = info.param.what;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(VisFileTest, DecodesPackedAndFloatFrames) {
  const uint8_t packed[] = {0x3F, 0x00, 0x00, 0x00, 0x00, 0xFC};
  float levels[kVisLevelCount];
  VisDecodePackedFrame(packed, levels);
  const float want[kVisLevelCount] = {0, 0, 0, 1, 1, 0, 0, 0};
  for (int32_t i = 0; i < kVisLevelCount; ++i) EXPECT_EQ(levels[i], want[i]) << i;

  VisDocument document;
  document.values = {256.0f, 128.0f, 64.0f, 0.0f, 512.0f, -256.0f, 1.0f, 32.0f};
  const std::vector<uint8_t> bytes = VisWrite(document);
  VisDecodeFloatFrame(bytes.data() + kVisHeaderSize, levels);
  const float scaled[kVisLevelCount] = {1.0f, 0.5f, 0.25f, 0.0f, 2.0f, -1.0f, 1.0f / 256.0f, 0.125f};
  for (int32_t i = 0; i < kVisLevelCount; ++i) EXPECT_FLOAT_EQ(levels[i], scaled[i]) << i;
}

TEST(VisFileTest, TheToolsCheckRefusesWhatTheGameReadsAsZeros) {
  char error[160] = {};
  VisView view;
  const uint8_t short_header[15] = {};
  EXPECT_FALSE(view.Open(short_header, sizeof(short_header), error, sizeof(error)));
  EXPECT_STREQ(error, "15 bytes, fewer than the 16-byte header");
  EXPECT_FALSE(view.IsOpen());
  float levels[kVisLevelCount];
  EXPECT_FALSE(view.LevelsAt(0, 48000, levels));

  const std::vector<uint8_t> whole = CountingFile(4, 4);
  EXPECT_TRUE(VisCheckFile(whole.data(), whole.size(), error, sizeof(error)));
  const std::vector<uint8_t> cut = CountingFile(5, 4);
  EXPECT_FALSE(VisCheckFile(cut.data(), cut.size(), error, sizeof(error)));
  EXPECT_STREQ(error, "5 frames need 160 bytes of frame data, the file holds 128");
  std::vector<uint8_t> longer = whole;
  longer.push_back(0);
  EXPECT_FALSE(VisCheckFile(longer.data(), longer.size(), error, sizeof(error)));
  EXPECT_STREQ(error, "1 bytes past its 4 frames");
}

TEST(VisWriterTest, TextFormRoundTripsByteForByte) {
  for (const char* text : {"kind float\nloop 1000 88200\nframe 256 0.5 -3 1e-07 bits:7FC00000 bits:7F800000 0 12\n",
                           "kind packed\nframe 63 0 1 2 3 4 5 6\nframe 0 0 0 0 0 0 0 63\n"}) {
    VisDocument document;
    std::string error;
    ASSERT_TRUE(VisFromText(text, &document, &error)) << error;
    const std::vector<uint8_t> bytes = VisWrite(document);
    VisDocument back;
    ASSERT_TRUE(VisFromFile(bytes.data(), bytes.size(), &back, &error)) << error;
    VisDocument again;
    ASSERT_TRUE(VisFromText(VisToText(back), &again, &error)) << error;
    EXPECT_EQ(VisWrite(again), bytes) << text;
  }
}

TEST(VisWriterTest, RefusesBadTextWithTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"frame 0 0 0 0 0 0 0 0\n", "line 1: a frame before \"kind\""},
      {"kind packed\nframe 64 0 0 0 0 0 0 0\n", "line 2: \"64\" is not a whole number 0 to 63"},
      {"kind float\nframe 1 2 3\n", "line 2: a frame holds 8 values"},
      {"kind float\nframe nan 0 0 0 0 0 0 0\n", "line 2: \"nan\" is not a float"},
      {"kind float\nloop 1 4294967296\n", "line 2: \"loop\" takes a start and a length in samples (32-bit), once"},
      {"kind round\n", "line 1: \"kind\" is \"float\" or \"packed\""},
      {"", "no \"kind\" line"},
  };
  for (const Case& c : cases) {
    VisDocument document;
    std::string error;
    EXPECT_FALSE(VisFromText(c.text, &document, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// A sine at the fourth bar's frequency lights that bar most; silence none.
TEST(VisWriterTest, MeasuresASoundIntoFramesOfASixtiethOfASecond) {
  constexpr int32_t kRate = 24000;
  const double frequency = 80.0 * std::pow(8000.0 / 80.0, 3.0 / 7.0);
  WavFile wav;
  wav.channels = 2;
  wav.sample_rate = kRate;
  for (int32_t n = 0; n < kRate; ++n) {  // one second of the tone, then 0.1 s of silence
    const float s = float(0.5 * std::sin(2.0 * 3.14159265358979 * frequency * n / kRate));
    wav.samples.insert(wav.samples.end(), {s, s});
  }
  wav.samples.resize(wav.samples.size() + 2 * kRate / 10, 0.0f);
  for (bool packed : {false, true}) {
    VisDocument document;
    std::string error;
    ASSERT_TRUE(VisMakeFromWav(wav, packed, 0, kRate, &document, &error)) << error;
    EXPECT_EQ(document.FrameCount(), 66u);
    EXPECT_EQ(document.loop_length, uint32_t(kRate));
    const std::vector<uint8_t> bytes = VisWrite(document);
    VisView view;
    ASSERT_TRUE(view.Open(bytes.data(), bytes.size()));
    float levels[kVisLevelCount];
    ASSERT_TRUE(view.ReadFrame(30, levels));
    for (int32_t i = 0; i < kVisLevelCount; ++i) {
      EXPECT_GE(levels[i], 0.0f);
      EXPECT_LE(levels[i], 1.0f);
      if (i != 3) {
        EXPECT_LT(levels[i], levels[3]) << i;
      }
    }
    EXPECT_NEAR(levels[3], 1.0 + 20.0 * std::log10(0.5) / 48.0, 0.03);
    ASSERT_TRUE(view.ReadFrame(65, levels));
    for (int32_t i = 0; i < kVisLevelCount; ++i) EXPECT_EQ(levels[i], 0.0f) << i;
  }
  WavFile empty;
  VisDocument document;
  std::string error;
  EXPECT_FALSE(VisMakeFromWav(empty, false, 0, 0, &document, &error));
}

}  // namespace
