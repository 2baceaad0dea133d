// png_check FILE WIDTH HEIGHT R G B A [X Y TOLERANCE]: the PNG has that size
// and every pixel has that colour; with X Y TOLERANCE, the pixel at (X, Y) has
// it within TOLERANCE per channel.
// png_check FILE WIDTH HEIGHT --colours MIN X Y W H: the PNG has that size and
// the rectangle at (X, Y), W by H pixels, holds at least MIN distinct colours
// (a picture that is more than a cleared or half-drawn frame).
// Used by the end-to-end tests on the game's screenshots.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/png.h"

namespace {

// The --colours form: the distinct colours of a rectangle against a least count.
int CheckColours(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, char** args) {
  const size_t least = std::strtoul(args[0], nullptr, 10);
  const uint64_t x = std::strtoul(args[1], nullptr, 10), y = std::strtoul(args[2], nullptr, 10);
  const uint64_t w = std::strtoul(args[3], nullptr, 10), h = std::strtoul(args[4], nullptr, 10);
  if (w == 0 || h == 0 || x + w > width || y + h > height) {
    std::fprintf(stderr, "png_check: the rectangle %llu %llu %llu %llu lies outside the picture\n",
                 (unsigned long long)x, (unsigned long long)y, (unsigned long long)w, (unsigned long long)h);
    return 1;
  }
  std::unordered_set<uint32_t> colours;
  for (uint64_t row = y; row < y + h; ++row) {
    for (uint64_t col = x; col < x + w; ++col) {
      const uint8_t* px = &rgba[(row * width + col) * 4];
      colours.insert(uint32_t(px[0]) | uint32_t(px[1]) << 8 | uint32_t(px[2]) << 16 | uint32_t(px[3]) << 24);
    }
  }
  if (colours.size() < least) {
    std::fprintf(stderr, "png_check: %zu distinct colours in the rectangle, at least %zu expected\n", colours.size(),
                 least);
    return 1;
  }
  std::printf("png_check: %zu distinct colours in the rectangle\n", colours.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool colours = argc == 10 && std::strcmp(argv[4], "--colours") == 0;
  if (argc != 8 && argc != 11 && !colours) {
    std::fprintf(stderr,
                 "usage: png_check FILE WIDTH HEIGHT R G B A [X Y TOLERANCE]\n"
                 "       png_check FILE WIDTH HEIGHT --colours MIN X Y W H\n");
    return 2;
  }
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
  std::string error;
  if (!platform::ReadPng(argv[1], &width, &height, &rgba, &error)) {
    std::fprintf(stderr, "png_check: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const uint32_t want_width = uint32_t(std::strtoul(argv[2], nullptr, 10));
  const uint32_t want_height = uint32_t(std::strtoul(argv[3], nullptr, 10));
  if (width != want_width || height != want_height) {
    std::fprintf(stderr, "png_check: %ux%u, expected %ux%u\n", width, height, want_width, want_height);
    return 1;
  }
  if (colours) return CheckColours(rgba, width, height, argv + 5);
  uint8_t want[4];
  for (int i = 0; i < 4; ++i) want[i] = uint8_t(std::strtoul(argv[4 + i], nullptr, 10));
  if (argc == 11) {
    const uint32_t x = uint32_t(std::strtoul(argv[8], nullptr, 10));
    const uint32_t y = uint32_t(std::strtoul(argv[9], nullptr, 10));
    const int tolerance = int(std::strtol(argv[10], nullptr, 10));
    if (x >= width || y >= height) {
      std::fprintf(stderr, "png_check: (%u, %u) lies outside the picture\n", x, y);
      return 1;
    }
    const uint8_t* px = &rgba[(size_t(y) * width + x) * 4];
    for (int i = 0; i < 4; ++i) {
      if (std::abs(int(px[i]) - int(want[i])) > tolerance) {
        std::fprintf(stderr, "png_check: the pixel at (%u, %u) is %u %u %u %u, expected %u %u %u %u within %d\n", x,
                     y, px[0], px[1], px[2], px[3], want[0], want[1], want[2], want[3], tolerance);
        return 1;
      }
    }
    std::printf("png_check: the pixel at (%u, %u) is %u %u %u %u\n", x, y, px[0], px[1], px[2], px[3]);
    return 0;
  }
  size_t wrong = 0, first = 0;
  for (size_t p = 0; p < size_t(width) * height; ++p) {
    const uint8_t* px = &rgba[p * 4];
    if (px[0] != want[0] || px[1] != want[1] || px[2] != want[2] || px[3] != want[3]) {
      if (wrong++ == 0) first = p;
    }
  }
  if (wrong != 0) {
    const uint8_t* px = &rgba[first * 4];
    std::fprintf(stderr, "png_check: %zu pixels differ; the first at (%zu, %zu) is %u %u %u %u\n", wrong,
                 first % width, first / width, px[0], px[1], px[2], px[3]);
    return 1;
  }
  std::printf("png_check: %ux%u, every pixel %u %u %u %u\n", width, height, want[0], want[1], want[2], want[3]);
  return 0;
}
