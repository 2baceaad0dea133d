#include "collision/tests/capsule_tests.h"

#include "collision/tests/segment_triangle_closest_points.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace {

inline KtVector Sub(const KtVector& a, const KtVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline float Dot3(const KtVector& a, const KtVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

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

int32_t ClosestPointsSegmentTriangleWithin(const KtSegment& segment, const KtTriangle& triangle, float limit,
                                           KtVector* on_segment, KtVector* on_triangle) {
  return ClosestPointsSegmentTriangleWithinHeights(segment, triangle, limit,
                                                   Dot3(triangle.normal, Sub(segment.point0, triangle.corner0)),
                                                   Dot3(triangle.normal, Sub(segment.point1, triangle.corner0)),
                                                   on_segment, on_triangle);
}

int32_t ClosestPointsSegmentTriangleWithinHeights(const KtSegment& segment, const KtTriangle& triangle, float limit,
                                                  float h0, float h1, KtVector* on_segment, KtVector* on_triangle) {
  if (SeparatedBeyond(segment, triangle, limit)) return 0;
  // The plane's heights over the ends are the negated heights of the ends
  // (negation is exact): the plain test's answer to the bit.
  if (SegmentTriangleClosestPointsWithHeights(segment, triangle, -h0, -h1, on_segment, on_triangle) == 1) return 1;
  // A pair just past the limit still counts, by a margin far above the
  // rounding of the distance, so that a caller comparing the distance itself
  // makes the decision.
  constexpr float kMargin = 1.0f + 1.0f / 1024.0f;
  const KtVector d = Sub(*on_segment, *on_triangle);
  return Dot3(d, d) < limit * limit * kMargin ? 1 : 0;
}
