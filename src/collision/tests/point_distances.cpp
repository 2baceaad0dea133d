#include "collision/tests/point_distances.h"

#include <cmath>

#include "collision/tests/lane_math.h"
#include "collision/tests/segment_closest_points.h"

using namespace collision_lanes;

float PointSegmentEndsDistanceSq(const KtVector& point0, const KtVector& point1, const KtVector& point) {
  const KtVector d = Sub0(point1, point0);
  const KtVector e = Sub0(point, point0);
  const float t = Dot(e, d);
  if (t <= 0.0f) return Dot(e, e);
  const float dd = Dot(d, d);
  if (dd <= t) return LengthSq(Sub0(point, point1));
  return Dot(e, e) - t * t / dd;
}

float PointSegmentDistanceSq(const KtSegment& segment, const KtVector& point) {
  return PointSegmentEndsDistanceSq(segment.point0, segment.point1, point);
}

float BoundsPointDistanceSq(const KtVector& minimum, const KtVector& maximum, const KtVector& point) {
  float sum = 0.0f;
  for (int k = 0; k < 3; ++k) {
    float c = Lane(point, k);
    if (c < Lane(minimum, k)) c = Lane(minimum, k);
    if (c > Lane(maximum, k)) c = Lane(maximum, k);
    const float g = c - Lane(point, k);
    sum += g * g;
  }
  return sum;
}

float AabbPointDistanceSq(const KtAabb& box, const KtVector& point) {
  return BoundsPointDistanceSq(box.minimum, box.maximum, point);
}

float PlanePointDistanceSq(const KtPlane& plane, const KtVector& point) {
  const float s = Dot(plane, point) - plane.w;
  return s * s;
}

float PlaneSegmentDistanceSq(const KtPlane& plane, const KtSegment& segment) {
  const float s0 = Dot(plane, segment.point0) - plane.w;
  const float s1 = Dot(plane, segment.point1) - plane.w;
  if (s1 * s0 < 0.0f) return 0.0f;
  return s1 * s1 > s0 * s0 ? s0 * s0 : s1 * s1;
}

float PlaneTriangleNearestDistance(const KtPlane& plane, const KtTriangle& triangle) {
  const float s0 = Dot(plane, triangle.corner0) - plane.w;
  const float s1 = Dot(plane, triangle.corner1) - plane.w;
  const float s2 = Dot(plane, triangle.corner2) - plane.w;
  if (s1 * s0 < 0.0f || s2 * s1 < 0.0f || s2 * s0 < 0.0f) return 0.0f;
  if (s1 * s1 > s0 * s0) return s2 * s2 > s0 * s0 ? s0 : s2;
  return s2 * s2 > s1 * s1 ? s1 : s2;
}

float DiscPointDistanceSq(const KtDisc& disc, const KtVector& point) {
  const KtVector b = Sub0(point, disc.centre);
  const float h = Dot(disc.normal, b);
  const KtVector d = Sub0(b, Scale0(disc.normal, h));
  const float dd = Dot(d, d);
  if (disc.radius * disc.radius > dd) return h * h;
  const KtVector u = dd > 0.0f ? Scale0(d, 1.0f / std::sqrt(dd)) : KtVector{0.0f, 0.0f, 0.0f, 0.0f};
  return LengthSq(Sub0(b, Scale0(u, disc.radius)));
}

float UnitDiscPointDistanceSq(const KtVector& point) {
  const float m = point.y * point.y + point.z * point.z;
  if (m < 1.0f) return point.x * point.x;
  const float k = m > 0.0f ? 1.0f / std::sqrt(m) : 0.0f;
  const float y = point.y * (1.0f - k), z = point.z * (1.0f - k);
  return point.x * point.x + y * y + z * z;
}

int32_t DiscAxisContainsPoint(const KtDisc& disc, const KtVector& point) {
  const KtVector a = Sub0(point, disc.centre);
  const KtVector off = Sub0(a, Scale0(disc.normal, Dot(disc.normal, a)));
  return disc.radius * disc.radius > Dot(off, off) ? 1 : 0;
}

int32_t PointInTriangleCorners(const KtVector& corner0, const KtVector& corner1, const KtVector& corner2,
                               const KtVector& point) {
  const KtVector u0 = Sub0(corner0, point), u1 = Sub0(corner1, point), u2 = Sub0(corner2, point);
  const float ab = Dot(u0, u1), ac = Dot(u0, u2), bc = Dot(u1, u2), bb = Dot(u1, u1), cc = Dot(u2, u2);
  if (bc * ac - cc * ab < kKtCollisionEpsilon) return 0;
  return ab * bc - ac * bb >= kKtCollisionEpsilon ? 1 : 0;
}

int32_t PointInTriangle(const KtTriangle& triangle, const KtVector& point) {
  return PointInTriangleCorners(triangle.corner0, triangle.corner1, triangle.corner2, point);
}

void RotateByRows(KtVector* out, const KtVector& v, const KtVector& row0, const KtVector& row1, const KtVector& row2) {
  *out = KtVector{Dot(row0, v), Dot(row1, v), Dot(row2, v), v.w};
}

float ReciprocalSqrtOrZero(float x) { return x > 0.0f ? 1.0f / std::sqrt(x) : 0.0f; }

float SegmentPairClosestPoints(const KtSegment& first, const KtSegment& second, KtVector* out_first,
                               KtVector* out_second, float* out_s, float* out_t) {
  return SegmentSegmentClosestPoints(&first.point0, &first.point1, &second.point0, &second.point1, out_first,
                                     out_second, out_s, out_t);
}
