#include "collision/tests/contact_points.h"

#include "collision/tests/closest_point_on_shape.h"
#include "collision/tests/lane_math.h"
#include "collision/tests/point_distances.h"
#include "collision/tests/ray_casts.h"
#include "collision/tests/segment_closest_points.h"

using namespace collision_lanes;

namespace {

constexpr float kMargin = kKtCollisionEpsilon;

}  // namespace

int32_t CylinderSphereContactPoint(const KtCylinder& cylinder, const KtSphere& sphere, KtVector* out) {
  const KtVector& p0 = cylinder.point0;
  const KtVector& q = sphere.centre;
  const float rc = cylinder.radius, rs = sphere.radius;
  const KtVector f = Sub0(cylinder.point1, p0);
  const float ff = LengthSq(f);
  // A cylinder of no length has no axis to measure along: its point0 stands
  // for it (the side region's measure).
  const float h = ff > 0.0f ? Dot(Sub0(q, p0), f) / ff : 0.0f;
  if (h >= 0.0f && h <= 1.0f) {
    const KtVector l = Mad(p0, f, h);
    const KtVector m = Sub0(l, q);
    const float mm = LengthSq(m);
    if (mm < kMargin) {
      *out = h < 0.5f ? p0 : cylinder.point1;
      return 1;
    }
    const float reach = rs + rc;
    if (mm >= reach * reach) return 0;
    *out = Mad(l, m, -rc * ReciprocalSqrtOrZero(mm));
    return 1;
  }
  const float end = h < 0.0f ? 0.0f : 1.0f;
  const KtVector l = Mad(p0, f, end);
  const KtVector o = Sub0(q, l);
  KtVector m = l;
  const float of = Dot(o, f);
  if (of != 0.0f) {
    const KtVector across = Normalize(Mad(o, f, -of / ff));
    m = Mad(l, across, rc);
  }
  if (!(PointSegmentEndsDistanceSq(m, l, q) < rs * rs)) return 0;
  const KtVector w = Sub0(l, m);
  const float b = LengthSq(w);
  const float c = Dot(Sub0(q, m), w);
  if (b >= kMargin && c > 0.0f) {
    *out = b <= c ? l : Mad(m, w, c / b);
  } else {
    *out = m;
  }
  return 1;
}

int32_t AabbAabbContactPoint(const KtAabb& a, const KtAabb& b, KtVector* out) {
  const KtVector lo = Max(a.minimum, b.minimum), hi = Min(a.maximum, b.maximum);
  if (hi.x < lo.x || hi.y < lo.y || hi.z < lo.z) return 0;
  const KtVector k{(b.minimum.x + b.maximum.x) * 0.5f, (b.minimum.y + b.maximum.y) * 0.5f,
                   (b.minimum.z + b.maximum.z) * 0.5f, (b.minimum.w + b.maximum.w) * 0.5f};
  KtVector best = a.minimum;
  float best_d = LengthSq(Sub0(best, k));
  for (int axis = 0; axis < 3; ++axis) {
    for (int side = 0; side < 2; ++side) {
      KtVector candidate = k;
      Lane(candidate, axis) = Lane(side == 0 ? a.minimum : a.maximum, axis);
      for (int i = 0; i < 3; ++i) {
        const float v = Lane(candidate, i);
        Lane(candidate, i) =
            v < Lane(a.minimum, i) ? Lane(a.minimum, i) : (v > Lane(a.maximum, i) ? Lane(a.maximum, i) : v);
      }
      const float d = LengthSq(Sub0(candidate, k));
      if (d < best_d) {
        best = candidate;
        best_d = d;
      }
    }
  }
  *out = best;
  return 1;
}

int32_t TriangleCapsuleContactPoint(const KtTriangle& triangle, const KtCapsule& capsule, KtVector* out) {
  const KtVector& p0 = capsule.point0;
  const KtVector& p1 = capsule.point1;
  if (SegmentTriangleCrossing(triangle, KtSegment{p0, p1}, out)) return 1;
  const KtVector v = Sub0(p1, p0);
  const float b = Dot(triangle.normal, v);
  float t = 0.5f;
  if (b > kMargin || b < -kMargin) {
    t = Dot(triangle.normal, Sub0(triangle.corner0, p0)) / b;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  }
  const KtVector q = Mad(p0, v, t);
  ClosestPointOnTriangle(triangle, q, out);
  float d = LengthSq(Sub0(*out, q));
  if (d < kMargin) return 1;
  for (const KtVector* end : {&p0, &p1}) {
    KtVector near;
    ClosestPointOnTriangle(triangle, *end, &near);
    const float e = LengthSq(Sub0(near, *end));
    if (e < d) {
      *out = near;
      d = e;
    }
  }
  if (d < kMargin) return 1;
  const KtVector* corners[3] = {&triangle.corner0, &triangle.corner1, &triangle.corner2};
  for (int i = 0; i < 3; ++i) {
    KtVector on_edge;
    const float e =
        SegmentSegmentClosestPoints(corners[i], corners[(i + 1) % 3], &p0, &p1, &on_edge, nullptr, nullptr, nullptr);
    if (e < d) {
      *out = on_edge;
      d = e;
    }
  }
  return d < capsule.radius * capsule.radius ? 1 : 0;
}
