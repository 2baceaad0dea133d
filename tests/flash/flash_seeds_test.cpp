// The seeds of the flash-reader fuzz target (fuzz_seeds writes them): the
// sound movies are read, the cut one refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "flash/game_flash_resource.h"
#include "support/flash_movie_seeds.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace flash_seeds_test {

namespace {

TEST(FlashSeeds, SoundMoviesAreReadAndTheCutOneRefused) {
  const auto seeds = flash_movie_seeds::Seeds();
  ASSERT_EQ(seeds.size(), 3u);
  for (size_t i = 0; i < 2; ++i) {
    GameFlashResource* r = GameFlashResource::Create(seeds[i].second.data(), seeds[i].second.size());
    EXPECT_NE(r, nullptr) << seeds[i].first;
    delete r;
  }
  EXPECT_EQ(GameFlashResource::Create(seeds[2].second.data(), seeds[2].second.size()), nullptr);
}

}  // namespace

}  // namespace flash_seeds_test
