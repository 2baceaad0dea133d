#include "collision/tests/shape_conversions.h"

#include <cmath>

#include "collision/tests/lane_math.h"

using namespace collision_lanes;

namespace {

// axis0 = a; axis2 = unit(a x e) for the axis e that follows a's largest
// component in the cycle x, y, z; axis1 = axis2 x a.
void PerpendicularFrame(KtVector axes[3], const KtVector& a) {
  const float ax = std::fabs(a.x), ay = std::fabs(a.y), az = std::fabs(a.z);
  const bool y_larger = ay > ax;
  const float ak = y_larger ? ay : ax;
  KtVector e;
  if (az > ak) {
    e = {1.0f, 0.0f, 0.0f, 0.0f};
  } else if (!y_larger) {
    e = {0.0f, 1.0f, 0.0f, 0.0f};
  } else {
    e = {0.0f, 0.0f, 1.0f, 0.0f};
  }
  axes[0] = {a.x, a.y, a.z, 0.0f};
  axes[2] = Normalize(Cross(a, e));
  axes[2].w = 0.0f;
  axes[1] = Cross(axes[2], a);
}

KtVector Midpoint(const KtVector& a, const KtVector& b) {
  return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, 1.0f};
}

void LineBox(KtObb* out, const KtVector& p0, const KtVector& p1, float along_extra, float across) {
  const KtVector d = Sub0(p1, p0);
  const KtVector a = Normalize(d);
  PerpendicularFrame(out->axes, a);
  out->center = Midpoint(p0, p1);
  out->half_extents = {Dot(out->axes[0], d) * 0.5f + along_extra, across, across, 1.0f};
}

void IdentityAxes(KtVector axes[3]) {
  axes[0] = {1.0f, 0.0f, 0.0f, 0.0f};
  axes[1] = {0.0f, 1.0f, 0.0f, 0.0f};
  axes[2] = {0.0f, 0.0f, 1.0f, 0.0f};
}

void TriangleFrame(KtObb* out, const KtTriangle& t, float r) {
  const KtVector e1 = Sub0(t.corner1, t.corner0);
  out->axes[0] = {t.normal.x, t.normal.y, t.normal.z, 0.0f};
  out->axes[1] = Normalize(e1);
  out->axes[2] = Cross(out->axes[0], out->axes[1]);
  out->center = {(t.corner0.x + t.corner1.x) * 0.25f + t.corner2.x * 0.5f,
                 (t.corner0.y + t.corner1.y) * 0.25f + t.corner2.y * 0.5f,
                 (t.corner0.z + t.corner1.z) * 0.25f + t.corner2.z * 0.5f, 1.0f};
  out->half_extents = {r > 0.0f ? r : kKtCollisionEpsilon, Length(e1) * 0.5f + r,
                       Dot(out->axes[2], Sub0(t.corner2, t.corner0)) * 0.5f + r, 1.0f};
}

float HalfDiagonal(const KtAabb& box) { return Length(Sub0(box.maximum, box.minimum)) * 0.5f; }

}  // namespace

void CapsuleToObb(KtObb* out, const KtCapsule& c) { LineBox(out, c.point0, c.point1, c.radius, c.radius); }

void CylinderToObb(KtObb* out, const KtCylinder& c) { LineBox(out, c.point0, c.point1, 0.0f, c.radius); }

void SegmentToObb(KtObb* out, const KtSegment& s) { LineBox(out, s.point0, s.point1, 0.0f, kKtCollisionEpsilon); }

void DiscToObb(KtObb* out, const KtDisc& disc) {
  PerpendicularFrame(out->axes, disc.normal);
  out->center = {disc.centre.x, disc.centre.y, disc.centre.z, 1.0f};
  out->half_extents = {kKtCollisionEpsilon, disc.radius, disc.radius, 1.0f};
}

void AabbToObb(KtObb* out, const KtAabb& box) {
  IdentityAxes(out->axes);
  out->center = {(box.minimum.x + box.maximum.x) * 0.5f, (box.minimum.y + box.maximum.y) * 0.5f,
                 (box.minimum.z + box.maximum.z) * 0.5f, box.minimum.w};
  out->half_extents = {(box.maximum.x - box.minimum.x) * 0.5f, (box.maximum.y - box.minimum.y) * 0.5f,
                       (box.maximum.z - box.minimum.z) * 0.5f, box.maximum.w};
}

void SphereToObb(KtObb* out, const KtSphere& sphere) {
  IdentityAxes(out->axes);
  out->center = sphere.centre;
  out->half_extents = {sphere.radius, sphere.radius, sphere.radius, 1.0f};
}

void TriangleToObb(KtObb* out, const KtTriangle& triangle) { TriangleFrame(out, triangle, 0.0f); }

void ThickTriangleToObb(KtObb* out, const KtThickTriangle& triangle) {
  TriangleFrame(out, reinterpret_cast<const KtTriangle&>(triangle), triangle.radius);
}

void ObbBoundingSphere(KtSphere* out, const KtObb& box) {
  out->centre = box.center;
  out->radius = Length(box.half_extents);
}

void AabbBoundingSphere(KtSphere* out, const KtAabb& box) {
  out->centre = Midpoint(box.minimum, box.maximum);
  out->radius = HalfDiagonal(box);
}

void CapsuleBoundingSphere(KtSphere* out, const KtCapsule& c) {
  out->centre = Midpoint(c.point0, c.point1);
  out->radius = Length(Sub0(c.point1, c.point0)) * 0.5f + c.radius;
}

void CylinderBoundingSphere(KtSphere* out, const KtCylinder& c) {
  const KtVector d = Sub0(c.point1, c.point0);
  const KtVector n = Normalize(d);
  auto root = [](float s) { return s > 0.0f ? std::sqrt(s) : 0.0f; };
  const KtVector s{c.radius * root(n.y * n.y + n.z * n.z), c.radius * root(n.x * n.x + n.z * n.z),
                   c.radius * root(n.x * n.x + n.y * n.y), 0.0f};
  out->centre = Midpoint(c.point0, c.point1);
  out->radius = Length(d) * 0.5f + Length(s);
}

void TriangleCircumsphere(KtSphere* out, const KtTriangle& t) {
  const KtVector a = Sub0(t.corner1, t.corner0);
  const KtVector b = Sub0(t.corner2, t.corner0);
  const KtVector n = Cross(a, b);
  const float nn = Dot(n, n);
  if (!(nn > 0.0f)) {
    // Collinear corners have no circumcircle: the centroid, radius 0, rather
    // than the infinities the formula would give.
    out->centre = {(t.corner0.x + t.corner1.x + t.corner2.x) / 3.0f, (t.corner0.y + t.corner1.y + t.corner2.y) / 3.0f,
                   (t.corner0.z + t.corner1.z + t.corner2.z) / 3.0f, 1.0f};
    out->radius = 0.0f;
    return;
  }
  const KtVector u = Scale0(Cross(n, a), Dot(b, b));
  const KtVector v = Scale0(Cross(b, n), Dot(a, a));
  const float k = 1.0f / (2.0f * nn);
  out->centre = {t.corner0.x + (u.x + v.x) * k, t.corner0.y + (u.y + v.y) * k, t.corner0.z + (u.z + v.z) * k, 1.0f};
  const KtVector c = Sub0(t.corner2, t.corner1);
  const double product = double(Dot(a, a)) * double(Dot(b, b)) * double(Dot(c, c));
  out->radius = float(std::sqrt(product) / (2.0 * std::sqrt(double(nn))));
}

void ThickTriangleCircumsphere(KtSphere* out, const KtThickTriangle& t) {
  TriangleCircumsphere(out, reinterpret_cast<const KtTriangle&>(t));
  out->radius += t.radius;
}

void ObbSweptCapsule(KtCapsule* out, const KtObb& a, const KtObb& b) {
  const float ra = Length(a.half_extents), rb = Length(b.half_extents);
  out->point0 = a.center;
  out->point1 = b.center;
  out->radius = ra > rb ? ra : rb;
}

void AabbSweptCapsule(KtCapsule* out, const KtAabb& a, const KtAabb& b) {
  const float ra = HalfDiagonal(a), rb = HalfDiagonal(b);
  out->point0 = Midpoint(a.minimum, a.maximum);
  out->point1 = Midpoint(b.minimum, b.maximum);
  out->radius = ra > rb ? ra : rb;
}

void SphereSweptCapsule(KtCapsule* out, const KtSphere& a, const KtSphere& b) {
  out->point0 = a.centre;
  out->point1 = b.centre;
  out->radius = a.radius > b.radius ? a.radius : b.radius;
}

void TriangleCircumdisc(KtDisc* out, const KtTriangle& triangle) {
  KtSphere s;
  TriangleCircumsphere(&s, triangle);
  out->centre = s.centre;
  out->radius = s.radius;
  out->normal = triangle.normal;
}

void TrianglePlane(KtPlane* out, const KtTriangle& t) {
  *out = KtVector{t.normal.x, t.normal.y, t.normal.z, Dot(t.normal, t.corner0)};
}

void DiscPlane(KtPlane* out, const KtDisc& disc) {
  *out = KtVector{disc.normal.x, disc.normal.y, disc.normal.z, Dot(disc.normal, disc.centre)};
}

void SegmentToRay(KtRay* out, const KtSegment& segment) {
  const KtVector origin = segment.point0;
  KtVector d = Normalize(Sub0(segment.point1, segment.point0));
  d.w = segment.point1.w;
  out->direction = d;
  out->origin = origin;
}

void RayToLongSegment(KtSegment* out, const KtRay& ray) {
  // The far point leaves from the origin: 2^17 along the direction from
  // there, not from the frame's origin.
  out->point0 = ray.origin;
  out->point1 = Mad(ray.origin, ray.direction, kKtRayReach);
}

void TranslateTriangle(KtTriangle* out, const KtTriangle& t, const KtVector& offset) {
  const KtVector o{offset.x, offset.y, offset.z, 0.0f};
  out->corner0 = {t.corner0.x + o.x, t.corner0.y + o.y, t.corner0.z + o.z, t.corner0.w};
  out->corner1 = {t.corner1.x + o.x, t.corner1.y + o.y, t.corner1.z + o.z, t.corner1.w};
  out->corner2 = {t.corner2.x + o.x, t.corner2.y + o.y, t.corner2.z + o.z, t.corner2.w};
  out->normal = t.normal;
}
