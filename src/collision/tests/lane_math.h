#pragma once
// Small helpers shared by the collision tests' sources: four-lane vector
// math (x, y, z carry the geometry; each helper says what it does with w),
// the running best pair of the closest-point tests and a triangle's edges.
#include <cmath>
#include <cstdint>

#include "collision/tests/shape_records.h"
#include "kernel/engine_math.h"

namespace collision_lanes {

// a - b keeping a's w (a point minus an offset stays a point); Sub0 clears w.
inline KtVector Sub(const KtVector& a, const KtVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w}; }
inline KtVector Sub0(const KtVector& a, const KtVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
inline KtVector Add(const KtVector& a, const KtVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }
inline KtVector Scale(const KtVector& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w}; }
inline KtVector Scale0(const KtVector& a, float s) { return {a.x * s, a.y * s, a.z * s, 0.0f}; }
inline KtVector Mad(const KtVector& a, const KtVector& d, float s) {
  return {a.x + d.x * s, a.y + d.y * s, a.z + d.z * s, a.w};
}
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

// The running best pair of two shapes' points. The first candidate is taken
// whatever its distance, so that input whose distances are all NaN still
// leaves a pair of points of the two shapes rather than the caller's memory;
// after it only a strictly nearer candidate replaces the pair.
struct BestPair {
  KtVector first;
  KtVector second;
  float distance = 3.4028235e38f;
  bool written = false;
  void Take(float d2, const KtVector& a, const KtVector& b) {
    written = true;
    distance = d2;
    first = a;
    second = b;
  }
  void Consider(float d2, const KtVector& a, const KtVector& b) {
    if (!written || d2 < distance) Take(d2, a, b);
  }
  // Kept apart until the end: the outputs may share memory with the input.
  int32_t Write(KtVector* a, KtVector* b) const {
    if (written) {
      *a = first;
      *b = second;
    }
    return 0;
  }
};

// A triangle's corners, edges (corner i to corner i + 1), their outward
// normals in its plane (edge x normal) and squared lengths.
struct TriangleSides {
  KtVector corner[3];
  KtVector edge[3];
  KtVector edge_normal[3];
  float edge_length_sq[3];
  KtVector normal;
};

inline TriangleSides TriangleSidesOf(const KtTriangle& t) {
  TriangleSides s;
  s.corner[0] = t.corner0;
  s.corner[1] = t.corner1;
  s.corner[2] = t.corner2;
  s.normal = t.normal;
  for (int i = 0; i < 3; ++i) {
    s.edge[i] = Sub0(s.corner[(i + 1) % 3], s.corner[i]);
    s.edge_normal[i] = Cross(s.edge[i], t.normal);
    s.edge_length_sq[i] = Dot(s.edge[i], s.edge[i]);
  }
  return s;
}

// Strictly inside the triangle's prism: the three edge values all negative
// or all positive.
inline bool StrictlyInsideTriangle(const TriangleSides& t, const KtVector& p) {
  int negative = 0, positive = 0;
  for (int j = 0; j < 3; ++j) {
    const float v = Dot(Sub0(p, t.corner[j]), t.edge_normal[j]);
    negative += v < 0.0f ? 1 : 0;
    positive += v > 0.0f ? 1 : 0;
  }
  return negative == 3 || positive == 3;
}

}  // namespace collision_lanes
