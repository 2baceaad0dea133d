#include "collision/tests/aabb_sphere_closest_points.h"

#include "collision/tests/aabb_obb_closest_points.h"
#include "collision/tests/aabb_obb_overlap_point.h"
#include "collision/tests/closest_point_on_shape.h"
#include "collision/tests/lane_math.h"

using namespace collision_lanes;

int32_t SegmentSphereClosestPoints(const KtSegment& segment, const KtSphere& sphere, KtVector* point_on_segment,
                                   KtVector* point_on_sphere) {
  const KtSphere s = sphere;
  ClosestPointOnSegment(segment, s.centre, point_on_segment);
  return RadiusRule(s.centre, *point_on_segment, s.radius, 1, point_on_sphere);
}

int32_t TriangleSphereClosestPoints(const KtTriangle& triangle, const KtSphere& sphere, KtVector* point_on_triangle,
                                    KtVector* point_on_sphere) {
  const KtSphere s = sphere;
  ClosestPointOnTriangle(triangle, s.centre, point_on_triangle);
  return RadiusRule(s.centre, *point_on_triangle, s.radius, 1, point_on_sphere);
}

int32_t AabbSphereClosestPoints(const KtAabb& box, const KtSphere& sphere, KtVector* point_on_box,
                                KtVector* point_on_sphere) {
  const KtSphere s = sphere;
  *point_on_box = Max(Min(s.centre, box.maximum), box.minimum);
  return RadiusRule(s.centre, *point_on_box, s.radius, 1, point_on_sphere);
}

int32_t AabbAabbClosestPoints(const KtAabb& a, const KtAabb& b, KtVector* point_on_a, KtVector* point_on_b,
                              int32_t skip_overlap) {
  const KtVector m{(a.minimum.x + a.maximum.x + b.minimum.x + b.maximum.x) * 0.25f,
                   (a.minimum.y + a.maximum.y + b.minimum.y + b.maximum.y) * 0.25f,
                   (a.minimum.z + a.maximum.z + b.minimum.z + b.maximum.z) * 0.25f, a.minimum.w};
  if (skip_overlap == 0) {
    const KtVector low = Max(a.minimum, b.minimum);
    const KtVector high = Min(a.maximum, b.maximum);
    if (low.x <= high.x && low.y <= high.y && low.z <= high.z) {
      *point_on_a = m;
      *point_on_b = m;
      return 1;
    }
  }
  const KtVector on_a = Max(Min(m, a.maximum), a.minimum);
  const KtVector on_b = Max(Min(m, b.maximum), b.minimum);
  *point_on_a = on_a;
  *point_on_b = on_b;
  return 0;
}

int32_t AabbObbContactPoints(const KtAabb& box, const KtObb& obb, KtVector* point_on_box, KtVector* point_on_obb,
                             int32_t skip_overlap) {
  if (skip_overlap == 0 && AabbObbOverlapPoint(box, obb, point_on_box, point_on_obb) != 0) return 1;
  return AabbObbClosestPoints(box, obb, point_on_box, point_on_obb);
}
