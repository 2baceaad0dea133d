// The catch games' geometry: the strict comparisons the games' sub-step
// searches rely on, the parallel-move branch of the capsule sweep, and the
// coinciding centres that have no direction.
#include "trial_minigames/catch_collision.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

const CatchShape kLetter = CatchMakeCircle(120.0f);

TEST(CatchCollisionTest, ShapesFromSizes) {
  EXPECT_FLOAT_EQ(kLetter.radius, 60.0f);
  EXPECT_FLOAT_EQ(kLetter.half_axis, 0.0f);
  const CatchShape fish = CatchMakeCapsule(384.0f, 96.0f);
  EXPECT_FLOAT_EQ(fish.radius, 48.0f);
  EXPECT_FLOAT_EQ(fish.half_axis, 144.0f);
  const CatchSegment axis = CatchCapsuleAxis({10.0f, 5.0f}, 144.0f);
  EXPECT_FLOAT_EQ(axis.p0.x, -134.0f);
  EXPECT_FLOAT_EQ(axis.p1.x, 154.0f);
  EXPECT_FLOAT_EQ(axis.p1.y, 5.0f);
}

TEST(CatchCollisionTest, CircleSweepIsStrictAndNeedsAMoveTowardsTheOther) {
  struct Case {
    const char* what;
    CatchVec q, p, v;
    bool hit;
  };
  const Case cases[] = {
      {"119 apart, no move", {119.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, false},
      {"119 apart, moving towards", {119.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.0f}, true},
      {"119 apart, moving away", {119.0f, 0.0f}, {0.0f, 0.0f}, {-0.5f, 0.0f}, false},
      {"120 apart, passing by", {0.0f, 120.0f}, {-50.0f, 0.0f}, {100.0f, 0.0f}, false},
      {"119.9 apart, passing by", {0.0f, 119.9f}, {-50.0f, 0.0f}, {100.0f, 0.0f}, true},
      {"coinciding centres", {3.0f, 4.0f}, {3.0f, 4.0f}, {1.0f, 0.0f}, false},
      {"far ahead", {500.0f, 0.0f}, {0.0f, 0.0f}, {100.0f, 0.0f}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(CatchCircleSweepHit(kLetter, c.q, c.p, c.v), c.hit) << c.what;
}

TEST(CatchCollisionTest, SegmentPrimitives) {
  const CatchSegment a{{0.0f, 0.0f}, {10.0f, 0.0f}};
  EXPECT_FLOAT_EQ(CatchPointSegmentDistSq(a, {-3.0f, 4.0f}), 25.0f);
  EXPECT_FLOAT_EQ(CatchPointSegmentDistSq(a, {5.0f, 4.0f}), 16.0f);
  EXPECT_FLOAT_EQ(CatchPointSegmentDistSq(a, {13.0f, 4.0f}), 25.0f);
  const CatchVec mid = CatchClosestPointOnSegment(a, {5.0f, 7.0f});
  EXPECT_FLOAT_EQ(mid.x, 5.0f);
  EXPECT_FLOAT_EQ(mid.y, 0.0f);

  struct Case {
    const char* what;
    CatchSegment b;
    bool cross;
    float dist_sq;
  };
  const Case cases[] = {
      {"proper crossing", {{5.0f, -5.0f}, {5.0f, 5.0f}}, true, 0.0f},
      {"shared end point", {{10.0f, 0.0f}, {10.0f, 5.0f}}, false, 0.0f},
      // Measured from the first segment's end points only: exact for the parallel axes compared.
      {"end on the line", {{5.0f, 0.0f}, {5.0f, 5.0f}}, false, 25.0f},
      {"collinear overlap", {{5.0f, 0.0f}, {15.0f, 0.0f}}, false, 0.0f},
      {"parallel, 3 below", {{0.0f, 3.0f}, {10.0f, 3.0f}}, false, 9.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CatchSegmentsCross(a, c.b), c.cross) << c.what;
    EXPECT_FLOAT_EQ(CatchSegmentDistSq(a, c.b), c.dist_sq) << c.what;
  }
}

TEST(CatchCollisionTest, TriangleEdgesCountAsOutside) {
  const CatchTriangle t{{0.0f, 0.0f}, {10.0f, 0.0f}, {0.0f, 10.0f}};
  EXPECT_TRUE(CatchPointInTriangle(t, {2.0f, 2.0f}));
  EXPECT_FALSE(CatchPointInTriangle(t, {5.0f, 0.0f}));
  EXPECT_FALSE(CatchPointInTriangle(t, {8.0f, 8.0f}));
  EXPECT_TRUE(CatchTriangleSegmentIntersect(t, {{-5.0f, 2.0f}, {20.0f, 2.0f}}));
  EXPECT_FLOAT_EQ(CatchTriangleSegmentDistSq(t, {{-5.0f, 2.0f}, {20.0f, 2.0f}}), 0.0f);
  EXPECT_FLOAT_EQ(CatchTriangleSegmentDistSq(t, {{-5.0f, -3.0f}, {20.0f, -3.0f}}), 9.0f);
}

TEST(CatchCollisionTest, ContactNormalPointsFromTheSecondAxisToTheFirst) {
  const CatchSegment below{{0.0f, 10.0f}, {100.0f, 10.0f}};
  const CatchSegment above{{20.0f, 0.0f}, {120.0f, 0.0f}};
  CatchVec n;
  ASSERT_TRUE(CatchSegmentContactNormal(below, above, &n));
  EXPECT_FLOAT_EQ(n.x, 0.0f);
  EXPECT_FLOAT_EQ(n.y, 1.0f);
  ASSERT_TRUE(CatchSegmentContactNormal(above, below, &n));
  EXPECT_FLOAT_EQ(n.y, -1.0f);
  EXPECT_FALSE(CatchSegmentContactNormal(below, below, &n)) << "overlapping axes have no normal";
}

TEST(CatchCollisionTest, CapsuleSweepTakesTheParallelBranchForTinyVerticalMoves) {
  const CatchShape fish = CatchMakeCapsule(384.0f, 96.0f);  // 2h = 288
  struct Case {
    const char* what;
    CatchVec q, p, v;
    bool hit;
  };
  const Case cases[] = {
      {"parallel, towards", {400.0f, 0.0f}, {0.0f, 0.0f}, {30.0f, 0.0f}, true},
      {"parallel, away", {400.0f, 0.0f}, {0.0f, 0.0f}, {-30.0f, 0.0f}, false},
      {"parallel, out of reach", {700.0f, 0.0f}, {0.0f, 0.0f}, {30.0f, 0.0f}, false},
      // 288 × 0.000005 is below the limit: the direction test still applies.
      {"tiny vertical, away", {400.0f, 0.0f}, {0.0f, 0.0f}, {-30.0f, 0.000005f}, false},
      {"vertical, into the one below", {0.0f, 100.0f}, {0.0f, 0.0f}, {0.0f, 10.0f}, true},
      {"vertical, far above", {0.0f, 400.0f}, {0.0f, 0.0f}, {0.0f, 10.0f}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(CatchCapsuleSweepHit(fish, c.q, c.p, c.v), c.hit) << c.what;
}

TEST(CatchCollisionTest, ContactCandidatesKeepTheNearestAndRejectCoincidingCentres) {
  float best = FLT_MAX;
  CatchVec normal{};
  const CatchVec p{0.0f, 0.0f}, v{1.0f, 0.0f};
  EXPECT_TRUE(CatchCircleContact(kLetter, &best, &normal, {200.0f, 0.0f}, p, v));
  EXPECT_FLOAT_EQ(best, 40000.0f);
  EXPECT_FALSE(CatchCircleContact(kLetter, &best, &normal, {300.0f, 0.0f}, p, v)) << "farther";
  EXPECT_FALSE(CatchCircleContact(kLetter, &best, &normal, {-100.0f, 0.0f}, p, v)) << "behind the move";
  EXPECT_FALSE(CatchCircleContact(kLetter, &best, &normal, p, p, v)) << "coinciding";
  EXPECT_TRUE(CatchCircleContact(kLetter, &best, &normal, {120.0f, 160.0f}, p, v)) << "a tie goes to the later";
  EXPECT_FLOAT_EQ(normal.x, 0.6f);
  EXPECT_FLOAT_EQ(normal.y, 0.8f);

  const CatchShape fish = CatchMakeCapsule(384.0f, 96.0f);
  best = FLT_MAX;
  EXPECT_TRUE(CatchCapsuleContact(fish, &best, &normal, {0.0f, 50.0f}, p, {0.0f, 1.0f}));
  EXPECT_FLOAT_EQ(best, 2500.0f);
  EXPECT_FLOAT_EQ(normal.y, 1.0f);
  EXPECT_FALSE(CatchCapsuleContact(fish, &best, &normal, p, p, {0.0f, 1.0f})) << "coinciding axes";
}

}  // namespace
