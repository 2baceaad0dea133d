// The seeds of the font-block fuzz target (fuzz_seeds writes them): the good
// ones reach the lookups, the cut one the refusal.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "formats/font_block.h"
#include "support/font_block_seeds.h"

namespace {

TEST(FontSeeds, GoodBlocksReachTheLookupsAndTheCutOneIsRefused) {
  const auto seeds = font_block_seeds::Seeds();
  ASSERT_EQ(seeds.size(), 6u);
  auto block = [&](size_t i) { return std::vector<uint8_t>(seeds[i].second.begin() + 5, seeds[i].second.end()); };
  const std::vector<uint8_t> latin = block(0), anchored = block(3), cut = block(5);
  KtFontBlockView view;
  EXPECT_TRUE(KtFontParseBlock(latin.data(), latin.size(), &view, nullptr, 0));
  EXPECT_TRUE(KtFontParseBlock(anchored.data(), anchored.size(), &view, nullptr, 0));
  EXPECT_NE(view.pairs, nullptr);
  EXPECT_FALSE(KtFontParseBlock(cut.data(), cut.size(), &view, nullptr, 0));
}

}  // namespace
