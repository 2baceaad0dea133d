// png_compare A B TOLERANCE: the two PNGs have the same size and every pixel
// of one lies within TOLERANCE per channel of the other's. Used by the
// end-to-end tests to compare two screenshots of the game.
// png_compare SHOT GOLDEN TOLERANCE X Y W H: the rectangle of SHOT at (X, Y),
// W by H pixels, against the golden picture GOLDEN of that size; with
// Q7_UPDATE_GOLDEN=1 in the environment the rectangle is written as GOLDEN
// instead (to be looked at before it is committed).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/png.h"

int main(int argc, char** argv) {
  if (argc != 4 && argc != 8) {
    std::fprintf(stderr, "usage: png_compare A B TOLERANCE [X Y W H]\n");
    return 2;
  }
  uint32_t width[2] = {}, height[2] = {};
  std::vector<uint8_t> rgba[2];
  if (argc == 8) {
    std::string error;
    if (!platform::ReadPng(argv[1], &width[0], &height[0], &rgba[0], &error)) {
      std::fprintf(stderr, "png_compare: %s: %s\n", argv[1], error.c_str());
      return 1;
    }
    const long x = std::strtol(argv[4], nullptr, 10), y = std::strtol(argv[5], nullptr, 10);
    const long w = std::strtol(argv[6], nullptr, 10), h = std::strtol(argv[7], nullptr, 10);
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > long(width[0]) || y + h > long(height[0])) {
      std::fprintf(stderr, "png_compare: the rectangle %ld,%ld %ldx%ld is not inside %s (%ux%u)\n", x, y, w, h, argv[1],
                   width[0], height[0]);
      return 1;
    }
    std::vector<uint8_t> crop(size_t(w) * size_t(h) * 4);
    for (long row = 0; row < h; ++row) {
      const uint8_t* from = rgba[0].data() + (size_t(y + row) * width[0] + size_t(x)) * 4;
      std::copy(from, from + size_t(w) * 4, crop.data() + size_t(row) * size_t(w) * 4);
    }
    const char* update = std::getenv("Q7_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) != "0") {
      if (!platform::WritePng(argv[2], uint32_t(w), uint32_t(h), crop.data(), uint32_t(w) * 4, &error)) {
        std::fprintf(stderr, "png_compare: %s: %s\n", argv[2], error.c_str());
        return 1;
      }
      std::printf("png_compare: wrote %s\n", argv[2]);
      return 0;
    }
    rgba[0] = std::move(crop);
    width[0] = uint32_t(w), height[0] = uint32_t(h);
  }
  for (int i = argc == 8 ? 1 : 0; i < 2; ++i) {
    std::string error;
    if (!platform::ReadPng(argv[1 + i], &width[i], &height[i], &rgba[i], &error)) {
      std::fprintf(stderr, "png_compare: %s: %s\n", argv[1 + i], error.c_str());
      return 1;
    }
  }
  if (width[0] != width[1] || height[0] != height[1]) {
    std::fprintf(stderr, "png_compare: %ux%u against %ux%u\n", width[0], height[0], width[1], height[1]);
    return 1;
  }
  const int tolerance = int(std::strtol(argv[3], nullptr, 10));
  size_t wrong = 0, first = 0;
  for (size_t i = 0; i < rgba[0].size(); ++i) {
    if (std::abs(int(rgba[0][i]) - int(rgba[1][i])) > tolerance && wrong++ == 0) first = i / 4;
  }
  if (wrong != 0) {
    std::fprintf(stderr, "png_compare: %zu channel values differ by more than %d; the first at (%zu, %zu)\n", wrong,
                 tolerance, first % width[0], first / width[0]);
    return 1;
  }
  std::printf("png_compare: the same within %d\n", tolerance);
  return 0;
}
