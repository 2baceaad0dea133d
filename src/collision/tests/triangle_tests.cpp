#include "collision/tests/triangle_tests.h"

#include <cmath>

#include "collision/tests/lane_math.h"
#include "collision/tests/pair_frames.h"
#include "collision/tests/shape_conversions.h"

using namespace collision_lanes;

namespace {

// Projection interval of points on an axis.
void Project(const KtVector& axis, const KtVector* points, int count, float* lo, float* hi) {
  *lo = *hi = Dot(axis, points[0]);
  for (int i = 1; i < count; ++i) {
    const float v = Dot(axis, points[i]);
    if (v < *lo) *lo = v;
    if (v > *hi) *hi = v;
  }
}

// No axis of the list separates the two point sets strictly.
bool NoAxisSeparates(const KtVector* axes, int axis_count, const KtVector* a, int a_count, const KtVector* b,
                     int b_count) {
  for (int k = 0; k < axis_count; ++k) {
    float alo, ahi, blo, bhi;
    Project(axes[k], a, a_count, &alo, &ahi);
    Project(axes[k], b, b_count, &blo, &bhi);
    if (ahi < blo || bhi < alo) return false;
  }
  return true;
}

// Strictly inside the triangle of the corners by its normal's edge functions.
bool CrossingInside(const KtTriangle& t, const KtVector& p) {
  const KtVector k[3] = {t.corner0, t.corner1, t.corner2};
  int negative = 0, positive = 0;
  for (int j = 0; j < 3; ++j) {
    const float v = Dot(t.normal, Cross(Sub0(k[(j + 1) % 3], k[j]), Sub0(p, k[j])));
    negative += v < 0.0f ? 1 : 0;
    positive += v > 0.0f ? 1 : 0;
  }
  return negative == 3 || positive == 3;
}

enum class EdgeCrossing { kNone, kOutside, kInside };

// The edges of `from` that cross `to`'s plane beyond the margin on both sides.
EdgeCrossing CrossEdges(const KtTriangle& from, const float* s, const KtTriangle& to) {
  const KtVector k[3] = {from.corner0, from.corner1, from.corner2};
  EdgeCrossing seen = EdgeCrossing::kNone;
  for (int i = 0; i < 3; ++i) {
    const float s0 = s[i], s1 = s[(i + 1) % 3];
    const bool crosses = (s0 < -kKtCollisionEpsilon && s1 > kKtCollisionEpsilon) ||
                         (s0 > kKtCollisionEpsilon && s1 < -kKtCollisionEpsilon);
    if (!crosses) continue;
    seen = EdgeCrossing::kOutside;
    const KtVector p = Mad(k[i], Sub0(k[(i + 1) % 3], k[i]), s0 / (s0 - s1));
    if (CrossingInside(to, p)) return EdgeCrossing::kInside;
  }
  return seen;
}

// The signed distances of a triangle's corners from a plane; false when all
// three lie beyond the margin on one side.
bool Heights(const KtTriangle& t, const KtTriangle& plane_of, float* s) {
  const float w = Dot(plane_of.normal, plane_of.corner0);
  s[0] = Dot(plane_of.normal, t.corner0) - w;
  s[1] = Dot(plane_of.normal, t.corner1) - w;
  s[2] = Dot(plane_of.normal, t.corner2) - w;
  const float e = kKtCollisionEpsilon;
  if (s[0] < -e && s[1] < -e && s[2] < -e) return false;
  if (s[0] > e && s[1] > e && s[2] > e) return false;
  return true;
}

}  // namespace

int32_t SegmentTriangleOverlap(const KtSegment& segment, const KtTriangle& triangle) {
  const KtVector& n = triangle.normal;
  const KtVector& p0 = segment.point0;
  const KtVector d = Sub0(segment.point1, p0);
  const float f = Dot(n, d);
  const float h = Dot(n, Sub0(triangle.corner0, p0));
  if (f < -kKtCollisionEpsilon) {
    if (h > 0.0f || f > h) return 0;
  } else if (f > kKtCollisionEpsilon) {
    if (h < 0.0f || f < h) return 0;
  } else {
    // Parallel: only a segment in the plane can meet the triangle, and a
    // degenerate one (zero normal) has no plane to lie in.
    if (std::fabs(h) > kKtCollisionEpsilon || !(Dot(n, n) > 0.0f)) return 0;
    return CoplanarSegmentTriangleOverlap(n, Sub0(triangle.corner1, triangle.corner0),
                                          Sub0(triangle.corner2, triangle.corner0), Sub0(p0, triangle.corner0),
                                          Sub0(segment.point1, triangle.corner0));
  }
  const KtVector x = Mad(p0, d, h / f);
  const KtVector u = Sub0(triangle.corner0, x), v = Sub0(triangle.corner1, x), w = Sub0(triangle.corner2, x);
  if (Dot(v, w) * Dot(u, v) - Dot(v, v) * Dot(u, w) < kKtCollisionEpsilon) return 0;
  return Dot(v, w) * Dot(u, w) - Dot(w, w) * Dot(u, v) >= kKtCollisionEpsilon ? 1 : 0;
}

int32_t RayTriangleOverlap(const KtTriangle& triangle, const KtRay& ray) {
  KtSegment segment;
  RayToLongSegment(&segment, ray);
  return SegmentTriangleOverlap(segment, triangle);
}

int32_t CoplanarSegmentTriangleOverlap(const KtVector& normal, const KtVector& e1, const KtVector& e2,
                                       const KtVector& q0, const KtVector& q1) {
  const KtVector triangle[3] = {KtVector{0.0f, 0.0f, 0.0f, 0.0f}, e1, e2};
  const KtVector segment[2] = {q0, q1};
  const KtVector axes[4] = {Cross(normal, e1), Cross(normal, Sub0(e2, e1)), Cross(normal, e2),
                            Cross(normal, Sub0(q1, q0))};
  return NoAxisSeparates(axes, 4, triangle, 3, segment, 2) ? 1 : 0;
}

int32_t CoplanarTriangleTriangleOverlap(const KtVector& normal, const KtVector& e1, const KtVector& e2,
                                        const KtVector& b0, const KtVector& b1, const KtVector& b2) {
  const KtVector a[3] = {KtVector{0.0f, 0.0f, 0.0f, 0.0f}, e1, e2};
  const KtVector b[3] = {b0, b1, b2};
  const KtVector axes[6] = {Cross(normal, e1),           Cross(normal, Sub0(e2, e1)), Cross(normal, e2),
                            Cross(normal, Sub0(b1, b0)), Cross(normal, Sub0(b2, b1)), Cross(normal, Sub0(b0, b2))};
  return NoAxisSeparates(axes, 6, a, 3, b, 3) ? 1 : 0;
}

int32_t TriangleTriangleOverlap(const KtTriangle& a, const KtTriangle& b) {
  float sa[3], sb[3];
  if (!Heights(a, b, sa)) return 0;
  if (!Heights(b, a, sb)) return 0;
  const EdgeCrossing from_a = CrossEdges(a, sa, b);
  if (from_a == EdgeCrossing::kInside) return 1;
  const EdgeCrossing from_b = CrossEdges(b, sb, a);
  if (from_b == EdgeCrossing::kInside) return 1;
  if (from_a == EdgeCrossing::kNone && from_b == EdgeCrossing::kNone) {
    KtVector e1 = Sub0(a.corner1, a.corner0), e2 = Sub0(a.corner2, a.corner0);
    if (Dot(a.normal, b.normal) < 0.0f) {
      const KtVector t = e1;
      e1 = e2;
      e2 = t;
    }
    return CoplanarTriangleTriangleOverlap(a.normal, e1, e2, Sub0(b.corner0, a.corner0), Sub0(b.corner1, a.corner0),
                                           Sub0(b.corner2, a.corner0));
  }
  return 0;
}

int32_t AabbTriangleOverlap(const KtAabb& box, const KtTriangle& triangle) {
  const KtVector m = Scale0(
      KtVector{box.minimum.x + box.maximum.x, box.minimum.y + box.maximum.y, box.minimum.z + box.maximum.z, 0.0f},
      0.5f);
  const KtVector h = Scale0(Sub0(box.maximum, box.minimum), 0.5f);
  const KtVector v[3] = {Sub0(triangle.corner0, m), Sub0(triangle.corner1, m), Sub0(triangle.corner2, m)};
  const KtVector e[3] = {Sub0(v[1], v[0]), Sub0(v[2], v[1]), Sub0(v[0], v[2])};
  const KtVector unit[3] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
  for (int a = 0; a < 3; ++a) {
    for (int j = 0; j < 3; ++j) {
      const KtVector axis = Cross(unit[a], e[j]);
      float lo, hi;
      Project(axis, v, 3, &lo, &hi);
      const float r = h.x * std::fabs(axis.x) + h.y * std::fabs(axis.y) + h.z * std::fabs(axis.z);
      if (lo > r || hi < -r) return 0;
    }
  }
  for (int a = 0; a < 3; ++a) {
    float lo, hi;
    Project(unit[a], v, 3, &lo, &hi);
    if (lo > Lane(h, a) || hi < -Lane(h, a)) return 0;
  }
  const KtVector& n = triangle.normal;
  const float reach = h.x * std::fabs(n.x) + h.y * std::fabs(n.y) + h.z * std::fabs(n.z);
  const KtVector centre{m.x, m.y, m.z, 1.0f};
  return reach >= std::fabs(Dot(n, centre) - Dot(n, triangle.corner0)) ? 1 : 0;
}

int32_t TriangleObbOverlap(const KtTriangle& triangle, const KtObb& box) {
  KtTriangle local;
  TriangleToLocal(&local, AsTransform(box), triangle);
  const KtVector& he = box.half_extents;
  const KtAabb bounds{KtVector{-he.x, -he.y, -he.z, 1.0f}, KtVector{he.x, he.y, he.z, 1.0f}};
  return AabbTriangleOverlap(bounds, local);
}
