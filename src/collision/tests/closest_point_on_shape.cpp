#include "collision/tests/closest_point_on_shape.h"

#include <cmath>

#include "collision/tests/lane_math.h"

using namespace collision_lanes;

namespace {

// centre + radius * unit(p - centre) on x, y, z with p's w; the centre itself
// when p coincides with it.
KtVector OnRoundSurface(const KtVector& centre, float radius, const KtVector& p) {
  const KtVector u = Normalize(Sub0(p, centre));
  return {centre.x + u.x * radius, centre.y + u.y * radius, centre.z + u.z * radius, p.w};
}

}  // namespace

void ClosestPointOnAabb(const KtAabb& box, const KtVector& point, KtVector* out) {
  *out = Max(box.minimum, Min(box.maximum, point));
}

void ClosestPointOnObb(const KtObb& box, const KtVector& point, KtVector* out) {
  const KtVector& h = box.half_extents;
  const KtVector d = Sub0(point, box.center);
  const KtVector local{Dot(d, box.axes[0]), Dot(d, box.axes[1]), Dot(d, box.axes[2]), point.w};
  const KtVector k = Max(KtVector{-h.x, -h.y, -h.z, h.w}, Min(h, local));
  const KtVector& a0 = box.axes[0];
  const KtVector& a1 = box.axes[1];
  const KtVector& a2 = box.axes[2];
  const KtVector& c = box.center;
  *out = {k.x * a0.x + k.y * a1.x + k.z * a2.x + k.w * c.x, k.x * a0.y + k.y * a1.y + k.z * a2.y + k.w * c.y,
          k.x * a0.z + k.y * a1.z + k.z * a2.z + k.w * c.z, k.x * a0.w + k.y * a1.w + k.z * a2.w + k.w * c.w};
}

void ClosestPointOnSegment(const KtSegment& segment, const KtVector& point, KtVector* out) {
  const KtVector& a = segment.point0;
  const KtVector& b = segment.point1;
  const KtVector d = Sub0(b, a);
  const float length_sq = Dot(d, d);
  const float along = Dot(Sub0(point, a), d);
  if (length_sq >= kKtCollisionEpsilon && along > 0.0f) {
    *out = length_sq <= along ? b : Mad(a, d, along / length_sq);
    return;
  }
  *out = a;
}

void ClosestPointOnCapsule(const KtCapsule& capsule, const KtVector& point, KtVector* out) {
  KtVector q;
  ClosestPointOnSegment(KtSegment{capsule.point0, capsule.point1}, point, &q);
  *out = OnRoundSurface(q, capsule.radius, point);
}

void ClosestPointOnSphere(const KtSphere& sphere, const KtVector& point, KtVector* out) {
  *out = OnRoundSurface(sphere.centre, sphere.radius, point);
}

void ClosestPointOnPlane(const KtPlane& plane, const KtVector& point, KtVector* out) {
  const float height = Dot(plane, point) - plane.w;
  *out = {point.x - height * plane.x, point.y - height * plane.y, point.z - height * plane.z, point.w};
}

void ClosestPointOnTriangle(const KtTriangle& triangle, const KtVector& point, KtVector* out) {
  const KtVector& k0 = triangle.corner0;
  const KtVector& k1 = triangle.corner1;
  const KtVector& k2 = triangle.corner2;
  const KtVector A = Sub0(k0, point);
  const KtVector B = Sub0(k1, point);
  const KtVector C = Sub0(k2, point);
  const float ab = Dot(A, B), bc = Dot(B, C), ac = Dot(A, C);
  const float aa = Dot(A, A), bb = Dot(B, B), cc = Dot(C, C);
  // Corner regions.
  if (aa <= ab && aa <= ac) {
    *out = k0;
    return;
  }
  if (bb <= bc && bb <= ab) {
    *out = k1;
    return;
  }
  if (cc <= ac && cc <= bc) {
    *out = k2;
    return;
  }
  // Edge regions: the point projects inside the edge and lies outside the
  // triangle across it.
  if (!(bb <= ab || aa <= ab || (bc - ab) * (aa - ab) < (bb - ab) * (aa - ac))) {
    *out = Mad(k0, Sub0(k1, k0), (aa - ab) / ((bb - ab) + (aa - ab)));
    return;
  }
  if (!(cc <= bc || bb <= bc || (ac - bc) * (bb - bc) < (cc - bc) * (bb - ab))) {
    *out = Mad(k1, Sub0(k2, k1), (bb - bc) / ((cc - bc) + (bb - bc)));
    return;
  }
  if (!(cc <= ac || aa <= ac || (ab - ac) * (cc - ac) < (aa - ac) * (cc - bc))) {
    *out = Mad(k2, Sub0(k0, k2), (cc - ac) / ((aa - ac) + (cc - ac)));
    return;
  }
  // The face: the point dropped onto the triangle's plane.
  *out = Mad(point, triangle.normal, Dot(triangle.normal, A));
}

void ClosestPointOnThickTriangle(const KtThickTriangle& triangle, const KtVector& point, KtVector* out) {
  KtVector q;
  ClosestPointOnTriangle(KtTriangle{triangle.corner0, triangle.corner1, triangle.corner2, triangle.normal}, point, &q);
  *out = OnRoundSurface(q, triangle.radius, point);
}

int32_t RadiusRule(const KtVector& q, const KtVector& b, float radius, int32_t report_overlap, KtVector* out) {
  const KtVector v = Sub0(b, q);
  const float d2 = Dot(v, v);
  if (report_overlap != 0 && d2 < radius * radius) {
    *out = b;
    return 1;
  }
  *out = d2 > 0.0f ? Mad(q, v, radius / std::sqrt(d2)) : q;
  return 0;
}
