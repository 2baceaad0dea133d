// Triangle and box closest points: a triangle over all the box's corners,
// lowered through it, small inside it, beside it, an edge along a face, a
// zero-length edge; the oriented box and the thick triangle's radius rule;
// random triangles against the box-triangle distance.
#include "collision/tests/triangle_box_closest_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "collision/tests/box_disc_distances.h"
#include "collision/tests/pair_frames.h"
#include "collision_points.h"
#include "exact_distances.h"

namespace triangle_box_closest_points_test_cases {

using collision_points::P;
using collision_points::V;
using namespace exact_distances;

const KtAabb kUnit{P(0, 0, 0), P(1, 1, 1)};

KtTriangle CornersTriangle(const KtVector& a, const KtVector& b, const KtVector& c) {
  KtTriangle t;
  MakeTriangle(&t, a, b, c);
  return t;
}

void ExpectTriangleBoxPoint(const KtVector& got, const KtVector& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 2e-6f) << what;
  EXPECT_NEAR(got.y, want.y, 2e-6f) << what;
  EXPECT_NEAR(got.z, want.z, 2e-6f) << what;
  EXPECT_NEAR(got.w, want.w, 2e-6f) << what << " (w)";
}

TEST(TriangleBoxClosestPoints, PartCases) {
  const float third = 1.0f / 3.0f;
  struct Case {
    const char* what;
    KtTriangle triangle;
    int32_t skip_overlap;
    int32_t result;
    KtVector on_triangle, on_box;
  };
  const KtTriangle over = CornersTriangle(P(-5, -5, 2), P(10, -5, 2), P(-5, 10, 2));
  const KtTriangle lowered = CornersTriangle(P(-5, -5, 0.5f), P(10, -5, 0.5f), P(-5, 10, 0.5f));
  const KtTriangle small = CornersTriangle(P(0.2f, 0.2f, 0.5f), P(0.6f, 0.2f, 0.5f), P(0.2f, 0.6f, 0.5f));
  const KtTriangle beside = CornersTriangle(P(2, 0.5f, 0.5f), P(3, 0.5f, 0.5f), P(2, 1.5f, 0.5f));
  // Edge 0 lies in the top face; the other two leave the box at once.
  const KtTriangle along = CornersTriangle(P(0.2f, 0.3f, 1), P(0.8f, 0.3f, 1), P(0.5f, 0.7f, 2));
  const Case cases[] = {
      // Corner 4 is the first of the top corners, which tie.
      {"all corners over", over, 0, 0, P(0, 0, 2), P(0, 0, 1)},
      {"lowered through the box", lowered, 0, 1, P(0.5f, 0.5f, 0.5f), P(0.5f, 0.5f, 0.5f)},
      {"lowered, skipped", lowered, 1, 0, P(0, 0, 0.5f), P(0, 0, 0)},
      {"small inside", small, 0, 1, P(0.2f + 0.4f * third, 0.2f + 0.4f * third, 0.5f),
       P(0.2f + 0.4f * third, 0.2f + 0.4f * third, 0.5f)},
      // Corner 0 clamps to itself; the slab test ends the search.
      {"small inside, skipped", small, 1, 0, P(0.2f, 0.2f, 0.5f), P(0.2f, 0.2f, 0.5f)},
      {"beside", beside, 0, 0, P(2, 0.5f, 0.5f), P(1, 0.5f, 0.5f)},
      {"edge along a face", along, 0, 1, P(0.5f, 0.3f, 1), P(0.5f, 0.3f, 1)},
      // The triangle's edge passes nearest the box's corner (1, 1, 1).
      {"edge past a corner", CornersTriangle(P(3, 0, 2), P(0, 3, 2), P(3, 3, 5)), 0, 0, P(1.5f, 1.5f, 2), P(1, 1, 1)},
      // Triangle edge 0 passes skew to the box's x edge at y = 0, z = 1.
      {"skew edges", CornersTriangle(P(0.5f, -1, 1), P(0.5f, 1, 3), P(0.5f, -3, 4)), 0, 0, P(0.5f, -0.5f, 1.5f),
       P(0.5f, 0, 1)},
  };
  for (const Case& k : cases) {
    KtVector a{7, 7, 7, 7}, b{7, 7, 7, 7};
    EXPECT_EQ(TriangleAabbClosestPoints(k.triangle, kUnit, &a, &b, k.skip_overlap), k.result) << k.what;
    ExpectTriangleBoxPoint(a, k.on_triangle, std::string(k.what) + ": on the triangle");
    ExpectTriangleBoxPoint(b, k.on_box, std::string(k.what) + ": on the box");
  }
  // A triangle corner output keeps its own w.
  const KtTriangle marked{KtVector{2, 0.5f, 0.5f, 3}, P(3, 0.5f, 0.5f), P(2, 1.5f, 0.5f), beside.normal};
  KtVector a, b;
  EXPECT_EQ(TriangleAabbClosestPoints(marked, kUnit, &a, &b, 0), 0);
  EXPECT_EQ(a.w, 3.0f);
  EXPECT_EQ(b.w, 1.0f);
}

TEST(TriangleBoxClosestPoints, ZeroLengthEdgeGivesTheNearestPair) {
  // Corners 0 and 1 coincide: the edge between them has no interior, and the
  // pair comes from its corners and the other edges.
  KtTriangle t{P(2, 0.5f, 0.5f), P(2, 0.5f, 0.5f), P(3, 1.5f, 0.5f), V(0, 0, 1)};
  KtVector a, b;
  EXPECT_EQ(TriangleAabbClosestPoints(t, kUnit, &a, &b, 0), 0);
  ExpectTriangleBoxPoint(a, P(2, 0.5f, 0.5f), "on the triangle");
  ExpectTriangleBoxPoint(b, P(1, 0.5f, 0.5f), "on the box");
  t = KtTriangle{P(3, 0.5f, 2), P(-1, 0.5f, 2), P(-1, 0.5f, 2), V(0, 1, 0)};
  EXPECT_EQ(TriangleAabbClosestPoints(t, kUnit, &a, &b, 1), 0);
  EXPECT_FLOAT_EQ(a.z, 2.0f);
  EXPECT_FLOAT_EQ(b.z, 1.0f);
  EXPECT_GE(a.x, 0.0f);
  EXPECT_LE(a.x, 1.0f);
}

TEST(TriangleBoxClosestPoints, NanInputStillWritesAPairOfTheShapes) {
  const float nan = std::nanf("");
  // Every candidate's distance is NaN: the first, corner 0 clamped into the
  // box, stays.
  const KtTriangle t{P(nan, 0.5f, 0.5f), P(nan, 0.5f, 0.5f), P(nan, 1.5f, 0.5f), V(0, 0, 1)};
  KtVector a{7, 7, 7, 7}, b{7, 7, 7, 7};
  EXPECT_EQ(TriangleAabbClosestPoints(t, kUnit, &a, &b, 1), 0);
  EXPECT_TRUE(std::isnan(a.x));
  EXPECT_EQ(a.w, 1.0f);
  EXPECT_EQ(b.y, 0.5f);
  EXPECT_EQ(b.w, 1.0f);
}

TEST(TriangleBoxClosestPoints, OrientedBoxAndThickTriangle) {
  // The unit cube turned 45 degrees about z: its edge (sqrt 2, 0, z) faces the
  // triangle's corner 0.
  const float c = std::sqrt(0.5f);
  const KtObb turned{P(1, 1, 1), {V(c, c, 0), V(-c, c, 0), V(0, 0, 1)}, P(0, 0, 0)};
  KtVector a, b;
  EXPECT_EQ(TriangleObbClosestPoints(CornersTriangle(P(2, 0, 0.25f), P(3, 1, 0.25f), P(3, -1, 0.25f)), turned, &a, &b, 1), 0);
  ExpectTriangleBoxPoint(a, P(2, 0, 0.25f), "on the triangle");
  ExpectTriangleBoxPoint(b, P(std::sqrt(2.0f), 0, 0.25f), "on the turned box");
  EXPECT_EQ(TriangleObbClosestPoints(CornersTriangle(P(0, 0, -3), P(3, 0, 3), P(-3, 0, 3)), turned, &a, &b, 0), 1);
  ExpectTriangleBoxPoint(b, a, "crossing: one point");
  EXPECT_NEAR(a.y, 0.0f, 1e-6f);

  const KtTriangle beside = CornersTriangle(P(2, 0.5f, 0.5f), P(3, 0.5f, 0.5f), P(2, 1.5f, 0.5f));
  auto thick = [&](float r) {
    return KtThickTriangle{beside.corner0, beside.corner1, beside.corner2, beside.normal, r};
  };
  EXPECT_EQ(AabbThickTriangleClosestPoints(kUnit, thick(0.5f), &a, &b, 0), 0);
  ExpectTriangleBoxPoint(a, P(1, 0.5f, 0.5f), "thin: box");
  ExpectTriangleBoxPoint(b, P(1.5f, 0.5f, 0.5f), "thin: surface");
  EXPECT_EQ(AabbThickTriangleClosestPoints(kUnit, thick(1.5f), &a, &b, 0), 1);
  ExpectTriangleBoxPoint(b, P(1, 0.5f, 0.5f), "thick: the box's point");
  EXPECT_EQ(AabbThickTriangleClosestPoints(kUnit, thick(1.5f), &a, &b, 1), 0);
  ExpectTriangleBoxPoint(b, P(0.5f, 0.5f, 0.5f), "thick, skipped: surface");
}

TEST(TriangleBoxClosestPoints, RandomTrianglesAgainstTheBoxDistance) {
  std::mt19937 rng(8414);
  std::uniform_real_distribution<float> pick(-2.5f, 2.5f);
  const KtAabb box{P(-1, -0.5f, -0.75f), P(1, 0.5f, 0.75f)};
  const D3 lo = Of(box.minimum), hi = Of(box.maximum);
  int apart = 0, crossing = 0;
  for (int n = 0; n < 400; ++n) {
    KtTriangle t;
    if (MakeTriangle(&t, P(pick(rng), pick(rng), pick(rng)), P(pick(rng), pick(rng), pick(rng)),
                     P(pick(rng), pick(rng), pick(rng))) == 0) {
      continue;
    }
    const D3 k[3] = {Of(t.corner0), Of(t.corner1), Of(t.corner2)};
    const float distance = AabbTriangleDistanceSq(box, t);
    for (int32_t skip = 0; skip < 2; ++skip) {
      KtVector a, b;
      const int32_t r = TriangleAabbClosestPoints(t, box, &a, &b, skip);
      EXPECT_NEAR(PointTriangleSq(k[0], k[1], k[2], Of(a)), 0, 1e-9) << n << ": on the triangle";
      EXPECT_NEAR(PointBoxSq(lo, hi, Of(b)), 0, 1e-10) << n << ": in the box";
      if (r == 1) {
        // The mean of points shared by two convex shapes is shared too.
        ++crossing;
        EXPECT_EQ(skip, 0) << n;
        EXPECT_EQ(distance, 0.0f) << n;
        continue;
      }
      if (distance < 1e-6f) continue;  // touching, or overlapping with the stage skipped
      if (skip == 0) ++apart;
      const D3 g = Of(a) - Of(b);
      EXPECT_NEAR(Dot(g, g), distance, 1e-4 + 1e-4 * distance) << n;
    }
  }
  EXPECT_GT(apart, 50);
  EXPECT_GT(crossing, 50);
}

TEST(TriangleBoxClosestPoints, RandomOrientedBoxesMatchTheBoxInItsFrame) {
  std::mt19937 rng(8415);
  std::uniform_real_distribution<float> pick(-2.0f, 2.0f);
  int apart = 0;
  for (int n = 0; n < 200; ++n) {
    KtVector x = V(pick(rng), pick(rng), pick(rng)), y = V(pick(rng), pick(rng), pick(rng));
    if (!Vec3Normalize(&x, &x)) continue;
    KtVector z = V(x.y * y.z - x.z * y.y, x.z * y.x - x.x * y.z, x.x * y.y - x.y * y.x);
    if (!Vec3Normalize(&z, &z)) continue;
    y = V(z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x);
    const KtObb box{P(0.8f, 0.4f, 0.6f), {x, y, z}, P(pick(rng) * 0.25f, pick(rng) * 0.25f, pick(rng) * 0.25f)};
    KtTriangle t;
    if (MakeTriangle(&t, P(pick(rng), pick(rng), pick(rng)), P(pick(rng), pick(rng), pick(rng)),
                     P(pick(rng), pick(rng), pick(rng))) == 0) {
      continue;
    }
    KtTriangle local;
    TriangleToLocal(&local, AsTransform(box), t);
    const KtAabb aabb{KtVector{-0.8f, -0.4f, -0.6f, 1}, KtVector{0.8f, 0.4f, 0.6f, 1}};
    const float distance = AabbTriangleDistanceSq(aabb, local);
    KtVector a, b;
    const int32_t r = TriangleObbClosestPoints(t, box, &a, &b, 0);
    if (distance > 1e-6f) EXPECT_EQ(r, 0) << n;
    EXPECT_EQ(a.w, 1.0f) << n;
    EXPECT_EQ(b.w, 1.0f) << n;
    if (r == 1 || distance < 1e-6f) continue;
    ++apart;
    const D3 g = Of(a) - Of(b);
    EXPECT_NEAR(Dot(g, g), distance, 2e-4 + 2e-4 * distance) << n;
    EXPECT_NEAR(PointTriangleSq(Of(t.corner0), Of(t.corner1), Of(t.corner2), Of(a)), 0, 1e-8) << n;
  }
  EXPECT_GT(apart, 50);
}

}  // namespace triangle_box_closest_points_test_cases
