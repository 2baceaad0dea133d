// Box and sphere pair points: the sphere forms' strict inside rule and
// surface points, a sphere of radius 0, the box pairs by their common centre
// (touching counts, skipOverlap), the box against an oriented box with and
// without the overlap step, and random spheres against the distance
// functions.
#include "collision/tests/aabb_sphere_closest_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "closest_points_support.h"
#include "collision/tests/lane_math.h"
#include "collision/tests/point_distances.h"
#include "collision/tests/triangle_distances.h"
#include "collision_points.h"

namespace aabb_sphere_closest_points_test_cases {

using closest_points_support::DistanceSq;
using closest_points_support::ExpectPoint;
using collision_points::P;
using collision_points::V;

TEST(BoxSpherePairPoints, SphereFormsTable) {
  const KtSegment segment{P(-1, 0, 0), P(1, 0, 0)};
  const KtTriangle triangle{P(0, 0, 0), P(4, 0, 0), P(0, 4, 0), V(0, 0, 1)};
  const KtAabb box{P(-1, -1, -1), P(1, 1, 1)};
  enum Shape { kSegment, kTriangle, kBox };
  struct Case {
    const char* what;
    Shape shape;
    KtSphere sphere;
    int32_t result;
    KtVector on_shape, on_sphere;
  };
  const Case cases[] = {
      {"segment, apart: the surface point", kSegment, {P(0, 0, 2), 1}, 0, P(0, 0, 0), P(0, 0, 1)},
      {"segment, inside: the segment's point", kSegment, {P(0, 0, 2), 3}, 1, P(0, 0, 0), P(0, 0, 0)},
      {"segment, radius equal to the distance: not inside", kSegment, {P(0, 0, 2), 2}, 0, P(0, 0, 0), P(0, 0, 0)},
      {"triangle, over the face", kTriangle, {P(1, 1, 3), 2}, 0, P(1, 1, 0), P(1, 1, 1)},
      {"triangle, reaching it", kTriangle, {P(1, 1, 3), 4}, 1, P(1, 1, 0), P(1, 1, 0)},
      {"box, beyond a face", kBox, {P(3, 0.5f, 0), 1}, 0, P(1, 0.5f, 0), P(2, 0.5f, 0)},
      {"box, radius 0 on a face: not inside, the centre", kBox, {P(1, 0.5f, 0), 0}, 0, P(1, 0.5f, 0), P(1, 0.5f, 0)},
      {"box, centre inside", kBox, {P(0.2f, 0.3f, 0.4f), 0.1f}, 1, P(0.2f, 0.3f, 0.4f), P(0.2f, 0.3f, 0.4f)},
  };
  for (const Case& k : cases) {
    KtVector on_shape, on_sphere;
    int32_t result = -1;
    switch (k.shape) {
      case kSegment:
        result = SegmentSphereClosestPoints(segment, k.sphere, &on_shape, &on_sphere);
        break;
      case kTriangle:
        result = TriangleSphereClosestPoints(triangle, k.sphere, &on_shape, &on_sphere);
        break;
      case kBox:
        result = AabbSphereClosestPoints(box, k.sphere, &on_shape, &on_sphere);
        break;
    }
    EXPECT_EQ(result, k.result) << k.what;
    ExpectPoint(on_shape, k.on_shape, k.what);
    ExpectPoint(on_sphere, k.on_sphere, k.what);
  }
}

TEST(BoxSpherePairPoints, BoxPairsByTheirCommonCentre) {
  const KtAabb a{P(0, 0, 0), P(1, 1, 1)};
  const KtAabb touching{P(1, 0, 0), P(2, 1, 1)};
  const KtAabb apart{P(3, 0, 0), P(4, 1, 1)};
  KtVector on_a, on_b;
  EXPECT_EQ(AabbAabbClosestPoints(a, touching, &on_a, &on_b, 0), 1) << "touching counts";
  ExpectPoint(on_a, P(1, 0.5f, 0.5f), "touching, a");
  ExpectPoint(on_b, P(1, 0.5f, 0.5f), "touching, b");
  EXPECT_EQ(AabbAabbClosestPoints(a, touching, &on_a, &on_b, 1), 0) << "skipOverlap";
  ExpectPoint(on_a, P(1, 0.5f, 0.5f), "skipped, a");
  EXPECT_EQ(AabbAabbClosestPoints(a, apart, &on_a, &on_b, 0), 0);
  ExpectPoint(on_a, P(1, 0.5f, 0.5f), "apart, a");
  ExpectPoint(on_b, P(3, 0.5f, 0.5f), "apart, b");
}

TEST(BoxSpherePairPoints, BoxAndOrientedBoxTakeTheOverlapStepOnlyWhenAsked) {
  const KtAabb cube{P(-1, -1, -1), P(1, 1, 1)};
  const KtObb obb{KtVector{0.5f, 0.5f, 0.5f, 1}, {V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)}, P(1.4f, 0.2f, 0.1f)};
  KtVector on_box, on_obb;
  EXPECT_EQ(AabbObbContactPoints(cube, obb, &on_box, &on_obb, 0), 1);
  ExpectPoint(on_box, P(0.925f, 0.2f, 0.1f), "the overlap point");
  ExpectPoint(on_obb, P(0.925f, 0.2f, 0.1f), "the overlap point");
  EXPECT_EQ(AabbObbContactPoints(cube, obb, &on_box, &on_obb, 1), 0);
  ExpectPoint(on_box, P(0.9f, -0.3f, -0.4f), "the search: a corner inside");
  ExpectPoint(on_obb, P(0.9f, -0.3f, -0.4f), "the search: a corner inside");
  // NaN: the overlap step claims nothing and the search still writes a pair.
  KtObb broken = obb;
  broken.center.y = std::nanf("");
  on_box = on_obb = KtVector{7, 7, 7, 7};
  EXPECT_EQ(AabbObbContactPoints(cube, broken, &on_box, &on_obb, 0), 0);
  EXPECT_NE(on_box.w, 7.0f);
  EXPECT_NE(on_obb.w, 7.0f);
}

// Random spheres: the shape's point is as near the centre as the distance
// functions say, the sphere's point lies on its surface towards it, and the
// answer is whether that distance is below the radius.
TEST(BoxSpherePairPoints, RandomSpheresMatchTheDistanceFunctions) {
  std::mt19937 random(1116);
  std::uniform_real_distribution<float> place(-3.0f, 3.0f), radius(0.1f, 2.5f);
  auto point = [&] { return P(place(random), place(random), place(random)); };
  int inside = 0;
  for (int i = 0; i < 300; ++i) {
    const KtSphere sphere{point(), radius(random)};
    const float r2 = sphere.radius * sphere.radius;
    auto check = [&](int32_t result, const KtVector& on_shape, const KtVector& on_sphere, float expect_sq) {
      const float d2 = DistanceSq(on_shape, sphere.centre);
      EXPECT_NEAR(d2, expect_sq, 2e-4f) << i;
      if (std::fabs(d2 - r2) < 1e-4f) return;  // too near the border to tell
      EXPECT_EQ(result, d2 < r2 ? 1 : 0) << i;
      if (result == 1) {
        ++inside;
        ExpectPoint(on_sphere, on_shape, "inside: the shape's point");
      } else {
        EXPECT_NEAR(std::sqrt(DistanceSq(on_sphere, sphere.centre)), sphere.radius, 1e-5f) << i;
        EXPECT_NEAR(std::sqrt(DistanceSq(on_sphere, on_shape)), std::sqrt(d2) - sphere.radius, 1e-4f) << i;
      }
    };
    KtVector on_shape, on_sphere;
    const KtSegment segment{point(), point()};
    check(SegmentSphereClosestPoints(segment, sphere, &on_shape, &on_sphere), on_shape, on_sphere,
          PointSegmentDistanceSq(segment, sphere.centre));
    KtTriangle triangle;
    if (MakeTriangle(&triangle, point(), point(), point()) != 0) {
      check(TriangleSphereClosestPoints(triangle, sphere, &on_shape, &on_sphere), on_shape, on_sphere,
            TrianglePointDistanceSq(triangle, sphere.centre));
    }
    const KtVector a = point(), b = point();
    const KtAabb box{collision_lanes::Min(a, b), collision_lanes::Max(a, b)};
    check(AabbSphereClosestPoints(box, sphere, &on_shape, &on_sphere), on_shape, on_sphere,
          AabbPointDistanceSq(box, sphere.centre));
  }
  EXPECT_GT(inside, 50);
}

}  // namespace aabb_sphere_closest_points_test_cases
