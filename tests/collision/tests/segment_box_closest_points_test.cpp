// Segment and box closest points: the segment through the box with and
// without the overlap stage, the tie of two x edges, a skew edge, points,
// a segment in a face's plane, the capsule's radius rule, NaN input; random
// segments against the box distance.
#include "collision/tests/segment_box_closest_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "collision/tests/box_disc_distances.h"
#include "closest_points_support.h"
#include "collision_points.h"
#include "exact_distances.h"

namespace segment_box_closest_points_test_cases {

using collision_points::P;
using namespace exact_distances;

const KtAabb kUnit{P(0, 0, 0), P(1, 1, 1)};

void ExpectSegmentBoxPoint(const KtVector& got, const KtVector& want, const std::string& what) {
  closest_points_support::ExpectPoint(got, want, what, 2e-6f);
}

TEST(SegmentBoxClosestPoints, PartCases) {
  struct Case {
    const char* what;
    KtSegment segment;
    int32_t skip_overlap;
    int32_t result;
    KtVector on_segment, on_box;
  };
  const Case cases[] = {
      {"through the box", {P(-1, 0.5f, 0.5f), P(2, 0.5f, 0.5f)}, 0, 1, P(0.5f, 0.5f, 0.5f), P(0.5f, 0.5f, 0.5f)},
      // Both ends lie in the y-z column: the search ends after the faces.
      {"through, skipped", {KtVector{-1, 0.5f, 0.5f, 3}, P(2, 0.5f, 0.5f)}, 1, 0, KtVector{-1, 0.5f, 0.5f, 3},
       P(0, 0.5f, 0.5f)},
      // The first x edge wins; the equally near one at y = 1 does not replace it.
      {"x-edge tie at y = 1", {P(0.5f, -1, -1), P(0.5f, 2, -1)}, 0, 0, P(0.5f, 0, -1), P(0.5f, 0, 0)},
      {"skew to an edge",
       {P(0.35f, -0.6f, 0.4f), P(0.65f, 0.4f, -0.6f)},
       0,
       0,
       P(0.5f, -0.1f, -0.1f),
       P(0.5f, 0, 0)},
      // No axis limits a point's chord: the point itself, w and all.
      {"point inside", {KtVector{0.3f, 0.4f, 0.5f, 2}, KtVector{0.3f, 0.4f, 0.5f, 2}}, 0, 1,
       KtVector{0.3f, 0.4f, 0.5f, 2}, KtVector{0.3f, 0.4f, 0.5f, 2}},
      {"point beside an edge", {P(2, 0.5f, 3), P(2, 0.5f, 3)}, 0, 0, P(2, 0.5f, 3), P(1, 0.5f, 1)},
      {"point over a face", {P(0.5f, 0.5f, 4), P(0.5f, 0.5f, 4)}, 1, 0, P(0.5f, 0.5f, 4), P(0.5f, 0.5f, 1)},
      {"point off a corner", {P(-1, -2, 3), P(-1, -2, 3)}, 0, 0, P(-1, -2, 3), P(0, 0, 1)},
      {"in a face's plane", {P(-1, 0.5f, 1), P(2, 0.5f, 1)}, 0, 1, P(0.5f, 0.5f, 1), P(0.5f, 0.5f, 1)},
      // An end inside the box: the chord's middle lies past that end.
      {"ending inside", {P(0.5f, 0.5f, 0.75f), P(0.5f, 0.5f, 3)}, 0, 1, P(0.5f, 0.5f, 0.5f), P(0.5f, 0.5f, 0.5f)},
      // The segment's middle passes nearest the corner (1, 1, 1).
      {"past a corner", {P(2, 0, 2), P(0, 2, 2)}, 0, 0, P(1, 1, 2), P(1, 1, 1)},
      {"w of point0 on the segment", {KtVector{0.35f, -0.6f, 0.4f, 2}, P(0.65f, 0.4f, -0.6f)}, 1, 0,
       KtVector{0.5f, -0.1f, -0.1f, 2}, P(0.5f, 0, 0)},
  };
  for (const Case& k : cases) {
    KtVector a{7, 7, 7, 7}, b{7, 7, 7, 7};
    EXPECT_EQ(SegmentAabbClosestPoints(k.segment, kUnit, &a, &b, k.skip_overlap), k.result) << k.what;
    ExpectSegmentBoxPoint(a, k.on_segment, std::string(k.what) + ": on the segment");
    ExpectSegmentBoxPoint(b, k.on_box, std::string(k.what) + ": on the box");
  }
}

TEST(SegmentBoxClosestPoints, CapsuleRadiusRule) {
  KtVector a, b;
  // Radius 0 through the box: the shared point is at distance 0, not below 0.
  EXPECT_EQ(AabbCapsuleClosestPoints(kUnit, {P(-1, 0.5f, 0.5f), P(2, 0.5f, 0.5f), 0.0f}, &a, &b, 0), 0);
  EXPECT_EQ(AabbCapsuleClosestPoints(kUnit, {P(-1, 0.5f, 0.5f), P(2, 0.5f, 0.5f), 0.25f}, &a, &b, 0), 1);
  ExpectSegmentBoxPoint(b, a, "through: the box's point");
  const KtCapsule beside{P(2, 0.5f, 0.5f), P(3, 0.5f, 0.5f), 0.5f};
  EXPECT_EQ(AabbCapsuleClosestPoints(kUnit, beside, &a, &b, 0), 0);
  ExpectSegmentBoxPoint(a, P(1, 0.5f, 0.5f), "beside: box");
  ExpectSegmentBoxPoint(b, P(1.5f, 0.5f, 0.5f), "beside: capsule surface");
  const KtCapsule reaching{P(2, 0.5f, 0.5f), P(3, 0.5f, 0.5f), 1.5f};
  EXPECT_EQ(AabbCapsuleClosestPoints(kUnit, reaching, &a, &b, 0), 1);
  ExpectSegmentBoxPoint(b, P(1, 0.5f, 0.5f), "reaching: the box's point");
  // Skipping overlaps the capsule's point stays on its surface.
  EXPECT_EQ(AabbCapsuleClosestPoints(kUnit, reaching, &a, &b, 1), 0);
  ExpectSegmentBoxPoint(b, P(0.5f, 0.5f, 0.5f), "reaching, skipped: surface point inside the box");
}

TEST(SegmentBoxClosestPoints, NanInputStillWritesAPairOfTheShapes) {
  const float nan = std::nanf("");
  KtVector a{7, 7, 7, 7}, b{7, 7, 7, 7};
  EXPECT_EQ(SegmentAabbClosestPoints({P(nan, 0, 0), P(1, 2, 3)}, kUnit, &a, &b, 0), 0);
  EXPECT_TRUE(std::isnan(a.x));
  // The first candidate: point0 against the box's first corner.
  ExpectSegmentBoxPoint(b, P(0, 0, 0), "box corner");
  KtVector c{7, 7, 7, 7}, d{7, 7, 7, 7};
  EXPECT_EQ(AabbCapsuleClosestPoints(kUnit, {P(0, nan, 0), P(1, 2, 3), 0.5f}, &c, &d, 1), 0);
  ExpectSegmentBoxPoint(c, P(0, 0, 0), "capsule: box corner");
}

TEST(SegmentBoxClosestPoints, RandomSegmentsAgainstTheBoxDistance) {
  std::mt19937 rng(8411);
  std::uniform_real_distribution<float> pick(-2.0f, 2.0f);
  std::uniform_real_distribution<float> size(0.05f, 1.5f);
  auto point = [&] { return P(pick(rng), pick(rng), pick(rng)); };
  int apart = 0, through = 0;
  for (int n = 0; n < 400; ++n) {
    const KtVector c = point();
    const KtVector h{size(rng), size(rng), size(rng), 0.0f};
    const KtAabb box{P(c.x - h.x, c.y - h.y, c.z - h.z), P(c.x + h.x, c.y + h.y, c.z + h.z)};
    // Every fifth segment a point, every seventh along an axis.
    KtSegment s{point(), point()};
    if (n % 5 == 0) s.point1 = s.point0;
    if (n % 7 == 0) s.point1 = P(s.point0.x, s.point0.y, s.point1.z);
    const D3 lo = Of(box.minimum), hi = Of(box.maximum);
    const double want = MinAlong(Of(s.point0), Of(s.point1), [&](const D3& p) { return PointBoxSq(lo, hi, p); });
    const float distance = AabbSegmentDistanceSq(box, s);
    for (int32_t skip = 0; skip < 2; ++skip) {
      KtVector a, b;
      const int32_t r = SegmentAabbClosestPoints(s, box, &a, &b, skip);
      EXPECT_NEAR(PointBoxSq(lo, hi, Of(b)), 0, 1e-10) << n << ": box point in the box";
      EXPECT_EQ(b.w, 1.0f) << n;
      if (r == 1) {
        ++through;
        EXPECT_EQ(skip, 0) << n;
        EXPECT_LT(want, 1e-6) << n;
        EXPECT_LT(distance, 1e-6f) << n;
        EXPECT_EQ(a.x, b.x) << n;
        continue;
      }
      EXPECT_NEAR(PointSegmentSq(Of(s.point0), Of(s.point1), Of(a)), 0, 1e-10) << n << ": on the segment";
      if (want < 1e-6) continue;  // overlapping with the stage skipped: surface features
      if (skip == 0) ++apart;
      const D3 g = Of(a) - Of(b);
      EXPECT_NEAR(Dot(g, g), want, 1e-4 + 1e-4 * want) << n;
      EXPECT_NEAR(Dot(g, g), distance, 1e-4 + 1e-4 * want) << n;
    }
  }
  EXPECT_GT(apart, 150);
  EXPECT_GT(through, 30);
}

}  // namespace segment_box_closest_points_test_cases
