#pragma once
// The sample pictures' drawing kit, shared by the content programs: an RGBA
// float canvas that blends straight colours over what it holds, and signed
// distance functions (texels, negative inside) whose shapes it fills with one
// texel of antialiasing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace sdf {

struct Color {
  float r, g, b, a;
};

inline Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * height * 4, 0.0f) {}
  int width() const { return width_; }
  int height() const { return height_; }

  // Paints every texel with the colour the function gives for its centre.
  void Paint(const std::function<Color(float, float)>& color) {
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) Blend(x, y, color(x + 0.5f, y + 0.5f), 1.0f);
    }
  }
  // Covers where the signed distance is below 0.
  void Fill(const std::function<float(float, float)>& distance, const std::function<Color(float, float)>& color) {
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const float cx = x + 0.5f, cy = y + 0.5f;
        Blend(x, y, color(cx, cy), std::clamp(0.5f - distance(cx, cy), 0.0f, 1.0f));
      }
    }
  }
  void Fill(const std::function<float(float, float)>& distance, Color c) {
    Fill(distance, [c](float, float) { return c; });
  }
  // One texel; outside the canvas nothing happens.
  void Blend(int x, int y, Color c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const float a = c.a * coverage;
    if (a <= 0) return;
    float* p = &pixels_[(size_t(y) * width_ + x) * 4];
    const float out_a = a + p[3] * (1 - a);
    const float src[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) p[i] = out_a > 0 ? (src[i] * a + p[i] * p[3] * (1 - a)) / out_a : 0;
    p[3] = out_a;
  }
  std::vector<uint8_t> Rgba8() const {
    std::vector<uint8_t> out;
    out.reserve(pixels_.size());
    for (const float value : pixels_) out.push_back(uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255)));
    return out;
  }

 private:
  int width_, height_;
  std::vector<float> pixels_;
};

// Signed distances.
inline auto Circle(float cx, float cy, float r) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}
inline auto Ring(float cx, float cy, float r, float half_width) {
  return [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - half_width; };
}
inline auto RoundBox(float cx, float cy, float hw, float hh, float radius) {
  return [=](float x, float y) {
    const float qx = std::fabs(x - cx) - hw + radius, qy = std::fabs(y - cy) - hh + radius;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
  };
}
inline auto Segment(float ax, float ay, float bx, float by, float half_width) {
  return [=](float x, float y) {
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(x - ax - t * dx, y - ay - t * dy) - half_width;
  };
}

// A picture of one colour (8 x 8 unless asked otherwise), stretched by the
// flash files that use it.
inline Canvas Flat(Color color, int width = 8, int height = 8) {
  Canvas c(width, height);
  c.Paint([=](float, float) { return color; });
  return c;
}

// 256 x 8: a line of `color` that fades out to both ends (the windows' accent
// lines).
inline Canvas AccentLine(Color color) {
  Canvas c(256, 8);
  c.Fill(RoundBox(128, 4, 127, 2, 2), [=](float x, float) {
    const float edge = 1.0f - std::fabs(x - 128) / 128;
    return Color{color.r, color.g, color.b, std::clamp(edge * 1.6f, 0.0f, 1.0f)};
  });
  return c;
}

}  // namespace sdf
