#pragma once
// Reference answers in double precision for the random cylinder and disc
// tests: exact distances of a point to a solid cylinder, a disc, a box and a
// segment, and shapes sampled densely. A sample of one shape found deep
// inside the other proves an overlap; every sample farther from the other
// shape than the sampling's reach proves a gap; pairs in between are left
// undecided and skipped.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "collision/tests/shape_records.h"
#include "exact_distances.h"

namespace cylinder_disc_reference {

using exact_distances::D3;
using exact_distances::Dot;
using exact_distances::Of;

inline D3 Cross(const D3& a, const D3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const D3& a) { return std::sqrt(Dot(a, a)); }
inline D3 Unit(const D3& a) {
  const double l = Length(a);
  return l > 0 ? a * (1.0 / l) : D3{0, 0, 0};
}
// Two unit vectors perpendicular to the unit n and to each other.
inline void Perpendiculars(const D3& n, D3* u, D3* v) {
  const D3 seed = std::fabs(n.x) < 0.6 ? D3{1, 0, 0} : D3{0, 1, 0};
  *u = Unit(Cross(n, seed));
  *v = Cross(n, *u);
}

// Positive inside the solid cylinder (the least distance to its surface),
// negative outside (minus the distance to it).
inline double CylinderDepth(const KtCylinder& c, const D3& p) {
  const D3 a = Of(c.point0), d = Of(c.point1) - a;
  const double len = Length(d);
  const D3 u = d * (1.0 / len);
  const double along = Dot(p - a, u);
  const D3 off = (p - a) - u * along;
  const double radial = Length(off);
  const double out_r = radial - c.radius, out_a = std::max(-along, along - len);
  if (out_r <= 0 && out_a <= 0) return std::min(-out_r, -out_a);
  const double dr = std::max(out_r, 0.0), da = std::max(out_a, 0.0);
  return -std::sqrt(dr * dr + da * da);
}

inline double BoxDepth(const KtAabb& b, const D3& p) {
  const double lo[3] = {b.minimum.x, b.minimum.y, b.minimum.z}, hi[3] = {b.maximum.x, b.maximum.y, b.maximum.z};
  const double q[3] = {p.x, p.y, p.z};
  double inside = 1e30, out = 0;
  bool in = true;
  for (int k = 0; k < 3; ++k) {
    const double g = std::max(lo[k] - q[k], q[k] - hi[k]);
    if (g > 0) {
      in = false;
      out += g * g;
    }
    inside = std::min(inside, -g);
  }
  return in ? inside : -std::sqrt(out);
}

inline double DiscDistance(const KtDisc& disc, const D3& p) {
  const D3 n = Unit(Of(disc.normal)), b = p - Of(disc.centre);
  const double h = Dot(b, n);
  const D3 off = b - n * h;
  const double radial = Length(off);
  const double out = std::max(radial - disc.radius, 0.0);
  return std::sqrt(h * h + out * out);
}

// Samples of shapes, every point of the shape within `reach` of one.
template <class Visit>
void SampleSegment(const D3& a, const D3& b, double step, Visit&& visit) {
  const int n = std::max(1, int(std::ceil(Length(b - a) / step)));
  for (int i = 0; i <= n; ++i) visit(a + (b - a) * (double(i) / n));
}

// The solid cylinder or, with length 0 along the axis, the solid disc.
template <class Visit>
void SampleRoundSolid(const D3& base, const D3& axis, double length, double radius, double step, Visit&& visit) {
  D3 u, v;
  Perpendiculars(axis, &u, &v);
  const int na = length > 0 ? std::max(1, int(std::ceil(length / step))) : 0;
  const int nr = std::max(1, int(std::ceil(radius / step)));
  for (int i = 0; i <= na; ++i) {
    const D3 c = base + axis * (na > 0 ? length * i / na : 0.0);
    visit(c);
    for (int j = 1; j <= nr; ++j) {
      const double rho = radius * j / nr;
      const int nt = std::max(6, int(std::ceil(2 * M_PI * rho / step)));
      for (int k = 0; k < nt; ++k) {
        const double th = 2 * M_PI * k / nt;
        visit(c + u * (rho * std::cos(th)) + v * (rho * std::sin(th)));
      }
    }
  }
}

template <class Visit>
void SampleCylinder(const KtCylinder& c, double step, Visit&& visit) {
  const D3 a = Of(c.point0), d = Of(c.point1) - a;
  SampleRoundSolid(a, Unit(d), Length(d), c.radius, step, visit);
}

template <class Visit>
void SampleDisc(const KtDisc& disc, double step, Visit&& visit) {
  SampleRoundSolid(Of(disc.centre), Unit(Of(disc.normal)), 0.0, disc.radius, step, visit);
}

template <class Visit>
void SampleTriangle(const D3& a, const D3& b, const D3& c, double step, Visit&& visit) {
  const double longest = std::max({Length(b - a), Length(c - a), Length(c - b)});
  const int n = std::max(1, int(std::ceil(longest / step)));
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; i + j <= n; ++j) visit(a + (b - a) * (double(i) / n) + (c - a) * (double(j) / n));
  }
}

// 1: some sample lies deeper than the margin inside the other shape; 0: every
// sample lies farther than the margin plus the sampling's reach outside it;
// -1: undecided. Depth is positive inside, minus the distance outside.
struct Verdict {
  double margin;
  double reach;
  double deepest = -1e30;
  void Take(double depth) { deepest = std::max(deepest, depth); }
  int32_t Expect() const {
    if (deepest > margin) return 1;
    if (-deepest > margin + reach) return 0;
    return -1;
  }
};

inline float Uniform(std::mt19937& random, float lo, float hi) {
  return std::uniform_real_distribution<float>(lo, hi)(random);
}
inline KtVector RandomPoint(std::mt19937& random, float extent) {
  return KtVector{Uniform(random, -extent, extent), Uniform(random, -extent, extent), Uniform(random, -extent, extent),
                  1.0f};
}
inline KtVector RandomUnit(std::mt19937& random) {
  for (;;) {
    const KtVector v{Uniform(random, -1, 1), Uniform(random, -1, 1), Uniform(random, -1, 1), 0.0f};
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (l > 0.2f && l <= 1.0f) return KtVector{v.x / l, v.y / l, v.z / l, 0.0f};
  }
}
// A cylinder of length at least 0.4 about a point within the extent.
inline KtCylinder RandomCylinder(std::mt19937& random, float extent) {
  const KtVector c = RandomPoint(random, extent), u = RandomUnit(random);
  const float half = Uniform(random, 0.2f, 1.2f);
  return KtCylinder{{c.x - u.x * half, c.y - u.y * half, c.z - u.z * half, 1.0f},
                    {c.x + u.x * half, c.y + u.y * half, c.z + u.z * half, 1.0f},
                    Uniform(random, 0.2f, 1.0f)};
}
inline KtDisc RandomDisc(std::mt19937& random, float extent) {
  return KtDisc{RandomPoint(random, extent), Uniform(random, 0.2f, 1.2f), RandomUnit(random)};
}

}  // namespace cylinder_disc_reference
