#include "collision/tests/cylinder_disc_tests.h"

#include <cmath>

#include "collision/tests/box_disc_distances.h"
#include "collision/tests/lane_math.h"
#include "collision/tests/point_distances.h"
#include "collision/tests/shape_conversions.h"

using namespace collision_lanes;

namespace {

// A capsule's core within its radius of a disc. The disc-segment distance
// looks at the end points and the rim's stationary points only, so a core
// that passes through the disc's face is caught by the crossing first.
int32_t CoreWithinDisc(const KtSegment& core, float radius, const KtDisc& disc) {
  const float r2 = radius * radius;
  if (r2 > 0.0f && SegmentDiscOverlap(core, disc)) return 1;
  return r2 > DiscSegmentDistanceSq(disc, core) ? 1 : 0;
}

}  // namespace

void CylinderSectionDisc(KtDisc* out, const KtCylinder& cylinder, float t) {
  const KtVector d{cylinder.point1.x - cylinder.point0.x, cylinder.point1.y - cylinder.point0.y,
                   cylinder.point1.z - cylinder.point0.z, cylinder.point1.w - cylinder.point0.w};
  out->centre = Mad(cylinder.point0, d, t);
  out->centre.w = cylinder.point1.w;
  out->radius = cylinder.radius;
  out->normal = Normalize(d);
}

int32_t SegmentCylinderOverlap(const KtSegment& segment, const KtCylinder& cylinder) {
  const KtVector& a = segment.point0;
  const KtVector d = Sub0(cylinder.point1, cylinder.point0);
  const KtVector m = Sub0(a, cylinder.point0);
  const KtVector n = Sub0(segment.point1, a);
  const float md = Dot(m, d), nd = Dot(n, d), dd = Dot(d, d);
  if (!(dd > 0.0f)) {
    // No axis (every segment would pass the rules below): its section disc.
    KtDisc end;
    CylinderSectionDisc(&end, cylinder, 0.0f);
    return SegmentDiscOverlap(segment, end);
  }
  // Both ends beyond the same end plane.
  if (md < 0.0f && md + nd < 0.0f) return 0;
  if (md > dd && md + nd > dd) return 0;
  const float nn = Dot(n, n), mn = Dot(m, n);
  const float k = Dot(m, m) - cylinder.radius * cylinder.radius;
  const float qa = dd * nn - nd * nd, qb = dd * mn - nd * md, qc = dd * k - md * md;
  // Parallel to the axis: inside the radius of the axis line or not (the
  // slabs above kept it within the length).
  if (std::fabs(qa) < kKtCollisionEpsilon) return qc <= 0.0f ? 1 : 0;
  const float disc = qb * qb - qa * qc;
  if (disc < 0.0f) return 0;
  const float s = disc > 0.0f ? std::sqrt(disc) : 0.0f;
  // Both roots of the side surface outside [0, 1] on one side, without
  // dividing.
  if (qa < 0.0f) {
    if ((qb + s < 0.0f && qb - s < 0.0f) || (qb + s + qa >= 0.0f && qb - s + qa >= 0.0f)) return 0;
  } else {
    if ((qb + s > 0.0f && qb - s > 0.0f) || (qb + s + qa <= 0.0f && qb - s + qa <= 0.0f)) return 0;
  }
  const float t = -(qb + s) / qa;
  const float y = md + t * nd;
  if (y >= 0.0f && y <= dd) return 1;
  if (y > dd) {
    // Where the line crosses the end plane at point1, within the radius?
    if (nd >= 0.0f) return 0;
    const float u = (dd - md) / nd;
    return u * (2.0f * (mn - nd) + u * nn) + k + dd - 2.0f * md <= 0.0f ? 1 : 0;
  }
  if (nd <= 0.0f) return 0;
  const float u = -md / nd;
  return u * (u * nn + 2.0f * mn) + k <= 0.0f ? 1 : 0;
}

int32_t SegmentDiscOverlap(const KtSegment& segment, const KtDisc& disc) {
  const KtVector d = Sub0(segment.point1, segment.point0);
  const float denom = Dot(disc.normal, d);
  if (std::fabs(denom) < kKtCollisionEpsilon) return 0;
  const float t = -Dot(disc.normal, Sub0(segment.point0, disc.centre)) / denom;
  if (t < 0.0f || t > 1.0f) return 0;
  return DiscAxisContainsPoint(disc, Mad(segment.point0, d, t));
}

int32_t RayCylinderOverlap(const KtRay& ray, const KtCylinder& cylinder) {
  KtSegment segment;
  RayToLongSegment(&segment, ray);
  return SegmentCylinderOverlap(segment, cylinder);
}

int32_t RayDiscOverlap(const KtRay& ray, const KtDisc& disc) {
  KtSegment segment;
  RayToLongSegment(&segment, ray);
  return SegmentDiscOverlap(segment, disc);
}

int32_t SphereCylinderOverlap(const KtSphere& sphere, const KtCylinder& cylinder) {
  const KtVector d = Sub0(cylinder.point1, cylinder.point0);
  const float dd = Dot(d, d);
  KtDisc end;
  if (!(dd > 0.0f)) {
    // No axis: the cylinder is its own section disc.
    CylinderSectionDisc(&end, cylinder, 0.0f);
    return SphereDiscOverlap(sphere, end);
  }
  float t = Dot(Sub0(sphere.centre, cylinder.point0), d) / dd;
  if (t >= 0.0f && t <= 1.0f) {
    const KtVector x = Mad(cylinder.point0, d, t);
    const float reach = cylinder.radius + sphere.radius;
    return reach * reach > LengthSq(Sub0(x, sphere.centre)) ? 1 : 0;
  }
  t = t < 0.0f ? 0.0f : 1.0f;
  CylinderSectionDisc(&end, cylinder, t);
  return sphere.radius * sphere.radius > DiscPointDistanceSq(end, sphere.centre) ? 1 : 0;
}

int32_t SphereDiscOverlap(const KtSphere& sphere, const KtDisc& disc) {
  return sphere.radius * sphere.radius > DiscPointDistanceSq(disc, sphere.centre) ? 1 : 0;
}

int32_t CapsuleCylinderOverlap(const KtCapsule& capsule, const KtCylinder& cylinder) {
  const KtSegment core{capsule.point0, capsule.point1};
  const KtSegment axis{cylinder.point0, cylinder.point1};
  KtVector on_core, on_axis;
  float s = 0.0f, t = 0.0f;
  const float d2 = SegmentPairClosestPoints(core, axis, &on_core, &on_axis, &s, &t);
  const float reach = capsule.radius + cylinder.radius;
  if (d2 > reach * reach) return 0;
  if (t > 0.0f && t < 1.0f) return 1;
  KtDisc end;
  CylinderSectionDisc(&end, cylinder, t);
  return CoreWithinDisc(core, capsule.radius, end);
}

int32_t CapsuleDiscOverlap(const KtCapsule& capsule, const KtDisc& disc) {
  return CoreWithinDisc(KtSegment{capsule.point0, capsule.point1}, capsule.radius, disc);
}
