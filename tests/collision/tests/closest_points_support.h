#pragma once
// What the closest-point tests share: a point comparison that checks w too,
// random oriented boxes, and a reference for the closest pair of two convex
// solids by alternating projections in double precision (each step moves to
// the nearest point of the other solid; any pair of points bounds the
// distance from above and the walk closes in on the closest pair).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "collision/tests/shape_records.h"
#include "exact_distances.h"

namespace closest_points_support {

using exact_distances::D3;

inline void ExpectPoint(const KtVector& got, const KtVector& want, const std::string& what, float tolerance = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
  EXPECT_EQ(got.w, want.w) << what << " (w)";
}

inline float DistanceSq(const KtVector& a, const KtVector& b) {
  const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return x * x + y * y + z * z;
}

// An oriented box with the world's axes.
inline KtObb WorldBox(const KtVector& half, const KtVector& centre) {
  return {half, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, centre};
}

// A box with unit, perpendicular axes from a random rotation; half extents
// and centre w 1 as the closest-point tests want them.
inline KtObb RandomObb(std::mt19937& random, float place, float smallest, float largest) {
  std::normal_distribution<float> normal(0.0f, 1.0f);
  std::uniform_real_distribution<float> where(-place, place), size(smallest, largest);
  float q[4];
  float n = 0.0f;
  for (float& c : q) {
    c = normal(random);
    n += c * c;
  }
  n = std::sqrt(n);
  const float w = q[0] / n, x = q[1] / n, y = q[2] / n, z = q[3] / n;
  KtObb box;
  box.axes[0] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0.0f};
  box.axes[1] = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0.0f};
  box.axes[2] = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0.0f};
  box.half_extents = {size(random), size(random), size(random), 1.0f};
  box.center = {where(random), where(random), where(random), 1.0f};
  return box;
}

inline D3 NearestInAabb(const KtAabb& box, const D3& p) {
  return {std::clamp(p.x, double(box.minimum.x), double(box.maximum.x)),
          std::clamp(p.y, double(box.minimum.y), double(box.maximum.y)),
          std::clamp(p.z, double(box.minimum.z), double(box.maximum.z))};
}

inline D3 NearestInObb(const KtObb& box, const D3& p) {
  const D3 d = p - exact_distances::Of(box.center);
  D3 out = exact_distances::Of(box.center);
  const float* h = &box.half_extents.x;
  for (int k = 0; k < 3; ++k) {
    const D3 axis = exact_distances::Of(box.axes[k]);
    const double l = std::clamp(exact_distances::Dot(d, axis), -double(h[k]), double(h[k]));
    out = out + axis * l;
  }
  return out;
}

// How far the point lies outside the box (0 inside or on it).
inline double OutsideObb(const KtObb& box, const KtVector& p) {
  const D3 q = NearestInObb(box, exact_distances::Of(p)) - exact_distances::Of(p);
  return std::sqrt(exact_distances::Dot(q, q));
}
inline double OutsideAabb(const KtAabb& box, const KtVector& p) {
  const D3 q = NearestInAabb(box, exact_distances::Of(p)) - exact_distances::Of(p);
  return std::sqrt(exact_distances::Dot(q, q));
}

// The distance of two convex solids given by their nearest-point maps.
template <class NearestA, class NearestB>
double ProjectedDistance(NearestA nearest_a, NearestB nearest_b, D3 start, int steps = 4000) {
  D3 a = nearest_a(start);
  D3 b = nearest_b(a);
  for (int i = 0; i < steps; ++i) {
    a = nearest_a(b);
    b = nearest_b(a);
  }
  const D3 d = a - b;
  return std::sqrt(exact_distances::Dot(d, d));
}

}  // namespace closest_points_support
