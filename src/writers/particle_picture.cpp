#include "writers/particle_picture.h"

#include <algorithm>
#include <cmath>

RgbaPicture DrawParticlePicture() {
  constexpr uint32_t kSize = 32;
  RgbaPicture picture{kSize, kSize, std::vector<uint8_t>(size_t(kSize) * kSize * 4, 255)};
  for (uint32_t y = 0; y < kSize; ++y) {
    for (uint32_t x = 0; x < kSize; ++x) {
      // Distance from the centre: 0 there, 1 at the middle of each edge.
      const float dx = (float(x) + 0.5f) / kSize * 2.0f - 1.0f, dy = (float(y) + 0.5f) / kSize * 2.0f - 1.0f;
      const float d = std::min(std::sqrt(dx * dx + dy * dy), 1.0f);
      const float a = (1.0f - d) * (1.0f - d);  // a bright core with a long soft rim
      picture.rgba[(size_t(y) * kSize + x) * 4 + 3] = uint8_t(std::lround(a * 255.0f));
    }
  }
  return picture;
}
