#pragma once
// Small screen-geometry helpers of the font sprites (degrees, 0 = up,
// clockwise on a screen whose y points down), kept local to the text layer.
#include <cmath>

namespace font_sprite_math {

constexpr float kPi = 3.14159265358979f;

inline float Rad(float degrees) { return degrees * kPi / 180.0f; }
inline float PolarX(float radius, float angle) { return radius * std::sin(Rad(angle)); }
inline float PolarY(float radius, float angle) { return -radius * std::cos(Rad(angle)); }
inline float AngleOf(float x, float y) {
  if (x > -0.01f && x < 0.01f && y > -0.01f && y < 0.01f) return 0.0f;
  float a = std::atan2(y, x) * 180.0f / kPi + 90.0f;
  while (a < 0.0f) a += 360.0f;
  while (a >= 360.0f) a -= 360.0f;
  return a;
}
inline float Distance(const float* a, const float* b) { return std::hypot(b[0] - a[0], b[1] - a[1]); }

}  // namespace font_sprite_math
