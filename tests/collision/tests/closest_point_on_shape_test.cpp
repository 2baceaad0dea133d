// Closest point on a shape: the segment's and the triangle's regions, boxes
// holding their inside points, the rounded shapes' surface points from
// outside, inside and the core, the lanes the outputs take, and random
// points against the distance functions.
#include "collision/tests/closest_point_on_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "closest_points_support.h"
#include "collision/tests/lane_math.h"
#include "collision/tests/point_distances.h"
#include "collision/tests/triangle_distances.h"
#include "collision_points.h"

namespace closest_point_on_shape_test_cases {

using closest_points_support::DistanceSq;
using closest_points_support::ExpectPoint;
using collision_points::P;
using collision_points::V;
using exact_distances::Of;

TEST(ClosestPointOnShape, SegmentTable) {
  const KtSegment s{P(0, 0, 0), KtVector{2, 0, 0, 7}};
  struct Case {
    const char* what;
    KtSegment segment;
    KtVector p;
    KtVector expect;
  };
  const Case cases[] = {
      {"between the ends, w of point0", s, P(1, 5, 0), P(1, 0, 0)},
      {"behind point0", s, P(-1, 0, 0), P(0, 0, 0)},
      {"past point1: copied whole", s, P(3, 0, 0), KtVector{2, 0, 0, 7}},
      {"at point1 exactly", s, P(2, 3, 0), KtVector{2, 0, 0, 7}},
      {"too short: point0", {P(0, 0, 0), P(0.001f, 0, 0)}, P(5, 0, 0), P(0, 0, 0)},
  };
  for (const Case& k : cases) {
    KtVector out;
    ClosestPointOnSegment(k.segment, k.p, &out);
    ExpectPoint(out, k.expect, k.what);
  }
}

TEST(ClosestPointOnShape, TriangleRegions) {
  const KtTriangle t{P(0, 0, 0), P(4, 0, 0), P(0, 4, 0), V(0, 0, 1)};
  struct Case {
    const char* what;
    KtVector p;
    KtVector expect;
  };
  const Case cases[] = {
      {"corner 0", P(-1, -1, 1), P(0, 0, 0)}, {"corner 1", P(5, -1, 0), P(4, 0, 0)},
      {"corner 2", P(-1, 5, 2), P(0, 4, 0)},  {"edge 0-1", P(2, -1, 0), P(2, 0, 0)},
      {"edge 1-2", P(3, 3, 0), P(2, 2, 0)},   {"edge 2-0", P(-1, 2, 0), P(0, 2, 0)},
      {"the face", P(1, 1, 5), P(1, 1, 0)},   {"the face keeps p's w", KtVector{1, 1, -2, 3}, KtVector{1, 1, 0, 3}},
  };
  for (const Case& k : cases) {
    KtVector out;
    ClosestPointOnTriangle(t, k.p, &out);
    ExpectPoint(out, k.expect, k.what);
  }
}

TEST(ClosestPointOnShape, BoxesAndPlane) {
  KtVector out;
  // The box clamps w as well as x, y, z.
  ClosestPointOnAabb({P(-1, -1, -1), P(1, 1, 1)}, KtVector{3, 0.5f, -4, 5}, &out);
  ExpectPoint(out, P(1, 0.5f, -1), "clamped on all lanes");
  // An oriented box turned a quarter about z: a point inside is its own,
  // one outside is clamped in the box's frame.
  const KtObb box{KtVector{2, 1, 0.5f, 1}, {V(0, 1, 0), V(-1, 0, 0), V(0, 0, 1)}, P(10, 0, 0)};
  ClosestPointOnObb(box, P(10.5f, -1.5f, 0.25f), &out);
  ExpectPoint(out, P(10.5f, -1.5f, 0.25f), "inside");
  ClosestPointOnObb(box, P(13, 5, -3), &out);
  ExpectPoint(out, P(11, 2, -0.5f), "beyond a corner");
  ClosestPointOnPlane(KtPlane{0, 0, 1, 2}, KtVector{3, 4, -1, 9}, &out);
  ExpectPoint(out, KtVector{3, 4, 2, 9}, "the plane's foot");
}

TEST(ClosestPointOnShape, RoundedShapesGiveSurfacePoints) {
  const KtSphere sphere{P(1, 2, 3), 2};
  const KtCapsule capsule{P(0, 0, 0), P(0, 4, 0), 1};
  const KtThickTriangle thick{P(0, 0, 0), P(4, 0, 0), P(0, 4, 0), V(0, 0, 1), 0.5f};
  KtVector out;
  ClosestPointOnSphere(sphere, P(1, 2, 3), &out);
  ExpectPoint(out, P(1, 2, 3), "sphere: the centre itself");
  ClosestPointOnSphere(sphere, P(1, 2, 3.5f), &out);
  ExpectPoint(out, P(1, 2, 5), "sphere: from inside, towards the point");
  ClosestPointOnSphere(sphere, P(-9, 2, 3), &out);
  ExpectPoint(out, P(-1, 2, 3), "sphere: from outside");
  ClosestPointOnCapsule(capsule, P(0, 1.5f, 0), &out);
  ExpectPoint(out, P(0, 1.5f, 0), "capsule: a point of the axis");
  ClosestPointOnCapsule(capsule, P(0.2f, 2, 0), &out);
  ExpectPoint(out, P(1, 2, 0), "capsule: from inside");
  ClosestPointOnCapsule(capsule, P(0, 7, 0), &out);
  ExpectPoint(out, P(0, 5, 0), "capsule: beyond an end");
  ClosestPointOnThickTriangle(thick, P(1, 1, 0.1f), &out);
  ExpectPoint(out, P(1, 1, 0.5f), "thick triangle: over the face from inside");
  ClosestPointOnThickTriangle(thick, P(-3, -4, 0), &out);
  ExpectPoint(out, P(-0.3f, -0.4f, 0), "thick triangle: beyond a corner");
  ClosestPointOnThickTriangle(thick, P(1, 1, 0), &out);
  ExpectPoint(out, P(1, 1, 0), "thick triangle: on the core");
}

TEST(ClosestPointOnShape, RadiusRuleStrictAndReportFlag) {
  KtVector out;
  EXPECT_EQ(RadiusRule(P(0, 0, 0), KtVector{0, 0, 1.5f, 4}, 2, 1, &out), 1);
  ExpectPoint(out, KtVector{0, 0, 1.5f, 4}, "inside: b copied whole");
  EXPECT_EQ(RadiusRule(P(0, 0, 0), P(0, 0, 2), 2, 1, &out), 0) << "touching is not inside";
  ExpectPoint(out, P(0, 0, 2), "touching");
  EXPECT_EQ(RadiusRule(KtVector{0, 0, 0, 5}, P(0, 0, 1), 2, 0, &out), 0) << "overlaps not reported";
  ExpectPoint(out, KtVector{0, 0, 2, 5}, "on the surface with q's w");
  EXPECT_EQ(RadiusRule(P(1, 1, 1), P(1, 1, 1), 2, 0, &out), 0);
  ExpectPoint(out, P(1, 1, 1), "coinciding: q");
}

// Random points: the distances equal the library's distance functions, the
// rounded shapes' points lie at the radius from the core's point.
TEST(ClosestPointOnShape, RandomPointsMatchTheDistanceFunctions) {
  std::mt19937 random(1605);
  std::uniform_real_distribution<float> place(-3.0f, 3.0f);
  auto point = [&] { return P(place(random), place(random), place(random)); };
  for (int i = 0; i < 300; ++i) {
    const KtVector p = point();
    const KtSegment s{point(), point()};
    KtVector out;
    ClosestPointOnSegment(s, p, &out);
    EXPECT_NEAR(DistanceSq(out, p), PointSegmentDistanceSq(s, p), 1e-4f);
    EXPECT_LT(exact_distances::PointSegmentSq(Of(s.point0), Of(s.point1), Of(out)), 1e-10);

    KtTriangle t;
    if (MakeTriangle(&t, point(), point(), point()) == 0) continue;
    ClosestPointOnTriangle(t, p, &out);
    EXPECT_NEAR(DistanceSq(out, p), TrianglePointDistanceSq(t, p), 2e-4f) << i;
    EXPECT_LT(exact_distances::PointTriangleSq(Of(t.corner0), Of(t.corner1), Of(t.corner2), Of(out)), 1e-10) << i;

    const KtVector a = point(), b = point();
    const KtAabb box{collision_lanes::Min(a, b), collision_lanes::Max(a, b)};
    ClosestPointOnAabb(box, p, &out);
    EXPECT_NEAR(DistanceSq(out, p), AabbPointDistanceSq(box, p), 1e-4f);

    const KtObb obb = closest_points_support::RandomObb(random, 2.0f, 0.1f, 1.5f);
    ClosestPointOnObb(obb, p, &out);
    const float outside = float(closest_points_support::OutsideObb(obb, p));
    EXPECT_NEAR(std::sqrt(DistanceSq(out, p)), outside, 1e-4f);
    EXPECT_LT(closest_points_support::OutsideObb(obb, out), 1e-5);

    const float r = 0.5f;
    KtVector core;
    ClosestPointOnTriangle(t, p, &core);
    ClosestPointOnThickTriangle({t.corner0, t.corner1, t.corner2, t.normal, r}, p, &out);
    EXPECT_NEAR(std::sqrt(DistanceSq(out, core)), r, 1e-5f);
    EXPECT_NEAR(std::fabs(std::sqrt(DistanceSq(p, core)) - r), std::sqrt(DistanceSq(out, p)), 1e-4f);
  }
}

}  // namespace closest_point_on_shape_test_cases
