#pragma once
// Reference distances in double precision for the random tests: exact point
// distances, and segment or triangle distances by a fine walk along a
// segment with exact point distances at every step (error far below the
// float results' own).
#include <algorithm>
#include <cmath>

#include "kernel/engine_math.h"

namespace exact_distances {

struct D3 {
  double x, y, z;
};
inline D3 Of(const KtVector& v) { return {v.x, v.y, v.z}; }
inline D3 operator-(const D3& a, const D3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline D3 operator+(const D3& a, const D3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline D3 operator*(const D3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(const D3& a, const D3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline D3 NearestOnSegment(const D3& a, const D3& b, const D3& p) {
  const D3 d = b - a;
  const double dd = Dot(d, d);
  if (dd == 0.0) return a;
  const double t = std::clamp(Dot(p - a, d) / dd, 0.0, 1.0);
  return a + d * t;
}

inline double PointSegmentSq(const D3& a, const D3& b, const D3& p) {
  const D3 q = NearestOnSegment(a, b, p) - p;
  return Dot(q, q);
}

// The solid triangle's nearest point (regions of corners, edges, face).
inline D3 NearestOnTriangle(const D3& a, const D3& b, const D3& c, const D3& p) {
  const D3 ab = b - a, ac = c - a, ap = p - a;
  const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const D3 bp = p - b;
  const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const D3 cp = p - c;
  const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const double sum = va + vb + vc;
  return a + ab * (vb / sum) + ac * (vc / sum);
}

inline double PointTriangleSq(const D3& a, const D3& b, const D3& c, const D3& p) {
  const D3 q = NearestOnTriangle(a, b, c, p) - p;
  return Dot(q, q);
}

inline double PointBoxSq(const D3& lo, const D3& hi, const D3& p) {
  const D3 q{std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y), std::clamp(p.z, lo.z, hi.z)};
  const D3 d = q - p;
  return Dot(d, d);
}

// The smallest of f over the segment a-b: a walk of `steps`, then a golden
// search around the best step (the distances here are convex along a
// segment, or nearly so).
template <typename F>
double MinAlong(const D3& a, const D3& b, F f, int steps = 400) {
  double best = f(a);
  int best_i = 0;
  for (int i = 1; i <= steps; ++i) {
    const double v = f(a + (b - a) * (static_cast<double>(i) / steps));
    if (v < best) {
      best = v;
      best_i = i;
    }
  }
  double lo = std::max(0, best_i - 1) / static_cast<double>(steps);
  double hi = std::min(steps, best_i + 1) / static_cast<double>(steps);
  for (int i = 0; i < 80; ++i) {
    const double m1 = lo + (hi - lo) * 0.381966, m2 = lo + (hi - lo) * 0.618034;
    if (f(a + (b - a) * m1) < f(a + (b - a) * m2)) {
      hi = m2;
    } else {
      lo = m1;
    }
  }
  return std::min(best, f(a + (b - a) * ((lo + hi) / 2)));
}

}  // namespace exact_distances
