#include "kernel/degree_math.h"

#include <cmath>


namespace {

constexpr float kPi = 3.1415927f;

// cross(P, U, V) of the in-triangle test.
float Cross(const float* p, const float* u, const float* v) {
  return (p[1] - u[1]) * (u[0] - v[0]) - (p[0] - u[0]) * (u[1] - v[1]);
}

}  // namespace

float WrapDegrees(float angle) {
  // Loops rather than fmod: the game's results for huge or odd angles follow them.
  if (!std::isfinite(angle)) return angle;  // a loop would never end
  while (angle < 0.0f) angle += 360.0f;
  while (angle >= 360.0f) angle -= 360.0f;
  return angle;
}

float DegreesToRadians(float angle) { return WrapDegrees(angle) * kPi / 180.0f; }

float SinDeg(float angle) { return std::sin(DegreesToRadians(angle)); }
float CosDeg(float angle) { return std::cos(DegreesToRadians(angle)); }
float TanDeg(float angle) { return std::tan(DegreesToRadians(angle)); }

float PolarOffsetX(float radius, float angle) { return radius * SinDeg(angle); }
float PolarOffsetY(float radius, float angle) { return -(radius * SinDeg(angle + 90.0f)); }

int32_t PolarToVector(float* out, float radius, float angle) {
  if (out == nullptr) return 0;
  out[0] = PolarOffsetX(radius, angle);
  out[1] = PolarOffsetY(radius, angle);
  return 1;
}

float AngleDegFromVector(float x, float y) {
  if (x > -0.01f && x < 0.01f && y > -0.01f && y < 0.01f) return 0.0f;
  return WrapDegrees(std::atan2(y, x) * 180.0f / kPi + 90.0f);
}

float AngleDegFromVectorOf(const float* pair) { return AngleDegFromVector(pair[0], pair[1]); }

float AngleDifference(float a, float b) {
  while (a >= b + 180.0f) a -= 360.0f;
  while (a <= b - 180.0f) a += 360.0f;
  return std::fabs(a - b);
}

float Length2D(float x, float y) {
  if (x == 0.0f && y == 0.0f) return 0.0f;
  float square = x * x + y * y;
  return square > 0.0f ? std::sqrt(square) : 0.0f;
}

float Length2DOf(const float* pair) { return Length2D(pair[0], pair[1]); }

void AverageOf4Points2D(float* out, const float* a, const float* b, const float* c, const float* d) {
  if (!out || !a || !b || !c || !d) return;
  for (int i = 0; i < 2; ++i) out[i] = (a[i] + b[i] + c[i] + d[i]) * 0.25f;
}

void AverageOf3Points3D(float* out, const float* a, const float* b, const float* c) {
  if (!out || !a || !b || !c) return;
  for (int i = 0; i < 3; ++i) out[i] = (a[i] + b[i] + c[i]) / 3.0f;
}

bool IsPointNearSegment(const float* p, float r, const float* a, const float* b) {
  const float d[2] = {b[0] - a[0], b[1] - a[1]};
  return IsPointNearSegmentDir(p, r, a, d);
}

bool IsPointNearSegmentDir(const float* p, float r, const float* a, const float* d) {
  const float r2 = r * r;
  const float to_p[2] = {p[0] - a[0], p[1] - a[1]};
  const float along = d[0] * to_p[0] + d[1] * to_p[1];
  if (along <= 0.0f) return to_p[0] * to_p[0] + to_p[1] * to_p[1] <= r2;
  const float from_end[2] = {p[0] - (a[0] + d[0]), p[1] - (a[1] + d[1])};
  if (-(d[0] * from_end[0] + d[1] * from_end[1]) <= 0.0f) {
    return from_end[0] * from_end[0] + from_end[1] * from_end[1] <= r2;
  }
  // Here D is not zero (D . d > 0).
  const float length = std::sqrt(d[0] * d[0] + d[1] * d[1]);
  const float projected = (d[0] * to_p[0] + d[1] * to_p[1]) / length;
  return to_p[0] * to_p[0] + to_p[1] * to_p[1] - projected * projected <= r2;
}

bool IsPointInTriangle(const float* a, const float* b, const float* c, const float* p) {
  const float ab = Cross(p, b, a);
  const float ac = Cross(p, a, c);
  const float cb = Cross(p, c, b);
  return (ab > 0.0f && ac > 0.0f && cb > 0.0f) || (ab < 0.0f && ac < 0.0f && cb < 0.0f);
}

bool IsPointInTriangleByAngles(const float* a, const float* b, const float* c, const float* p) {
  for (int axis = 0; axis < 2; ++axis) {
    if (p[axis] < a[axis] && p[axis] < b[axis] && p[axis] < c[axis]) return false;
    if (p[axis] > a[axis] && p[axis] > b[axis] && p[axis] > c[axis]) return false;
  }
  const float to_a = AngleDegFromVector(a[0] - p[0], a[1] - p[1]);
  const float to_b = AngleDegFromVector(b[0] - p[0], b[1] - p[1]);
  const float to_c = AngleDegFromVector(c[0] - p[0], c[1] - p[1]);
  return WrapDegrees(to_b - to_a) <= 180.0f && WrapDegrees(to_c - to_b) <= 180.0f && WrapDegrees(to_a - to_c) <= 180.0f;
}
