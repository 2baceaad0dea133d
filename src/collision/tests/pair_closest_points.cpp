#include "collision/tests/pair_closest_points.h"

#include <cmath>

#include "collision/tests/aabb_obb_closest_points.h"
#include "collision/tests/aabb_obb_overlap_point.h"
#include "collision/tests/closest_point_on_shape.h"
#include "collision/tests/lane_math.h"
#include "collision/tests/pair_frames.h"
#include "collision/tests/segment_box_closest_points.h"
#include "collision/tests/triangle_box_closest_points.h"

using namespace collision_lanes;

namespace {

// A point found in a box's frame back in the parent space: x * axis0 +
// y * axis1 + z * axis2 + w * centre on all four lanes.
KtVector PlaceInBox(const KtObb& box, const KtVector& k) {
  const KtVector& a0 = box.axes[0];
  const KtVector& a1 = box.axes[1];
  const KtVector& a2 = box.axes[2];
  const KtVector& c = box.center;
  return {k.x * a0.x + k.y * a1.x + k.z * a2.x + k.w * c.x, k.x * a0.y + k.y * a1.y + k.z * a2.y + k.w * c.y,
          k.x * a0.z + k.y * a1.z + k.z * a2.z + k.w * c.z, k.x * a0.w + k.y * a1.w + k.z * a2.w + k.w * c.w};
}

inline bool SameLanes(const KtVector& a, const KtVector& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

}  // namespace

int32_t ObbObbContactPoints(const KtObb& a, const KtObb& b, KtVector* point_on_a, KtVector* point_on_b,
                            int32_t skip_overlap) {
  KtObb local_a;
  ObbToLocal(&local_a, AsTransform(b), a);
  KtAabb box_b;
  HalfExtentsToAabb(&box_b, b.half_extents);
  KtVector on_b, on_a;
  int32_t result = 0;
  if (skip_overlap == 0 && AabbObbOverlapPoint(box_b, local_a, &on_b, &on_a) != 0) {
    result = 1;
  } else {
    result = AabbObbClosestPoints(box_b, local_a, &on_b, &on_a);
  }
  *point_on_a = PlaceInBox(b, on_a);
  *point_on_b = PlaceInBox(b, on_b);
  return result;
}

int32_t SegmentObbClosestPoints(const KtSegment& segment, const KtObb& box, KtVector* point_on_segment,
                                KtVector* point_on_box, int32_t skip_overlap) {
  KtSegment local;
  SegmentToLocal(&local, AsTransform(box), segment);
  KtAabb local_box;
  HalfExtentsToAabb(&local_box, box.half_extents);
  KtVector on_segment, on_box;
  const int32_t result = SegmentAabbClosestPoints(local, local_box, &on_segment, &on_box, skip_overlap);
  *point_on_segment = PlaceInBox(box, on_segment);
  *point_on_box = PlaceInBox(box, on_box);
  return result;
}

int32_t ObbCapsuleClosestPoints(const KtObb& box, const KtCapsule& capsule, KtVector* point_on_box,
                                KtVector* point_on_capsule, int32_t skip_overlap) {
  KtVector q;
  SegmentObbClosestPoints(KtSegment{capsule.point0, capsule.point1}, box, &q, point_on_box, skip_overlap);
  return RadiusRule(q, *point_on_box, capsule.radius, skip_overlap == 0 ? 1 : 0, point_on_capsule);
}

int32_t ObbThickTriangleClosestPoints(const KtObb& box, const KtThickTriangle& triangle, KtVector* point_on_box,
                                      KtVector* point_on_triangle, int32_t skip_overlap) {
  KtVector q;
  TriangleObbClosestPoints(KtTriangle{triangle.corner0, triangle.corner1, triangle.corner2, triangle.normal}, box, &q,
                           point_on_box, skip_overlap);
  return RadiusRule(q, *point_on_box, triangle.radius, skip_overlap == 0 ? 1 : 0, point_on_triangle);
}

int32_t ObbSphereClosestPoints(const KtObb& box, const KtSphere& sphere, KtVector* point_on_box,
                               KtVector* point_on_sphere) {
  const KtSphere s = sphere;
  ClosestPointOnObb(box, s.centre, point_on_box);
  return RadiusRule(s.centre, *point_on_box, s.radius, 1, point_on_sphere);
}

int32_t SegmentCapsuleClosestPoints(const KtSegment& segment, const KtCapsule& capsule, KtVector* point_on_segment,
                                    KtVector* point_on_capsule) {
  const float radius = capsule.radius;
  KtVector q;
  ClosestSegmentPoints(KtSegment{capsule.point0, capsule.point1}, segment, &q, point_on_segment);
  return RadiusRule(q, *point_on_segment, radius, 1, point_on_capsule);
}

int32_t ClosestSegmentPoints(const KtSegment& s, const KtSegment& t, KtVector* point_on_s, KtVector* point_on_t) {
  const KtVector& p0 = s.point0;
  const KtVector& p1 = s.point1;
  const KtVector& q0 = t.point0;
  const KtVector& q1 = t.point1;
  const KtVector d1 = Sub0(p1, p0);
  const KtVector d2 = Sub0(q1, q0);
  const KtVector r = Sub0(p0, q0);
  const float a = Dot(d1, d1), e = Dot(d2, d2), b = Dot(d1, d2);
  const float c = Dot(d1, r), f = Dot(d2, r);
  const float den = a * e - b * b;
  const float eps = kKtCollisionEpsilon;
  // The pair is written at the end: outputs may share memory with an input.
  KtVector os, ot;
  auto on_s = [&](float u) { return Mad(p0, d1, u); };
  auto on_t = [&](float u) { return Mad(q0, d2, u); };
  // T's point0 against S, and T's point1 against S.
  auto t_zero = [&] {
    ot = q0;
    os = c > 0.0f ? p0 : (-c < a ? on_s(-c / a) : p1);
  };
  auto t_one = [&] {
    ot = q1;
    const float h = b - c;
    os = h < 0.0f ? p0 : (h < a ? on_s(h / a) : p1);
  };

  if (den < eps) {
    // Parallel, or one of the two too short to have a direction.
    if (a < eps) {
      os = p0;
      if (e >= eps) {
        ot = f < 0.0f ? q0 : (f <= e ? on_t(f / e) : q1);
      } else {
        ot = q0;
      }
    } else if (e < eps) {
      ot = q0;
      os = c > 0.0f ? p0 : (-a <= c ? on_s(-c / a) : p1);
    } else if (c > 0.0f) {
      os = p0;
      ot = f <= 0.0f ? q0 : (f < e ? on_t(f / e) : q1);
    } else if (-c <= a) {
      os = on_s(-c / a);
      ot = q0;
    } else {
      os = p1;
      const float g = f + b;
      ot = g < 0.0f ? q0 : (g <= e ? on_t(g / e) : q1);
    }
  } else {
    const float sn = b * f - c * e;
    const float tn = a * f - b * c;
    if (sn < 0.0f) {
      if (f < 0.0f) {
        t_zero();
      } else if (f < e) {
        os = p0;
        ot = on_t(f / e);
      } else {
        t_one();
      }
    } else if (sn < den) {
      if (tn < 0.0f) {
        t_zero();
      } else if (tn >= den) {
        t_one();
      } else {
        os = on_s(sn / den);
        ot = on_t(tn / den);
      }
    } else {
      const float g = f + b;
      if (g < 0.0f) {
        t_zero();
      } else if (g < e) {
        os = p1;
        ot = on_t(g / e);
      } else {
        t_one();
      }
    }
  }
  *point_on_s = os;
  *point_on_t = ot;
  return SameLanes(os, ot) ? 1 : 0;
}

int32_t SegmentPlaneClosestPoints(const KtSegment& segment, const KtPlane& plane, KtVector* point_on_segment,
                                  KtVector* point_on_plane) {
  const KtVector& a = segment.point0;
  const KtVector& b = segment.point1;
  const KtVector d = Sub0(b, a);
  const float dn = Dot(plane, d);
  const float da = Dot(plane, a) - plane.w;
  const KtVector n{plane.x, plane.y, plane.z, 0.0f};
  if (std::fabs(dn) >= kKtCollisionEpsilon) {
    const float t = -da / dn;
    if (t >= 0.0f && t <= 1.0f) {
      *point_on_segment = Mad(a, d, t);
      *point_on_plane = *point_on_segment;
      return 1;
    }
    float distance;
    if (t > 1.0f) {
      *point_on_segment = b;
      distance = dn + da;
    } else {
      *point_on_segment = a;
      distance = da;
    }
    *point_on_plane = Mad(*point_on_segment, n, -distance);
    return 0;
  }
  // Parallel: the middle, on the plane only when the segment lies in it.
  *point_on_segment = Mad(a, d, 0.5f);
  *point_on_plane = Mad(*point_on_segment, n, -da);
  return SameLanes(*point_on_segment, *point_on_plane) ? 1 : 0;
}
