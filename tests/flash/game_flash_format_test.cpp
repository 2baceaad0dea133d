// The flash file's bit reader and its matrix and colour-transform encodings.
#include "formats/game_flash_format.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/flash_file_builder.h"

namespace {

using q7test::FlashBitWriter;
using q7test::FlashColorFields;
using q7test::FlashMatrixFields;

struct BitCase {
  const char* what;
  std::vector<uint8_t> bytes;
  uint32_t start;
  uint32_t count;
  int32_t expected;
};

TEST(FlashBitReader, SignedFieldsTakeTheirSignFromTheirOwnTopBit) {
  const BitCase cases[] = {
      {"101 inside one byte", {0b10100000}, 0, 3, -3},
      {"101 across a byte boundary", {0b00000010, 0b10000000}, 6, 3, -3},
      {"011 positive", {0b01100000}, 0, 3, 3},
      {"one bit set is -1", {0b00010000}, 3, 1, -1},
      {"zero bits read 0", {0xFF}, 5, 0, 0},
      {"16 bits across three bytes", {0x0F, 0xFF, 0xF0}, 4, 16, -1},
      {"17-bit positive spread over three bytes", {0x00, 0x80, 0x00}, 7, 17, 0x8000},
      {"32 bits negative", {0x80, 0x00, 0x00, 0x01}, 0, 32, static_cast<int32_t>(0x80000001u)},
      {"31 bits all set is -1", {0x7F, 0xFF, 0xFF, 0xFF}, 1, 31, -1},
  };
  for (const BitCase& c : cases) {
    uint32_t p = c.start;
    EXPECT_EQ(flash_format::ReadSignedBits(c.bytes.data(), &p, c.count), c.expected) << c.what;
    EXPECT_EQ(p, c.start + c.count) << c.what;
  }
}

TEST(FlashBitReader, ReadsBackWhatTheBitWriterWrote) {
  // Fields of every width at every bit offset, values at both ends of the range.
  FlashBitWriter w;
  std::vector<std::pair<int64_t, uint32_t>> fields;
  for (uint32_t n = 1; n <= 32; ++n) {
    const int64_t low = -(int64_t{1} << (n - 1));
    const int64_t high = (int64_t{1} << (n - 1)) - 1;
    fields.push_back({low, n});
    fields.push_back({high, n});
    fields.push_back({n % 2 ? -1 : 0, n});
  }
  for (const auto& [v, n] : fields) w.Put(v, n);
  const std::vector<uint8_t> bytes = w.Finish();
  uint32_t p = 0;
  for (const auto& [v, n] : fields) ASSERT_EQ(flash_format::ReadSignedBits(bytes.data(), &p, n), v) << n << " bits";
}

struct MatrixCase {
  const char* what;
  FlashMatrixFields fields;
  float m[3][3];
  size_t size;
};

TEST(FlashMatrix, DecodesEachPresenceCombination) {
  const MatrixCase cases[] = {
      {"presence 0: identity, 1 byte", {}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1},
      // 5-bit count + 6-bit value = 11 bits = 2 bytes.
      {"translate y only", {.translate_y = -20}, {{1, 0, 0}, {0, 1, 0}, {0, -1, 1}}, 3},
      {"scale both, translate x",
       {.scale_x = 0x20000, .scale_y = -0x8000, .translate_x = 200},
       {{2, 0, 0}, {0, -0.5f, 0}, {10, 0, 1}},
       0},
      {"rotate-skew both",
       {.skew0 = 0x10000, .skew1 = -0x10000},
       {{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}},
       0},
      {"zero-bit values read 0",
       {.scale_x = 0, .translate_x = 0, .translate_y = 0},
       {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
       3},  // 5 + 5 bits
      {"all six",
       {.scale_x = 0x10000, .scale_y = 0x30000, .skew0 = 5, .skew1 = -7, .translate_x = -1, .translate_y = 1},
       {{1, 5.0f / 65536, 0}, {-7.0f / 65536, 3, 0}, {-0.05f, 0.05f, 1}},
       0},
  };
  for (const MatrixCase& c : cases) {
    const std::vector<uint8_t> bytes = q7test::FlashMatrix(c.fields);
    // Decoding must not read the byte after the encoding.
    std::vector<uint8_t> padded = bytes;
    padded.push_back(0xFF);
    GameFlashMatrix m;
    const size_t used = GameFlashDecodeMatrix(padded.data(), bytes.size(), &m);
    EXPECT_EQ(used, bytes.size()) << c.what;
    if (c.size != 0) {
      EXPECT_EQ(used, c.size) << c.what;
    }
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(m.m[i][j], c.m[i][j]) << c.what << " [" << i << "][" << j << "]";
    }
    EXPECT_EQ(GameFlashDecodeMatrix(bytes.data(), bytes.size() - 1, &m), 0u) << c.what << ": one byte short";
  }
}

TEST(FlashColorTransform, DecodesMultiplyThenAddTerms) {
  struct Case {
    const char* what;
    FlashColorFields fields;
    float multiply[4];
    float add[4];
    size_t size;
  };
  FlashColorFields alpha_half;
  alpha_half.multiply[3] = 128;
  FlashColorFields mixed;
  mixed.multiply[0] = 512;
  mixed.multiply[2] = -256;
  mixed.add[1] = 64;
  mixed.add[3] = -128;
  FlashColorFields wide;
  wide.bits = 15;
  wide.add[0] = 1;
  const Case cases[] = {
      {"presence 0: identity, 1 byte", {}, {1, 1, 1, 1}, {0, 0, 0, 0}, 1},
      {"alpha multiply only", alpha_half, {1, 1, 1, 0.5f}, {0, 0, 0, 0}, 3},  // 4 + 9 bits
      {"mixed terms", mixed, {2, 1, -1, 1}, {0, 0.25f, 0, -0.5f}, 1 + (4 + 4 * 11 + 7) / 8},
      {"forced wide field", wide, {1, 1, 1, 1}, {1.0f / 256, 0, 0, 0}, 1 + (4 + 15 + 7) / 8},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = q7test::FlashColorTransform(c.fields);
    GameFlashColorTransform t;
    EXPECT_EQ(GameFlashDecodeColorTransform(bytes.data(), bytes.size(), &t), c.size) << c.what;
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(t.multiply[i], c.multiply[i]) << c.what << " multiply " << i;
      EXPECT_FLOAT_EQ(t.add[i], c.add[i]) << c.what << " add " << i;
    }
    EXPECT_EQ(GameFlashDecodeColorTransform(bytes.data(), bytes.size() - 1, &t), 0u) << c.what << ": one byte short";
  }
}

TEST(FlashMatrix, MultipliesRowVectorsChildFirst) {
  GameFlashMatrix scale;  // x2
  scale.m[0][0] = 2;
  scale.m[1][1] = 2;
  GameFlashMatrix move;  // +10, +5
  move.m[2][0] = 10;
  move.m[2][1] = 5;
  const GameFlashMatrix both = scale.Multiply(move);  // scale, then move
  EXPECT_FLOAT_EQ(both.m[0][0], 2);
  EXPECT_FLOAT_EQ(both.m[2][0], 10);
  const GameFlashMatrix other = move.Multiply(scale);  // move, then scale
  EXPECT_FLOAT_EQ(other.m[2][0], 20);
  EXPECT_FLOAT_EQ(other.m[2][1], 10);
}

}  // namespace
