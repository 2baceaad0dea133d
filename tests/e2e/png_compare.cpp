// png_compare A B TOLERANCE: the two PNGs have the same size and every pixel
// of one lies within TOLERANCE per channel of the other's. Used by the
// end-to-end tests to compare two screenshots of the game.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/png.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: png_compare A B TOLERANCE\n");
    return 2;
  }
  uint32_t width[2] = {}, height[2] = {};
  std::vector<uint8_t> rgba[2];
  for (int i = 0; i < 2; ++i) {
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
