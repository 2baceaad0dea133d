// png_darker A B X Y W H STEP: in the rectangle at (X, Y), W by H pixels, of
// two screenshots of the same size, no pixel of A is brighter than B's by
// more than 8 in any channel, and between a twentieth and three fifths of
// the pixels of A are darker than B's by at least STEP (summed over red,
// green and blue): A is B under a pattern of lines that only darkens,
// neither untouched nor darkened all over. Used by the end-to-end tests on an overlay that darkens
// the picture by an ink pattern.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/png.h"

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: png_darker A B X Y W H STEP\n");
    return 2;
  }
  uint32_t width[2] = {}, height[2] = {};
  std::vector<uint8_t> rgba[2];
  for (int i = 0; i < 2; ++i) {
    std::string error;
    if (!platform::ReadPng(argv[1 + i], &width[i], &height[i], &rgba[i], &error)) {
      std::fprintf(stderr, "png_darker: %s: %s\n", argv[1 + i], error.c_str());
      return 1;
    }
  }
  if (width[0] != width[1] || height[0] != height[1]) {
    std::fprintf(stderr, "png_darker: %ux%u against %ux%u\n", width[0], height[0], width[1], height[1]);
    return 1;
  }
  const long x = std::strtol(argv[3], nullptr, 10), y = std::strtol(argv[4], nullptr, 10);
  const long w = std::strtol(argv[5], nullptr, 10), h = std::strtol(argv[6], nullptr, 10);
  const long step = std::strtol(argv[7], nullptr, 10);
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > long(width[0]) || y + h > long(height[0]) || step <= 0) {
    std::fprintf(stderr, "png_darker: the rectangle %ld,%ld %ldx%ld is not inside %ux%u (or STEP %ld is not positive)\n",
                 x, y, w, h, width[0], height[0], step);
    return 1;
  }
  long darker = 0, brighter = 0;
  for (long row = y; row < y + h; ++row) {
    for (long column = x; column < x + w; ++column) {
      const size_t at = (size_t(row) * width[0] + size_t(column)) * 4;
      long drop = 0;
      bool lighter = false;
      for (int c = 0; c < 3; ++c) {
        const long d = long(rgba[1][at + c]) - long(rgba[0][at + c]);
        drop += d;
        if (d < -8) lighter = true;
      }
      if (lighter && ++brighter <= 5) {
        std::fprintf(stderr, "png_darker: (%ld, %ld) is brighter in %s\n", column, row, argv[1]);
      }
      if (drop >= step) ++darker;
    }
  }
  const long total = w * h;
  std::printf("png_darker: %ld of %ld pixels darker by %ld or more, %ld brighter\n", darker, total, step, brighter);
  if (brighter != 0) return 1;
  if (darker * 20 < total || darker * 5 > total * 3) {
    std::fprintf(stderr, "png_darker: %ld of %ld pixels darker: not a pattern\n", darker, total);
    return 1;
  }
  return 0;
}
