// Pair closest points: the segment pair's crossing, skew, parallel and short
// cases and its four-lane equality, the segment against a plane (crossing,
// beyond, lying in it, parallel beside it), the oriented box against a sphere
// and a capsule's segment pair, two oriented boxes in one's frame (overlap
// step, search, placing back), and random pairs against the distance
// functions and a reference distance.
#include "collision/tests/pair_closest_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "closest_points_support.h"
#include "collision/tests/aabb_obb_closest_points.h"
#include "collision/tests/box_disc_distances.h"
#include "collision/tests/box_tests.h"
#include "collision/tests/lane_math.h"
#include "collision/tests/pair_frames.h"
#include "collision/tests/point_distances.h"
#include "collision/tests/triangle_distances.h"
#include "collision_points.h"

namespace pair_closest_points_test_cases {

using closest_points_support::DistanceSq;
using closest_points_support::ExpectPoint;
using collision_lanes::Add;
using collision_points::P;
using collision_points::V;
using exact_distances::Of;

TEST(PairClosestPoints, SegmentPairTable) {
  const KtSegment x{P(0, 0, 0), P(2, 0, 0)};
  struct Case {
    const char* what;
    KtSegment s, t;
    int32_t result;
    KtVector on_s, on_t;
  };
  const Case cases[] = {
      {"skew, one over the other", x, {P(1, -1, 1), P(1, 1, 1)}, 0, P(1, 0, 0), P(1, 0, 1)},
      {"crossing: one point", x, {P(1, -1, 0), P(1, 1, 0)}, 1, P(1, 0, 0), P(1, 0, 0)},
      {"parallel, T beyond S's point1", x, {P(3, 1, 0), P(5, 1, 0)}, 0, P(2, 0, 0), P(3, 1, 0)},
      {"parallel, overlapping along", x, {P(1, 1, 0), P(5, 1, 0)}, 0, P(1, 0, 0), P(1, 1, 0)},
      {"a segment of no length", {P(0, 0, 0), P(0, 0, 0)}, {P(1, -1, 0), P(1, 1, 0)}, 0, P(0, 0, 0), P(1, 0, 0)},
      {"touching but with other w lanes",
       x,
       {KtVector{1, -1, 0, 2}, KtVector{1, 1, 0, 2}},
       0,
       P(1, 0, 0),
       KtVector{1, 0, 0, 2}},
      {"beyond both ends: end points copied whole",
       {P(0, 0, 0), KtVector{1, 0, 0, 5}},
       {KtVector{2, 1, 0, 6}, P(3, 2, 0)},
       0,
       KtVector{1, 0, 0, 5},
       KtVector{2, 1, 0, 6}},
      {"T short: its point0 against S", x, {P(0.5f, 3, 0), P(0.5f, 3.001f, 0)}, 0, P(0.5f, 0, 0), P(0.5f, 3, 0)},
  };
  for (const Case& k : cases) {
    KtVector on_s, on_t;
    EXPECT_EQ(ClosestSegmentPoints(k.s, k.t, &on_s, &on_t), k.result) << k.what;
    ExpectPoint(on_s, k.on_s, k.what);
    ExpectPoint(on_t, k.on_t, k.what);
  }
}

TEST(PairClosestPoints, SegmentPlaneTable) {
  const KtPlane z2{0, 0, 1, 2};
  struct Case {
    const char* what;
    KtSegment s;
    int32_t result;
    KtVector on_segment, on_plane;
  };
  const Case cases[] = {
      {"crossing", {P(0, 0, 0), P(0, 0, 4)}, 1, P(0, 0, 2), P(0, 0, 2)},
      {"above: the nearer end", {P(0, 0, 3), P(0, 0, 5)}, 0, P(0, 0, 3), P(0, 0, 2)},
      {"below, point1 nearer", {P(1, 0, -3), P(1, 0, 1)}, 0, P(1, 0, 1), P(1, 0, 2)},
      {"lying in the plane: its middle", {P(0, 0, 2), P(4, 0, 2)}, 1, P(2, 0, 2), P(2, 0, 2)},
      {"parallel beside it", {P(0, 0, 0), P(4, 0, 0)}, 0, P(2, 0, 0), P(2, 0, 2)},
  };
  for (const Case& k : cases) {
    KtVector on_segment, on_plane;
    EXPECT_EQ(SegmentPlaneClosestPoints(k.s, z2, &on_segment, &on_plane), k.result) << k.what;
    ExpectPoint(on_segment, k.on_segment, k.what);
    ExpectPoint(on_plane, k.on_plane, k.what);
  }
}

TEST(PairClosestPoints, ObbSphereAndSegmentCapsule) {
  const float c = std::cos(0.3f), s = std::sin(0.3f);
  const KtObb box{KtVector{1, 2, 0.5f, 1}, {V(c, s, 0), V(-s, c, 0), V(0, 0, 1)}, P(5, 0, 0)};
  KtVector on_box, on_sphere;
  const KtSphere inside{P(5.2f, 0.1f, 0.3f), 0.05f};
  EXPECT_EQ(ObbSphereClosestPoints(box, inside, &on_box, &on_sphere), 1) << "a centre inside the box";
  ExpectPoint(on_box, inside.centre, "the centre", 1e-5f);
  ExpectPoint(on_sphere, on_box, "the box's point");
  // A sphere over the face z = 0.5, 2 above it.
  const KtSphere above{P(5, 0, 2.5f), 1.5f};
  EXPECT_EQ(ObbSphereClosestPoints(box, above, &on_box, &on_sphere), 0);
  ExpectPoint(on_box, P(5, 0, 0.5f), "the face's point");
  ExpectPoint(on_sphere, P(5, 0, 1), "the sphere's point");

  const KtCapsule capsule{P(0, 0, 0), P(2, 0, 0), 0.5f};
  KtVector on_segment, on_capsule;
  EXPECT_EQ(SegmentCapsuleClosestPoints({P(1, -1, 1), P(1, 1, 1)}, capsule, &on_segment, &on_capsule), 0);
  ExpectPoint(on_segment, P(1, 0, 1), "the segment's point");
  ExpectPoint(on_capsule, P(1, 0, 0.5f), "the capsule's surface");
  EXPECT_EQ(SegmentCapsuleClosestPoints({P(1, -1, 0.4f), P(1, 1, 0.4f)}, capsule, &on_segment, &on_capsule), 1);
  ExpectPoint(on_capsule, P(1, 0, 0.4f), "within the radius: the segment's point");
}

// Box B turned and moved; box A is, in B's frame, the world-axes box of half
// extents 0.5 at (1.4, 0.2, 0.1) against B's cube of half extents 1.
TEST(PairClosestPoints, ObbObbContactPointsInTheSecondBoxsFrame) {
  const float c = std::cos(0.7f), s = std::sin(0.7f);
  const KtObb b{KtVector{1, 1, 1, 1}, {V(c, 0, -s), V(0, 1, 0), V(s, 0, c)}, P(3, -2, 1)};
  auto place = [&](float x, float y, float z) {
    return P(3 + x * b.axes[0].x + y * b.axes[1].x + z * b.axes[2].x,
             -2 + x * b.axes[0].y + y * b.axes[1].y + z * b.axes[2].y,
             1 + x * b.axes[0].z + y * b.axes[1].z + z * b.axes[2].z);
  };
  const KtObb a{KtVector{0.5f, 0.5f, 0.5f, 1}, {b.axes[0], b.axes[1], b.axes[2]}, place(1.4f, 0.2f, 0.1f)};
  KtVector on_a, on_b;
  EXPECT_EQ(ObbObbContactPoints(a, b, &on_a, &on_b, 0), 1);
  ExpectPoint(on_a, place(0.925f, 0.2f, 0.1f), "the overlap point", 2e-5f);
  ExpectPoint(on_b, on_a, "one point");
  EXPECT_EQ(ObbObbContactPoints(a, b, &on_a, &on_b, 1), 0);
  ExpectPoint(on_a, place(0.9f, -0.3f, -0.4f), "the search: A's corner inside B", 2e-5f);
  ExpectPoint(on_b, place(0.9f, -0.3f, -0.4f), "its own clamp", 2e-5f);
  // Apart: A moved to local (2, 0, 0).
  KtObb apart = a;
  apart.center = place(2, 0, 0);
  EXPECT_EQ(ObbObbContactPoints(apart, b, &on_a, &on_b, 0), 0);
  ExpectPoint(on_a, place(1.5f, -0.5f, -0.5f), "apart: A's corner 0", 2e-5f);
  ExpectPoint(on_b, place(1, -0.5f, -0.5f), "apart: on B's face", 2e-5f);
  // NaN: both points still written.
  apart.center.x = std::nanf("");
  on_a = on_b = KtVector{7, 7, 7, 7};
  ObbObbContactPoints(apart, b, &on_a, &on_b, 0);
  EXPECT_NE(on_a.w, 7.0f);
  EXPECT_NE(on_b.w, 7.0f);
}

// The box turned a quarter about z at (10, 0, 0): x 9..11, y -2..2, z -0.5..0.5.
TEST(PairClosestPoints, SegmentObbCapsuleAndThickTriangleInTheBoxsFrame) {
  const KtObb box{KtVector{2, 1, 0.5f, 1}, {V(0, 1, 0), V(-1, 0, 0), V(0, 0, 1)}, P(10, 0, 0)};
  const KtSegment through{P(8, 0.5f, 0.1f), P(12, 0.5f, 0.1f)};
  KtVector on_segment, on_box;
  EXPECT_EQ(SegmentObbClosestPoints(through, box, &on_segment, &on_box, 0), 1) << "through the box";
  ExpectPoint(on_segment, P(10, 0.5f, 0.1f), "the chord's middle");
  ExpectPoint(on_box, on_segment, "one point");
  EXPECT_EQ(SegmentObbClosestPoints(through, box, &on_segment, &on_box, 1), 0) << "skipped: features only";

  const KtSegment beyond{P(13, -3, 0), P(13, 3, 0)};
  EXPECT_EQ(SegmentObbClosestPoints(beyond, box, &on_segment, &on_box, 0), 0);
  EXPECT_NEAR(DistanceSq(on_segment, on_box), 4.0f, 1e-5f) << "beside the face x = 11";
  EXPECT_NEAR(on_box.x, 11.0f, 1e-5f);
  EXPECT_NEAR(on_segment.x, 13.0f, 1e-5f);

  // A capsule whose axis passes through: with skip 0 one common point; with
  // skip 1 never 1, and its point lies the radius from the axis point the
  // search found (point0, whose nearest feature is the face x = 9) towards
  // the box.
  const KtCapsule capsule{through.point0, through.point1, 0.25f};
  KtVector on_capsule;
  EXPECT_EQ(ObbCapsuleClosestPoints(box, capsule, &on_box, &on_capsule, 0), 1);
  ExpectPoint(on_capsule, on_box, "overlap: the box's point");
  EXPECT_EQ(ObbCapsuleClosestPoints(box, capsule, &on_box, &on_capsule, 1), 0);
  ExpectPoint(on_box, P(9, 0.5f, 0.1f), "skipped: the face nearest point0");
  ExpectPoint(on_capsule, P(8.25f, 0.5f, 0.1f), "skipped: the radius from point0 towards it");

  // A thick triangle 1.5 over the top face (z = 0.5), radius 0.5.
  const KtThickTriangle thick{P(9.5f, -1, 2), P(10.5f, -1, 2), P(10, 1, 2), V(0, 0, 1), 0.5f};
  KtVector on_triangle;
  EXPECT_EQ(ObbThickTriangleClosestPoints(box, thick, &on_box, &on_triangle, 0), 0);
  EXPECT_NEAR(on_box.z, 0.5f, 1e-5f);
  EXPECT_NEAR(on_triangle.z, 1.5f, 1e-5f);
  EXPECT_NEAR(DistanceSq(on_box, on_triangle), 1.0f, 1e-5f);
  KtThickTriangle touching = thick;
  touching.radius = 1.6f;
  EXPECT_EQ(ObbThickTriangleClosestPoints(box, touching, &on_box, &on_triangle, 0), 1);
  ExpectPoint(on_triangle, on_box, "within the radius: the box's point");
  EXPECT_EQ(ObbThickTriangleClosestPoints(box, touching, &on_box, &on_triangle, 1), 0) << "skipped";
}

// Random segments, capsules and triangles against random boxes: measured in
// the box's frame, the distances equal the box distance functions'.
TEST(PairClosestPoints, RandomShapesAgainstObbsMatchTheBoxDistanceFunctions) {
  std::mt19937 random(1108);
  std::uniform_real_distribution<float> place(-3.0f, 3.0f), radius(0.1f, 1.0f);
  auto point = [&] { return P(place(random), place(random), place(random)); };
  for (int i = 0; i < 300; ++i) {
    const KtObb box = closest_points_support::RandomObb(random, 1.5f, 0.3f, 1.5f);
    KtAabb local_box;
    HalfExtentsToAabb(&local_box, box.half_extents);
    const KtSegment segment{point(), point()};
    KtSegment local_segment;
    SegmentToLocal(&local_segment, AsTransform(box), segment);
    const float distance_sq = AabbSegmentDistanceSq(local_box, local_segment);
    KtVector on_segment, on_box;
    if (SegmentObbClosestPoints(segment, box, &on_segment, &on_box, 0) != 0) {
      // Through the box: one point, the middle of the line's chord.
      ExpectPoint(on_segment, on_box, "through: one point");
      EXPECT_LT(distance_sq, 1e-4f) << i;
    } else {
      EXPECT_NEAR(DistanceSq(on_segment, on_box), distance_sq, 3e-4f) << i;
      EXPECT_LT(exact_distances::PointSegmentSq(Of(segment.point0), Of(segment.point1), Of(on_segment)), 1e-9) << i;
    }
    EXPECT_LT(closest_points_support::OutsideObb(box, on_box), 3e-5) << i;

    // Apart from the box the capsule's point lies on its surface towards it.
    const KtCapsule capsule{segment.point0, segment.point1, radius(random)};
    KtVector on_capsule;
    EXPECT_EQ(ObbCapsuleClosestPoints(box, capsule, &on_box, &on_capsule, 1), 0) << i;
    if (distance_sq > 1e-2f) {
      const double from_axis =
          std::sqrt(exact_distances::PointSegmentSq(Of(capsule.point0), Of(capsule.point1), Of(on_capsule)));
      EXPECT_NEAR(from_axis, capsule.radius, 1e-4) << i;
      EXPECT_NEAR(std::sqrt(DistanceSq(on_capsule, on_box)), std::fabs(std::sqrt(distance_sq) - capsule.radius), 2e-4f)
          << i;
    }

    KtTriangle triangle;
    if (MakeTriangle(&triangle, point(), point(), point()) == 0) continue;
    KtTriangle local_triangle;
    TriangleToLocal(&local_triangle, AsTransform(box), triangle);
    const KtThickTriangle thick{triangle.corner0, triangle.corner1, triangle.corner2, triangle.normal, 0.0f};
    KtVector on_triangle;
    ObbThickTriangleClosestPoints(box, thick, &on_box, &on_triangle, 0);
    EXPECT_NEAR(DistanceSq(on_box, on_triangle), AabbTriangleDistanceSq(local_box, local_triangle), 3e-4f) << i;
    EXPECT_LT(closest_points_support::OutsideObb(box, on_box), 3e-5) << i;
  }
}

// The searches keep their pair apart until the end: outputs written over an
// input give the answer of separate outputs.
TEST(PairClosestPoints, OutputsMayShareMemoryWithTheInputs) {
  const KtSegment s{P(0, 0, 0), P(2, 0, 0)};
  KtSegment t{P(1, -1, 1), P(1, 1, 1)};
  EXPECT_EQ(ClosestSegmentPoints(s, t, &t.point0, &t.point1), 0);
  ExpectPoint(t.point0, P(1, 0, 0), "on S, written over T's point0");
  ExpectPoint(t.point1, P(1, 0, 1), "on T");

  KtAabb cube{P(-1, -1, -1), P(1, 1, 1)};
  const KtObb obb = closest_points_support::WorldBox(KtVector{0.5f, 0.5f, 0.5f, 1}, P(2, 0, 0));
  KtVector on_obb;
  AabbObbClosestPoints(cube, obb, &cube.minimum, &on_obb);
  ExpectPoint(cube.minimum, P(1, -0.5f, -0.5f), "on the box, written over its minimum");
  ExpectPoint(on_obb, P(1.5f, -0.5f, -0.5f), "on the oriented box");
}

TEST(PairClosestPoints, RandomSegmentsAndPlanesMatchTheDistanceFunctions) {
  std::mt19937 random(1106);
  std::uniform_real_distribution<float> place(-3.0f, 3.0f), tiny(-1e-3f, 1e-3f), along(-4.0f, 4.0f);
  auto point = [&] { return P(place(random), place(random), place(random)); };
  for (int i = 0; i < 400; ++i) {
    KtSegment s{point(), point()};
    KtSegment t{point(), point()};
    // Every fourth pair parallel (shifted sideways and along), every fifth
    // with a short T. Nearly parallel pairs below the threshold are measured
    // from end points, exact only for parallel ones.
    if (i % 4 == 0) {
      const KtVector shift =
          collision_lanes::Mad(V(1, 2, 0.5f), collision_lanes::Sub0(s.point1, s.point0), along(random));
      t = {Add(s.point0, shift), Add(s.point1, shift)};
    }
    if (i % 5 == 0) t.point1 = Add(t.point0, V(tiny(random), tiny(random), 0));
    KtVector on_s, on_t;
    ClosestSegmentPoints(s, t, &on_s, &on_t);
    EXPECT_LT(exact_distances::PointSegmentSq(Of(s.point0), Of(s.point1), Of(on_s)), 1e-10) << i;
    EXPECT_LT(exact_distances::PointSegmentSq(Of(t.point0), Of(t.point1), Of(on_t)), 1e-10) << i;
    EXPECT_NEAR(DistanceSq(on_s, on_t), SegmentSegmentDistanceSq(s, t), 2e-4f) << i;

    const KtVector n = collision_lanes::Normalize(point());
    const KtPlane plane{n.x, n.y, n.z, place(random)};
    KtVector on_segment, on_plane;
    const int32_t meets = SegmentPlaneClosestPoints(s, plane, &on_segment, &on_plane);
    EXPECT_NEAR(DistanceSq(on_segment, on_plane), PlaneSegmentDistanceSq(plane, s), 2e-4f) << i;
    EXPECT_NEAR(collision_lanes::Dot(plane, on_plane), plane.w, 1e-5f) << i;
    EXPECT_EQ(meets, DistanceSq(on_segment, on_plane) == 0.0f ? 1 : 0) << i;
  }
}

TEST(PairClosestPoints, RandomObbPairsAndSpheresMatchTheReference) {
  std::mt19937 random(1107);
  std::uniform_real_distribution<float> place(-3.0f, 3.0f), radius(0.1f, 2.0f);
  int apart = 0;
  for (int i = 0; i < 300; ++i) {
    const KtObb a = closest_points_support::RandomObb(random, 2.5f, 0.3f, 1.2f);
    const KtObb b = closest_points_support::RandomObb(random, 2.5f, 0.3f, 1.2f);
    KtVector on_a, on_b;
    const int32_t found = ObbObbContactPoints(a, b, &on_a, &on_b, 0);
    EXPECT_LT(closest_points_support::OutsideObb(a, on_a), 3e-5) << i;
    EXPECT_LT(closest_points_support::OutsideObb(b, on_b), 3e-5) << i;
    if (ObbObbOverlap(a, b) != 0) {
      EXPECT_EQ(found, 1) << i;
    } else {
      ++apart;
      EXPECT_EQ(found, 0) << i;
      const double reference = closest_points_support::ProjectedDistance(
          [&](const exact_distances::D3& p) { return closest_points_support::NearestInObb(a, p); },
          [&](const exact_distances::D3& p) { return closest_points_support::NearestInObb(b, p); }, Of(a.center));
      EXPECT_NEAR(std::sqrt(DistanceSq(on_a, on_b)), reference, 1e-4) << i;
    }

    const KtSphere sphere{P(place(random), place(random), place(random)), radius(random)};
    KtVector on_box, on_sphere;
    const int32_t inside = ObbSphereClosestPoints(a, sphere, &on_box, &on_sphere);
    const float outside = float(closest_points_support::OutsideObb(a, sphere.centre));
    EXPECT_NEAR(std::sqrt(DistanceSq(on_box, sphere.centre)), outside, 1e-4f) << i;
    if (std::fabs(outside - sphere.radius) > 1e-4f) {
      EXPECT_EQ(inside, outside < sphere.radius ? 1 : 0) << i;
    }
  }
  EXPECT_GT(apart, 100);
}

}  // namespace pair_closest_points_test_cases
