#include "collision/tests/capsule_tests.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace {

constexpr float kEpsilon = 1.0f / 65536.0f;

inline KtVector Sub(const KtVector& a, const KtVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline KtVector Add(const KtVector& a, const KtVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline KtVector Scale(const KtVector& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline KtVector Lerp(const KtVector& a, const KtVector& b, float t) { return Add(a, Scale(Sub(b, a), t)); }
inline float Dot3(const KtVector& a, const KtVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Squared distance of a point to a box (0 inside).
[[maybe_unused]] float PointAabbDistanceSq(const KtVector& p, const KtAabb& box) {
  float sum = 0.0f;
  const float* v = &p.x;
  const float* lo = &box.minimum.x;
  const float* hi = &box.maximum.x;
  for (int i = 0; i < 3; ++i) {
    const float d = v[i] < lo[i] ? lo[i] - v[i] : (v[i] > hi[i] ? v[i] - hi[i] : 0.0f);
    sum += d * d;
  }
  return sum;
}

// The triangle's point nearest to p (regions of the corners, edges and face).
KtVector ClosestPointOnTriangle(const KtVector& p, const KtTriangle& t) {
  const KtVector& a = t.corner0;
  const KtVector& b = t.corner1;
  const KtVector& c = t.corner2;
  const KtVector ab = Sub(b, a), ac = Sub(c, a), ap = Sub(p, a);
  const float d1 = Dot3(ab, ap), d2 = Dot3(ac, ap);
  if (d1 <= 0.0f && d2 <= 0.0f) return a;
  const KtVector bp = Sub(p, b);
  const float d3 = Dot3(ab, bp), d4 = Dot3(ac, bp);
  if (d3 >= 0.0f && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
    const float den = d1 - d3;
    return den > 0.0f ? Add(a, Scale(ab, d1 / den)) : a;
  }
  const KtVector cp = Sub(p, c);
  const float d5 = Dot3(ab, cp), d6 = Dot3(ac, cp);
  if (d6 >= 0.0f && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
    const float den = d2 - d6;
    return den > 0.0f ? Add(a, Scale(ac, d2 / den)) : a;
  }
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
    const float den = (d4 - d3) + (d5 - d6);
    return den > 0.0f ? Add(b, Scale(Sub(c, b), (d4 - d3) / den)) : b;
  }
  const float sum = va + vb + vc;
  if (!(sum != 0.0f)) return a;  // degenerate triangle
  const float v = vb / sum, w = vc / sum;
  return Add(a, Add(Scale(ab, v), Scale(ac, w)));
}

// 1 when the segment passes through the solid triangle, with the crossing
// point in *x (ends on either side of the plane, the plane's point within a
// rounding step of the face).
// h0 and h1: the ends' heights above the plane, Dot3(normal, end - corner 0).
bool FaceCrossing(const KtSegment& segment, const KtTriangle& triangle, float h0, float h1, KtVector* x) {
  const KtVector& p0 = segment.point0;
  const KtVector& p1 = segment.point1;
  if (!(h0 * h1 < 0.0f)) return false;
  *x = Lerp(p0, p1, h0 / (h0 - h1));
  const KtVector d = Sub(ClosestPointOnTriangle(*x, triangle), *x);
  return Dot3(d, d) < kEpsilon * kEpsilon;
}

// Parameters of the closest points of two segments (s on the first, t on the second).
void SegmentSegmentParameters(const KtSegment& first, const KtSegment& second, float* s_out, float* t_out) {
  const KtVector d1 = Sub(first.point1, first.point0);
  const KtVector d2 = Sub(second.point1, second.point0);
  const KtVector r = Sub(first.point0, second.point0);
  const float a = Dot3(d1, d1), e = Dot3(d2, d2), f = Dot3(d2, r);
  float s = 0.0f, t = 0.0f;
  if (a < kEpsilon && e < kEpsilon) {
    s = t = 0.0f;
  } else if (a < kEpsilon) {
    t = Clamp01(f / e);
  } else {
    const float c = Dot3(d1, r);
    if (e < kEpsilon) {
      s = Clamp01(-c / a);
    } else {
      const float b = Dot3(d1, d2);
      const float den = a * e - b * b;
      s = den > kEpsilon * a * e ? Clamp01((b * f - c * e) / den) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0.0f) {
        t = 0.0f;
        s = Clamp01(-c / a);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = Clamp01((b - c) / a);
      }
    }
  }
  *s_out = s;
  *t_out = t;
}

// The closest points of a segment and the triangle's three edges (lane i:
// corner i to corner i + 1; lane 3 repeats edge 0): SegmentSegmentParameters
// and the two Lerps of ClosestPointsSegmentSegment, their operations in their
// order in each lane, every branch taken and the lane's own one kept. The
// same bits as three calls, in about the time of one.
struct EdgePoints {
  alignas(16) float on_segment[4][4];  // x, y, z, w rows; a lane per edge
  alignas(16) float on_edge[4][4];
};

void EdgeClosestPoints(const KtSegment& segment, const KtTriangle& triangle, EdgePoints* out) {
#if defined(__SSE2__)
  const KtVector& p0 = segment.point0;
  const KtVector& p1 = segment.point1;
  // Edge starts in lanes: corners 0, 1, 2, 0; ends: 1, 2, 0, 1.
  __m128 x0 = _mm_load_ps(&triangle.corner0.x), y0 = _mm_load_ps(&triangle.corner1.x);
  __m128 z0 = _mm_load_ps(&triangle.corner2.x), w0 = _mm_load_ps(&triangle.corner0.x);
  _MM_TRANSPOSE4_PS(x0, y0, z0, w0);
  const __m128 x1 = _mm_shuffle_ps(x0, x0, _MM_SHUFFLE(1, 0, 2, 1));
  const __m128 y1 = _mm_shuffle_ps(y0, y0, _MM_SHUFFLE(1, 0, 2, 1));
  const __m128 z1 = _mm_shuffle_ps(z0, z0, _MM_SHUFFLE(1, 0, 2, 1));
  const __m128 w1 = _mm_shuffle_ps(w0, w0, _MM_SHUFFLE(1, 0, 2, 1));
  const KtVector d1 = Sub(p1, p0);
  const float a = Dot3(d1, d1);
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), epsilon = _mm_set1_ps(kEpsilon);
  auto select = [](__m128 mask, __m128 yes, __m128 no) { return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no)); };
  auto clamp01 = [&](__m128 v) { return select(_mm_cmplt_ps(v, zero), zero, select(_mm_cmpgt_ps(v, one), one, v)); };
  auto dot = [](__m128 ax, __m128 ay, __m128 az, __m128 bx, __m128 by, __m128 bz) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(ax, bx), _mm_mul_ps(ay, by)), _mm_mul_ps(az, bz));
  };
  const __m128 d2x = _mm_sub_ps(x1, x0), d2y = _mm_sub_ps(y1, y0), d2z = _mm_sub_ps(z1, z0), d2w = _mm_sub_ps(w1, w0);
  const __m128 rx = _mm_sub_ps(_mm_set1_ps(p0.x), x0), ry = _mm_sub_ps(_mm_set1_ps(p0.y), y0);
  const __m128 rz = _mm_sub_ps(_mm_set1_ps(p0.z), z0);
  const __m128 e = dot(d2x, d2y, d2z, d2x, d2y, d2z);
  const __m128 f = dot(d2x, d2y, d2z, rx, ry, rz);
  const __m128 e_small = _mm_cmplt_ps(e, epsilon);
  __m128 s, t;
  if (a < kEpsilon) {
    s = zero;
    t = select(e_small, zero, clamp01(_mm_div_ps(f, e)));
  } else {
    const __m128 d1x = _mm_set1_ps(d1.x), d1y = _mm_set1_ps(d1.y), d1z = _mm_set1_ps(d1.z), va = _mm_set1_ps(a);
    const __m128 c = dot(d1x, d1y, d1z, rx, ry, rz);
    const __m128 b = dot(d1x, d1y, d1z, d2x, d2y, d2z);
    const __m128 minus_c_over_a = clamp01(_mm_div_ps(_mm_xor_ps(c, _mm_set1_ps(-0.0f)), va));
    const __m128 den = _mm_sub_ps(_mm_mul_ps(va, e), _mm_mul_ps(b, b));
    const __m128 s0 = _mm_and_ps(_mm_cmpgt_ps(den, _mm_mul_ps(_mm_mul_ps(epsilon, va), e)),
                                 clamp01(_mm_div_ps(_mm_sub_ps(_mm_mul_ps(b, f), _mm_mul_ps(c, e)), den)));
    const __m128 t0 = _mm_div_ps(_mm_add_ps(_mm_mul_ps(b, s0), f), e);
    const __m128 below = _mm_cmplt_ps(t0, zero), above = _mm_cmpgt_ps(t0, one);
    const __m128 s_general =
        select(below, minus_c_over_a, select(above, clamp01(_mm_div_ps(_mm_sub_ps(b, c), va)), s0));
    const __m128 t_general = select(below, zero, select(above, one, t0));
    s = select(e_small, minus_c_over_a, s_general);
    t = _mm_andnot_ps(e_small, t_general);
  }
  _mm_store_ps(out->on_segment[0], _mm_add_ps(_mm_set1_ps(p0.x), _mm_mul_ps(_mm_set1_ps(d1.x), s)));
  _mm_store_ps(out->on_segment[1], _mm_add_ps(_mm_set1_ps(p0.y), _mm_mul_ps(_mm_set1_ps(d1.y), s)));
  _mm_store_ps(out->on_segment[2], _mm_add_ps(_mm_set1_ps(p0.z), _mm_mul_ps(_mm_set1_ps(d1.z), s)));
  _mm_store_ps(out->on_segment[3], _mm_add_ps(_mm_set1_ps(p0.w), _mm_mul_ps(_mm_set1_ps(d1.w), s)));
  _mm_store_ps(out->on_edge[0], _mm_add_ps(x0, _mm_mul_ps(d2x, t)));
  _mm_store_ps(out->on_edge[1], _mm_add_ps(y0, _mm_mul_ps(d2y, t)));
  _mm_store_ps(out->on_edge[2], _mm_add_ps(z0, _mm_mul_ps(d2z, t)));
  _mm_store_ps(out->on_edge[3], _mm_add_ps(w0, _mm_mul_ps(d2w, t)));
#else
  const KtVector* corners[3] = {&triangle.corner0, &triangle.corner1, &triangle.corner2};
  for (int i = 0; i < 3; ++i) {
    KtVector a, b;
    float s, t;
    const KtSegment edge{*corners[i], *corners[(i + 1) % 3]};
    SegmentSegmentParameters(segment, edge, &s, &t);
    a = Lerp(segment.point0, segment.point1, s);
    b = Lerp(edge.point0, edge.point1, t);
    const float* pa = &a.x;
    const float* pb = &b.x;
    for (int k = 0; k < 4; ++k) {
      out->on_segment[k][i] = pa[k];
      out->on_edge[k][i] = pb[k];
    }
  }
#endif
}

// PointAabbDistanceSq of both ends of the segment against the triangle's
// box, each in four lanes: max(lo - v, v - hi, 0) is the same distance per
// axis as the compare-and-pick (NaN gives 0 both ways), and the squares add
// up in the same order.
void EndGaps(const KtSegment& segment, const KtTriangle& triangle, float* gap0, float* gap1) {
#if defined(__SSE2__)
  const __m128 c0 = _mm_load_ps(&triangle.corner0.x), c1 = _mm_load_ps(&triangle.corner1.x);
  const __m128 c2 = _mm_load_ps(&triangle.corner2.x);
  const __m128 lo = _mm_min_ps(_mm_min_ps(c0, c1), c2), hi = _mm_max_ps(_mm_max_ps(c0, c1), c2);
  const __m128 zero = _mm_setzero_ps();
  auto gap = [&](const KtVector& p) {
    const __m128 v = _mm_load_ps(&p.x);
    const __m128 d = _mm_max_ps(_mm_max_ps(_mm_sub_ps(lo, v), _mm_sub_ps(v, hi)), zero);
    alignas(16) float q[4];
    _mm_store_ps(q, _mm_mul_ps(d, d));
    return (q[0] + q[1]) + q[2];
  };
  *gap0 = gap(segment.point0);
  *gap1 = gap(segment.point1);
#else
  const KtVector* c[3] = {&triangle.corner0, &triangle.corner1, &triangle.corner2};
  KtAabb face;
  face.minimum = KtVector{std::min(std::min(c[0]->x, c[1]->x), c[2]->x), std::min(std::min(c[0]->y, c[1]->y), c[2]->y),
                          std::min(std::min(c[0]->z, c[1]->z), c[2]->z), 1.0f};
  face.maximum = KtVector{std::max(std::max(c[0]->x, c[1]->x), c[2]->x), std::max(std::max(c[0]->y, c[1]->y), c[2]->y),
                          std::max(std::max(c[0]->z, c[1]->z), c[2]->z), 1.0f};
  *gap0 = PointAabbDistanceSq(segment.point0, face);
  *gap1 = PointAabbDistanceSq(segment.point1, face);
#endif
}

// 1 when the segment surely lies farther than `limit` from the triangle, by
// a separating axis: the cross product of the segment's direction with an
// edge (three axes, a lane each). The gap must clear the limit by a margin
// far above the rounding of these products and of the closest points
// themselves (a 64th of the limit, and 2^-14 of the largest coordinate plus
// 2^-14), so a pair it turns away could never have come out closer than the
// limit. Axes too short to carry a direction (a point-like segment, one
// along an edge, a degenerate triangle) reject nothing.
bool SeparatedBeyond(const KtSegment& segment, const KtTriangle& triangle, float limit) {
#if defined(__SSE2__)
  const __m128 c0 = _mm_load_ps(&triangle.corner0.x), c1 = _mm_load_ps(&triangle.corner1.x);
  const __m128 c2 = _mm_load_ps(&triangle.corner2.x);
  const __m128 s0 = _mm_load_ps(&segment.point0.x), s1 = _mm_load_ps(&segment.point1.x);
  const __m128 sign = _mm_set1_ps(-0.0f);
  __m128 m = _mm_max_ps(_mm_max_ps(_mm_andnot_ps(sign, c0), _mm_andnot_ps(sign, c1)),
                        _mm_max_ps(_mm_andnot_ps(sign, c2), _mm_max_ps(_mm_andnot_ps(sign, s0), _mm_andnot_ps(sign, s1))));
  m = _mm_max_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(3, 0, 2, 1)));
  m = _mm_max_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(3, 1, 0, 2)));  // lane 0: the largest of x, y, z
  const float reach = limit + limit * (1.0f / 64.0f) + (_mm_cvtss_f32(m) + 1.0f) * (1.0f / 16384.0f);
  // Corners in lanes (0, 1, 2, 0): lane i holds corner i, the edge's start.
  __m128 x = c0, y = c1, z = c2, w = c0;
  _MM_TRANSPOSE4_PS(x, y, z, w);
  const __m128 x1 = _mm_shuffle_ps(x, x, _MM_SHUFFLE(1, 0, 2, 1)), y1 = _mm_shuffle_ps(y, y, _MM_SHUFFLE(1, 0, 2, 1));
  const __m128 z1 = _mm_shuffle_ps(z, z, _MM_SHUFFLE(1, 0, 2, 1));
  const __m128 x2 = _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 1, 0, 2)), y2 = _mm_shuffle_ps(y, y, _MM_SHUFFLE(2, 1, 0, 2));
  const __m128 z2 = _mm_shuffle_ps(z, z, _MM_SHUFFLE(2, 1, 0, 2));
  const __m128 ex = _mm_sub_ps(x1, x), ey = _mm_sub_ps(y1, y), ez = _mm_sub_ps(z1, z);
  const __m128 d = _mm_sub_ps(s1, s0);
  const __m128 dx = _mm_shuffle_ps(d, d, 0x00), dy = _mm_shuffle_ps(d, d, 0x55), dz = _mm_shuffle_ps(d, d, 0xAA);
  const __m128 ax = _mm_sub_ps(_mm_mul_ps(dy, ez), _mm_mul_ps(dz, ey));
  const __m128 ay = _mm_sub_ps(_mm_mul_ps(dz, ex), _mm_mul_ps(dx, ez));
  const __m128 az = _mm_sub_ps(_mm_mul_ps(dx, ey), _mm_mul_ps(dy, ex));
  auto dot = [&](__m128 px, __m128 py, __m128 pz) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(ax, px), _mm_mul_ps(ay, py)), _mm_mul_ps(az, pz));
  };
  // The edge's two corners project to one value (up to rounding, both
  // taken), the third corner to another.
  const __m128 k0 = dot(x, y, z), k1 = dot(x1, y1, z1), k2 = dot(x2, y2, z2);
  const __m128 g0 = dot(_mm_shuffle_ps(s0, s0, 0x00), _mm_shuffle_ps(s0, s0, 0x55), _mm_shuffle_ps(s0, s0, 0xAA));
  const __m128 g1 = dot(_mm_shuffle_ps(s1, s1, 0x00), _mm_shuffle_ps(s1, s1, 0x55), _mm_shuffle_ps(s1, s1, 0xAA));
  const __m128 tri_lo = _mm_min_ps(_mm_min_ps(k0, k1), k2), tri_hi = _mm_max_ps(_mm_max_ps(k0, k1), k2);
  const __m128 gap = _mm_max_ps(_mm_sub_ps(_mm_min_ps(g0, g1), tri_hi), _mm_sub_ps(tri_lo, _mm_max_ps(g0, g1)));
  const __m128 length2 = dot(ax, ay, az);
  const __m128 zero = _mm_setzero_ps();
  const __m128 apart = _mm_and_ps(
      _mm_and_ps(_mm_cmpgt_ps(gap, zero), _mm_cmpgt_ps(length2, _mm_set1_ps(1e-30f))),
      _mm_cmpgt_ps(_mm_mul_ps(gap, gap), _mm_mul_ps(_mm_set1_ps(reach * reach), length2)));
  return (_mm_movemask_ps(apart) & 7) != 0;
#else
  (void)segment;
  (void)triangle;
  (void)limit;
  return false;
#endif
}

}  // namespace

KtVector ClosestPointOnSegment(const KtVector& a, const KtVector& b, const KtVector& p) {
  const KtVector ab = Sub(b, a);
  const float length2 = Dot3(ab, ab);
  if (length2 < kEpsilon) return a;
  const float t = Dot3(Sub(p, a), ab) / length2;
  if (t <= 0.0f) return a;
  if (t >= 1.0f) return b;
  return Add(a, Scale(ab, t));
}

void ClosestPointsSegmentTriangle(const KtSegment& segment, const KtTriangle& triangle, KtVector* on_segment,
                                  KtVector* on_triangle) {
  const KtVector& p0 = segment.point0;
  const KtVector& p1 = segment.point1;
  // A segment through the face: both points are the crossing.
  KtVector x;
  const float h0 = Dot3(triangle.normal, Sub(p0, triangle.corner0));
  const float h1 = Dot3(triangle.normal, Sub(p1, triangle.corner0));
  if (FaceCrossing(segment, triangle, h0, h1, &x)) {
    *on_segment = x;
    *on_triangle = x;
    return;
  }
  // Otherwise the nearest pair has an end point or lies on an edge.
  float best = 3.4028235e38f;
  auto consider = [&](const KtVector& a, const KtVector& b) {
    const KtVector d = Sub(a, b);
    const float d2 = Dot3(d, d);
    if (d2 < best) {
      best = d2;
      *on_segment = a;
      *on_triangle = b;
    }
  };
  consider(p0, ClosestPointOnTriangle(p0, triangle));
  consider(p1, ClosestPointOnTriangle(p1, triangle));
  const KtVector* corners[3] = {&triangle.corner0, &triangle.corner1, &triangle.corner2};
  for (int i = 0; i < 3; ++i) {
    // The edge pair as EdgeClosestPoints takes it in its lanes, so that the
    // bounded form below gives the same bits.
    const KtSegment edge{*corners[i], *corners[(i + 1) % 3]};
    float s, t;
    SegmentSegmentParameters(segment, edge, &s, &t);
    consider(Lerp(segment.point0, segment.point1, s), Lerp(edge.point0, edge.point1, t));
  }
}

int32_t ClosestPointsSegmentTriangleWithin(const KtSegment& segment, const KtTriangle& triangle, float limit,
                                           KtVector* on_segment, KtVector* on_triangle) {
  return ClosestPointsSegmentTriangleWithinHeights(segment, triangle, limit,
                                                   Dot3(triangle.normal, Sub(segment.point0, triangle.corner0)),
                                                   Dot3(triangle.normal, Sub(segment.point1, triangle.corner0)),
                                                   on_segment, on_triangle);
}

int32_t ClosestPointsSegmentTriangleWithinHeights(const KtSegment& segment, const KtTriangle& triangle, float limit,
                                                  float h0, float h1, KtVector* on_segment, KtVector* on_triangle) {
  const KtVector& p0 = segment.point0;
  const KtVector& p1 = segment.point1;
  if (SeparatedBeyond(segment, triangle, limit)) return 0;
  KtVector x;
  if (FaceCrossing(segment, triangle, h0, h1, &x)) {
    *on_segment = x;
    *on_triangle = x;
    return 1;
  }
  // An end point is skipped when its distance to the triangle's box (a lower
  // bound of its distance to the triangle) exceeds both the best so far and
  // the limit, with a margin (relative, and 1e-8 for the smallest) far above
  // the rounding of the distances: it could neither win nor bring the pair
  // within the limit. The edges, all found at once, are all taken.
  constexpr float kMargin = 1.0f + 1.0f / 1024.0f;
  const float cap = limit * limit * kMargin;
  float best = 3.4028235e38f;
  bool any = false;
  auto skip = [&](float gap2) { return gap2 > (best < cap ? best : cap) * kMargin + 1e-8f; };
  auto consider = [&](const KtVector& a, const KtVector& b) {
    const KtVector d = Sub(a, b);
    const float d2 = Dot3(d, d);
    if (d2 < best) {
      best = d2;
      *on_segment = a;
      *on_triangle = b;
      any = true;
    }
  };
  EdgePoints edges;
  EdgeClosestPoints(segment, triangle, &edges);
  float gap0, gap1;
  EndGaps(segment, triangle, &gap0, &gap1);
  if (!skip(gap0)) consider(p0, ClosestPointOnTriangle(p0, triangle));
  if (!skip(gap1)) consider(p1, ClosestPointOnTriangle(p1, triangle));
#if defined(__SSE2__)
  // The edges' squared distances in their lanes, summed as Dot3 sums; only
  // a pair that wins is gathered.
  {
    const __m128 dx = _mm_sub_ps(_mm_load_ps(edges.on_segment[0]), _mm_load_ps(edges.on_edge[0]));
    const __m128 dy = _mm_sub_ps(_mm_load_ps(edges.on_segment[1]), _mm_load_ps(edges.on_edge[1]));
    const __m128 dz = _mm_sub_ps(_mm_load_ps(edges.on_segment[2]), _mm_load_ps(edges.on_edge[2]));
    alignas(16) float d2[4];
    _mm_store_ps(d2, _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz)));
    for (int i = 0; i < 3; ++i) {
      if (d2[i] < best) {
        best = d2[i];
        *on_segment =
            KtVector{edges.on_segment[0][i], edges.on_segment[1][i], edges.on_segment[2][i], edges.on_segment[3][i]};
        *on_triangle = KtVector{edges.on_edge[0][i], edges.on_edge[1][i], edges.on_edge[2][i], edges.on_edge[3][i]};
        any = true;
      }
    }
  }
#else
  for (int i = 0; i < 3; ++i) {
    consider(KtVector{edges.on_segment[0][i], edges.on_segment[1][i], edges.on_segment[2][i], edges.on_segment[3][i]},
             KtVector{edges.on_edge[0][i], edges.on_edge[1][i], edges.on_edge[2][i], edges.on_edge[3][i]});
  }
#endif
  return any && best < cap ? 1 : 0;
}
