// Box pair closest points by feature search: the touching and nearly touching
// boxes, a box inside, the piercing rod and the zero-thickness box (overlaps
// the search does not see), an edge pair against the group threshold's size
// rule, NaN input, and random separated pairs against a reference distance.
#include "collision/tests/aabb_obb_closest_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "closest_points_support.h"
#include "collision/tests/box_tests.h"
#include "collision_points.h"

namespace aabb_obb_closest_points_test_cases {

using closest_points_support::DistanceSq;
using closest_points_support::ExpectPoint;
using closest_points_support::WorldBox;
using collision_points::P;
using collision_points::V;

// The oriented box turned by angles about x, then y, then z.
KtObb TurnedBox(const KtVector& half, const KtVector& centre, float ax, float ay, float az) {
  KtObb box = WorldBox(half, centre);
  for (KtVector& a : box.axes) {
    KtVector v = a;
    v = {v.x, v.y * std::cos(ax) - v.z * std::sin(ax), v.y * std::sin(ax) + v.z * std::cos(ax), 0};
    v = {v.x * std::cos(ay) + v.z * std::sin(ay), v.y, -v.x * std::sin(ay) + v.z * std::cos(ay), 0};
    v = {v.x * std::cos(az) - v.y * std::sin(az), v.x * std::sin(az) + v.y * std::cos(az), v.z, 0};
    a = v;
  }
  return box;
}

TEST(BoxPairClosestPoints, TableOfTheCube) {
  const KtAabb cube{P(-1, -1, -1), P(1, 1, 1)};
  const KtVector half = KtVector{0.5f, 0.5f, 0.5f, 1};
  struct Case {
    const char* what;
    KtAabb box;
    KtObb obb;
    KtVector on_box, on_obb;
  };
  const Case cases[] = {
      {"apart: of the equal candidates oriented-box corner 0 wins", cube, WorldBox(half, P(2, 0, 0)),
       P(1, -0.5f, -0.5f), P(1.5f, -0.5f, -0.5f)},
      {"touching the face x = 1 (1.5)", cube, WorldBox(half, P(1.5f, 0, 0)), P(1, -0.5f, -0.5f), P(1, -0.5f, -0.5f)},
      {"just apart (1.5001)", cube, WorldBox(half, P(1.5001f, 0, 0)), P(1, -0.5f, -0.5f), P(1.0001f, -0.5f, -0.5f)},
      {"a small box inside: its corner 0 is its own clamp", cube,
       WorldBox(KtVector{0.2f, 0.2f, 0.2f, 1}, P(0.1f, 0.2f, 0.3f)), P(-0.1f, 0, 0.1f), P(-0.1f, 0, 0.1f)},
      {"the 0.925 box overlaps: a corner inside", cube, WorldBox(half, P(1.4f, 0.2f, 0.1f)), P(0.9f, -0.3f, -0.4f),
       P(0.9f, -0.3f, -0.4f)},
  };
  for (const Case& k : cases) {
    KtVector on_box, on_obb;
    EXPECT_EQ(AabbObbClosestPoints(k.box, k.obb, &on_box, &on_obb), 0) << k.what;
    ExpectPoint(on_box, k.on_box, k.what);
    ExpectPoint(on_obb, k.on_obb, k.what);
  }
}

// Zero thickness: the box's edges along z have no length and no corner of
// either box lies in the other, so the search ends at the box's y-edge at
// x = 1 against one of the oriented box's two z-edges at x = 0.7 (y -0.4 or
// 0.6, the same distance up to rounding), 0.3 apart though the two overlap.
TEST(BoxPairClosestPoints, TheZeroThicknessBoxYieldsAnEdgePairApart) {
  const KtAabb flat{P(-1, -1, 0), P(1, 1, 0)};
  const KtObb obb = WorldBox(KtVector{0.5f, 0.5f, 0.5f, 1}, P(0.2f, 0.1f, 0));
  KtVector on_box, on_obb;
  EXPECT_EQ(AabbObbClosestPoints(flat, obb, &on_box, &on_obb), 0);
  ExpectPoint(on_box, P(1, on_obb.y, 0), "on the box's edge x = 1");
  ExpectPoint(on_obb, P(0.7f, on_obb.y, 0), "on an oriented-box edge x = 0.7");
  EXPECT_TRUE(std::fabs(on_obb.y + 0.4f) < 1e-5f || std::fabs(on_obb.y - 0.6f) < 1e-5f) << on_obb.y;
}

TEST(BoxPairClosestPoints, ThePiercingRodYieldsAPositiveDistance) {
  const KtAabb cube{P(-1, -1, -1), P(1, 1, 1)};
  const KtObb rod = TurnedBox(KtVector{3, 0.2f, 0.2f, 1}, P(0, 0, 0), 0.05f, 0.04f, 0.03f);
  ASSERT_EQ(AabbObbOverlap(cube, rod), 1);
  KtVector on_box, on_obb;
  EXPECT_EQ(AabbObbClosestPoints(cube, rod, &on_box, &on_obb), 0);
  EXPECT_GT(DistanceSq(on_box, on_obb), 0.1f) << "no corner inside and no crossing edges";
  EXPECT_LT(closest_points_support::OutsideAabb(cube, on_box), 1e-5);
  EXPECT_LT(closest_points_support::OutsideObb(rod, on_obb), 1e-5);
  EXPECT_EQ(on_box.w, 1.0f);
  EXPECT_EQ(on_obb.w, 1.0f);
}

// A ridge of the oriented box across the cube's z-edge at (k, k): the nearest
// pair is the two edges' middles. The groups' threshold compares a value that
// grows with the fourth power of the size: at k = 1 the edge pair is found,
// at k = 0.025 (boxes 0.05 across) no group runs and a corner pair stands in.
TEST(BoxPairClosestPoints, AnEdgePairAndTheGroupThresholdsSizeRule) {
  const float r = std::sqrt(0.5f);
  auto closest = [&](float k, KtVector* on_box, KtVector* on_obb) {
    const KtAabb cube{P(-k, -k, -k), P(k, k, k)};
    const KtObb ridge{
        KtVector{k, k / 2, k / 2, 1}, {V(r, -r, 0), V(0.5f, 0.5f, r), V(0.5f, 0.5f, -r)}, P(1.6f * k, 1.6f * k, 0)};
    AabbObbClosestPoints(cube, ridge, on_box, on_obb);
  };
  KtVector on_box, on_obb;
  closest(1, &on_box, &on_obb);
  ExpectPoint(on_box, P(1, 1, 0), "k = 1: the cube's edge");
  ExpectPoint(on_obb, P(1.1f, 1.1f, 0), "k = 1: the ridge");
  closest(0.025f, &on_box, &on_obb);
  EXPECT_GT(std::sqrt(DistanceSq(on_box, on_obb)), 1.5f * 0.0025f * std::sqrt(2.0f)) << "a corner pair";
}

TEST(BoxPairClosestPoints, NaNInputStillWritesAPair) {
  const KtAabb cube{P(-1, -1, -1), P(1, 1, 1)};
  const float nan = std::nanf("");
  const KtObb boxes[] = {WorldBox(KtVector{0.5f, 0.5f, 0.5f, 1}, P(nan, 0, 0)),
                         WorldBox(KtVector{nan, nan, nan, 1}, P(2, 0, 0))};
  for (const KtObb& obb : boxes) {
    const KtVector unwritten{7, 7, 7, 7};
    KtVector on_box = unwritten, on_obb = unwritten;
    EXPECT_EQ(AabbObbClosestPoints(cube, obb, &on_box, &on_obb), 0);
    EXPECT_NE(on_box.w, 7.0f) << "the box's point is written";
    EXPECT_NE(on_obb.w, 7.0f) << "the oriented box's point is written";
  }
}

// Separated random pairs: the points lie on their boxes and their distance is
// the boxes' distance.
TEST(BoxPairClosestPoints, RandomSeparatedPairsMatchAReferenceDistance) {
  std::mt19937 random(1642);
  std::uniform_real_distribution<float> place(-2.0f, 2.0f), size(0.3f, 1.5f);
  int tested = 0;
  for (int i = 0; i < 400 && tested < 150; ++i) {
    const KtVector c = P(place(random), place(random), place(random));
    const KtVector e = P(size(random), size(random), size(random));
    const KtAabb box{P(c.x - e.x, c.y - e.y, c.z - e.z), P(c.x + e.x, c.y + e.y, c.z + e.z)};
    const KtObb obb = closest_points_support::RandomObb(random, 3.0f, 0.3f, 1.5f);
    if (AabbObbOverlap(box, obb) != 0) continue;
    ++tested;
    KtVector on_box, on_obb;
    AabbObbClosestPoints(box, obb, &on_box, &on_obb);
    EXPECT_LT(closest_points_support::OutsideAabb(box, on_box), 2e-5) << i;
    EXPECT_LT(closest_points_support::OutsideObb(obb, on_obb), 2e-5) << i;
    const double reference = closest_points_support::ProjectedDistance(
        [&](const exact_distances::D3& p) { return closest_points_support::NearestInAabb(box, p); },
        [&](const exact_distances::D3& p) { return closest_points_support::NearestInObb(obb, p); },
        exact_distances::Of(obb.center));
    EXPECT_NEAR(std::sqrt(DistanceSq(on_box, on_obb)), reference, 1e-4) << i;
  }
  EXPECT_GT(tested, 100);
}

}  // namespace aabb_obb_closest_points_test_cases
