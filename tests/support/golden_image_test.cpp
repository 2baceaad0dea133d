#include "support/golden_image.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/png.h"
#include "support/temp_folder.h"

namespace {

using Pixels = std::vector<uint8_t>;

// A 6x4 gradient with a little of every channel, alpha included.
Pixels Gradient() {
  Pixels p(6 * 4 * 4);
  for (uint32_t i = 0; i < 6 * 4; ++i) {
    p[i * 4 + 0] = uint8_t(i * 10);
    p[i * 4 + 1] = uint8_t(200 - i * 5);
    p[i * 4 + 2] = uint8_t(i % 3 * 100);
    p[i * 4 + 3] = uint8_t(255 - i);
  }
  return p;
}

class GoldenImageTest : public testing::Test {
 protected:
  GoldenImageTest() {
    options_.golden_folder = folder_.path() / "golden";
    options_.output_folder = folder_.path() / "out";
    options_.update = 0;  // whatever the environment of the run says
  }

  void MakeGolden(const std::string& name, const Pixels& pixels) {
    q7test::GoldenOptions update = options_;
    update.update = 1;
    ASSERT_TRUE(q7test::MatchesGolden(name, 6, 4, pixels.data(), update));
  }

  static std::optional<Pixels> Read(const std::filesystem::path& path) {
    uint32_t width = 0, height = 0;
    Pixels pixels;
    if (!platform::ReadPng(path.string(), &width, &height, &pixels) || width != 6 || height != 4) return std::nullopt;
    return pixels;
  }

  q7test::TempFolder folder_{"q7_golden"};
  q7test::GoldenOptions options_;
};

TEST_F(GoldenImageTest, DifferencesWithinTheToleranceOfEachChannelPass) {
  MakeGolden("gradient", Gradient());
  Pixels near = Gradient();
  near[0] += 2, near[5] -= 2, near[10] += 1, near[15] -= 2;
  EXPECT_TRUE(q7test::MatchesGolden("gradient", 6, 4, near.data(), options_));
  EXPECT_FALSE(std::filesystem::exists(options_.output_folder));  // a pass writes nothing
  // One channel's own tolerance: alpha may move further.
  near[3] -= 9;
  EXPECT_FALSE(q7test::MatchesGolden("gradient", 6, 4, near.data(), options_));
  options_.tolerance[3] = 9;
  EXPECT_TRUE(q7test::MatchesGolden("gradient", 6, 4, near.data(), options_));
}

TEST_F(GoldenImageTest, AMismatchWritesTheActualAndTheDifferencePictures) {
  MakeGolden("gradient", Gradient());
  Pixels off = Gradient();
  off[(1 * 6 + 4) * 4 + 2] += 3;  // pixel (4, 1), blue
  const testing::AssertionResult result = q7test::MatchesGolden("gradient", 6, 4, off.data(), options_);
  ASSERT_FALSE(result);
  const std::string message = result.message();
  const std::filesystem::path actual = options_.output_folder / "gradient.actual.png";
  const std::filesystem::path diff = options_.output_folder / "gradient.diff.png";
  EXPECT_NE(message.find("1 of 24 pixels"), std::string::npos) << message;
  EXPECT_NE(message.find("largest difference 3 in B at 4,1"), std::string::npos) << message;
  EXPECT_NE(message.find(actual.string()), std::string::npos) << message;
  EXPECT_NE(message.find(diff.string()), std::string::npos) << message;
  EXPECT_EQ(Read(actual), off);
  const std::optional<Pixels> d = Read(diff);
  ASSERT_TRUE(d);
  for (uint32_t i = 0; i < 24; ++i) {
    const bool red = (*d)[i * 4] == 255 && (*d)[i * 4 + 1] == 0 && (*d)[i * 4 + 2] == 0;
    EXPECT_EQ(red, i == 1 * 6 + 4) << "pixel " << i;
  }
  // A few stray pixels may be allowed.
  options_.allowed_pixels = 1;
  EXPECT_TRUE(q7test::MatchesGolden("gradient", 6, 4, off.data(), options_));
}

TEST_F(GoldenImageTest, IgnoredRectanglesAreLeftOutOfTheComparison) {
  MakeGolden("gradient", Gradient());
  Pixels moved = Gradient();
  for (const uint32_t pixel : {1 * 6 + 2, 2 * 6 + 3}) moved[pixel * 4] += 50;  // (2, 1) and (3, 2)
  options_.ignored = {{2, 1, 2, 2}};                                             // columns 2-3, rows 1-2
  EXPECT_TRUE(q7test::MatchesGolden("gradient", 6, 4, moved.data(), options_));
  moved[(1 * 6 + 4) * 4] += 50;  // (4, 1): just outside
  const testing::AssertionResult result = q7test::MatchesGolden("gradient", 6, 4, moved.data(), options_);
  ASSERT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("1 of 24 pixels"), std::string::npos) << result.message();
  EXPECT_NE(std::string(result.message()).find("largest difference 50 in R at 4,1"), std::string::npos);
  const std::optional<Pixels> d = Read(options_.output_folder / "gradient.diff.png");
  ASSERT_TRUE(d);
  EXPECT_EQ((*d)[(2 * 6 + 3) * 4 + 2], 160);  // an ignored pixel shows blue
}

TEST_F(GoldenImageTest, ASizeMismatchFailsAndWritesTheActualPicture) {
  MakeGolden("gradient", Gradient());
  const Pixels wide(8 * 3 * 4, 7);
  const testing::AssertionResult result = q7test::MatchesGolden("gradient", 8, 3, wide.data(), options_);
  ASSERT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("picture is 8x3"), std::string::npos) << result.message();
  EXPECT_TRUE(std::filesystem::exists(options_.output_folder / "gradient.actual.png"));
}

TEST_F(GoldenImageTest, AMissingGoldenFailsAndSaysHowToCreateIt) {
  const Pixels pixels = Gradient();
  const testing::AssertionResult result = q7test::MatchesGolden("absent", 6, 4, pixels.data(), options_);
  ASSERT_FALSE(result);
  const std::string message = result.message();
  EXPECT_NE(message.find("no golden " + (options_.golden_folder / "absent.png").string()), std::string::npos)
      << message;
  EXPECT_NE(message.find("Q7_UPDATE_GOLDEN=1"), std::string::npos) << message;
  EXPECT_EQ(Read(options_.output_folder / "absent.actual.png"), pixels);
  EXPECT_FALSE(std::filesystem::exists(options_.golden_folder / "absent.png"));
}

TEST_F(GoldenImageTest, TheEnvironmentSwitchRegeneratesTheGolden) {
  MakeGolden("gradient", Gradient());
  Pixels changed = Gradient();
  for (uint8_t& b : changed) b ^= 0x40;
  // Rows with padding: only the pixels reach the golden.
  Pixels padded(6 * 4 * 4 + 4 * 8, 0xEE);
  for (uint32_t y = 0; y < 4; ++y) std::copy_n(&changed[y * 24], 24, &padded[y * 32]);

  const char* before = std::getenv("Q7_UPDATE_GOLDEN");
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  options_.update = -1;
  ::setenv("Q7_UPDATE_GOLDEN", "1", 1);
  const bool written = q7test::MatchesGolden("gradient", 6, 4, padded.data(), options_, 32);
  ::setenv("Q7_UPDATE_GOLDEN", "0", 1);
  const bool compared = q7test::MatchesGolden("gradient", 6, 4, changed.data(), options_);
  if (saved) {
    ::setenv("Q7_UPDATE_GOLDEN", saved->c_str(), 1);
  } else {
    ::unsetenv("Q7_UPDATE_GOLDEN");
  }
  EXPECT_TRUE(written);
  EXPECT_TRUE(compared);
  EXPECT_EQ(Read(options_.golden_folder / "gradient.png"), changed);
  EXPECT_FALSE(std::filesystem::exists(options_.output_folder));
}

TEST_F(GoldenImageTest, NamesAndPicturesAreChecked) {
  const Pixels pixels = Gradient();
  EXPECT_FALSE(q7test::MatchesGolden("../escape", 6, 4, pixels.data(), options_));
  EXPECT_FALSE(q7test::MatchesGolden("", 6, 4, pixels.data(), options_));
  EXPECT_FALSE(q7test::MatchesGolden("empty", 0, 4, pixels.data(), options_));
  EXPECT_FALSE(q7test::MatchesGolden("null", 6, 4, nullptr, options_));
  EXPECT_FALSE(q7test::MatchesGolden("narrow", 6, 4, pixels.data(), options_, 20));
  EXPECT_FALSE(std::filesystem::exists(options_.golden_folder));
}

}  // namespace
