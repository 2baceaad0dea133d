#include "collision/tests/radius_tests.h"

#include "collision/tests/box_disc_distances.h"
#include "collision/tests/capsule_tests.h"
#include "collision/tests/lane_math.h"
#include "collision/tests/pair_frames.h"
#include "collision/tests/point_distances.h"
#include "collision/tests/shape_conversions.h"
#include "collision/tests/triangle_closest_points.h"
#include "collision/tests/triangle_distances.h"

using namespace collision_lanes;

int32_t SphereSphereOverlap(const KtSphere& a, const KtSphere& b) {
  const KtVector d = Sub0(a.centre, b.centre);
  const float r = a.radius + b.radius;
  return Dot(d, d) <= r * r ? 1 : 0;
}

int32_t PointSphereOverlap(const KtVector& point, const KtSphere& sphere) {
  const KtVector d = Sub0(sphere.centre, point);
  return Dot(d, d) < sphere.radius * sphere.radius ? 1 : 0;
}

int32_t SphereAabbOverlap(const KtSphere& sphere, const KtAabb& box) {
  const KtVector& c = sphere.centre;
  const KtVector q = Sub0(Min(Max(c, box.minimum), box.maximum), c);
  return Dot(q, q) < sphere.radius * sphere.radius ? 1 : 0;
}

int32_t SphereObbOverlap(const KtSphere& sphere, const KtObb& box) {
  KtSphere local;
  SphereToLocal(&local, AsTransform(box), sphere);
  const KtVector a = Abs(local.centre);
  const KtVector q{a.x > box.half_extents.x ? a.x - box.half_extents.x : 0.0f,
                   a.y > box.half_extents.y ? a.y - box.half_extents.y : 0.0f,
                   a.z > box.half_extents.z ? a.z - box.half_extents.z : 0.0f, 0.0f};
  return Dot(q, q) < sphere.radius * sphere.radius ? 1 : 0;
}

int32_t SphereRayOverlap(const KtSphere& sphere, const KtRay& ray) {
  const KtVector m = Sub0(ray.origin, sphere.centre);
  const float b = Dot(m, ray.direction);
  const float k = Dot(m, m) - sphere.radius * sphere.radius;
  if (k > 0.0f && b > 0.0f) return 0;
  return b * b - k >= 0.0f ? 1 : 0;
}

namespace {

KtSegment CoreOf(const KtCapsule& c) { return KtSegment{c.point0, c.point1}; }
KtTriangle CoreOf(const KtThickTriangle& t) { return KtTriangle{t.corner0, t.corner1, t.corner2, t.normal}; }
KtSegment LongSegmentOf(const KtRay& ray) {
  KtSegment s;
  RayToLongSegment(&s, ray);
  return s;
}

}  // namespace

int32_t CapsuleCapsuleOverlap(const KtCapsule& a, const KtCapsule& b) {
  const float r = a.radius + b.radius;
  return SegmentSegmentDistanceSq(CoreOf(a), CoreOf(b)) < r * r ? 1 : 0;
}

int32_t CapsuleSegmentOverlap(const KtCapsule& capsule, const KtSegment& segment) {
  return SegmentSegmentDistanceSq(CoreOf(capsule), segment) <= capsule.radius * capsule.radius + kKtCollisionEpsilon
             ? 1
             : 0;
}

int32_t CapsuleRayOverlap(const KtCapsule& capsule, const KtRay& ray) {
  return SegmentSegmentDistanceSq(CoreOf(capsule), LongSegmentOf(ray)) < capsule.radius * capsule.radius ? 1 : 0;
}

int32_t SegmentSegmentTouch(const KtSegment& a, const KtSegment& b) {
  return SegmentSegmentDistanceSq(a, b) <= kKtCollisionEpsilon ? 1 : 0;
}

int32_t SegmentRayTouch(const KtSegment& segment, const KtRay& ray) {
  return SegmentSegmentDistanceSq(LongSegmentOf(ray), segment) <= kKtCollisionEpsilon ? 1 : 0;
}

int32_t RayRayTouch(const KtRay& a, const KtRay& b) {
  return SegmentSegmentDistanceSq(LongSegmentOf(a), LongSegmentOf(b)) <= kKtCollisionEpsilon ? 1 : 0;
}

int32_t SphereCapsuleOverlap(const KtSphere& sphere, const KtCapsule& capsule) {
  const float r = sphere.radius + capsule.radius;
  return PointSegmentDistanceSq(CoreOf(capsule), sphere.centre) <= r * r ? 1 : 0;
}

int32_t SphereSegmentOverlap(const KtSphere& sphere, const KtSegment& segment) {
  return PointSegmentDistanceSq(segment, sphere.centre) < sphere.radius * sphere.radius ? 1 : 0;
}

int32_t SphereTriangleOverlap(const KtSphere& sphere, const KtTriangle& triangle) {
  return TrianglePointDistanceSq(triangle, sphere.centre) < sphere.radius * sphere.radius ? 1 : 0;
}

int32_t SphereThickTriangleOverlap(const KtSphere& sphere, const KtThickTriangle& thick) {
  const float r = sphere.radius + thick.radius;
  return TrianglePointDistanceSq(CoreOf(thick), sphere.centre) <= r * r ? 1 : 0;
}

int32_t PointCapsuleOverlap(const KtVector& point, const KtCapsule& capsule) {
  return PointSegmentDistanceSq(CoreOf(capsule), point) < capsule.radius * capsule.radius ? 1 : 0;
}

int32_t PointThickTriangleOverlap(const KtVector& point, const KtThickTriangle& thick) {
  return TrianglePointDistanceSq(CoreOf(thick), point) < thick.radius * thick.radius ? 1 : 0;
}

int32_t CapsuleTriangleOverlap(const KtCapsule& capsule, const KtTriangle& triangle) {
  return TriangleSegmentDistanceSq(triangle, CoreOf(capsule)) <= capsule.radius * capsule.radius ? 1 : 0;
}

int32_t CapsuleThickTriangleOverlap(const KtCapsule& capsule, const KtThickTriangle& thick) {
  const float r = capsule.radius + thick.radius;
  return TriangleSegmentDistanceSq(CoreOf(thick), CoreOf(capsule)) < r * r ? 1 : 0;
}

int32_t SegmentThickTriangleOverlap(const KtSegment& segment, const KtThickTriangle& thick) {
  return TriangleSegmentDistanceSq(CoreOf(thick), segment) <= thick.radius * thick.radius ? 1 : 0;
}

int32_t RayThickTriangleOverlap(const KtRay& ray, const KtThickTriangle& thick) {
  return TriangleSegmentDistanceSq(CoreOf(thick), LongSegmentOf(ray)) <= thick.radius * thick.radius ? 1 : 0;
}

int32_t ThickTriangleAabbOverlap(const KtAabb& box, const KtThickTriangle& thick) {
  return AabbTriangleDistanceSq(box, CoreOf(thick)) < thick.radius * thick.radius ? 1 : 0;
}

int32_t ThickTriangleObbOverlap(const KtObb& box, const KtThickTriangle& thick) {
  KtThickTriangle local;
  ThickTriangleToLocal(&local, AsTransform(box), thick);
  const KtVector& h = box.half_extents;
  const KtAabb local_box{KtVector{-h.x, -h.y, -h.z, 1.0f}, KtVector{h.x, h.y, h.z, 1.0f}};
  return AabbTriangleDistanceSq(local_box, CoreOf(local)) < thick.radius * thick.radius ? 1 : 0;
}

namespace {

// 0 when the triangles cross, else the squared distance of their closest points.
float TrianglePairGapSq(const KtTriangle& a, const KtTriangle& b) {
  KtVector on_a = a.corner0, on_b = b.corner0;
  if (TriangleTriangleClosestPoints(a, b, &on_a, &on_b, 0) != 0) return 0.0f;
  const KtVector v = Sub0(on_a, on_b);
  return Dot(v, v);
}

}  // namespace

int32_t TriangleThickTriangleOverlap(const KtTriangle& triangle, const KtThickTriangle& thick) {
  return TrianglePairGapSq(triangle, CoreOf(thick)) <= thick.radius * thick.radius ? 1 : 0;
}

int32_t ThickTriangleThickTriangleOverlap(const KtThickTriangle& a, const KtThickTriangle& b) {
  const float r = a.radius + b.radius;
  return TrianglePairGapSq(CoreOf(a), CoreOf(b)) <= r * r ? 1 : 0;
}
