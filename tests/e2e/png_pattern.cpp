// png_pattern make WIDTH HEIGHT FILE: a PNG of smooth gradients in all four
// channels (alpha too), so that every pixel differs from its neighbours a little.
// png_pattern compare A B TOLERANCE: the two PNGs have the same size and no
// channel of any pixel differs by more than TOLERANCE (one number for every
// channel, or four: "R,G,B,A").
// Used by the end-to-end tests of q7tool's texture commands.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/png.h"

namespace {

int Make(uint32_t width, uint32_t height, const char* path) {
  std::vector<uint8_t> rgba(size_t(width) * height * 4);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
      p[0] = uint8_t(x * 255 / (width > 1 ? width - 1 : 1));
      p[1] = uint8_t(y * 255 / (height > 1 ? height - 1 : 1));
      p[2] = uint8_t((x + y) * 4);
      p[3] = uint8_t(255 - x * 2);
    }
  }
  std::string error;
  if (!platform::WritePng(path, width, height, rgba.data(), width * 4, &error)) {
    std::fprintf(stderr, "png_pattern: %s: %s\n", path, error.c_str());
    return 1;
  }
  return 0;
}

int Compare(const char* a, const char* b, const int tolerance[4]) {
  uint32_t wa = 0, ha = 0, wb = 0, hb = 0;
  std::vector<uint8_t> pa, pb;
  std::string error;
  if (!platform::ReadPng(a, &wa, &ha, &pa, &error) || !platform::ReadPng(b, &wb, &hb, &pb, &error)) {
    std::fprintf(stderr, "png_pattern: %s\n", error.c_str());
    return 1;
  }
  if (wa != wb || ha != hb) {
    std::fprintf(stderr, "png_pattern: %ux%u against %ux%u\n", wa, ha, wb, hb);
    return 1;
  }
  int worst = 0;
  size_t at = 0;
  for (size_t i = 0; i < pa.size(); ++i) {
    const int d = std::abs(int(pa[i]) - int(pb[i])) - tolerance[i % 4];
    if (d > worst) worst = d, at = i;
  }
  if (worst > 0) {
    worst += tolerance[at % 4];
    std::fprintf(stderr, "png_pattern: pixel (%zu, %zu) channel %zu differs by %d\n", (at / 4) % wa, (at / 4) / wa,
                 at % 4, worst);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "make") == 0)
    return Make(uint32_t(std::strtoul(argv[2], nullptr, 10)), uint32_t(std::strtoul(argv[3], nullptr, 10)), argv[4]);
  if (argc == 5 && std::strcmp(argv[1], "compare") == 0) {
    int tolerance[4];
    const int given = std::sscanf(argv[4], "%d,%d,%d,%d", &tolerance[0], &tolerance[1], &tolerance[2], &tolerance[3]);
    if (given == 1) tolerance[1] = tolerance[2] = tolerance[3] = tolerance[0];
    if (given == 1 || given == 4) return Compare(argv[2], argv[3], tolerance);
  }
  std::fprintf(stderr, "usage: png_pattern make WIDTH HEIGHT FILE | png_pattern compare A B TOLERANCE|R,G,B,A\n");
  return 2;
}
