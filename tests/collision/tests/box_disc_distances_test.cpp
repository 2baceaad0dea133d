// Box and disc distances: the Parts' segment-box and disc-segment cases (a rim
// point between the ends, over the face, in the plane, through the face, an
// oblique crossing), a disc of radius 0, random segments against exact disc
// and box distances, and the central point of a triangle in a box.
#include "collision/tests/box_disc_distances.h"

#include <gtest/gtest.h>

#include <random>

#include "collision/tests/point_distances.h"
#include "collision_points.h"
#include "exact_distances.h"

namespace box_disc_distances_test_cases {

using collision_points::P;
using collision_points::V;
using namespace exact_distances;

TEST(BoxDiscDistances, AabbSegmentTable) {
  const KtAabb box{P(-1, -1, -1), P(1, 1, 1)};
  struct Case {
    const char* what;
    KtSegment s;
    float expect;
  };
  const Case cases[] = {
      {"beyond a face", {P(3, 0, 0), P(4, 0, 0)}, 4},
      {"passing beside a face", {P(3, -5, 0), P(3, 5, 0)}, 4},
      {"passing beside an edge", {P(2, 0, -5), P(2, 0, 5)}, 1},
      {"through the box", {P(-3, 0.2f, 0.1f), P(3, 0.2f, 0.1f)}, 0},
      {"a point beyond a corner", {P(2, 2, 2), P(2, 2, 2)}, 3},
      {"skew past an edge", {P(2, 3, 0), P(3, 2, 0)}, 4.5f},
  };
  for (const Case& k : cases) EXPECT_NEAR(AabbSegmentDistanceSq(box, k.s), k.expect, 1e-5f) << k.what;
}

TEST(BoxDiscDistances, DiscSegmentTable) {
  const KtDisc unit{P(0, 0, 0), 1, V(1, 0, 0)};
  struct Case {
    const char* what;
    KtDisc disc;
    KtSegment s;
    float expect;
  };
  const KtDisc turned{P(1, 2, 3), 1, V(0, 0, 1)};  // the same measures about another axis
  const KtDisc doubled{P(0, 0, 0), 2, V(1, 0, 0)};
  const Case cases[] = {
      {"a rim point between the ends", unit, {P(0.5f, 2, -1), P(0.5f, 2, 1)}, 1.25f},
      {"passing over the disc", unit, {P(0.5f, -2, 0), P(0.5f, 2, 0)}, 0.25f},
      {"in the disc's plane across it", unit, {P(0, -2, 0.5f), P(0, 2, 0.5f)}, 0},
      {"through the face along the normal", unit, {P(-1, 0.2f, 0.3f), P(1, 0.2f, 0.3f)}, 0},
      {"through the face obliquely: the nearest candidate", unit, {P(-1, -0.3f, 0.1f), P(1, 0.6f, 0.1f)}, 0.0496f},
      {"turned: a rim point between the ends", turned, {P(3, 1, 3.5f), P(3, 3, 3.5f)}, 1.25f},
      {"radius 2 scales by 4", doubled, {P(1, 4, -2), P(1, 4, 2)}, 5},
      {"a segment of no length", unit, {P(0.5f, 2, 0), P(0.5f, 2, 0)}, 1.25f},
  };
  for (const Case& k : cases) EXPECT_NEAR(DiscSegmentDistanceSq(k.disc, k.s), k.expect, 2e-4f) << k.what;
}

// A disc of radius 0 is its centre: the unit frame would scale by 1/0.
TEST(BoxDiscDistances, DiscOfRadiusZeroIsItsCentre) {
  const KtDisc point{P(1, 1, 1), 0, V(0, 1, 0)};
  const KtSegment s{P(-2, 3, 1), P(4, 3, 1)};
  EXPECT_FLOAT_EQ(DiscSegmentDistanceSq(point, s), 4.0f);
  EXPECT_FLOAT_EQ(DiscSegmentDistanceSq(point, {P(1, 1, 1), P(1, 5, 1)}), 0.0f);
}

// A triangle whose corners lie on one line has no face: it is as far from a
// box as its edges (its zero normal once let every box corner through at 0).
TEST(BoxDiscDistances, ACollinearTriangleIsAsFarAsItsEdges) {
  const KtAabb floor{P(-20, -1, -20), P(20, 0, 20)};
  KtTriangle line{};
  line.corner0 = P(-2, 5, 0);
  line.corner1 = P(-2, 6, 0);
  line.corner2 = P(-2, 7, 0);
  line.normal = V(0, 0, 0);
  EXPECT_FLOAT_EQ(AabbTriangleDistanceSq(floor, line), 25.0f);
  line.corner0 = P(-2, -0.5f, 0);  // down into the box
  EXPECT_FLOAT_EQ(AabbTriangleDistanceSq(floor, line), 0.0f);
}

TEST(BoxDiscDistances, RandomSegmentsAgainstExact) {
  std::mt19937 rng(3383);
  std::uniform_real_distribution<float> pick(-2.0f, 2.0f);
  std::uniform_real_distribution<float> size(0.3f, 1.5f);
  auto point = [&] { return P(pick(rng), pick(rng), pick(rng)); };
  for (int n = 0; n < 300; ++n) {
    KtVector normal = V(pick(rng), pick(rng), pick(rng));
    if (!Vec3Normalize(&normal, &normal)) continue;
    const KtDisc disc{point(), size(rng), normal};
    const KtSegment s{point(), point()};
    // The solid disc's nearest point to p: the in-plane offset clamped to the rim.
    const D3 c = Of(disc.centre), nn = Of(disc.normal);
    auto to_disc = [&](const D3& p) {
      const D3 b = p - c;
      const double h = Dot(nn, b);
      D3 d = b - nn * h;
      const double len = std::sqrt(Dot(d, d));
      if (len > disc.radius) d = d * (disc.radius / len);
      const D3 g = b - d;
      return Dot(g, g);
    };
    const double want = MinAlong(Of(s.point0), Of(s.point1), to_disc);
    const float got = DiscSegmentDistanceSq(disc, s);
    // Only the ends and the rim's stationary points are candidates: a segment
    // through the face may measure above 0, never below the truth.
    if (want < 1e-6) {
      EXPECT_GE(got, -1e-6f) << n;
      continue;
    }
    EXPECT_NEAR(got, want, 2e-4 + 2e-4 * want) << n;
    const KtAabb box{P(-0.5f, -0.25f, -1), P(0.5f, 0.25f, 1)};
    const double box_want = MinAlong(Of(s.point0), Of(s.point1),
                                     [&](const D3& p) { return PointBoxSq(Of(box.minimum), Of(box.maximum), p); });
    EXPECT_NEAR(AabbSegmentDistanceSq(box, s), box_want, 1e-4 + 1e-4 * box_want) << n;
  }
}

TEST(BoxDiscDistances, TriangleAabbCentralPoint) {
  const KtAabb box{P(-1, -1, -1), P(1, 1, 1)};
  KtTriangle t;
  KtVector out;
  ASSERT_EQ(MakeTriangle(&t, P(3, 3, 3), P(4, 3, 3), P(3, 4, 3)), 1);
  EXPECT_EQ(TriangleAabbCentralPoint(t, box, &out), 0) << "outside";
  EXPECT_EQ(out.x, -1.0f);
  EXPECT_EQ(out.y, -1.0f);
  EXPECT_EQ(out.z, -1.0f);
  ASSERT_EQ(MakeTriangle(&t, P(-10, -10, 0.5f), P(10, -10, 0.5f), P(0, 10, 0.5f)), 1);
  ASSERT_EQ(TriangleAabbCentralPoint(t, box, &out), 1) << "the face over the centre";
  EXPECT_NEAR(out.x, 0, 1e-6f);
  EXPECT_NEAR(out.y, 0, 1e-6f);
  EXPECT_NEAR(out.z, 0.5f, 1e-6f);
  EXPECT_EQ(out.w, 1.0f);
  // A triangle beside the centre: its nearest point inside the box is on an edge.
  ASSERT_EQ(MakeTriangle(&t, P(0.5f, -3, 0), P(0.5f, 3, 0), P(3, 0, 0)), 1);
  ASSERT_EQ(TriangleAabbCentralPoint(t, box, &out), 1);
  EXPECT_NEAR(out.x, 0.5f, 1e-6f);
  EXPECT_NEAR(out.y, 0, 1e-6f);
  EXPECT_NEAR(out.z, 0, 1e-6f);
  // A tilted plane cutting one corner of the box: the point where it cuts a face.
  ASSERT_EQ(MakeTriangle(&t, P(2.5f, 0, 0), P(0, 2.5f, 0), P(0, 0, 2.5f)), 1);
  ASSERT_EQ(TriangleAabbCentralPoint(t, box, &out), 1);
  EXPECT_LE(out.x, 1.0f);
  EXPECT_LE(out.y, 1.0f);
  EXPECT_LE(out.z, 1.0f);
  EXPECT_NEAR(out.x + out.y + out.z, 2.5f, 1e-5f) << "on the triangle's plane";
}

}  // namespace box_disc_distances_test_cases
