// png_check FILE WIDTH HEIGHT R G B A [X Y TOLERANCE]: the PNG has that size
// and every pixel has that colour; with X Y TOLERANCE, the pixel at (X, Y) has
// it within TOLERANCE per channel. Used by the end-to-end tests on the game's
// screenshots.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/png.h"

int main(int argc, char** argv) {
  if (argc != 8 && argc != 11) {
    std::fprintf(stderr, "usage: png_check FILE WIDTH HEIGHT R G B A [X Y TOLERANCE]\n");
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
