// The texture writer and our block encoder: records, level sizes, and what
// the encoded blocks decode to.
#include "writers/srd_texture_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "writers/bc_encoder.h"
#include "kernel/resource_block.h"
#include "platform/bc_decoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(SrdTextureWriterTest, RecordAndLevelsAsTheReaderExpectsThem) {
  SrdTexture t;
  t.name = "t";
  t.format_code = kSrdTextureCodeBc1;
  t.flags = kSrdTextureFlagSrgb | 0x81;  // bit 7 is not written
  t.width = 30;
  t.height = 12;
  t.mip_count = 3;
  // Rounded to 32x12: 8x3, 4x2 and 2x1 blocks of 8 bytes.
  for (size_t size : {192u, 64u, 16u}) t.levels.push_back(Bytes(size, uint8_t(size)));
  SrdWriterOptions options;
  options.header_block = false;
  SrdWriter writer(options);
  std::string error;
  ASSERT_TRUE(AddSrdTexture(&writer, t, &error)) << error;
  SrdImages images;
  ASSERT_TRUE(writer.Finish(&images, &error)) << error;
  ASSERT_GE(images.srd.size(), 48u);
  const uint8_t* block = images.srd.data() + 16;  // after "$CFH"
  EXPECT_TRUE(Kt2ResourceBlock::HasTag(block, kKt2TagTexture));
  ASSERT_EQ(Kt2ResourceBlock::GetDataSize(block), 16u);
  const uint8_t* r = block + 16;
  const uint8_t expected[16] = {0, 0, 0, 0, 0x11, 0, 30, 0, 12, 0, 64, 0, kSrdTextureCodeBc1, 3, 0, 0};
  EXPECT_EQ(Bytes(r, r + 16), Bytes(expected, expected + 16));
  // The levels lie in ".srdv", 128-byte aligned.
  ASSERT_EQ(images.srdv.size(), 256u + 128u + 16u);
  EXPECT_EQ(images.srdv[0], 192);
  EXPECT_EQ(images.srdv[256], 64);
  EXPECT_EQ(images.srdv[384], 16);
}

TEST(SrdTextureWriterTest, RefusesWhatTheReaderWouldNot) {
  struct Case {
    const char* what;
    uint8_t code;
    uint8_t flags;
    size_t level_size;
    size_t levels;
    bool ok;
  } cases[] = {
      {"RGBA8", kSrdTextureCodeRgba8, 0, 64, 1, true},
      {"code 25", 25, 0, 64, 1, false},
      {"code 26", 26, 0, 64, 1, false},
      {"code 29", 29, 0, 64, 1, false},
      {"a short level", kSrdTextureCodeRgba8, 0, 63, 1, false},
      {"a cube missing faces", kSrdTextureCodeRgba8, kSrdTextureFlagCube, 64, 1, false},
      {"a cube", kSrdTextureCodeRgba8, kSrdTextureFlagCube, 64, 6, true},
      {"code 23: 2 bits per pixel in blocks", 23, 0, 4, 1, true},
  };
  for (const Case& c : cases) {
    SrdTexture t;
    t.format_code = c.code;
    t.flags = c.flags;
    t.width = t.height = 4;
    t.levels.assign(c.levels, Bytes(c.level_size, 0));
    SrdWriter writer;
    std::string error;
    EXPECT_EQ(AddSrdTexture(&writer, t, &error), c.ok) << c.what << ": " << error;
  }
  SrdTextureCodeInfo info{};
  for (uint32_t code = 0; code < 256; ++code)
    EXPECT_EQ(GetSrdTextureCodeInfo(code, &info), code <= 24 || code == 27 || code == 28) << code;
}

TEST(SrdTextureWriterTest, BuildsEveryLevelFromRgba) {
  Bytes rgba(6 * 3 * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 9);
  SrdTexture t;
  std::string error;
  ASSERT_TRUE(BuildSrdTexture("img", rgba.data(), 6, 3, SrdTextureEncoding::kBgra8, true, &t, &error)) << error;
  EXPECT_EQ(t.format_code, kSrdTextureCodeBgra8);
  ASSERT_EQ(t.mip_count, 3);  // 6x3, 3x1, 1x1
  ASSERT_EQ(t.levels.size(), 3u);
  EXPECT_EQ(t.levels[0].size(), 72u);
  EXPECT_EQ(t.levels[1].size(), 12u);
  EXPECT_EQ(t.levels[2].size(), 4u);
  EXPECT_EQ(t.levels[0][0], rgba[2]);  // blue first
  EXPECT_EQ(t.levels[0][2], rgba[0]);

  // Block encodings pad to whole blocks first: 6x3 becomes 8x4 with levels 8x4, 4x2, 2x1, 1x1.
  ASSERT_TRUE(BuildSrdTexture("img", rgba.data(), 6, 3, SrdTextureEncoding::kBc3, true, &t, &error)) << error;
  EXPECT_EQ(t.width, 6);
  ASSERT_EQ(t.mip_count, 4);
  EXPECT_EQ(t.levels[0].size(), 32u);
  EXPECT_EQ(t.levels[3].size(), 16u);
  EXPECT_FALSE(BuildSrdTexture("img", rgba.data(), 0, 3, SrdTextureEncoding::kRgba8, false, &t, &error));
}

// Decodes one encoded block and returns the largest channel error.
int RoundTripError(BcEncoding encoding, const uint8_t pixels[64], uint8_t decoded[64]) {
  uint8_t block[16];
  if (encoding == BcEncoding::kBc1) {
    EncodeBc1Block(pixels, block);
    platform::DecodeBlock(platform::GpuFormat::kBc1Unorm, block, decoded);
  } else {
    EncodeBc3Block(pixels, block);
    platform::DecodeBlock(platform::GpuFormat::kBc3Unorm, block, decoded);
  }
  int worst = 0;
  for (int i = 0; i < 64; ++i) worst = std::max(worst, std::abs(int(decoded[i]) - int(pixels[i])));
  return worst;
}

TEST(BcEncoderTest, BlocksDecodeCloseToTheirPixels) {
  uint8_t pixels[64], decoded[64];
  // A colour that 5:6:5 holds exactly comes back exactly.
  for (int i = 0; i < 16; ++i)
    pixels[i * 4] = 255, pixels[i * 4 + 1] = 130, pixels[i * 4 + 2] = 0, pixels[i * 4 + 3] = 255;
  EXPECT_EQ(RoundTripError(BcEncoding::kBc1, pixels, decoded), 0);
  // A ramp between two colours lands within the palette's steps.
  for (int i = 0; i < 16; ++i) {
    pixels[i * 4] = uint8_t(i * 17), pixels[i * 4 + 1] = uint8_t(255 - i * 17), pixels[i * 4 + 2] = 64;
    pixels[i * 4 + 3] = uint8_t(i * 17);
  }
  EXPECT_LE(RoundTripError(BcEncoding::kBc3, pixels, decoded), 48);
  // BC3 alpha with the eight-value mode: within half a step of a 255 range.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(decoded[i * 4 + 3], pixels[i * 4 + 3], 19) << i;
  // BC1 keeps alpha as one bit: transparent pixels decode as transparent black.
  pixels[3] = 0;
  pixels[7] = 127;
  pixels[11] = 128;
  RoundTripError(BcEncoding::kBc1, pixels, decoded);
  EXPECT_EQ(decoded[3], 0);
  EXPECT_EQ(decoded[7], 0);
  EXPECT_EQ(decoded[11], 255);
  EXPECT_EQ(decoded[0], 0);
}

TEST(BcEncoderTest, ImagesEncodeBlockByBlock) {
  // 5x3: 2x1 blocks, the edge repeated into the padding.
  Bytes rgba(5 * 3 * 4, 0);
  for (size_t p = 0; p < 15; ++p) rgba[p * 4] = p % 5 == 4 ? 255 : 0, rgba[p * 4 + 3] = 255;
  Bytes blocks = EncodeBlockCompressed(BcEncoding::kBc1, rgba.data(), 5, 3, 20);
  ASSERT_EQ(blocks.size(), 16u);
  uint8_t decoded[64];
  platform::DecodeBlock(platform::GpuFormat::kBc1Unorm, blocks.data() + 8, decoded);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(decoded[i * 4], 255) << i;  // the second block is all column 4
  platform::DecodeBlock(platform::GpuFormat::kBc1Unorm, blocks.data(), decoded);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(decoded[i * 4], 0) << i;
}

}  // namespace
