#include "platform/png.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace platform {
namespace {

std::string TempPath(const char* name) {
  return ::testing::TempDir() + "png_test_" + std::to_string(getpid()) + "_" + name;
}

TEST(PngTest, WriteThenReadGivesThePixelsBack) {
  const uint32_t width = 5, height = 3, stride = width * 4 + 12;  // rows with padding
  std::vector<uint8_t> image(stride * height, 0xEE);
  std::vector<uint8_t> packed;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t pixel[4] = {uint8_t(x * 50), uint8_t(y * 100), uint8_t(x ^ y), uint8_t(255 - x * 40)};
      for (int c = 0; c < 4; ++c) {
        image[y * stride + x * 4 + c] = pixel[c];
        packed.push_back(pixel[c]);
      }
    }
  }
  const std::string path = TempPath("round.png");
  std::string error;
  ASSERT_TRUE(WritePng(path, width, height, image.data(), stride, &error)) << error;
  uint32_t w = 0, h = 0;
  std::vector<uint8_t> read;
  ASSERT_TRUE(ReadPng(path, &w, &h, &read, &error)) << error;
  std::remove(path.c_str());
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
  EXPECT_EQ(read, packed);
}

TEST(PngTest, BadImagesAndFilesFail) {
  const std::vector<uint8_t> pixels(16, 1);
  const std::string path = TempPath("bad.png");
  std::string error;
  EXPECT_FALSE(WritePng(path, 2, 2, nullptr, 8, &error));
  EXPECT_FALSE(WritePng(path, 0, 2, pixels.data(), 8, &error));
  EXPECT_FALSE(WritePng(path, 2, 2, pixels.data(), 7, &error));  // stride shorter than a row
  EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", 2, 2, pixels.data(), 8, &error));
  EXPECT_FALSE(error.empty());

  uint32_t w = 0, h = 0;
  std::vector<uint8_t> read;
  EXPECT_FALSE(ReadPng(TempPath("missing.png"), &w, &h, &read, &error));
  {
    std::ofstream out(path, std::ios::binary);
    out << "not a picture at all";
  }
  EXPECT_FALSE(ReadPng(path, &w, &h, &read, &error));

  // A real file cut short.
  ASSERT_TRUE(WritePng(path, 2, 2, pixels.data(), 8, &error)) << error;
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
  }
  EXPECT_FALSE(ReadPng(path, &w, &h, &read, &error));
  EXPECT_TRUE(read.empty());
  std::remove(path.c_str());
}

}  // namespace
}  // namespace platform
