// Segment closest points and clipping, point and segment distances, segment
// and triangle distances: tables of the defining cases (parallel and short
// segments, the 2^-16 margins, touching and strict rules) and random pairs
// against exact distances.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "collision/tests/collision_install.h"
#include "collision/tests/point_distances.h"
#include "collision/tests/segment_closest_points.h"
#include "collision/tests/triangle_distances.h"
#include "collision_points.h"
#include "exact_distances.h"
#include "kernel/module.h"

namespace segment_distances_test_cases {

using collision_points::P;
using collision_points::V;
using namespace exact_distances;

void ExpectPoint(const KtVector& got, const KtVector& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
  EXPECT_EQ(got.w, want.w) << what;
}

TEST(SegmentClosestPoints, ParallelShortAndPointCases) {
  struct Case {
    const char* what;
    KtVector p0, p1, q0, q1;
    float s, t, distance;
    KtVector on_first, on_second;
  };
  const Case cases[] = {
      {"parallel, overlapping: the middle", P(0, 0, 0), P(2, 0, 0), P(0, 1, 0), P(2, 1, 0), 0.5f, 0.5f, 1, P(1, 0, 0),
       P(1, 1, 0)},
      {"parallel, apart: t clamped, s again", P(0, 0, 0), P(2, 0, 0), P(3, 1, 0), P(5, 1, 0), 1, 0, 2, P(2, 0, 0),
       P(3, 1, 0)},
      {"first a point", P(0, 0, 0), P(0, 0, 0), P(1, 1, 0), P(2, 1, 0), 0, 0, 2, P(0, 0, 0), P(1, 1, 0)},
      {"second a point", P(0, 0, 0), P(2, 0, 0), P(1, 1, 0), P(1, 1, 0), 0.5f, 0, 1, P(1, 0, 0), P(1, 1, 0)},
      {"length 2^-8 is a point", P(0, 0, 0), P(1.0f / 256, 0, 0), P(1, 1, 0), P(2, 1, 0), 0, 0, 2, P(0, 0, 0),
       P(1, 1, 0)},
      {"short and perpendicular: denominator below 2^-16, parallel choice", P(0, 0, 0), P(0.05f, 0, 0),
       P(0.04f, -0.02f, 0.01f), P(0.04f, 0.03f, 0.01f), 0.5f, 0.4f, 0.000325f, P(0.025f, 0, 0), P(0.04f, 0, 0.01f)},
      {"the same pair scaled by 20: the general branch", P(0, 0, 0), P(1, 0, 0), P(0.8f, -0.4f, 0.2f),
       P(0.8f, 0.6f, 0.2f), 0.8f, 0.4f, 0.04f, P(0.8f, 0, 0), P(0.8f, 0, 0.2f)},
      {"crossing", P(-1, 0, 0), P(1, 0, 0), P(0, -1, 0), P(0, 1, 0), 0.5f, 0.5f, 0, P(0, 0, 0), P(0, 0, 0)},
  };
  for (const Case& k : cases) {
    KtVector a, b;
    float s = -1, t = -1;
    EXPECT_NEAR(SegmentSegmentClosestPoints(&k.p0, &k.p1, &k.q0, &k.q1, &a, &b, &s, &t), k.distance, 2e-6f) << k.what;
    EXPECT_NEAR(s, k.s, 1e-5f) << k.what;
    EXPECT_NEAR(t, k.t, 1e-5f) << k.what;
    ExpectPoint(a, k.on_first, k.what);
    ExpectPoint(b, k.on_second, k.what);
    EXPECT_NEAR(SegmentSegmentClosestPoints(&k.p0, &k.p1, &k.q0, &k.q1, nullptr, nullptr, nullptr, nullptr), k.distance,
                2e-6f)
        << k.what << ": no outputs";
    EXPECT_NEAR(SegmentPairClosestPoints({k.p0, k.p1}, {k.q0, k.q1}, nullptr, nullptr, &s, nullptr), k.distance, 2e-6f)
        << k.what;
  }
  // Two points: copied whole, w included.
  const KtVector p{1, 2, 3, 7}, q{2, 2, 3, 9};
  KtVector a, b;
  float s = -1, t = -1;
  EXPECT_FLOAT_EQ(SegmentSegmentClosestPoints(&p, &p, &q, &q, &a, &b, &s, &t), 1.0f);
  EXPECT_EQ(std::memcmp(&a, &p, sizeof a), 0);
  EXPECT_EQ(std::memcmp(&b, &q, sizeof b), 0);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(t, 0.0f);
}

TEST(SegmentClosestPoints, AabbClipTable) {
  const KtAabb box{P(0, 0, 0), P(1, 1, 1)};
  struct Case {
    const char* what;
    KtSegment segment;
    int32_t result;
    KtVector point0, point1;
  };
  const Case cases[] = {
      {"through", {P(-1, 0.5f, 0.5f), P(2, 0.5f, 0.5f)}, 1, P(0, 0.5f, 0.5f), P(1, 0.5f, 0.5f)},
      {"ends on a face: a piece of no length",
       {P(-1, 0.5f, 0.5f), P(0, 0.5f, 0.5f)},
       1,
       P(0, 0.5f, 0.5f),
       P(0, 0.5f, 0.5f)},
      {"in the face y = 1", {P(-1, 1, 0.5f), P(2, 1, 0.5f)}, 1, P(0, 1, 0.5f), P(1, 1, 0.5f)},
      {"parallel just outside", {P(-1, 1.0001f, 0.5f), P(2, 1.0001f, 0.5f)}, 0, {}, {}},
      {"backwards keeps its direction", {P(2, 0.5f, 0.5f), P(-1, 0.5f, 0.5f)}, 1, P(1, 0.5f, 0.5f), P(0, 0.5f, 0.5f)},
      {"misses", {P(2, 2, 0), P(3, 0, 2)}, 0, {}, {}},
  };
  for (const Case& k : cases) {
    KtSegment out{P(9, 9, 9), P(9, 9, 9)};
    ASSERT_EQ(SegmentAabbClip(box, k.segment, &out), k.result) << k.what;
    if (k.result == 0) {
      EXPECT_EQ(out.point0.x, 9.0f) << k.what << ": untouched";
      continue;
    }
    ExpectPoint(out.point0, k.point0, k.what);
    ExpectPoint(out.point1, k.point1, k.what);
  }
  KtSegment out;
  ASSERT_EQ(SegmentAabbClip(box, {KtVector{-1, 0.5f, 0.5f, 3}, KtVector{2, 0.5f, 0.5f, 5}}, &out), 1);
  EXPECT_EQ(out.point1.w, 3.0f) << "both ends take point0's w";
}

TEST(SegmentClosestPoints, LaneHelpers) {
  KtVector out;
  VectorPerpendicularUnit(&out, V(1, 0, 0), KtVector{1, 2, 0, 4});
  ExpectPoint(out, KtVector{0, 1, 0, 4}, "perpendicular part");
  VectorPerpendicularUnit(&out, V(2, 0, 0), KtVector{4, 0, 0, 4});
  ExpectPoint(out, KtVector{0, 0, 0, 4}, "parallel: zero");
  VectorDotTriple(&out, V(1, 2, 3), V(1, 1, 1), V(2, 0, 0), V(3, 0, 0), V(0, 1, 0), V(0, 0, 1));
  ExpectPoint(out, KtVector{6, 6, 0, 0}, "three dot products");
  EXPECT_EQ(VectorMinusScalar(&out, KtVector{1, 2, 3, 4}, 1).z, 2.0f);
  EXPECT_EQ(out.w, 4.0f);
  VectorPlusScalar(&out, KtVector{1, 2, 3, 4}, 1);
  ExpectPoint(out, KtVector{2, 3, 4, 4}, "plus");
  uint32_t mask_bits[4] = {0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0};
  KtVector mask;
  std::memcpy(&mask, mask_bits, sizeof mask);
  ExpectPoint(VectorSelect(KtVector{1, 2, 3, 4}, KtVector{5, 6, 7, 8}, mask), KtVector{5, 2, 7, 4}, "select");
}

TEST(PointDistances, Table) {
  const KtSegment s{P(0, 0, 0), P(2, 0, 0)};
  EXPECT_FLOAT_EQ(PointSegmentDistanceSq(s, P(1, 1, 0)), 1);
  EXPECT_FLOAT_EQ(PointSegmentDistanceSq(s, P(3, 1, 0)), 2) << "beyond point1";
  EXPECT_FLOAT_EQ(PointSegmentDistanceSq(s, P(-1, 1, 0)), 2) << "before point0";
  EXPECT_FLOAT_EQ(PointSegmentDistanceSq({P(1, 1, 1), P(1, 1, 1)}, P(1, 3, 1)), 4) << "zero length";
  EXPECT_NEAR(PointSegmentEndsDistanceSq(P(0, 0, 0), P(3, 1, 0), P(2, 0, 0)), 0.4f, 1e-6f) << "the point last";
  EXPECT_FLOAT_EQ(AabbPointDistanceSq({P(0, 0, 0), P(1, 1, 1)}, P(3, 0.5f, -1)), 5);
  EXPECT_EQ(AabbPointDistanceSq({P(0, 0, 0), P(1, 1, 1)}, P(1, 0.5f, 0.5f)), 0) << "on a face";
  EXPECT_EQ(BoundsPointDistanceSq(P(0, 0, 0), P(1, 1, 1), P(0.5f, 0.5f, 0.5f)), 0) << "inside";
  const KtPlane z2{0, 0, 1, 2};
  EXPECT_FLOAT_EQ(PlanePointDistanceSq(z2, P(0, 0, 5)), 9);
  EXPECT_FLOAT_EQ(PlaneSegmentDistanceSq(z2, {P(0, 0, 3), P(0, 0, 5)}), 1);
  EXPECT_EQ(PlaneSegmentDistanceSq(z2, {P(0, 0, 1), P(0, 0, 5)}), 0) << "opposite sides";
  EXPECT_FLOAT_EQ(PlaneSegmentDistanceSq(z2, {P(0, 0, -1), P(0, 0, 0.5f)}), 2.25f);
  EXPECT_FLOAT_EQ(PlaneTriangleNearestDistance(z2, {P(0, 0, 7), P(1, 0, 5), P(0, 1, 6), V(0, 0, 1)}), 3);
  EXPECT_FLOAT_EQ(PlaneTriangleNearestDistance(z2, {P(0, 0, 5), P(1, 0, 3), P(0, 1, 4), V(0, 0, 1)}), 1);
  EXPECT_FLOAT_EQ(PlaneTriangleNearestDistance(z2, {P(0, 0, -3), P(1, 0, -1), P(0, 1, -2), V(0, 0, 1)}), -3)
      << "signed, not squared";
  EXPECT_EQ(PlaneTriangleNearestDistance(z2, {P(0, 0, 1), P(1, 0, 3), P(0, 1, 4), V(0, 0, 1)}), 0) << "straddles";
  EXPECT_FLOAT_EQ(UnitDiscPointDistanceSq(P(0.5f, 2, 0)), 1.25f) << "rim";
  EXPECT_FLOAT_EQ(UnitDiscPointDistanceSq(P(0.5f, 0.3f, 0.4f)), 0.25f) << "over the disc";
  EXPECT_FLOAT_EQ(UnitDiscPointDistanceSq(P(0.5f, 0.6f, 0.8f)), 0.25f) << "over the rim: the rim branch, same value";
  const KtDisc disc{P(1, 1, 1), 2, V(0, 0, 1)};
  EXPECT_FLOAT_EQ(DiscPointDistanceSq(disc, P(2, 1, 4)), 9) << "over the disc";
  EXPECT_FLOAT_EQ(DiscPointDistanceSq(disc, P(3, 1, 4)), 9) << "at the rim";
  EXPECT_FLOAT_EQ(DiscPointDistanceSq(disc, P(5, 1, 4)), 13) << "beyond the rim";
  EXPECT_FLOAT_EQ(DiscPointDistanceSq(disc, P(1, 1, -1)), 4) << "under the centre";
  EXPECT_EQ(DiscAxisContainsPoint(disc, P(2.9f, 1, 40)), 1);
  EXPECT_EQ(DiscAxisContainsPoint(disc, P(3, 1, 40)), 0) << "strict";
  const KtTriangle t{P(0, 0, 0), P(4, 0, 0), P(0, 4, 0), V(0, 0, 1)};
  struct In {
    KtVector p;
    int32_t inside;
  };
  for (const In& k : {In{P(1, 1, 0), 1}, In{P(2, 2, 0), 0}, In{P(0, 0, 0), 0}, In{P(-0.1f, 1, 0), 0}, In{P(3, 3, 0), 0},
                      In{P(1, 1, 5), 0}}) {
    EXPECT_EQ(PointInTriangle(t, k.p), k.inside) << k.p.x << " " << k.p.y << " " << k.p.z;
    EXPECT_EQ(PointInTriangleCorners(t.corner2, t.corner1, t.corner0, k.p), k.inside) << "either winding";
  }
  KtVector out;
  RotateByRows(&out, KtVector{1, 2, 3, 5}, V(0, 1, 0), V(0, 0, 1), V(1, 0, 0));
  ExpectPoint(out, KtVector{2, 3, 1, 5}, "rows");
  EXPECT_EQ(ReciprocalSqrtOrZero(0), 0);
  EXPECT_EQ(ReciprocalSqrtOrZero(-4), 0);
  EXPECT_FLOAT_EQ(ReciprocalSqrtOrZero(4), 0.5f);
}

TEST(SegmentTriangleDistances, Table) {
  struct SegmentCase {
    const char* what;
    KtSegment a, b;
    float expect;
  };
  const SegmentCase segments[] = {
      {"skew", {P(0, 0, 0), P(2, 0, 0)}, {P(1, 1, -1), P(1, 1, 1)}, 1},
      {"parallel", {P(0, 0, 0), P(2, 0, 0)}, {P(0, 1, 0), P(2, 1, 0)}, 1},
      {"parallel, not overlapping", {P(0, 0, 0), P(2, 0, 0)}, {P(3, 1, 0), P(5, 1, 0)}, 2},
      {"first a point", {P(0, 0, 0), P(0, 0, 0)}, {P(1, 1, 0), P(2, 1, 0)}, 2},
      {"second a point", {P(0, 0, 0), P(2, 0, 0)}, {P(1, 1, 0), P(1, 1, 0)}, 1},
      {"two points", {P(1, 2, 3), P(1, 2, 3)}, {P(1, 2, 5), P(1, 2, 5)}, 4},
      {"crossing", {P(-1, 0, 0), P(1, 0, 0)}, {P(0, -1, 0), P(0, 1, 0)}, 0},
      {"end to end", {P(0, 0, 0), P(1, 0, 0)}, {P(2, 0, 0), P(3, 1, 0)}, 1},
  };
  for (const SegmentCase& k : segments) {
    EXPECT_NEAR(SegmentSegmentDistanceSq(k.a, k.b), k.expect, 1e-5f) << k.what;
    EXPECT_NEAR(SegmentSegmentDistanceSq(k.b, k.a), k.expect, 1e-5f) << k.what << ", swapped";
  }
  const KtTriangle t{P(0, 0, 0), P(4, 0, 0), P(0, 4, 0), V(0, 0, 1)};
  EXPECT_EQ(TrianglePointDistanceSq(t, P(1, 1, 0)), 0) << "on the face";
  EXPECT_FLOAT_EQ(TrianglePointDistanceSq(t, P(1, 1, 3)), 9) << "over the face";
  EXPECT_FLOAT_EQ(TrianglePointDistanceSq(t, P(-1, -2, 0)), 5) << "beyond corner 0";
  EXPECT_FLOAT_EQ(TrianglePointDistanceSq(t, P(6, -1, 1)), 6) << "beyond corner 1";
  EXPECT_FLOAT_EQ(TrianglePointDistanceSq(t, P(3, 3, 0)), 2) << "beyond the hypotenuse";
  EXPECT_FLOAT_EQ(TrianglePointDistanceSq(t, P(2, -1, 2)), 5) << "beyond edge 0";
  const KtTriangle long_normal{t.corner0, t.corner1, t.corner2, V(0, 0, 2)};
  EXPECT_FLOAT_EQ(TrianglePointDistanceSq(long_normal, P(1, 1, 3)), 36) << "the normal is trusted";
  struct TriangleCase {
    const char* what;
    KtSegment s;
    float expect;
  };
  const TriangleCase cases[] = {
      {"through the face", {P(1, 1, -1), P(1, 1, 1)}, 0},
      {"end over the face", {P(1, 1, 1), P(1, 1, 2)}, 1},
      {"in the plane across it", {P(-1, 1, 0), P(5, 1, 0)}, 0},
      {"starting on the face", {P(1, 1, 0), P(1, 1, 3)}, 0},
      {"beside corner 1, crossing the plane", {P(5, 1, -1), P(5, -1, 1)}, 1},
      {"over an edge, parallel to it", {P(1, -1, 1), P(3, -1, 1)}, 2},
      {"a corner nearest, segment beside it", {P(-1, -1, 1), P(1, -1, -1)}, 1},
  };
  for (const TriangleCase& k : cases) EXPECT_NEAR(TriangleSegmentDistanceSq(t, k.s), k.expect, 1e-5f) << k.what;
  KtTriangle crossing;
  ASSERT_EQ(MakeTriangle(&crossing, P(1, 1, -1), P(1, 1, 1), P(2, 2, 0)), 1);
  EXPECT_EQ(TriangleTriangleDistanceSq(t, crossing), 0) << "crossing";
  const KtTriangle above{P(0, 0, 2), P(4, 0, 2), P(0, 4, 2), V(0, 0, 1)};
  EXPECT_FLOAT_EQ(TriangleTriangleDistanceSq(t, above), 4) << "parallel copy";
}

TEST(SegmentTriangleDistances, RandomAgainstExact) {
  std::mt19937 rng(8383);
  std::uniform_real_distribution<float> pick(-2.0f, 2.0f);
  auto point = [&] { return P(pick(rng), pick(rng), pick(rng)); };
  for (int n = 0; n < 300; ++n) {
    const KtSegment a{point(), point()}, b{point(), point()};
    const D3 a0 = Of(a.point0), a1 = Of(a.point1), b0 = Of(b.point0), b1 = Of(b.point1);
    const double want = MinAlong(a0, a1, [&](const D3& p) { return PointSegmentSq(b0, b1, p); });
    const double tolerance = 1e-4 + 1e-4 * want;
    EXPECT_NEAR(SegmentSegmentDistanceSq(a, b), want, tolerance) << n;
    EXPECT_NEAR(
        SegmentSegmentClosestPoints(&a.point0, &a.point1, &b.point0, &b.point1, nullptr, nullptr, nullptr, nullptr),
        want, tolerance)
        << n;
    EXPECT_NEAR(PointSegmentDistanceSq(a, b.point0), PointSegmentSq(a0, a1, b0), tolerance) << n;

    KtTriangle t;
    if (MakeTriangle(&t, point(), point(), point()) == 0) continue;
    const D3 k0 = Of(t.corner0), k1 = Of(t.corner1), k2 = Of(t.corner2);
    EXPECT_NEAR(TrianglePointDistanceSq(t, a.point0), PointTriangleSq(k0, k1, k2, a0), tolerance) << n;
    const double to_triangle = MinAlong(a0, a1, [&](const D3& p) { return PointTriangleSq(k0, k1, k2, p); });
    EXPECT_NEAR(TriangleSegmentDistanceSq(t, a), to_triangle, 1e-4 + 1e-4 * to_triangle) << n;
  }
}

}  // namespace segment_distances_test_cases

namespace collision_module_test_cases {

// The library is the "Collision" module of the "Kernel Layer" table, its 27th
// record, between "DynamicPacket" and "Compress".
TEST(CollisionModule, InstallSetsTheHardHooks) {
  KtCollisionInstall();
  KtCollisionInstall();
  const KtModule* table = KtGetKernelLayerModules();
  EXPECT_STREQ(table[26].name, "Collision         ");
  EXPECT_STREQ(table[25].name, "DynamicPacket     ");
  EXPECT_STREQ(table[27].name, "Compress          ");
  EXPECT_EQ(table[26].HardInit, &CollisionModuleHardInit);
  EXPECT_EQ(table[26].HardFinal, &CollisionModuleHardFinal);
  EXPECT_EQ(table[26].SoftInit, nullptr);
  EXPECT_EQ(table[26].SoftFinal, nullptr);
}

}  // namespace collision_module_test_cases
