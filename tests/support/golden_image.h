#pragma once
// Pictures checked against golden PNGs in tests/data/golden/<name>.png. How the
// picture was made (the null backend, lavapipe) is the caller's business; this
// compares its RGBA bytes with the golden within a tolerance per channel.
//
// On a mismatch the actual picture (<name>.actual.png) and a difference picture
// (<name>.diff.png: differing pixels red, the rest a dimmed grey of the golden)
// go to the output folder, the test's build folder by default, and the failure
// message gives their paths. A missing golden fails too, with the actual
// picture written and the way to create it.
//
// Q7_UPDATE_GOLDEN=1 in the environment writes the picture as the new golden
// instead of comparing. A golden is committed only after someone looked at it.
//
//   EXPECT_TRUE(q7test::MatchesGolden("clear_blue", width, height, pixels.data()));
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace q7test {

// A rectangle of the picture in pixels: x, y of its top left corner, width, height.
struct GoldenRect {
  uint32_t x = 0, y = 0, width = 0, height = 0;
};

struct GoldenOptions {
  // Largest difference allowed in each channel: red, green, blue, alpha.
  uint8_t tolerance[4] = {2, 2, 2, 2};
  // Pixels that may lie beyond the tolerance (rasterisers differ at edges).
  uint32_t allowed_pixels = 0;
  // Areas left out of the comparison (what moves with time, such as the music
  // panel's bars); the difference picture paints them blue.
  std::vector<GoldenRect> ignored;
  // Where the goldens are; empty: tests/data/golden of the source tree.
  std::filesystem::path golden_folder;
  // Where a failure writes its pictures; empty: "golden_out" in the working
  // folder (ctest runs each test in its folder of the build tree).
  std::filesystem::path output_folder;
  // -1: as Q7_UPDATE_GOLDEN says (set and not "0"); 0: compare; 1: write the golden.
  int update = -1;
};

// Compares `height` rows of `width` RGBA pixels, each row `stride` bytes after
// the previous one (0: packed, width x 4), with the golden called `name` (a
// file name without extension: letters, digits, '_' and '-').
testing::AssertionResult MatchesGolden(const std::string& name, uint32_t width, uint32_t height, const uint8_t* rgba,
                                       const GoldenOptions& options = GoldenOptions(), uint32_t stride = 0);

// The folder of the committed goldens.
std::filesystem::path GoldenFolder();

}  // namespace q7test
