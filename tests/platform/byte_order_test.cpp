// The byte-order loads every reader of the data formats goes through: each
// width in both orders at an unaligned address, and the typed little-endian
// load over integers and floats of every size.
#include "platform/byte_order.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Bytes 1..9 after one byte of padding, so that no load is aligned.
const uint8_t kBytes[10] = {0xEE, 0x01, 0x82, 0x03, 0x84, 0x05, 0x86, 0x07, 0x88, 0x09};
const uint8_t* const kAt = kBytes + 1;

TEST(ByteOrderTest, LoadsEachWidthInBothOrdersFromAnyAddress) {
  EXPECT_EQ(ReadLe16(kAt), 0x8201u);
  EXPECT_EQ(ReadBe16(kAt), 0x0182u);
  EXPECT_EQ(ReadLe24(kAt), 0x038201u);
  EXPECT_EQ(ReadBe24(kAt), 0x018203u);
  EXPECT_EQ(ReadLe32(kAt), 0x84038201u);
  EXPECT_EQ(ReadBe32(kAt), 0x01820384u);
  EXPECT_EQ(ReadLe64(kAt), 0x8807860584038201ull);
  EXPECT_EQ(ReadBe64(kAt), 0x0182038405860788ull);
}

TEST(ByteOrderTest, TypedLoadReadsLittleEndianIntegersAndFloats) {
  EXPECT_EQ(ReadLe<uint8_t>(kAt + 1), 0x82u);
  EXPECT_EQ(ReadLe<int8_t>(kAt + 1), int8_t(-126));
  EXPECT_EQ(ReadLe<int16_t>(kAt), int16_t(0x8201 - 0x10000));
  EXPECT_EQ(ReadLe<int32_t>(kAt), int32_t(0x84038201u));
  EXPECT_EQ(ReadLe<uint64_t>(kAt), ReadLe64(kAt));
  uint8_t one[8];
  WriteLe32(one, 0x3F800000u);  // 1.0f
  EXPECT_EQ(ReadLe<float>(one), 1.0f);
  WriteLe64(one, 0xC000000000000000ull);  // -2.0
  EXPECT_EQ(ReadLe<double>(one), -2.0);
}

}  // namespace
