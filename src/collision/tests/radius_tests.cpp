#include "collision/tests/radius_tests.h"

#include "collision/tests/capsule_tests.h"
#include "collision/tests/lane_math.h"
#include "collision/tests/pair_frames.h"
#include "collision/tests/shape_conversions.h"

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
  return SegmentSegmentDistanceSq(CoreOf(capsule), segment) <= capsule.radius * capsule.radius + kKtCollisionEpsilon ? 1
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
