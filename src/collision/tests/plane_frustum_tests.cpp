#include "collision/tests/plane_frustum_tests.h"

#include <cmath>

#include "collision/tests/frustum_classify.h"
#include "collision/tests/lane_math.h"
#include "collision/tests/pair_frames.h"
#include "collision/tests/shape_conversions.h"

using namespace collision_lanes;

namespace {

inline float SignedDistance(const KtPlane& plane, const KtVector& p) { return Dot(plane, p) - plane.w; }

}  // namespace

int32_t PlaneSphereOverlap(const KtSphere& sphere, const KtPlane& plane) {
  return sphere.radius >= std::fabs(SignedDistance(plane, sphere.centre)) ? 1 : 0;
}

int32_t PlaneAabbOverlap(const KtAabb& box, const KtPlane& plane) {
  const KtVector m{(box.minimum.x + box.maximum.x) * 0.5f, (box.minimum.y + box.maximum.y) * 0.5f,
                   (box.minimum.z + box.maximum.z) * 0.5f, 1.0f};
  const KtVector h = Sub0(box.maximum, m);
  const float reach = std::fabs(plane.x) * h.x + std::fabs(plane.y) * h.y + std::fabs(plane.z) * h.z;
  return reach >= std::fabs(SignedDistance(plane, m)) ? 1 : 0;
}

int32_t PlaneObbOverlap(const KtPlane& plane, const KtObb& box) {
  const float reach = box.half_extents.x * std::fabs(Dot(plane, box.axes[0])) +
                      box.half_extents.y * std::fabs(Dot(plane, box.axes[1])) +
                      box.half_extents.z * std::fabs(Dot(plane, box.axes[2]));
  return reach >= std::fabs(SignedDistance(plane, box.center)) ? 1 : 0;
}

int32_t PlaneCapsuleOverlap(const KtCapsule& capsule, const KtPlane& plane) {
  const float s0 = SignedDistance(plane, capsule.point0);
  const float s1 = SignedDistance(plane, capsule.point1);
  const float d2 = s0 * s1 < 0.0f ? 0.0f : std::fmin(s0 * s0, s1 * s1);
  return d2 < capsule.radius * capsule.radius + kKtCollisionEpsilon ? 1 : 0;
}

int32_t PlaneSegmentOverlap(const KtPlane& plane, const KtSegment& segment) {
  const float t = plane.w - Dot(plane, segment.point0);
  const float den = Dot(plane, Sub0(segment.point1, segment.point0));
  if (den >= 0.0f) return t >= 0.0f && t <= den ? 1 : 0;
  return t >= den && t <= 0.0f ? 1 : 0;
}

int32_t PlaneRayOverlap(const KtPlane& plane, const KtRay& ray) {
  KtSegment s;
  RayToLongSegment(&s, ray);
  return PlaneSegmentOverlap(plane, s);
}

int32_t PlaneTriangleOverlap(const KtPlane& plane, const KtTriangle& t) {
  const float a = SignedDistance(plane, t.corner0), b = SignedDistance(plane, t.corner1),
              c = SignedDistance(plane, t.corner2);
  if (a < 0.0f && b < 0.0f && c < 0.0f) return 0;
  if (a > 0.0f && b > 0.0f && c > 0.0f) return 0;
  return 1;
}

int32_t PlaneThickTriangleOverlap(const KtPlane& plane, const KtThickTriangle& t) {
  const float r = t.radius;
  const float a = SignedDistance(plane, t.corner0), b = SignedDistance(plane, t.corner1),
              c = SignedDistance(plane, t.corner2);
  if (a < -r && b < -r && c < -r) return 0;
  if (a > r && b > r && c > r) return 0;
  return 1;
}

int32_t PlanePlaneIntersect(const KtPlane& first, const KtPlane& second) {
  const float d = Dot(first, second);
  return 1.0f - d * d >= kKtCollisionEpsilon ? 1 : 0;
}

int32_t FrustumSphereOverlap(const KtFrustum& frustum, const KtSphere& sphere) {
  for (const KtPlane& plane : frustum.planes)
    if (SignedDistance(plane, sphere.centre) < -sphere.radius) return 0;
  return 1;
}

int32_t FrustumAabbOverlap(const KtFrustum& frustum, const KtAabb& box) {
  for (const KtPlane& plane : frustum.planes) {
    // The corner farthest along the normal decides whether all eight are out.
    const KtVector best{plane.x >= 0.0f ? box.maximum.x : box.minimum.x, plane.y >= 0.0f ? box.maximum.y : box.minimum.y,
                        plane.z >= 0.0f ? box.maximum.z : box.minimum.z, 1.0f};
    if (SignedDistance(plane, best) < 0.0f) return 0;
  }
  return 1;
}

int32_t FrustumObbOverlap(const KtFrustum& frustum, const KtObb& box) {
  KtFrustum local;
  FrustumToLocal(&local, AsTransform(box), frustum);
  KtAabb b;
  HalfExtentsToAabb(&b, box.half_extents);
  return FrustumAabbOverlap(local, b);
}

int32_t FrustumAabbTest(const KtFrustum& frustum, const KtAabb& box) {
  return FrustumAabbClassify(frustum, box) != kKtFrustumClassOutside ? 1 : 0;
}

int32_t FrustumObbTest(const KtFrustum& frustum, const KtObb& box) {
  return FrustumObbClassify(frustum, box) != kKtFrustumClassOutside ? 1 : 0;
}

int32_t FrustumSphereTest(const KtFrustum& frustum, const KtSphere& sphere) {
  return FrustumSphereClassify(frustum, sphere) != kKtFrustumClassOutside ? 1 : 0;
}
