// Segment and triangle closest points: crossings, ends over the face, on the
// plane, a segment parallel to the face, points, corner 1 on a region border,
// the w lanes, zero-length edges; the thick triangle's and the capsule's
// radius rule; random segments against the triangle-segment distance.
#include "collision/tests/segment_triangle_closest_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "collision/tests/segment_closest_points.h"
#include "collision/tests/triangle_distances.h"
#include "closest_points_support.h"
#include "collision_points.h"
#include "exact_distances.h"

namespace segment_triangle_closest_points_test_cases {

using collision_points::P;
using collision_points::V;
using namespace exact_distances;

const KtTriangle kUnit{P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), V(0, 0, 1)};

void ExpectSegmentTrianglePoint(const KtVector& got, const KtVector& want, const std::string& what) {
  closest_points_support::ExpectPoint(got, want, what, 2e-6f);
}

TEST(SegmentTriangleClosestPoints, PartCases) {
  struct Case {
    const char* what;
    KtSegment segment;
    int32_t result;
    KtVector on_segment, on_triangle;
  };
  const Case cases[] = {
      {"through the face", {P(0.2f, 0.2f, -1), P(0.2f, 0.2f, 1)}, 1, P(0.2f, 0.2f, 0), P(0.2f, 0.2f, 0)},
      {"above the face", {P(0.2f, 0.2f, 1), P(0.2f, 0.2f, 2)}, 0, P(0.2f, 0.2f, 1), P(0.2f, 0.2f, 0)},
      // An end on the plane is no crossing: its projection, at distance 0.
      {"ending on the plane", {P(0.2f, 0.2f, 1), P(0.2f, 0.2f, 0)}, 0, P(0.2f, 0.2f, 0), P(0.2f, 0.2f, 0)},
      // Equal heights: point0's pair stays.
      {"parallel above the face", {P(0.1f, 0.2f, 1), P(0.3f, 0.2f, 1)}, 0, P(0.1f, 0.2f, 1), P(0.1f, 0.2f, 0)},
      {"point beside edge 1", {P(2, 2, 1), P(2, 2, 1)}, 0, P(2, 2, 1), P(0.5f, 0.5f, 0)},
      {"point off corner 2", {P(-1, 3, 1), P(-1, 3, 1)}, 0, P(-1, 3, 1), P(0, 1, 0)},
      // On the border of corner 1's region and edge 0's: the corner, inclusive.
      {"corner 1 on a region border", {P(1, -1, 0), P(1, -1, 5)}, 0, P(1, -1, 0), P(1, 0, 0)},
      {"past corner 0", {P(-1, 1, -1), P(1, -1, -1)}, 0, P(0, 0, -1), P(0, 0, 0)},
      // Skew to edge 0 below the plane: both inner points.
      {"under edge 0", {P(0.5f, -1.5f, 0.5f), P(0.5f, 0.3f, -1.3f)}, 0, P(0.5f, -0.5f, -0.5f), P(0.5f, 0, 0)},
      // Through the plane outside the triangle: the edge pair.
      {"missing across edge 1", {P(0.75f, 0.75f, -1), P(0.75f, 0.75f, 1)}, 0, P(0.75f, 0.75f, 0),
       P(0.5f, 0.5f, 0)},
  };
  for (const Case& k : cases) {
    KtVector a{7, 7, 7, 7}, b{7, 7, 7, 7};
    EXPECT_EQ(SegmentTriangleClosestPoints(k.segment, kUnit, &a, &b), k.result) << k.what;
    ExpectSegmentTrianglePoint(a, k.on_segment, std::string(k.what) + ": on the segment");
    ExpectSegmentTrianglePoint(b, k.on_triangle, std::string(k.what) + ": on the triangle");
  }
}

TEST(SegmentTriangleClosestPoints, WLanesFollowTheirStartPoints) {
  const KtTriangle marked{KtVector{0, 0, 0, 5}, KtVector{1, 0, 0, 6}, KtVector{0, 1, 0, 7}, V(0, 0, 1)};
  KtVector a, b;
  // The crossing: point0's w.
  EXPECT_EQ(SegmentTriangleClosestPoints({KtVector{0.2f, 0.2f, -1, 2}, KtVector{0.2f, 0.2f, 1, 3}}, marked, &a, &b), 1);
  EXPECT_EQ(a.w, 2.0f);
  EXPECT_EQ(b.w, 2.0f);
  // Point1 nearer over the face: its own w, projected too.
  SegmentTriangleClosestPoints({KtVector{0.2f, 0.2f, 2, 2}, KtVector{0.2f, 0.2f, 1, 3}}, marked, &a, &b);
  EXPECT_EQ(a.w, 3.0f);
  EXPECT_EQ(b.w, 3.0f);
  // A point on edge 1: corner 1's w; a corner: copied whole.
  SegmentTriangleClosestPoints({KtVector{2, 2, 1, 2}, KtVector{2, 2, 1, 2}}, marked, &a, &b);
  EXPECT_EQ(b.w, 6.0f);
  SegmentTriangleClosestPoints({KtVector{-1, 3, 1, 2}, KtVector{-1, 3, 1, 2}}, marked, &a, &b);
  EXPECT_EQ(b.w, 7.0f);
  // The segment's inner point: point0's w.
  SegmentTriangleClosestPoints({KtVector{0.5f, -1.5f, 0.5f, 2}, KtVector{0.5f, 0.3f, -1.3f, 3}}, marked, &a, &b);
  EXPECT_EQ(a.w, 2.0f);
  EXPECT_EQ(b.w, 5.0f);
}

TEST(SegmentTriangleClosestPoints, ThickTriangleAndCapsuleRadiusRule) {
  const KtThickTriangle thick{kUnit.corner0, kUnit.corner1, kUnit.corner2, kUnit.normal, 0.5f};
  const KtSegment above{P(0.2f, 0.2f, 1), P(0.2f, 0.2f, 2)};
  KtVector a, b;
  EXPECT_EQ(SegmentThickTriangleClosestPoints(above, thick, &a, &b), 0);
  ExpectSegmentTrianglePoint(a, P(0.2f, 0.2f, 1), "segment");
  ExpectSegmentTrianglePoint(b, P(0.2f, 0.2f, 0.5f), "thick triangle's surface");
  const KtSegment near{P(0.2f, 0.2f, 0.25f), P(0.2f, 0.2f, 2)};
  EXPECT_EQ(SegmentThickTriangleClosestPoints(near, thick, &a, &b), 1);
  ExpectSegmentTrianglePoint(b, a, "within the radius: the segment's point");
  // Touching exactly is not within.
  const KtSegment touching{P(0.2f, 0.2f, 0.5f), P(0.2f, 0.2f, 2)};
  EXPECT_EQ(SegmentThickTriangleClosestPoints(touching, thick, &a, &b), 0);

  EXPECT_EQ(TriangleCapsuleClosestPoints(kUnit, {P(0.2f, 0.2f, 1), P(0.2f, 0.2f, 2), 0.25f}, &a, &b), 0);
  ExpectSegmentTrianglePoint(a, P(0.2f, 0.2f, 0), "triangle");
  ExpectSegmentTrianglePoint(b, P(0.2f, 0.2f, 0.75f), "capsule's surface");
  EXPECT_EQ(TriangleCapsuleClosestPoints(kUnit, {P(0.2f, 0.2f, 1), P(0.2f, 0.2f, 2), 1.5f}, &a, &b), 1);
  ExpectSegmentTrianglePoint(b, P(0.2f, 0.2f, 0), "reaching: the triangle's point");
  // Crossing, the two points coincide: the core point itself.
  EXPECT_EQ(TriangleCapsuleClosestPoints(kUnit, {P(0.2f, 0.2f, -1), P(0.2f, 0.2f, 1), 0.0f}, &a, &b), 0);
  ExpectSegmentTrianglePoint(b, P(0.2f, 0.2f, 0), "radius 0 through the face");
}

// Two corners in one place: the triangle is the segment between the other
// two (its normal any unit vector across it), and whichever edge the end
// points fall to, the pair is the nearest of the segment pair; no division
// by the zero length.
TEST(SegmentTriangleClosestPoints, ZeroLengthEdgesMeasureAsTheirSegment) {
  std::mt19937 rng(8412);
  std::uniform_real_distribution<float> pick(-2.0f, 2.0f);
  auto point = [&] { return P(pick(rng), pick(rng), pick(rng)); };
  int measured = 0;
  for (int n = 0; n < 300; ++n) {
    const KtVector c = point(), d = point();
    const KtVector e = V(d.x - c.x, d.y - c.y, d.z - c.z), g = V(pick(rng), pick(rng), pick(rng));
    KtVector normal = V(e.y * g.z - e.z * g.y, e.z * g.x - e.x * g.z, e.x * g.y - e.y * g.x);
    if (!Vec3Normalize(&normal, &normal)) continue;
    const int doubled = n % 3;  // which edge has length 0
    KtTriangle t{c, d, c, normal};
    if (doubled == 0) t = KtTriangle{c, c, d, normal};
    if (doubled == 1) t = KtTriangle{d, c, c, normal};
    KtSegment s{point(), point()};
    if (n % 4 == 0) s.point1 = s.point0;
    KtVector a, b;
    SegmentTriangleClosestPoints(s, t, &a, &b);
    const double want = SegmentSegmentDistanceSq(s, KtSegment{c, d});
    const D3 gap = Of(a) - Of(b);
    EXPECT_NEAR(Dot(gap, gap), want, 1e-4 + 1e-4 * want) << n << " (corners doubled at edge " << doubled << ")";
    EXPECT_NEAR(PointSegmentSq(Of(c), Of(d), Of(b)), 0, 1e-9) << n;
    ++measured;
  }
  EXPECT_GT(measured, 250);
}

TEST(SegmentTriangleClosestPoints, RandomSegmentsAgainstTheTriangleDistance) {
  std::mt19937 rng(8413);
  std::uniform_real_distribution<float> pick(-2.0f, 2.0f);
  auto point = [&] { return P(pick(rng), pick(rng), pick(rng)); };
  int apart = 0, crossing = 0;
  for (int n = 0; n < 500; ++n) {
    KtTriangle t;
    if (MakeTriangle(&t, point(), point(), point()) == 0) continue;
    KtSegment s{point(), point()};
    if (n % 6 == 0) s.point1 = s.point0;
    const D3 k[3] = {Of(t.corner0), Of(t.corner1), Of(t.corner2)};
    const float distance = TriangleSegmentDistanceSq(t, s);
    KtVector a, b;
    const int32_t r = SegmentTriangleClosestPoints(s, t, &a, &b);
    EXPECT_NEAR(PointTriangleSq(k[0], k[1], k[2], Of(b)), 0, 1e-9) << n << ": on the triangle";
    EXPECT_NEAR(PointSegmentSq(Of(s.point0), Of(s.point1), Of(a)), 0, 1e-9) << n << ": on the segment";
    if (r == 1) {
      ++crossing;
      EXPECT_LT(distance, 1e-10f) << n;
      EXPECT_EQ(a.x, b.x) << n;
      continue;
    }
    if (distance < 1e-6f) continue;  // touching within rounding
    ++apart;
    const D3 g = Of(a) - Of(b);
    // The exact distance (the float distance function loses up to 6e-4 of
    // it in rare pairs, so it is held to a looser bound).
    const double exact = MinAlong(Of(s.point0), Of(s.point1),
                                  [&](const D3& p) { return PointTriangleSq(k[0], k[1], k[2], p); });
    EXPECT_NEAR(Dot(g, g), exact, 1e-5 + 1e-5 * exact) << n;
    EXPECT_NEAR(Dot(g, g), distance, 1e-4 + 1e-3 * distance) << n;
  }
  EXPECT_GT(apart, 200);
  EXPECT_GT(crossing, 40);
}

}  // namespace segment_triangle_closest_points_test_cases
