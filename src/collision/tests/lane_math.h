#pragma once
// Small four-lane helpers shared by the collision tests' sources (x, y, z
// carry the geometry; each helper says what it does with w).
#include <cmath>

#include "kernel/engine_math.h"

namespace collision_lanes {

// a - b keeping a's w (a point minus an offset stays a point); Sub0 clears w.
inline KtVector Sub(const KtVector& a, const KtVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w}; }
inline KtVector Sub0(const KtVector& a, const KtVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
inline KtVector Add(const KtVector& a, const KtVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }
inline KtVector Scale(const KtVector& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w}; }
inline KtVector Scale0(const KtVector& a, float s) { return {a.x * s, a.y * s, a.z * s, 0.0f}; }
inline KtVector Mad(const KtVector& a, const KtVector& d, float s) { return {a.x + d.x * s, a.y + d.y * s, a.z + d.z * s, a.w}; }
inline float Dot(const KtVector& a, const KtVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float LengthSq(const KtVector& a) { return Dot(a, a); }
inline float Length(const KtVector& a) {
  const float s = Dot(a, a);
  return s > 0.0f ? std::sqrt(s) : 0.0f;
}
inline KtVector Cross(const KtVector& a, const KtVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
// x, y, z divided by the length, w kept; a zero vector stays zero.
inline KtVector Normalize(const KtVector& a) {
  const float s = Dot(a, a);
  if (!(s > 0.0f)) return {0.0f, 0.0f, 0.0f, a.w};
  const float inv = 1.0f / std::sqrt(s);
  return {a.x * inv, a.y * inv, a.z * inv, a.w};
}
inline KtVector Min(const KtVector& a, const KtVector& b) {
  return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z, a.w < b.w ? a.w : b.w};
}
inline KtVector Max(const KtVector& a, const KtVector& b) {
  return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z, a.w > b.w ? a.w : b.w};
}
inline KtVector Abs(const KtVector& a) { return {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), std::fabs(a.w)}; }
inline float Lane(const KtVector& v, int i) { return (&v.x)[i]; }
inline float& Lane(KtVector& v, int i) { return (&v.x)[i]; }

}  // namespace collision_lanes
