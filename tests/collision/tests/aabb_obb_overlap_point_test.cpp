// Box pair overlap point by edge clipping: the Part's boxes (inside, touching
// at 1.5, apart at 1.5001, the 0.925 mean, a box containing the other, the
// piercing rod, the zero-thickness box), NaN input, and random pairs whose
// point lies in both boxes and whose answer follows the separating-axis test.
#include "collision/tests/aabb_obb_overlap_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "closest_points_support.h"
#include "collision/tests/box_tests.h"
#include "collision_points.h"

namespace aabb_obb_overlap_point_test_cases {

using closest_points_support::ExpectPoint;
using closest_points_support::WorldBox;
using collision_points::P;
using collision_points::V;

TEST(BoxPairOverlapPoint, TableOfTheCube) {
  const KtAabb cube{P(-1, -1, -1), P(1, 1, 1)};
  const KtVector half{0.5f, 0.5f, 0.5f, 1};
  const float c = std::cos(0.5f), s = std::sin(0.5f);
  const KtObb containing{KtVector{10, 10, 10, 1}, {V(c, s, 0), V(-s, c, 0), V(0, 0, 1)}, P(0.3f, -0.2f, 0.1f)};
  struct Case {
    const char* what;
    KtAabb box;
    KtObb obb;
    int32_t result;
    KtVector point;
  };
  const KtVector untouched{7, 7, 7, 7};
  const Case cases[] = {
      {"wholly inside: its twelve edges", cube, WorldBox(half, P(0, 0, 0)), 1, P(0, 0, 0)},
      {"touching at 1.5: the four edges in the face", cube, WorldBox(half, P(1.5f, 0, 0)), 1, P(1, 0, 0)},
      {"apart at 1.5001", cube, WorldBox(half, P(1.5001f, 0, 0)), 0, untouched},
      {"at (1.4, 0.2, 0.1): eight edges, the 0.925 mean", cube, WorldBox(half, P(1.4f, 0.2f, 0.1f)), 1,
       P(0.925f, 0.2f, 0.1f)},
      {"a turned box containing the other: the box's centre", {P(1, 2, 3), P(2, 4, 5)}, containing, 1, P(1.5f, 3, 4)},
      {"the piercing rod: its four long edges", cube, WorldBox(KtVector{3, 0.2f, 0.2f, 1}, P(0, 0, 0)), 1, P(0, 0, 0)},
      {"the zero-thickness box: every piece inside has no length",
       {P(-1, -1, 0), P(1, 1, 0)},
       WorldBox(half, P(0.2f, 0.1f, 0)),
       0,
       untouched},
  };
  for (const Case& k : cases) {
    KtVector on_box = untouched, on_obb = untouched;
    EXPECT_EQ(AabbObbOverlapPoint(k.box, k.obb, &on_box, &on_obb), k.result) << k.what;
    ExpectPoint(on_box, k.point, k.what);
    ExpectPoint(on_obb, k.point, k.what);
  }
}

// NaN coordinates claim no overlap (the clipping's comparisons would let a
// NaN keep an edge whole) and leave the outputs for the feature search.
TEST(BoxPairOverlapPoint, NaNInputIsNoOverlap) {
  const KtAabb cube{P(-1, -1, -1), P(1, 1, 1)};
  const float nan = std::nanf("");
  const KtObb boxes[] = {WorldBox(KtVector{0.5f, 0.5f, 0.5f, 1}, P(0, nan, 0)),
                         {KtVector{0.5f, 0.5f, 0.5f, 1}, {V(nan, 0, 0), V(0, 1, 0), V(0, 0, 1)}, P(0, 0, 0)}};
  for (const KtObb& obb : boxes) {
    const KtVector untouched{7, 7, 7, 7};
    KtVector on_box = untouched, on_obb = untouched;
    EXPECT_EQ(AabbObbOverlapPoint(cube, obb, &on_box, &on_obb), 0);
    ExpectPoint(on_box, untouched, "untouched");
    ExpectPoint(on_obb, untouched, "untouched");
  }
}

TEST(BoxPairOverlapPoint, RandomPairsPointLiesInBothBoxes) {
  std::mt19937 random(1643);
  std::uniform_real_distribution<float> place(-1.5f, 1.5f), size(0.2f, 1.2f);
  int overlapping = 0;
  for (int i = 0; i < 400; ++i) {
    const KtVector c = P(place(random), place(random), place(random));
    const KtVector e = P(size(random), size(random), size(random));
    const KtAabb box{P(c.x - e.x, c.y - e.y, c.z - e.z), P(c.x + e.x, c.y + e.y, c.z + e.z)};
    const KtObb obb = closest_points_support::RandomObb(random, 1.5f, 0.2f, 1.2f);
    KtVector on_box, on_obb;
    const int32_t found = AabbObbOverlapPoint(box, obb, &on_box, &on_obb);
    // Convex solids that overlap have an edge of one reaching into the other.
    EXPECT_EQ(found, AabbObbOverlap(box, obb)) << i;
    if (found == 0) continue;
    ++overlapping;
    EXPECT_LT(closest_points_support::OutsideAabb(box, on_box), 1e-5) << i;
    EXPECT_LT(closest_points_support::OutsideObb(obb, on_obb), 1e-5) << i;
    EXPECT_EQ(on_box.w, 1.0f);
  }
  EXPECT_GT(overlapping, 100);
}

}  // namespace aabb_obb_overlap_point_test_cases
