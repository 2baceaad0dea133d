#include "collision/tests/ray_casts.h"

#include <cmath>

#include "collision/tests/lane_math.h"
#include "collision/tests/pair_frames.h"
#include "collision/tests/point_distances.h"
#include "collision/tests/shape_conversions.h"
#include "collision/tests/triangle_distances.h"

using namespace collision_lanes;

namespace {

constexpr float kEpsilon = kKtCollisionEpsilon;
// No hit found yet.
constexpr float kFar = 3.4028235e38f;

inline float RootOrZero(float x) { return x > 0.0f ? std::sqrt(x) : 0.0f; }

// The nearer front of a sphere the ray meets, from b = d.(o - c) and
// q = |o - c|^2 - r^2 (the origin lies outside); 0 when it misses.
int32_t SphereFront(float b, float q, float* t) {
  const float disc = b * b - q;
  if (disc < 0.0f) return 0;
  *t = -b - RootOrZero(disc);
  return 1;
}

}  // namespace

int32_t RayAabbCast(const KtRay& ray, const KtAabb& box, float* t) {
  const KtVector& o = ray.origin;
  const KtVector& d = ray.direction;
  bool inside = true;
  for (int i = 0; i < 3; ++i) inside = inside && Lane(box.minimum, i) <= Lane(o, i) && Lane(o, i) <= Lane(box.maximum, i);
  if (inside) {
    *t = 0.0f;
    return 1;
  }
  float enter = -kFar, leave = kFar;
  for (int i = 0; i < 3; ++i) {
    const float lo = Lane(box.minimum, i), hi = Lane(box.maximum, i), oi = Lane(o, i), di = Lane(d, i);
    float a, b;
    if (di > kEpsilon) {
      a = (lo - oi) / di;
      b = (hi - oi) / di;
    } else if (di < -kEpsilon) {
      a = (hi - oi) / di;
      b = (lo - oi) / di;
    } else {
      if (oi < lo || oi > hi) return 0;
      a = -kFar;
      b = kFar;
    }
    enter = a > enter ? a : enter;
    leave = b < leave ? b : leave;
  }
  if (enter > leave || leave < 0.0f) return 0;
  *t = enter;
  return 1;
}

int32_t RayObbCast(const KtRay& ray, const KtObb& box, float* t) {
  KtRay local;
  RayToLocal(&local, AsTransform(box), ray);
  const KtVector& h = box.half_extents;
  const KtAabb extent{KtVector{-h.x, -h.y, -h.z, 1.0f}, KtVector{h.x, h.y, h.z, 1.0f}};
  return RayAabbCast(local, extent, t);
}

int32_t RaySphereCast(const KtRay& ray, const KtSphere& sphere, float* t) {
  const KtVector m = Sub0(ray.origin, sphere.centre);
  const float q = Dot(m, m) - sphere.radius * sphere.radius;
  if (q <= 0.0f) {
    *t = 0.0f;
    return 1;
  }
  const float b = Dot(ray.direction, m);
  if (b > 0.0f) return 0;
  return SphereFront(b, q, t);
}

int32_t RayPlaneCast(const KtRay& ray, const KtPlane& plane, float* t) {
  const float v = Dot(plane, ray.direction);
  const float g = plane.w - Dot(plane, ray.origin);
  if (v > kEpsilon) {
    if (g < 0.0f) return 0;
  } else if (v < -kEpsilon) {
    if (g > 0.0f) return 0;
  } else {
    // Parallel: only an origin on the plane meets it.
    if (!(g > -kEpsilon && g < kEpsilon)) return 0;
    *t = 0.0f;
    return 1;
  }
  *t = g / v;
  return 1;
}

int32_t RayCapsuleCast(const KtRay& ray, const KtCapsule& capsule, float* t) {
  const KtVector& d = ray.direction;
  const float rr = capsule.radius * capsule.radius;
  const KtVector m = Sub0(ray.origin, capsule.point0);
  const KtVector n = Sub0(ray.origin, capsule.point1);
  const KtVector e = Sub0(capsule.point1, capsule.point0);
  const float f = Dot(e, m), ee = Dot(e, e), de = Dot(d, e);
  const float inside = f <= 0.0f ? Dot(m, m) : (f >= ee ? Dot(n, n) : Dot(m, m) - f * f / ee);
  if (rr >= inside) {
    *t = 0.0f;
    return 1;
  }
  const KtVector a = Cross(e, d), bv = Cross(e, m);
  const float aa = Dot(a, a), big_e = Dot(bv, bv) - ee * rr, g = Dot(bv, a);
  // Where along the axis (in units of ee) the ray meets the end it can reach.
  float along;
  if (aa < kEpsilon) {
    // Parallel to the axis: outside the infinite cylinder it misses, inside
    // it can only meet an end cap.
    if (big_e > 0.0f) return 0;
    along = de < 0.0f ? ee : 0.0f;
  } else {
    const float disc = g * g - aa * big_e;
    if (disc < 0.0f) return 0;
    const float s = RootOrZero(disc);
    if (g + s > 0.0f) {
      // The cylinder's entry lies behind the origin. From outside the
      // infinite cylinder the ray leaves it; from inside (beyond an end,
      // as the inside test failed) it can still meet that end's cap.
      if (big_e > 0.0f) return 0;
      along = f;
    } else {
      const float hit = -(g + s) / aa;
      along = de * hit + f;
      if (along > 0.0f && along < ee) {
        *t = hit;
        return 1;
      }
    }
  }
  float b, q;
  if (along <= 0.0f && Dot(d, m) <= 0.0f) {
    b = Dot(d, m);
    q = Dot(m, m);
  } else if (along >= ee && Dot(d, n) <= 0.0f) {
    b = Dot(d, n);
    q = Dot(n, n);
  } else {
    return 0;
  }
  const float h = b * b - q + rr;
  if (h < 0.0f) return 0;
  *t = -b - RootOrZero(h);
  return 1;
}

int32_t RaySegmentCast(const KtRay& ray, const KtSegment& segment, float* t) {
  const KtCapsule capsule{segment.point0, segment.point1, kEpsilon};
  return RayCapsuleCast(ray, capsule, t);
}

int32_t RayRayCast(const KtRay& ray, const KtRay& other, float* t) {
  KtSegment reach;
  RayToLongSegment(&reach, other);
  return RaySegmentCast(ray, reach, t);
}

int32_t RayTriangleCast(const KtRay& ray, const KtTriangle& triangle, float* t) {
  const KtVector& d = ray.direction;
  const KtVector a0 = Sub0(triangle.corner0, ray.origin);
  const KtVector a1 = Sub0(triangle.corner1, ray.origin);
  const KtVector a2 = Sub0(triangle.corner2, ray.origin);
  // The ray's line passes inside every edge, or it misses (0 counts with the non-negative side).
  const float m01 = Dot(d, Cross(a0, a1)), m12 = Dot(d, Cross(a1, a2)), m20 = Dot(d, Cross(a2, a0));
  const bool negative = m01 < 0.0f && m12 < 0.0f && m20 < 0.0f;
  const bool positive = m01 >= 0.0f && m12 >= 0.0f && m20 >= 0.0f;
  if (!negative && !positive) return 0;
  const float v = Dot(triangle.normal, d), g = Dot(triangle.normal, a0);
  if (v > kEpsilon) {
    if (!(g >= 0.0f)) return 0;
  } else if (v < -kEpsilon) {
    if (!(g <= 0.0f)) return 0;
  } else {
    return RayTriangleInPlaneCast(d, a0, a1, a2, t);
  }
  *t = g / v;
  return 1;
}

int32_t RayTriangleInPlaneCast(const KtVector& d, const KtVector& a0, const KtVector& a1, const KtVector& a2,
                               float* t) {
  const float P = Dot(a2, a1), Q = Dot(a1, a0), R = Dot(a2, a0);
  if (P * Q - Dot(a1, a1) * R >= kEpsilon && R * P - Dot(a2, a2) * Q >= kEpsilon) {
    *t = 0.0f;
    return 1;
  }
  // Each edge as a thin cylinder of squared radius 2^-16.
  float best = kFar;
  const KtVector* starts[3] = {&a0, &a1, &a2};
  const KtVector* ends[3] = {&a1, &a2, &a0};
  for (int k = 0; k < 3; ++k) {
    const KtVector& a = *starts[k];
    const KtVector e = Sub0(*ends[k], a);
    const KtVector ed = Cross(e, d);
    const float V = Dot(ed, ed);
    if (V < kEpsilon) continue;
    const KtVector ea = Cross(e, a);
    const float I = Dot(ed, ea);
    const float K = I * I - (Dot(ea, ea) - Dot(e, e) * kEpsilon) * V;
    if (!(K > 0.0f)) continue;
    const float root = std::sqrt(K);
    if (!(I > root)) continue;
    const float hit = (I - root) / V;
    const KtVector along = {hit * d.x - a.x, hit * d.y - a.y, hit * d.z - a.z, 0.0f};
    const float s = Dot(along, e);
    if (s >= 0.0f && s <= Dot(e, e) && hit < best) best = hit;
  }
  if (!(best < kFar)) return 0;
  *t = best;
  return 1;
}

int32_t RayThickTriangleCast(const KtRay& ray, const KtThickTriangle& triangle, float* t) {
  const float r = triangle.radius;
  const KtTriangle core{triangle.corner0, triangle.corner1, triangle.corner2, triangle.normal};
  if (TrianglePointDistanceSq(core, ray.origin) < r * r) {
    *t = 0.0f;
    return 1;
  }
  float best = kFar, hit;
  for (const float side : {r, -r}) {
    const KtTriangle face{Mad(core.corner0, core.normal, side), Mad(core.corner1, core.normal, side),
                          Mad(core.corner2, core.normal, side), core.normal};
    if (RayTriangleCast(ray, face, &hit) && hit < best) best = hit;
  }
  const KtVector* corners[3] = {&core.corner0, &core.corner1, &core.corner2};
  for (int k = 0; k < 3; ++k) {
    const KtCapsule edge{*corners[k], *corners[(k + 1) % 3], r};
    if (RayCapsuleCast(ray, edge, &hit) && hit < best) best = hit;
  }
  if (!(best < kFar)) return 0;
  *t = best;
  return 1;
}

int32_t SegmentPlaneCrossing(const KtPlane& plane, const KtSegment& segment, KtVector* point) {
  const KtVector v = Sub0(segment.point1, segment.point0);
  const float den = Dot(plane, v);
  if (std::fabs(den) < kEpsilon) return 0;
  const float s = (plane.w - Dot(plane, segment.point0)) / den;
  if (s < 0.0f || s > 1.0f) return 0;
  *point = Mad(segment.point0, v, s);
  return 1;
}

int32_t SegmentTriangleCrossing(const KtTriangle& triangle, const KtSegment& segment, KtVector* point) {
  const KtVector v = Sub0(segment.point1, segment.point0);
  const float den = Dot(triangle.normal, v);
  if (std::fabs(den) < kEpsilon) return 0;
  const float s = -Dot(triangle.normal, Sub0(segment.point0, triangle.corner0)) / den;
  if (s < 0.0f || s > 1.0f) return 0;
  KtVector crossing = Mad(segment.point0, v, s);
  crossing.w = segment.point1.w;
  *point = crossing;
  return PointInTriangle(triangle, crossing);
}
