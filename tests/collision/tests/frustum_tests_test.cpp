// Frustum classification, the view-frustum tests and the plane tests: the cube
// frustum and the 90-degree view volume of their definitions, and random
// spheres against the exact distance to a view volume.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

#include "collision_points.h"
#include "collision/tests/frustum_classify.h"
#include "collision/tests/plane_frustum_tests.h"
#include "collision/tests/view_frustum_tests.h"

namespace frustum_tests_test_cases {

using collision_points::P;
using collision_points::V;


// The frustum whose corners and planes are those of the cube (0,0,0)-(2,2,2).
KtFrustum CubeFrustum() {
  KtFrustum f;
  for (int k = 0; k < 8; ++k) f.corners[k] = P((k & 1) ? 2.0f : 0.0f, (k & 2) ? 2.0f : 0.0f, (k & 4) ? 2.0f : 0.0f);
  f.planes[0] = KtVector{1, 0, 0, 0};
  f.planes[1] = KtVector{-1, 0, 0, -2};
  f.planes[2] = KtVector{0, 1, 0, 0};
  f.planes[3] = KtVector{0, -1, 0, -2};
  f.planes[4] = KtVector{0, 0, 1, 0};
  f.planes[5] = KtVector{0, 0, -1, -2};
  return f;
}

// |x| <= z and |y| <= z beyond z = 1.
KtViewFrustum View() {
  const float s = std::sqrt(0.5f);
  const float e = 1.0f / std::sqrt(3.0f);
  return KtViewFrustum{KtVector{s, -s, s, -s}, KtVector{s, s, s, s}, V(e, e, e), 1.0f, std::sqrt(3.0f)};
}

KtObb AxisBox(const KtVector& centre, float h) { return KtObb{P(h, h, h), {V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)}, centre}; }

TEST(FrustumClassify, TheCubeFrustum) {
  const KtFrustum f = CubeFrustum();
  struct Box {
    KtAabb box;
    int32_t expect;
  };
  const Box boxes[] = {
      {{P(0.5f, 0.5f, 0.5f), P(1.5f, 1.5f, 1.5f)}, 2}, {{P(0, 0, 0), P(2, 2, 2)}, 2},
      {{P(1, 1, 1), P(3, 3, 3)}, 1},                   {{P(-1, -1, -1), P(3, 3, 3)}, 1},
      {{P(3, 3, 3), P(4, 4, 4)}, 0},                   {{P(2.001f, 0, 0), P(3, 1, 1)}, 0},
  };
  for (const Box& b : boxes) {
    EXPECT_EQ(FrustumAabbClassify(f, b.box), b.expect) << b.box.minimum.x << " " << b.box.maximum.x;
    EXPECT_EQ(FrustumAabbTest(f, b.box), b.expect != 0 ? 1 : 0);
  }
  struct Sphere {
    KtSphere sphere;
    int32_t expect;
  };
  const Sphere spheres[] = {
      {{P(1, 1, 1), 0.5f}, 2},       {{P(1, 1, 1), 1.5f}, 1},       {{P(3, 1, 1), 0.5f}, 0},
      {{P(3, 1, 1), 1.2f}, 1},       {{P(2.5f, 2.5f, 2.5f), 0.8f}, 0}, {{P(2.5f, 2.5f, 2.5f), 0.9f}, 1},
      {{P(2.5f, 2.5f, 1), 0.6f}, 0}, {{P(2.5f, 2.5f, 1), 0.8f}, 1},
  };
  for (const Sphere& s : spheres) {
    EXPECT_EQ(FrustumSphereClassify(f, s.sphere), s.expect) << s.sphere.centre.x << " r " << s.sphere.radius;
    EXPECT_EQ(FrustumSphereTest(f, s.sphere), s.expect != 0 ? 1 : 0);
  }
  // A box outside near an edge: the planes alone let it through, the edge axes do not.
  const float c = std::sqrt(0.5f);
  const KtObb diamond{P(0.3f, 0.3f, 0.3f), {V(c, c, 0), V(-c, c, 0), V(0, 0, 1)}, P(2.3f, 2.3f, 1)};
  EXPECT_EQ(FrustumObbOverlap(f, diamond), 1);
  EXPECT_EQ(FrustumObbClassify(f, diamond), 0);
  EXPECT_EQ(FrustumObbTest(f, diamond), 0);
  EXPECT_EQ(FrustumObbClassify(f, AxisBox(P(1, 1, 1), 0.5f)), 2);
}

TEST(ViewFrustum, ClassificationsOfTheRightAngledVolume) {
  const KtViewFrustum v = View();
  struct Obb {
    KtVector centre;
    int32_t expect;
  };
  for (const Obb& o : {Obb{P(0, 0, 5), 2}, Obb{P(0, 0, -5), 0}, Obb{P(6.2f, 0, 5), 0}, Obb{P(6, 0, 5), 1}})
    EXPECT_EQ(ViewFrustumObbClassify(v, AxisBox(o.centre, 0.5f)), o.expect) << o.centre.x << " " << o.centre.z;
  struct Aabb {
    KtAabb box;
    int32_t expect;
  };
  const Aabb boxes[] = {
      {{P(-0.5f, -0.5f, 1), P(0.5f, 0.5f, 2)}, 2},
      {{P(-0.5f, -0.5f, 0.5f), P(0.5f, 0.5f, 0.9f)}, 0},
      {{P(5.2f, 5.2f, 4.5f), P(6, 6, 5.5f)}, 1},
      {{P(5.6f, 5.6f, 4.5f), P(6.6f, 6.6f, 5.5f)}, 0},
  };
  for (const Aabb& b : boxes) EXPECT_EQ(ViewFrustumAabbClassify(v, b.box), b.expect) << b.box.minimum.x;
  struct Sphere {
    KtSphere sphere;
    int32_t expect;
  };
  const Sphere spheres[] = {
      {{P(0, 0, 5), 1}, 2},
      {{P(0, 0, 1.2f), 0.5f}, 1},
      {{P(5.3f, 5.3f, 5), 0.25f}, 1},
      {{P(5.3f, 5.3f, 5), 0.22f}, 0},
      {{P(1.05f, 1.05f, 0.98f), 0.06f}, 1},
  };
  for (const Sphere& s : spheres) EXPECT_EQ(ViewFrustumSphereClassify(v, s.sphere), s.expect) << s.sphere.radius;
}

TEST(ViewFrustum, QuickAndExactTests) {
  const KtViewFrustum v = View();
  // Touching the near plane from before it, on the axis: both sphere tests.
  EXPECT_EQ(ViewFrustumSphereOverlap(v, KtSphere{P(0, 0, 0.5f), 0.5f}), 1);
  EXPECT_EQ(ViewFrustumSphereTest(v, KtSphere{P(0, 0, 0.5f), 0.5f}), 1);
  // At exactly its radius from a side face, the nearest point inside the face.
  const float s = std::sqrt(0.5f);
  EXPECT_EQ(ViewFrustumSphereTest(v, KtSphere{P(5 + 1.0f / s, 0, 5), 1.0f}), 1);
  // Beyond the corner edge: within reach of both side planes, not of the edge.
  const KtSphere beyond{P(5.3f, 5.3f, 5), 0.22f};
  EXPECT_EQ(ViewFrustumSphereOverlap(v, beyond), 1);
  EXPECT_EQ(ViewFrustumSphereTest(v, beyond), 0);
  // Wholly before the near plane, wherever it lies sideways.
  for (float x : {0.0f, 0.5f, 3.0f}) {
    const KtAabb before{P(x - 0.1f, -0.1f, 0.2f), P(x + 0.1f, 0.1f, 0.8f)};
    EXPECT_EQ(ViewFrustumAabbOverlap(v, before), 0);
    EXPECT_EQ(ViewFrustumBoxOverlap(v, before), 0);
    EXPECT_EQ(ViewFrustumObbOverlap(v, AxisBox(P(x, 0, 0.5f), 0.3f)), 0);
    EXPECT_EQ(ViewFrustumObbTest(v, AxisBox(P(x, 0, 0.5f), 0.3f)), 0);
  }
  // A thin rod past the corner edge straddles all four side planes: the
  // step-4 accept lets it in.
  const float r = std::sqrt(0.5f);
  const KtObb rod{P(20, 0.01f, 0.01f), {V(r, -r, 0), V(r, r, 0), V(0, 0, 1)}, P(5.25f, 5.25f, 5)};
  EXPECT_EQ(ViewFrustumObbTest(v, rod), 1);
  // A box beyond the corner edge, turned to lie across it, within reach of
  // both neighbouring planes: its nearest point is still 0.33 outside.
  const KtObb corner_box{P(0.1f, 1.0f, 0.1f), {V(r, r, 0), V(-r, r, 0), V(0, 0, 1)}, P(5.5f, 5.5f, 5)};
  EXPECT_EQ(ViewFrustumObbOverlap(v, corner_box), 1);
  EXPECT_EQ(ViewFrustumObbTest(v, corner_box), 0);
}

// The distance from a point to the view volume by a dense search of its
// boundary features.
double DistanceToView(const KtVector& p) {
  // Inside: |x| <= z, |y| <= z, z >= 1.
  if (std::fabs(p.x) <= p.z && std::fabs(p.y) <= p.z && p.z >= 1) return 0;
  double best = DBL_MAX;
  // Projected onto the volume by a fine search over (x, y, z) on its boundary
  // surfaces: the near face and the four side faces.
  for (int i = 0; i <= 200; ++i)
    for (int j = 0; j <= 200; ++j) {
      const double u = -1 + 2.0 * i / 200, w = -1 + 2.0 * j / 200;
      auto consider = [&](double x, double y, double z) {
        const double dx = x - p.x, dy = y - p.y, dz = z - p.z;
        best = std::min(best, dx * dx + dy * dy + dz * dz);
      };
      consider(u, w, 1);  // the near face
      const double z = 1 + 12.0 * j / 200;
      consider(z, u * z, z);
      consider(-z, u * z, z);
      consider(u * z, z, z);
      consider(u * z, -z, z);
    }
  return std::sqrt(best);
}

TEST(ViewFrustum, RandomSpheresAgreeWithTheDistanceToTheVolume) {
  const KtViewFrustum v = View();
  std::mt19937 random(16);
  std::uniform_real_distribution<float> place(-6, 6), depth(-1, 8), reach(0.05f, 2);
  int32_t checked = 0;
  for (int i = 0; i < 300; ++i) {
    const KtSphere s{P(place(random), place(random), depth(random)), reach(random)};
    const double d = DistanceToView(s.centre);
    if (std::fabs(d - s.radius) < 0.08) continue;  // the search's own step
    ++checked;
    EXPECT_EQ(ViewFrustumSphereTest(v, s), d < s.radius ? 1 : 0)
        << s.centre.x << " " << s.centre.y << " " << s.centre.z << " r " << s.radius << " d " << d;
  }
  EXPECT_GT(checked, 250);
}

// Random oriented boxes: a point of the box sampled inside the volume means
// the exact test must answer 1, and the quick test never answers 0 where the
// exact one answers 1.
TEST(ViewFrustum, RandomBoxesNeverMissWhatTheyShare) {
  const KtViewFrustum v = View();
  std::mt19937 random(126);
  std::uniform_real_distribution<float> place(-6, 6), depth(-1, 8), size(0.02f, 1.5f), unit(-1, 1);
  int32_t shared = 0, rejected = 0;
  for (int i = 0; i < 1500; ++i) {
    // A random rotation from a random unit quaternion.
    float q[4] = {unit(random), unit(random), unit(random), unit(random)};
    const float n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (float& c : q) c /= n;
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const KtObb box{P(size(random), size(random), size(random)),
                    {V(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)),
                     V(2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)),
                     V(2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y))},
                    P(place(random), place(random), depth(random))};
    bool sample_inside = false;
    for (int k = 0; k < 400 && !sample_inside; ++k) {
      const float a = unit(random) * box.half_extents.x, b = unit(random) * box.half_extents.y,
                  c = unit(random) * box.half_extents.z;
      const float px = box.center.x + a * box.axes[0].x + b * box.axes[1].x + c * box.axes[2].x;
      const float py = box.center.y + a * box.axes[0].y + b * box.axes[1].y + c * box.axes[2].y;
      const float pz = box.center.z + a * box.axes[0].z + b * box.axes[1].z + c * box.axes[2].z;
      sample_inside = std::fabs(px) <= pz && std::fabs(py) <= pz && pz >= 1;
    }
    const int32_t exact = ViewFrustumObbTest(v, box);
    if (sample_inside) {
      ++shared;
      EXPECT_EQ(exact, 1) << i;
    }
    rejected += exact == 0 ? 1 : 0;
    if (exact == 1) {
      EXPECT_EQ(ViewFrustumObbOverlap(v, box), 1) << i;
    }
    EXPECT_EQ(ViewFrustumObbClassify(v, box) != 0, exact == 1) << i;
  }
  EXPECT_GT(shared, 300);
  EXPECT_GT(rejected, 300);
}

TEST(PlaneTests, BoxesSpheresSegmentsAndTriangles) {
  const KtAabb unit{P(-1, -1, -1), P(1, 1, 1)};
  const KtObb cube = AxisBox(P(0, 0, 0), 1);
  for (float d : {1.0f, -1.0f}) {
    const KtPlane touching{0, 1, 0, d}, apart{0, 1, 0, d * 1.01f};
    EXPECT_EQ(PlaneAabbOverlap(unit, touching), 1) << d;
    EXPECT_EQ(PlaneObbOverlap(touching, cube), 1) << d;
    EXPECT_EQ(PlaneSphereOverlap(KtSphere{P(0, 0, 0), 1}, touching), 1) << d;
    EXPECT_EQ(PlaneAabbOverlap(unit, apart), 0) << d;
    EXPECT_EQ(PlaneObbOverlap(apart, cube), 0) << d;
    EXPECT_EQ(PlaneSphereOverlap(KtSphere{P(0, 0, 0), 1}, apart), 0) << d;
  }
  const KtPlane y1{0, 1, 0, 1};
  struct Segment {
    KtSegment s;
    int32_t expect;
  };
  for (const Segment& c : {Segment{{P(0, 0, 0), P(0, 2, 0)}, 1}, Segment{{P(0, 1, 0), P(0, 2, 0)}, 1},
                           Segment{{P(0, 1.5f, 0), P(0, 2, 0)}, 0}, Segment{{P(0, 2, 0), P(0, 0, 0)}, 1},
                           Segment{{P(0, 1, 0), P(3, 1, 0)}, 1}, Segment{{P(0, 0, 0), P(0, 0.99f, 0)}, 0}})
    EXPECT_EQ(PlaneSegmentOverlap(y1, c.s), c.expect) << c.s.point0.y << "-" << c.s.point1.y;
  EXPECT_EQ(PlaneRayOverlap(y1, KtRay{P(0, 0, 0), V(0, 1, 0)}), 1);
  EXPECT_EQ(PlaneRayOverlap(y1, KtRay{P(0, 0, 0), V(0, -1, 0)}), 0);
  auto tri = [](float a, float b, float c) { return KtTriangle{P(0, a, 0), P(1, b, 0), P(0, c, 1), V(0, 0, 1)}; };
  EXPECT_EQ(PlaneTriangleOverlap(y1, tri(0, 0, 0)), 0);
  EXPECT_EQ(PlaneTriangleOverlap(y1, tri(2, 2, 2)), 0);
  EXPECT_EQ(PlaneTriangleOverlap(y1, tri(1, 2, 2)), 1);
  EXPECT_EQ(PlaneTriangleOverlap(y1, tri(0, 0, 1)), 1);
  const KtTriangle low = tri(0, 0, 0);
  EXPECT_EQ(PlaneThickTriangleOverlap(y1, KtThickTriangle{low.corner0, low.corner1, low.corner2, low.normal, 1.0f}), 1);
  EXPECT_EQ(PlaneThickTriangleOverlap(y1, KtThickTriangle{low.corner0, low.corner1, low.corner2, low.normal, 0.9f}), 0);
  EXPECT_EQ(PlaneCapsuleOverlap(KtCapsule{P(0, 2, 0), P(0, 3, 0), 1.0f}, y1), 1) << "the nearer end at the radius";
  EXPECT_EQ(PlaneCapsuleOverlap(KtCapsule{P(0, 2.1f, 0), P(0, 3, 0), 1.0f}, y1), 0);
  EXPECT_EQ(PlaneCapsuleOverlap(KtCapsule{P(0, 0, 0), P(0, 3, 0), 0.0f}, y1), 1) << "crossing";
  EXPECT_EQ(PlanePlaneIntersect(y1, KtPlane{0, 1, 0, 5}), 0);
  EXPECT_EQ(PlanePlaneIntersect(y1, KtPlane{0, -1, 0, 5}), 0);
  EXPECT_EQ(PlanePlaneIntersect(y1, KtPlane{1, 0, 0, 0}), 1);
  // Inside the frustum, whatever the radius.
  EXPECT_EQ(FrustumSphereOverlap(CubeFrustum(), KtSphere{P(1, 1, 1), 0}), 1);
  EXPECT_EQ(FrustumSphereOverlap(CubeFrustum(), KtSphere{P(4, 1, 1), 1.9f}), 0);
  EXPECT_EQ(FrustumAabbOverlap(CubeFrustum(), KtAabb{P(2.5f, 2.5f, 0), P(3, 3, 1)}), 0);
}

}  // namespace frustum_tests_test_cases
