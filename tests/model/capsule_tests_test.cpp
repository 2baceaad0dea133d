// The capsule, segment and triangle tests the cloth uses, on the cases the
// collision layer is known by: end points, parallel and crossing segments,
// segments through and over triangles, capsules near box edges and corners.
#include <gtest/gtest.h>

#include <cmath>

#include "collision/tests/box_segment_tests.h"
#include "collision/tests/box_tests.h"
#include "collision/tests/capsule_tests.h"
#include "collision/tests/radius_tests.h"
#include "collision/tests/pair_frames.h"
#include "kernel/matrix_functions.h"

namespace {

KtVector P(float x, float y, float z) { return KtVector{x, y, z, 1.0f}; }

float Distance(const KtVector& a, const KtVector& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

TEST(CapsuleTestsTest, SegmentSegmentDistances) {
  struct Case {
    KtSegment a, b;
    float expect;
  };
  const Case cases[] = {
      {{P(0, 0, 0), P(2, 0, 0)}, {P(1, 1, -1), P(1, 1, 1)}, 1.0f},
      {{P(0, 0, 0), P(2, 0, 0)}, {P(0, 1, 0), P(2, 1, 0)}, 1.0f},  // parallel
      {{P(0, 0, 0), P(2, 0, 0)}, {P(3, 1, 0), P(5, 1, 0)}, 2.0f},  // parallel, apart
      {{P(0, 0, 0), P(0, 0, 0)}, {P(1, 1, 0), P(2, 1, 0)}, 2.0f},  // a point
      {{P(0, 0, 0), P(0, 0, 0)}, {P(1, 2, 2), P(1, 2, 2)}, 9.0f},  // two points
      {{P(-1, 0, 0), P(1, 0, 0)}, {P(0, -1, 0), P(0, 1, 0)}, 0.0f},  // crossing
  };
  for (const Case& k : cases) EXPECT_NEAR(SegmentSegmentDistanceSq(k.a, k.b), k.expect, 1e-5f);
}

TEST(CapsuleTestsTest, SegmentTriangleClosestPoints) {
  const KtTriangle t{P(0, 0, 0), P(4, 0, 0), P(0, 4, 0), KtVector{0, 0, 1, 0}};
  struct Case {
    KtSegment s;
    float expect;
  };
  const Case cases[] = {
      {{P(1, 1, -1), P(1, 1, 1)}, 0.0f},   // through the face
      {{P(1, 1, 1), P(1, 1, 2)}, 1.0f},    // end point over the face
      {{P(-1, 1, 0), P(5, 1, 0)}, 0.0f},   // in the plane, across
      {{P(1, 1, 0), P(1, 1, 3)}, 0.0f},    // starting on the face
      {{P(-2, -2, 0), P(-1, -1, 0)}, std::sqrt(2.0f)},  // beyond corner 0
      {{P(3, 3, -1), P(3, 3, 1)}, std::sqrt(2.0f)},     // past the long edge
  };
  for (const Case& k : cases) {
    KtVector a, b;
    SegmentTriangleClosestPoints(k.s, t, &a, &b);
    EXPECT_NEAR(Distance(a, b), k.expect, 1e-4f) << k.s.point0.x << " " << k.s.point0.y << " " << k.s.point0.z;
  }
}

TEST(CapsuleTestsTest, CapsuleBoxAndCapsuleCapsuleOverlaps) {
  const KtAabb box{P(-1, -1, -1), P(1, 1, 1)};
  struct Case {
    const char* what;
    KtCapsule c;
    int32_t expect;
  };
  const Case cases[] = {
      {"through the box", {P(-3, 0, 0), P(3, 0, 0), 0.1f}, 1},
      {"beside a face, within the radius", {P(-3, 1.05f, 0), P(3, 1.05f, 0), 0.1f}, 1},
      {"beside a face, beyond the radius", {P(-3, 1.2f, 0), P(3, 1.2f, 0), 0.1f}, 0},
      // Near an edge: inside the grown box with square corners, but farther than the radius.
      {"past an edge", {P(1.09f, 1.09f, -3), P(1.09f, 1.09f, 3), 0.1f}, 0},
      {"at an edge", {P(1.05f, 1.05f, -3), P(1.05f, 1.05f, 3), 0.1f}, 1},
      {"past a corner", {P(1.06f, 1.06f, 1.06f), P(3, 3, 3), 0.1f}, 0},
      {"across a corner, ends beyond the radius", {P(1.2f, 0.9f, 1.05f), P(0.9f, 1.2f, 1.05f), 0.1f}, 1},
  };
  for (const Case& k : cases) EXPECT_EQ(CapsuleAabbOverlap(k.c, box), k.expect) << k.what;
  KtAabb grown;
  ComputeCapsuleAabb(&grown, KtCapsule{P(0, 0, 0), P(1, -1, 2), 0.5f});
  EXPECT_FLOAT_EQ(grown.minimum.y, -1.5f);
  EXPECT_FLOAT_EQ(grown.maximum.z, 2.5f);
  EXPECT_EQ(AabbOverlap(box, KtAabb{P(1, 1, 1), P(2, 2, 2)}), 1) << "touching corners overlap";
  EXPECT_EQ(AabbOverlap(box, KtAabb{P(1.01f, 0, 0), P(2, 2, 2)}), 0);
  // An oriented box: turned 45 degrees about z.
  KtMatrix turn;
  MatrixIdentity(&turn);
  MatrixRotateZ(&turn, &turn, std::sin(0.7853982f), std::cos(0.7853982f));
  const KtTransform placement{{turn.m[0][0], turn.m[0][1], turn.m[0][2], 0},
                              {turn.m[1][0], turn.m[1][1], turn.m[1][2], 0},
                              {turn.m[2][0], turn.m[2][1], turn.m[2][2], 0},
                              {0, 0, 0, 1}};
  KtObb obb;
  TransformAabbToObb(&obb, placement, KtAabb{P(-1, -1, -1), P(1, 1, 1)});
  EXPECT_EQ(CapsuleObbOverlap(KtCapsule{P(1.3f, 0, -3), P(1.3f, 0, 3), 0.1f}, obb), 1) << "inside the turned corner";
  EXPECT_EQ(CapsuleObbOverlap(KtCapsule{P(1.5f, 0, -3), P(1.5f, 0, 3), 0.05f}, obb), 0);
  EXPECT_EQ(CapsuleCapsuleOverlap(KtCapsule{P(0, 0, 0), P(2, 0, 0), 0.5f}, KtCapsule{P(1, 0.9f, -1), P(1, 0.9f, 1), 0.5f}),
            1);
  EXPECT_EQ(CapsuleCapsuleOverlap(KtCapsule{P(0, 0, 0), P(2, 0, 0), 0.5f}, KtCapsule{P(1, 1.0f, -1), P(1, 1.0f, 1), 0.5f}),
            0) << "touching is not overlapping";
}

// The bounded closest points agree with the plain ones to the bit wherever a
// caller could act (distance below the limit), and say "too far" only for
// pairs at the limit or beyond: segments and triangles of a fixed random
// table, many of them just around the limit.
TEST(CapsuleTestsTest, BoundedSegmentTriangleClosestPointsMatchThePlainOnes) {
  uint32_t state = 12345u;
  auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) / float(1u << 24);
  };
  auto point = [&](float spread) { return KtVector{next() * spread, next() * spread, next() * spread, 1.0f}; };
  int within = 0, too_far = 0;
  for (int i = 0; i < 20000; ++i) {
    const float spread = i % 3 == 0 ? 0.3f : 1.0f;
    KtTriangle t{point(spread), point(spread), point(spread), {}};
    const KtVector e1{t.corner1.x - t.corner0.x, t.corner1.y - t.corner0.y, t.corner1.z - t.corner0.z, 0};
    const KtVector e2{t.corner2.x - t.corner0.x, t.corner2.y - t.corner0.y, t.corner2.z - t.corner0.z, 0};
    KtVector n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x, 0};
    const float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (l > 0.0f) n = KtVector{n.x / l, n.y / l, n.z / l, 0};
    t.normal = n;
    const KtSegment s{point(1.2f), i % 7 == 0 ? point(0.0f) : point(1.2f)};
    KtVector a, b;
    SegmentTriangleClosestPoints(s, t, &a, &b);
    const float d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    // Limits around the distance itself, and some far off either way.
    const float limits[] = {d, d * 1.0001f, d * 0.9999f, d + 1e-6f, 0.05f, 0.3f, 2.0f};
    for (float limit : limits) {
      KtVector c, e;
      if (ClosestPointsSegmentTriangleWithin(s, t, limit, &c, &e) == 0) {
        EXPECT_GE(d, limit) << i;
        ++too_far;
        continue;
      }
      ++within;
      ASSERT_TRUE(c.x == a.x && c.y == a.y && c.z == a.z && e.x == b.x && e.y == b.y && e.z == b.z)
          << "case " << i << ", limit " << limit;
    }
  }
  // Both answers were given many times.
  EXPECT_GT(within, 10000);
  EXPECT_GT(too_far, 10000);
}

// The quick "too far" by an axis across the segment and an edge must never
// turn away a pair the full test finds within the limit: thin triangles,
// segments nearly along an edge, limits just above the distance, far from
// the origin (where the rounding grows) and near it.
TEST(CapsuleTestsTest, BoundedClosestPointsKeepEveryPairWithinTheLimitFarFromTheOrigin) {
  uint32_t state = 987654321u;
  auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) / float(1u << 24);
  };
  int within = 0;
  for (const float offset : {0.0f, 40.0f, 700.0f}) {
    auto point = [&](float spread) {
      return KtVector{offset + next() * spread, offset - next() * spread, offset + next() * spread, 1.0f};
    };
    for (int i = 0; i < 20000; ++i) {
      KtTriangle t{point(0.3f), point(0.3f), point(0.3f), {}};
      if (i % 4 == 0) t.corner2 = KtVector{t.corner1.x + 1e-4f, t.corner1.y, t.corner1.z - 1e-4f, 1.0f};  // thin
      const KtVector e1{t.corner1.x - t.corner0.x, t.corner1.y - t.corner0.y, t.corner1.z - t.corner0.z, 0};
      const KtVector e2{t.corner2.x - t.corner0.x, t.corner2.y - t.corner0.y, t.corner2.z - t.corner0.z, 0};
      KtVector n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x, 0};
      const float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
      if (l > 0.0f) n = KtVector{n.x / l, n.y / l, n.z / l, 0};
      t.normal = n;
      KtSegment s{point(0.5f), point(0.5f)};
      if (i % 5 == 0) {  // nearly along edge 0, a little off it
        s.point0 = KtVector{t.corner0.x + 0.01f, t.corner0.y + 0.02f, t.corner0.z, 1.0f};
        s.point1 = KtVector{t.corner1.x + 0.01f, t.corner1.y + 0.02f, t.corner1.z + 1e-5f, 1.0f};
      }
      KtVector a, b;
      SegmentTriangleClosestPoints(s, t, &a, &b);
      const float d = Distance(a, b);
      for (const float limit : {d * 1.0001f, d + 1e-6f, d * 1.01f, d * 1.02f, d * 1.1f}) {
        if (!(limit > d)) continue;  // a crossing: nothing is within a limit of 0
        KtVector c, e;
        ASSERT_EQ(ClosestPointsSegmentTriangleWithin(s, t, limit, &c, &e), 1)
            << "offset " << offset << ", case " << i << ", distance " << d << ", limit " << limit;
        ASSERT_TRUE(c.x == a.x && c.y == a.y && c.z == a.z && e.x == b.x && e.y == b.y && e.z == b.z)
            << "offset " << offset << ", case " << i;
        ++within;
      }
    }
  }
  EXPECT_GT(within, 3 * 20000 * 4);
}

}  // namespace
