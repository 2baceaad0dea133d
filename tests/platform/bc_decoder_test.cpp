// Block decoding on the CPU (devices without block-compressed formats): blocks
// built here by hand from the formats' layouts.
#include "platform/bc_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace platform {
namespace {

using Pixel = std::array<uint8_t, 4>;

Pixel At(const uint8_t out[64], int i) { return {out[i * 4], out[i * 4 + 1], out[i * 4 + 2], out[i * 4 + 3]}; }

// A BC1-style colour half: end points and the 2-bit index of each pixel.
void ColorHalf(uint16_t c0, uint16_t c1, const int indices[16], uint8_t* out) {
  out[0] = uint8_t(c0), out[1] = uint8_t(c0 >> 8), out[2] = uint8_t(c1), out[3] = uint8_t(c1 >> 8);
  uint32_t bits = 0;
  for (int i = 0; i < 16; ++i) bits |= uint32_t(indices[i]) << (2 * i);
  for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(bits >> (8 * i));
}

// A BC4-style channel block: end points and the 3-bit index of each pixel.
void ChannelBlock(uint8_t a0, uint8_t a1, const int indices[16], uint8_t* out) {
  out[0] = a0, out[1] = a1;
  uint64_t bits = 0;
  for (int i = 0; i < 16; ++i) bits |= uint64_t(indices[i]) << (3 * i);
  for (int i = 0; i < 6; ++i) out[2 + i] = uint8_t(bits >> (8 * i));
}

constexpr int kRamp4[16] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
constexpr int kRamp8[16] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7};

TEST(BcDecoderTest, Bc1ColourModes) {
  uint8_t block[8], out[64];
  // c0 > c1: four colours, two of them thirds between red and blue.
  ColorHalf(0xF800, 0x001F, kRamp4, block);
  ASSERT_TRUE(DecodeBlock(GpuFormat::kBc1Unorm, block, out));
  EXPECT_EQ(At(out, 0), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(At(out, 1), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(At(out, 2), (Pixel{170, 0, 85, 255}));
  EXPECT_EQ(At(out, 3), (Pixel{85, 0, 170, 255}));
  // c0 <= c1: three colours and transparent black.
  ColorHalf(0x001F, 0xF800, kRamp4, block);
  ASSERT_TRUE(DecodeBlock(GpuFormat::kBc1UnormSrgb, block, out));
  EXPECT_EQ(At(out, 2), (Pixel{127, 0, 127, 255}));
  EXPECT_EQ(At(out, 3), (Pixel{0, 0, 0, 0}));
}

TEST(BcDecoderTest, AlphaAndChannelBlocks) {
  uint8_t out[64];
  // BC2: explicit 4-bit alpha, pixel i = i.
  uint8_t bc2[16];
  for (int i = 0; i < 8; ++i) bc2[i] = uint8_t((2 * i) | ((2 * i + 1) << 4));
  ColorHalf(0xFFFF, 0x0000, kRamp4, bc2 + 8);
  ASSERT_TRUE(DecodeBlock(GpuFormat::kBc2Unorm, bc2, out));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i * 4 + 3], i * 17) << i;
  EXPECT_EQ(At(out, 0), (Pixel{255, 255, 255, 0}));

  // BC3 alpha, eight-value mode (a0 > a1) and six-value mode with 0 and 255.
  uint8_t bc3[16];
  ChannelBlock(210, 0, kRamp8, bc3);
  ColorHalf(0x001F, 0xF800, kRamp4, bc3 + 8);  // BC3 colour is always four-colour
  ASSERT_TRUE(DecodeBlock(GpuFormat::kBc3Unorm, bc3, out));
  const int eight[8] = {210, 0, 180, 150, 120, 90, 60, 30};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i * 4 + 3], eight[i]) << i;
  // Two thirds of the way to red: the three-colour mode (and its transparent entry) never applies.
  EXPECT_EQ(At(out, 3)[0], 170);
  EXPECT_EQ(At(out, 3)[2], 85);
  ChannelBlock(0, 200, kRamp8, bc3);
  ASSERT_TRUE(DecodeBlock(GpuFormat::kBc3Unorm, bc3, out));
  const int six[8] = {0, 200, 40, 80, 120, 160, 0, 255};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i * 4 + 3], six[i]) << i;

  // BC4 fills red; BC5 red and green; the rest as sampling gives them.
  uint8_t bc5[16];
  ChannelBlock(210, 0, kRamp8, bc5);
  ChannelBlock(0, 200, kRamp8, bc5 + 8);
  ASSERT_TRUE(DecodeBlock(GpuFormat::kBc4Unorm, bc5, out));
  EXPECT_EQ(At(out, 2), (Pixel{180, 0, 0, 255}));
  ASSERT_TRUE(DecodeBlock(GpuFormat::kBc5Unorm, bc5, out));
  EXPECT_EQ(At(out, 2), (Pixel{180, 40, 0, 255}));
  EXPECT_EQ(At(out, 7), (Pixel{30, 255, 0, 255}));
}

TEST(BcDecoderTest, WholeLevelsCutBlocksAtTheEdge) {
  // A 6x5 level: 2x2 blocks, each a single colour (index 0 everywhere).
  const int zeros[16] = {};
  const uint16_t colors[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
  std::vector<uint8_t> blocks(4 * 8);
  for (int b = 0; b < 4; ++b) ColorHalf(colors[b], 0, zeros, &blocks[b * 8]);
  std::vector<uint8_t> rgba(6 * 5 * 4 + 4, 0xEE);  // one guard pixel past the end
  ASSERT_TRUE(DecodeBlockCompressed(GpuFormat::kBc1Unorm, blocks.data(), 16, 6, 5, rgba.data(), 6 * 4));
  EXPECT_EQ(At(&rgba[0], 0), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(At(&rgba[0], 5), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(At(&rgba[0], 4 * 6), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(At(&rgba[0], 4 * 6 + 5), (Pixel{255, 255, 255, 255}));
  EXPECT_EQ(At(&rgba[0], 30), (Pixel{0xEE, 0xEE, 0xEE, 0xEE}));
  // BC7 and plain formats have no decoder.
  EXPECT_FALSE(HasBlockDecoder(GpuFormat::kBc7Unorm));
  EXPECT_FALSE(DecodeBlockCompressed(GpuFormat::kBc7Unorm, blocks.data(), 16, 4, 4, rgba.data(), 16));
  EXPECT_FALSE(HasBlockDecoder(GpuFormat::kRgba8Unorm));
}

}  // namespace
}  // namespace platform
