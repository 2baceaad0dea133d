#include "writers/sea_normal_picture.h"

#include <cmath>

RgbaPicture DrawSeaNormalPicture() {
  constexpr uint32_t kSize = 128;
  constexpr float kTwoPi = 6.2831853f;
  // Whole waves across the picture in x and in y, and how steep each is.
  struct Wave {
    int32_t kx, ky;
    float slope, phase;
  };
  constexpr Wave kWaves[] = {{3, 1, 0.35f, 0.0f}, {-2, 3, 0.25f, 1.3f}, {5, -4, 0.12f, 2.1f}, {1, 7, 0.08f, 0.4f}};
  RgbaPicture picture{kSize, kSize, std::vector<uint8_t>(size_t(kSize) * kSize * 4, 255)};
  for (uint32_t y = 0; y < kSize; ++y) {
    for (uint32_t x = 0; x < kSize; ++x) {
      // The height field's gradient: the sum of each wave's.
      float gx = 0.0f, gy = 0.0f;
      for (const Wave& w : kWaves) {
        const float angle = kTwoPi * (float(w.kx) * float(x) + float(w.ky) * float(y)) / float(kSize) + w.phase;
        const float along = w.slope * std::cos(angle);
        const float length = std::sqrt(float(w.kx * w.kx + w.ky * w.ky));
        gx += along * float(w.kx) / length;
        gy += along * float(w.ky) / length;
      }
      const float n[3] = {-gx, -gy, 1.0f};
      const float norm = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      uint8_t* p = &picture.rgba[(size_t(y) * kSize + x) * 4];
      for (int32_t c = 0; c < 3; ++c) p[c] = uint8_t(std::lround((n[c] / norm * 0.5f + 0.5f) * 255.0f));
    }
  }
  return picture;
}
