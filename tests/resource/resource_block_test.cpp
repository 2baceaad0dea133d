#include "kernel/resource_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "writers/srd_writer.h"
#include "srd_test_support.h"

namespace {

using Block = Kt2ResourceBlock;
using q7test::PutBigU32;
using q7test::PutU32;

TEST(ResourceBlock, TagsCompareAsBigEndianWords) {
  EXPECT_EQ(Kt2Tag("$CT0"), 0x24435430u);
  EXPECT_EQ(Kt2Tag("$CFH"), 0x24434648u);
  const std::vector<uint8_t> bytes = {'$', 'C', 'F', 'H', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_TRUE(Block::IsFileHeader(bytes.data()));
  EXPECT_FALSE(Block::IsTerminator(bytes.data()));
  EXPECT_TRUE(Block::HasTag(bytes.data(), kKt2TagFileHeader));
}

// A parent with an extra header, unpadded data and two children, then a sibling.
TEST(ResourceBlock, WalksTheTreeTheWriterLaysOut) {
  SrdBlock parent(Kt2Tag("$ABC"), std::vector<uint8_t>(21, 7));
  parent.extra_header = 2;
  parent.AddChild(SrdBlock(Kt2Tag("$KID"), {1, 2, 3}));
  parent.AddChild(SrdBlock(Kt2Tag("$TWO")));
  std::vector<uint8_t> image;
  parent.AppendTo(&image);
  SrdBlock(Kt2Tag("$SIB"), {9}).AppendTo(&image);
  SrdBlock::Terminator().AppendTo(&image);
  uint8_t* end = image.data() + image.size();

  uint8_t* block = image.data();
  ASSERT_TRUE(Block::IsValid(block, end));
  EXPECT_EQ(Block::GetDataSize(block), 21u);
  EXPECT_EQ(Block::GetExtraHeaderSize(block), 32u);
  EXPECT_EQ(Block::GetData(block), block + 16 + 32);
  // Children: "$KID" (16 + 16), "$TWO" (16), "$CT0" (16).
  EXPECT_EQ(Block::GetChildSize(block), 64u);
  EXPECT_EQ(Block::GetFirstChild(block), block + 16 + 32 + 32);
  EXPECT_EQ(Block::GetTotalSize(block), 16u + 32 + 32 + 64);
  EXPECT_EQ(Block::GetChildEnd(block), block + Block::GetTotalSize(block));

  uint8_t* kid = Block::GetFirstChild(block);
  uint8_t* two = Block::GetNext(kid, Block::GetChildEnd(block));
  ASSERT_NE(two, nullptr);
  EXPECT_TRUE(Block::HasTag(two, Kt2Tag("$TWO")));
  EXPECT_EQ(Block::GetData(two), nullptr);        // no data
  EXPECT_EQ(Block::GetFirstChild(two), nullptr);  // no children
  uint8_t* terminator = Block::GetNext(two, Block::GetChildEnd(block));
  ASSERT_NE(terminator, nullptr);
  EXPECT_TRUE(Block::IsTerminator(terminator));
  EXPECT_EQ(Block::GetNext(terminator, Block::GetChildEnd(block)), nullptr);  // nothing past "$CT0"

  uint8_t* sibling = Block::GetNext(block, end);
  ASSERT_NE(sibling, nullptr);
  EXPECT_TRUE(Block::HasTag(sibling, Kt2Tag("$SIB")));
  EXPECT_TRUE(Block::IsTerminator(Block::GetNext(sibling, end)));
}

TEST(ResourceBlock, RefusesBlocksThatLeaveTheirRegion) {
  std::vector<uint8_t> image;
  SrdBlock(Kt2Tag("$ONE"), std::vector<uint8_t>(20, 1)).AppendTo(&image);  // 16 + 32
  SrdBlock::Terminator().AppendTo(&image);
  const uint8_t* block = image.data();
  const uint8_t* end = image.data() + image.size();
  EXPECT_TRUE(Block::IsValid(block, end));
  EXPECT_TRUE(Block::IsValid(block, block + 48));
  EXPECT_FALSE(Block::IsValid(block, block + 47));  // the padded data runs past
  EXPECT_FALSE(Block::IsValid(block, block + 15));  // not even a header
  EXPECT_FALSE(Block::IsValid(nullptr, end));
  EXPECT_FALSE(Block::IsValid(end, block));
  // The next block would not fit: no next.
  EXPECT_EQ(Block::GetNext(block, block + 60), nullptr);

  struct Case {
    const char* what;
    size_t field;
    uint32_t value;
  } cases[] = {
      {"data size past the image", 4, 0x1000},
      {"child size past the image", 8, 0x40},
      {"sizes that wrap", 4, 0xFFFFFFF8u},
      {"child size that wraps", 8, 0xFFFFFFF0u},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = image;
    PutBigU32(bad, c.field, c.value);
    EXPECT_FALSE(Block::IsValid(bad.data(), bad.data() + bad.size())) << c.what;
    EXPECT_EQ(Block::GetNext(bad.data(), bad.data() + bad.size()), nullptr) << c.what;
  }
  std::vector<uint8_t> extra = image;
  extra[12] = 0xFF;  // a 4 KB extra header
  EXPECT_FALSE(Block::IsValid(extra.data(), extra.data() + extra.size()));
}

// An item under a wrapper: its "$RSI" with one entry of every base and a few broken ones.
struct LocationImage {
  SrdImages images;
  Kt2ResourceBases bases;
  uint8_t* wrapper;
  uint8_t* end;
};

LocationImage MakeLocationImage() {
  SrdWriter writer(SrdWriterOptions{true, false, 0, {}});
  SrdInfo info("located");
  info.AddLocation(SrdBase::kInfo, {1, 2, 3, 4, 5});                  // 0
  info.AddLocation(SrdBase::kSrdi, std::vector<uint8_t>(40, 0x11));   // 1
  info.AddLocation(SrdBase::kSrdv, std::vector<uint8_t>(300, 0x22));  // 2
  info.AddRawLocation(3u << 29, 4);                                   // 3: no such base
  info.AddRawLocation(7u << 29, 4);                                   // 4
  info.AddRawLocation((2u << 29) | 200, 200);                         // 5: runs past the ".srdv"
  info.AddRawLocation((1u << 29) | 0x1FFFFFFF, 2);                    // 6: far past the ".srdi"
  info.AddRawLocation(0, 0xFFFFFFFFu);                                // 7: past the "$RSI" data
  SrdBlock wrapper(Kt2Tag("$WRP"), {0, 0, 0, 0});
  wrapper.AddChild(writer.MakeItem(Kt2Tag("$ITM"), {9, 9}, info));
  writer.AddBlock(std::move(wrapper));
  LocationImage out;
  out.images = q7test::Finish(writer);
  out.bases = {out.images.srd.data(),  out.images.srd.size(),  out.images.srdi.data(),
               out.images.srdi.size(), out.images.srdv.data(), out.images.srdv.size()};
  out.wrapper = Block::GetNext(out.images.srd.data(), out.images.srd.data() + out.images.srd.size());
  out.end = out.images.srd.data() + out.images.srd.size();
  return out;
}

TEST(ResourceBlock, ResolvesDataLocationsThroughTheFirstChildChain) {
  LocationImage image = MakeLocationImage();
  ASSERT_NE(image.wrapper, nullptr);
  uint8_t* info = Block::FindInfoBlock(image.wrapper, image.end);
  ASSERT_NE(info, nullptr);
  uint8_t* info_data = Block::GetData(info);

  uint32_t size = 99;
  uint8_t* in_info = Block::GetDataLocation(0, image.wrapper, image.end, image.bases, &size);
  ASSERT_NE(in_info, nullptr);
  EXPECT_EQ(size, 5u);
  EXPECT_GT(in_info, info_data);
  EXPECT_EQ(in_info[0], 1);
  EXPECT_EQ(in_info[4], 5);
  EXPECT_EQ(Block::GetDataLocation(1, image.wrapper, image.end, image.bases, &size), image.images.srdi.data());
  EXPECT_EQ(size, 40u);
  uint8_t* vertex = Block::GetDataLocation(2, image.wrapper, image.end, image.bases, nullptr);
  ASSERT_NE(vertex, nullptr);
  EXPECT_EQ(vertex[0], 0x22);
  // From the "$RSI" block itself, the same answer.
  EXPECT_EQ(Block::GetDataLocation(2, info, image.end, image.bases, nullptr), vertex);

  for (int32_t index : {3, 4, 5, 6, 7, 8, 255, -1}) {
    size = 99;
    EXPECT_EQ(Block::GetDataLocation(index, image.wrapper, image.end, image.bases, &size), nullptr) << index;
    EXPECT_EQ(size, 0u) << index;
  }
}

TEST(ResourceBlock, MissingCompanionsGiveNoData) {
  LocationImage image = MakeLocationImage();
  Kt2ResourceBases bases = image.bases;
  bases.srdi = nullptr;
  bases.srdv = nullptr;
  EXPECT_EQ(Block::GetDataLocation(1, image.wrapper, image.end, bases, nullptr), nullptr);
  EXPECT_EQ(Block::GetDataLocation(2, image.wrapper, image.end, bases, nullptr), nullptr);
  EXPECT_NE(Block::GetDataLocation(0, image.wrapper, image.end, bases, nullptr), nullptr);
}

TEST(ResourceBlock, ALocationCountBeyondTheDataIsCappedByTheData) {
  LocationImage image = MakeLocationImage();
  uint8_t* info = Block::FindInfoBlock(image.wrapper, image.end);
  uint8_t* data = Block::GetData(info);
  data[3] = 255;  // claims more entries than the data holds
  const uint32_t size = Block::GetDataSize(info);
  EXPECT_EQ(Block::GetDataLocationCount(data, size), int32_t((size - 16) / 16));
  EXPECT_EQ(Block::GetDataLocationCount(data, 15), 0);
  EXPECT_EQ(Block::ResolveDataLocation(0, data, 31, image.bases, nullptr), nullptr);  // entry 0 needs 32 bytes
}

TEST(ResourceBlock, FindsNoInfoBlockWhereTheChainEnds) {
  std::vector<uint8_t> image;
  SrdBlock lone(Kt2Tag("$ABC"), {1});
  lone.AddChild(SrdBlock(Kt2Tag("$DEF")));
  lone.AddChild(SrdBlock(kKt2TagInfo, std::vector<uint8_t>(32, 0)));  // second child: not on the chain
  lone.AppendTo(&image);
  SrdBlock(kKt2TagInfo, std::vector<uint8_t>(8, 0)).AppendTo(&image);  // too short for its header
  const uint8_t* end = image.data() + image.size();
  EXPECT_EQ(Block::FindInfoBlock(image.data(), end), nullptr);
  uint8_t* short_info = Block::GetNext(image.data(), end);
  ASSERT_NE(short_info, nullptr);
  EXPECT_EQ(Block::FindInfoBlock(short_info, end), nullptr);
  EXPECT_EQ(Block::FindInfoBlock(nullptr, end), nullptr);
}

}  // namespace
