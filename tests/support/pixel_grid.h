#pragma once
// Single pixels of a picture read back as RGBA8 rows (red first), as the
// render tests check them beside the golden comparison, so that a wrong golden
// cannot pass unnoticed: by value, or within a tolerance per channel with a
// failure that names the pixel and both colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace q7test {

using Rgba = std::array<uint8_t, 4>;

// A colour value as an 8-bit UNORM target stores it: clamped to [0, 1], rounded.
inline uint8_t Unorm(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Whether each channel of two packed colours differs by at most `tolerance`.
inline bool NearPacked(uint32_t a, uint32_t b, int tolerance) {
  for (int32_t shift = 0; shift < 32; shift += 8)
    if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance) return false;
  return true;
}

// The rows of a picture `width` pixels wide, and how closely Near compares:
// `tolerance` steps in each of the first `channels` channels (3: alpha left out).
struct PixelGrid {
  uint32_t width;
  int tolerance = 1;
  int channels = 4;

  // Zeros outside the rows.
  Rgba At(const std::vector<uint8_t>& rgba, uint32_t x, uint32_t y) const {
    const size_t at = (size_t{y} * width + x) * 4;
    if (x >= width || at + 4 > rgba.size()) return {};
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
  }
  // Red in the low byte (0xAABBGGRR), as the pictures' packed colours.
  uint32_t Packed(const std::vector<uint8_t>& rgba, uint32_t x, uint32_t y) const {
    const Rgba p = At(rgba, x, y);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }

  testing::AssertionResult Near(const std::vector<uint8_t>& rgba, uint32_t x, uint32_t y, Rgba want) const {
    return Near(rgba, x, y, want, tolerance);
  }
  testing::AssertionResult Near(const std::vector<uint8_t>& rgba, uint32_t x, uint32_t y, Rgba want, int within) const {
    const Rgba got = At(rgba, x, y);
    for (int c = 0; c < channels; ++c)
      if (std::abs(int(got[size_t(c)]) - int(want[size_t(c)])) > within) {
        testing::AssertionResult failure = testing::AssertionFailure();
        failure << "pixel (" << x << ", " << y << ") is";
        for (int i = 0; i < channels; ++i) failure << " " << int(got[size_t(i)]);
        failure << ", expected";
        for (int i = 0; i < channels; ++i) failure << " " << int(want[size_t(i)]);
        return failure;
      }
    return testing::AssertionSuccess();
  }
};

}  // namespace q7test
