#include "kernel/logical_index.h"

#include <gtest/gtest.h>

#include "kernel/heap.h"

namespace {

TEST(KtLogicalIndex, ExternalArraysAnswerByRank) {
  // 40 positions, 3, 31 and 32 present.
  const uint32_t bits[] = {(1u << 3) | (1u << 31), 1u << 0};
  const uint32_t ranks[] = {0, 2};
  KtLogicalIndex index(40, bits, ranks, 3);
  EXPECT_EQ(index.word_count(), 2u);
  EXPECT_TRUE(index.external());

  const struct {
    uint32_t position;
    int32_t expected;
  } cases[] = {{3, 0}, {31, 1}, {32, 2}, {0, -1}, {5, -1}, {33, -1}, {39, -1}, {40, -1}, {0xFFFFFFFF, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(index.Lookup(c.position), c.expected) << "position " << c.position;
    bool found = true;
    const uint32_t rank = index.GetRank(c.position, &found);
    EXPECT_EQ(found, c.expected >= 0) << "position " << c.position;
    EXPECT_EQ(rank, c.expected >= 0 ? uint32_t(c.expected) : 0xFFFFFFFFu) << "position " << c.position;
  }
}

TEST(KtLogicalIndex, DefaultIndexHasNothing) {
  KtLogicalIndex index;
  EXPECT_EQ(index.position_count(), 0u);
  EXPECT_EQ(index.bits(), nullptr);
  EXPECT_EQ(index.Lookup(0), -1);
  EXPECT_FALSE(index.Set(0));
}

TEST(KtLogicalIndex, OwnedIndexTakesAZeroedKernelBlockAndKeepsRanksInStep) {
  const int64_t used_before = KtHeapUsedBlockCount(kKtHeapKernel);
  {
    KtLogicalIndex index(40);
    ASSERT_NE(index.bits(), nullptr);
    EXPECT_FALSE(index.external());
    EXPECT_EQ(index.word_count(), 2u);
    EXPECT_EQ(index.ranks(), index.bits() + 2);  // one block: bit set, then ranks
    EXPECT_EQ(KtHeapGetBlockHeapIndex(index.bits()), kKtHeapKernel);
    EXPECT_GE(KtHeapGetBlockSize(index.bits()), 16);
    EXPECT_EQ(KtHeapUsedBlockCount(kKtHeapKernel), used_before + 1);
    for (uint32_t p = 0; p < 40; ++p) EXPECT_EQ(index.Lookup(p), -1);

    // Out of order on purpose: a later word's rank must follow an earlier set.
    EXPECT_TRUE(index.Set(32));
    EXPECT_TRUE(index.Set(3));
    EXPECT_TRUE(index.Set(31));
    EXPECT_FALSE(index.Set(31));  // once only
    EXPECT_FALSE(index.Set(40));  // out of range
    EXPECT_EQ(index.value_count(), 3);
    EXPECT_EQ(index.ranks()[0], 0u);
    EXPECT_EQ(index.ranks()[1], 2u);
    EXPECT_EQ(index.Lookup(3), 0);
    EXPECT_EQ(index.Lookup(31), 1);
    EXPECT_EQ(index.Lookup(32), 2);
    EXPECT_EQ(index.Lookup(5), -1);
  }
  EXPECT_EQ(KtHeapUsedBlockCount(kKtHeapKernel), used_before);
}

TEST(KtLogicalIndex, InitSwitchesToExternalArraysAndReleasesOwnedOnes) {
  const int64_t used_before = KtHeapUsedBlockCount(kKtHeapKernel);
  KtLogicalIndex index(1000);
  EXPECT_EQ(KtHeapUsedBlockCount(kKtHeapKernel), used_before + 1);

  const uint32_t bits[] = {0, 0x80000000u, 0x1u};
  const uint32_t ranks[] = {0, 0, 1};
  index.Init(70, bits, ranks, 2);
  EXPECT_EQ(KtHeapUsedBlockCount(kKtHeapKernel), used_before);
  EXPECT_TRUE(index.external());
  EXPECT_EQ(index.word_count(), 3u);
  EXPECT_EQ(index.Lookup(63), 0);
  EXPECT_EQ(index.Lookup(64), 1);
  EXPECT_EQ(index.Lookup(65), -1);
  EXPECT_FALSE(index.Set(65));  // someone else's arrays stay untouched
  EXPECT_EQ(bits[2], 0x1u);

  // Arrays missing: nothing is present, whatever the count claims.
  index.Init(64, nullptr, nullptr, 0);
  EXPECT_EQ(index.Lookup(0), -1);
}

TEST(KtLogicalIndex, RanksSpanManyWords) {
  KtLogicalIndex index(100000);
  ASSERT_NE(index.bits(), nullptr);
  for (uint32_t p = 7; p < 100000; p += 13) index.Set(p);
  int32_t expected = 0;
  for (uint32_t p = 0; p < 100000; ++p) {
    if (p >= 7 && (p - 7) % 13 == 0) {
      ASSERT_EQ(index.Lookup(p), expected++) << p;
    } else {
      ASSERT_EQ(index.Lookup(p), -1) << p;
    }
  }
  EXPECT_EQ(index.value_count(), expected);
}

}  // namespace
