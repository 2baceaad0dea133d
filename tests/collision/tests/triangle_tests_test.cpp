// Triangle pair closest points and the triangle intersection tests: tables of
// the Parts' triangle pairs (crossing, parallel, skew edges, a corner on the
// plane, the corner-over-face margin), segments through corners, edges and
// planes, boxes touched by a corner or cut by a plane; random triangle pairs
// and boxes against exact distances.
#include "collision/tests/triangle_tests.h"

#include <gtest/gtest.h>

#include <random>

#include "collision/tests/box_disc_distances.h"
#include "collision/tests/pair_frames.h"
#include "collision/tests/triangle_closest_points.h"
#include "collision/tests/triangle_distances.h"
#include "collision_points.h"
#include "exact_distances.h"

namespace triangle_tests_test_cases {

using collision_points::P;
using collision_points::V;
using namespace exact_distances;

KtTriangle Tri(const KtVector& a, const KtVector& b, const KtVector& c) {
  KtTriangle t;
  MakeTriangle(&t, a, b, c);
  return t;
}

KtVector Add3(const KtVector& a, const KtVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }
KtVector Sub3(const KtVector& a, const KtVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }

void ExpectNearPoint(const KtVector& got, const KtVector& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 2e-6f) << what;
  EXPECT_NEAR(got.y, want.y, 2e-6f) << what;
  EXPECT_NEAR(got.z, want.z, 2e-6f) << what;
}

TEST(TrianglePairClosestPoints, PairsTable) {
  struct Case {
    const char* what;
    KtTriangle a, b;
    int32_t skip_overlap, result;
    KtVector on_a, on_b;
  };
  const KtTriangle base = Tri(P(0, 0, 0), P(2, 0, 0), P(0, 2, 0));
  const KtTriangle piercing = Tri(P(0.5f, 0.5f, -1), P(0.5f, 0.5f, 1), P(1.5f, 0.5f, 0.2f));
  const KtTriangle unit = Tri(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0));
  const KtTriangle raised = Tri(P(0, 0, 1), P(1, 0, 1), P(0, 1, 1));
  // Edge 0 of a runs along x at y = -1, z = 1; b's edge 1 runs along y at x = 0.5 below: skew, interiors nearest.
  const KtTriangle skew_a = Tri(P(0, -1, 1), P(1, -1, 1), P(0.5f, -3, 4));
  const KtTriangle skew_b = Tri(P(0.5f, 3, -3), P(0.5f, -2, 0), P(0.5f, 0, 0));
  const KtTriangle resting = Tri(P(0.2f, 0.2f, 0), P(0.3f, 0.2f, 1), P(0.2f, 0.3f, 1));
  const Case cases[] = {
      {"crossing: the mean of the two crossing points", base, piercing, 0, 1, P(0.9166667f, 0.5f, 0),
       P(0.9166667f, 0.5f, 0)},
      {"crossing skipped: a corner over the face", base, piercing, 1, 0, P(1.5f, 0.5f, 0), P(1.5f, 0.5f, 0.2f)},
      {"parallel copy: corner 0, ended by the all-over rule", unit, raised, 0, 0, P(0, 0, 0), P(0, 0, 1)},
      {"skew edges: two interior points", skew_a, skew_b, 0, 0, P(0.5f, -1, 1), P(0.5f, -1, 0)},
      {"a corner on the plane inside: distance 0, no crossing", unit, resting, 0, 0, P(0.2f, 0.2f, 0),
       P(0.2f, 0.2f, 0)},
  };
  for (const Case& k : cases) {
    KtVector a{}, b{};
    EXPECT_EQ(TriangleTriangleClosestPoints(k.a, k.b, &a, &b, k.skip_overlap), k.result) << k.what;
    ExpectNearPoint(a, k.on_a, k.what);
    ExpectNearPoint(b, k.on_b, k.what);
  }
}

TEST(TrianglePairClosestPoints, CornerOverFaceMargin) {
  const KtTriangle b = Tri(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0));
  const KtTriangle within = Tri(P(0.5f, -0.000005f, 1), P(0.6f, -1, 5), P(0.4f, -1, 5));
  KtVector on_a, on_b;
  EXPECT_EQ(TriangleTriangleClosestPoints(within, b, &on_a, &on_b, 0), 0);
  ExpectNearPoint(on_b, P(0.5f, -0.000005f, 0), "within 2^-16 of the edge: over the face");
  const KtTriangle beyond = Tri(P(0.5f, -0.0001f, 1), P(0.6f, -1, 5), P(0.4f, -1, 5));
  EXPECT_EQ(TriangleTriangleClosestPoints(beyond, b, &on_a, &on_b, 0), 0);
  ExpectNearPoint(on_b, P(0.5f, 0, 0), "beyond the margin: on edge 0");
}

TEST(TrianglePairClosestPoints, ThickTriangleRadiusRule) {
  const KtTriangle t = Tri(P(0, 0, 0), P(2, 0, 0), P(0, 2, 0));
  const KtThickTriangle far{P(0, 0, 3), P(2, 0, 3), P(0, 2, 3), V(0, 0, 1), 1};
  KtVector on_t, on_k;
  EXPECT_EQ(TriangleThickTriangleClosestPoints(t, far, &on_t, &on_k), 0);
  EXPECT_NEAR(on_t.z, 0, 1e-6f);
  EXPECT_NEAR(on_k.z, 2, 1e-6f) << "the core's point moved by the radius toward the triangle";
  const KtThickTriangle near_thick{P(0, 0, 0.5f), P(2, 0, 0.5f), P(0, 2, 0.5f), V(0, 0, 1), 1};
  EXPECT_EQ(TriangleThickTriangleClosestPoints(t, near_thick, &on_t, &on_k), 1);
  EXPECT_EQ(on_k.z, on_t.z) << "reaching inside: the triangle's point";
  const KtThickTriangle touching{P(0, 0, 1), P(2, 0, 1), P(0, 2, 1), V(0, 0, 1), 1};
  EXPECT_EQ(TriangleThickTriangleClosestPoints(t, touching, &on_t, &on_k), 0) << "at the radius exactly: strict";
}

// An edge of `from` crosses the plane of `to` well away from its ends, at a
// point well inside `to` (barycentric weights above 0.01).
bool Pierces(const D3* from, const D3* to) {
  const D3 e1 = to[1] - to[0], e2 = to[2] - to[0];
  const D3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
  for (int i = 0; i < 3; ++i) {
    const D3& p = from[i];
    const D3& q = from[(i + 1) % 3];
    const double hp = Dot(n, p - to[0]), hq = Dot(n, q - to[0]);
    if (!(hp * hq < 0)) continue;
    const double f = hp / (hp - hq);
    if (f < 0.01 || f > 0.99) continue;
    const D3 x = p + (q - p) * f;
    // Barycentric weights of x in `to`.
    const D3 r = x - to[0];
    const double d00 = Dot(e1, e1), d01 = Dot(e1, e2), d11 = Dot(e2, e2), d20 = Dot(r, e1), d21 = Dot(r, e2);
    const double den = d00 * d11 - d01 * d01;
    const double v = (d11 * d20 - d01 * d21) / den, w = (d00 * d21 - d01 * d20) / den;
    if (v > 0.01 && w > 0.01 && 1 - v - w > 0.01) return true;
  }
  return false;
}

TEST(TrianglePairClosestPoints, RandomPairsAgainstExact) {
  std::mt19937 rng(1183);
  std::uniform_real_distribution<float> pick(-2.0f, 2.0f);
  auto point = [&] { return P(pick(rng), pick(rng), pick(rng)); };
  int measured = 0, pierced = 0;
  for (int n = 0; n < 300; ++n) {
    KtTriangle a, b;
    if (MakeTriangle(&a, point(), point(), point()) == 0) continue;
    const KtVector shift = V(pick(rng), pick(rng), pick(rng));
    if (MakeTriangle(&b, Add3(point(), shift), Add3(point(), shift), Add3(point(), shift)) == 0) continue;
    const D3 ka[3] = {Of(a.corner0), Of(a.corner1), Of(a.corner2)};
    const D3 kb[3] = {Of(b.corner0), Of(b.corner1), Of(b.corner2)};
    // Apart, the nearest pair lies on an edge of one of them.
    double want = 1e30;
    for (int i = 0; i < 3; ++i) {
      want = std::min(
          want, MinAlong(ka[i], ka[(i + 1) % 3], [&](const D3& p) { return PointTriangleSq(kb[0], kb[1], kb[2], p); }));
      want = std::min(
          want, MinAlong(kb[i], kb[(i + 1) % 3], [&](const D3& p) { return PointTriangleSq(ka[0], ka[1], ka[2], p); }));
    }
    KtVector on_a, on_b;
    const int32_t crossing = TriangleTriangleClosestPoints(a, b, &on_a, &on_b, 0);
    const int32_t overlap = TriangleTriangleOverlap(a, b);
    if (want < 1e-6) {
      // Touching or crossing: the strict rules decide near 0; an edge that
      // clearly pierces the other's interior is a crossing for both tests.
      if (Pierces(ka, kb) || Pierces(kb, ka)) {
        ++pierced;
        EXPECT_EQ(crossing, 1) << n;
        EXPECT_EQ(overlap, 1) << n;
        EXPECT_EQ(TriangleTriangleDistanceSq(a, b), 0.0f) << n;
      }
      continue;
    }
    ++measured;
    EXPECT_EQ(crossing, 0) << n;
    EXPECT_EQ(overlap, 0) << n;
    const KtVector d = Sub3(on_a, on_b);
    EXPECT_NEAR(d.x * d.x + d.y * d.y + d.z * d.z, want, 1e-4 + 1e-4 * want) << n;
    EXPECT_NEAR(PointTriangleSq(ka[0], ka[1], ka[2], Of(on_a)), 0, 1e-8) << n << ": on a";
    EXPECT_NEAR(PointTriangleSq(kb[0], kb[1], kb[2], Of(on_b)), 0, 1e-8) << n << ": on b";
    EXPECT_NEAR(TriangleTriangleDistanceSq(a, b), want, 1e-4 + 1e-4 * want) << n;
  }
  EXPECT_GT(measured, 100);
  EXPECT_GT(pierced, 20);
}

TEST(TriangleIntersection, SegmentTable) {
  const KtTriangle t = Tri(P(0, 0, 0), P(4, 0, 0), P(0, 4, 0));
  struct Case {
    const char* what;
    KtSegment s;
    int32_t expect;
  };
  const Case cases[] = {
      {"through the middle", {P(1, 1, -1), P(1, 1, 1)}, 1},
      {"through a corner", {P(0, 0, -1), P(0, 0, 1)}, 0},
      {"through an edge", {P(2, 0, -1), P(2, 0, 1)}, 0},
      {"moved inward from the edge", {P(2, 0.01f, -1), P(2, 0.01f, 1)}, 1},
      {"ends on the plane inside", {P(1, 1, 0), P(1, 1, 3)}, 1},
      {"stops short of the plane", {P(1, 1, 0.5f), P(1, 1, 3)}, 0},
      {"beside", {P(5, 5, -1), P(5, 5, 1)}, 0},
      {"in the plane across an edge", {P(-1, 1, 0), P(1, 1, 0)}, 1},
      {"in the plane, outside", {P(-1, 1, 0), P(-1, 3, 0)}, 0},
      {"in the plane, touching a corner", {P(-1, 0, 0), P(0, 0, 0)}, 1},
      {"parallel, above the middle", {P(-1, 1, 5), P(3, 1, 5)}, 0},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(SegmentTriangleOverlap(k.s, t), k.expect) << k.what;
    EXPECT_EQ(SegmentTriangleOverlap({k.s.point1, k.s.point0}, t), k.expect) << k.what << ", reversed";
  }
  KtTriangle sliver;
  MakeTriangle(&sliver, P(0, 0, 0), P(1, 1, 0), P(2, 2, 0));
  EXPECT_EQ(SegmentTriangleOverlap({P(5, -3, 7), P(6, -3, 9)}, sliver), 0) << "a degenerate triangle far away";
  EXPECT_EQ(RayTriangleOverlap(t, {P(1, 1, -100), V(0, 0, 1)}), 1) << "a ray reaching far";
  EXPECT_EQ(RayTriangleOverlap(t, {P(1, 1, 5), V(0, 0, 1)}), 0) << "pointing away";
}

TEST(TriangleIntersection, RandomSegmentsAgainstExact) {
  std::mt19937 rng(4883);
  std::uniform_real_distribution<float> pick(-2.0f, 2.0f);
  auto point = [&] { return P(pick(rng), pick(rng), pick(rng)); };
  int hits = 0, misses = 0;
  for (int n = 0; n < 400; ++n) {
    KtTriangle t;
    if (MakeTriangle(&t, point(), point(), point()) == 0) continue;
    const KtSegment s{point(), point()};
    const D3 k[3] = {Of(t.corner0), Of(t.corner1), Of(t.corner2)};
    const D3 segment[3] = {Of(s.point0), Of(s.point1), Of(s.point1)};
    const double apart =
        MinAlong(segment[0], segment[1], [&](const D3& p) { return PointTriangleSq(k[0], k[1], k[2], p); });
    if (apart > 1e-6) {
      ++misses;
      EXPECT_EQ(SegmentTriangleOverlap(s, t), 0) << n;
    } else if (Pierces(segment, k)) {
      ++hits;
      EXPECT_EQ(SegmentTriangleOverlap(s, t), 1) << n;
    }
  }
  EXPECT_GT(hits, 20);
  EXPECT_GT(misses, 100);
}

TEST(TriangleIntersection, TrianglePairsTable) {
  const KtTriangle t = Tri(P(0, 0, 0), P(2, 0, 0), P(0, 2, 0));
  struct Case {
    const char* what;
    KtTriangle other;
    int32_t expect;
  };
  const Case cases[] = {
      {"crossing through the interiors", Tri(P(0.5f, 0.5f, -1), P(0.5f, 0.5f, 1), P(1.5f, 0.5f, 0.2f)), 1},
      {"coplanar, overlapping", Tri(P(0.5f, 0.5f, 0), P(3, 0.5f, 0), P(0.5f, 3, 0)), 1},
      {"coplanar, sharing an edge", Tri(P(2, 0, 0), P(0, 2, 0), P(2, 2, 0)), 1},
      {"coplanar, wound the other way", Tri(P(0.5f, 0.5f, 0), P(0.5f, 3, 0), P(3, 0.5f, 0)), 1},
      {"coplanar, apart", Tri(P(3, 3, 0), P(5, 3, 0), P(3, 5, 0)), 0},
      {"parallel, 0.001 apart", Tri(P(0, 0, 0.001f), P(2, 0, 0.001f), P(0, 2, 0.001f)), 0},
      {"crossing the plane beside it", Tri(P(3, 3, -1), P(3, 3, 1), P(4, 3, 0)), 0},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(TriangleTriangleOverlap(t, k.other), k.expect) << k.what;
    EXPECT_EQ(TriangleTriangleOverlap(k.other, t), k.expect) << k.what << ", swapped";
  }
}

TEST(TriangleIntersection, BoxesTable) {
  const KtAabb box{P(-1, -1, -1), P(1, 1, 1)};
  struct Case {
    const char* what;
    KtTriangle t;
    int32_t expect;
  };
  const Case cases[] = {
      {"a corner touching the top face", Tri(P(0, 0, 1), P(3, 0, 4), P(0, 3, 4)), 1},
      {"just above the top face", Tri(P(0, 0, 1.001f), P(3, 0, 4), P(0, 3, 4)), 0},
      {"large, its plane through the box", Tri(P(-10, -10, 0.5f), P(10, -10, 0.5f), P(0, 10, 0.5f)), 1},
      {"inside", Tri(P(-0.5f, -0.5f, 0), P(0.5f, -0.5f, 0), P(0, 0.5f, 0)), 1},
      {"beside an edge, only a cross axis separates", Tri(P(2.5f, 0, 0), P(0, 2.5f, 0), P(2.5f, 2.5f, 0)), 0},
      {"its plane passes beside a corner", Tri(P(3.5f, 0, 0), P(0, 3.5f, 0), P(0, 0, 3.5f)), 0},
      {"its plane cuts a corner off", Tri(P(2.5f, 0, 0), P(0, 2.5f, 0), P(0, 0, 2.5f)), 1},
  };
  for (const Case& k : cases) EXPECT_EQ(AabbTriangleOverlap(box, k.t), k.expect) << k.what;
  // The oriented form: the box turned 45 degrees about z reaches sqrt(2) along x.
  const float c = 0.70710678f;
  const KtObb turned{P(1, 1, 1), {V(c, c, 0), V(-c, c, 0), V(0, 0, 1)}, P(0, 0, 0)};
  EXPECT_EQ(TriangleObbOverlap(Tri(P(1.3f, -1, -1), P(1.3f, 1, -1), P(1.3f, 0, 1)), turned), 1);
  EXPECT_EQ(TriangleObbOverlap(Tri(P(1.5f, -1, -1), P(1.5f, 1, -1), P(1.5f, 0, 1)), turned), 0);
}

TEST(TriangleIntersection, RandomBoxTrianglesAgainstExact) {
  std::mt19937 rng(2883);
  std::uniform_real_distribution<float> pick(-2.5f, 2.5f);
  const KtAabb box{P(-1, -0.5f, -0.75f), P(1, 0.5f, 0.75f)};
  const D3 lo = Of(box.minimum), hi = Of(box.maximum);
  int apart = 0, overlapping = 0;
  for (int n = 0; n < 400; ++n) {
    KtTriangle t;
    if (MakeTriangle(&t, P(pick(rng), pick(rng), pick(rng)), P(pick(rng), pick(rng), pick(rng)),
                     P(pick(rng), pick(rng), pick(rng))) == 0) {
      continue;
    }
    const D3 k[3] = {Of(t.corner0), Of(t.corner1), Of(t.corner2)};
    // Apart, the nearest pair lies on an edge of the triangle or of the box.
    double want = 1e30;
    for (int i = 0; i < 3; ++i) {
      want = std::min(want, MinAlong(k[i], k[(i + 1) % 3], [&](const D3& p) { return PointBoxSq(lo, hi, p); }));
    }
    for (int axis = 0; axis < 3; ++axis) {
      for (int i = 0; i < 8; ++i) {
        if (i & (1 << axis)) continue;
        const int j = i | (1 << axis);
        const D3 e0{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        const D3 e1{(j & 1) ? hi.x : lo.x, (j & 2) ? hi.y : lo.y, (j & 4) ? hi.z : lo.z};
        want = std::min(want, MinAlong(e0, e1, [&](const D3& p) { return PointTriangleSq(k[0], k[1], k[2], p); }));
      }
    }
    const int32_t overlap = AabbTriangleOverlap(box, t);
    const float distance = AabbTriangleDistanceSq(box, t);
    if (want < 1e-6) {
      ++overlapping;
      if (want == 0.0) {
        EXPECT_EQ(overlap, 1) << n;
        EXPECT_EQ(distance, 0.0f) << n;
      }
      continue;
    }
    ++apart;
    EXPECT_EQ(overlap, 0) << n;
    EXPECT_NEAR(distance, want, 1e-4 + 1e-4 * want) << n;
  }
  EXPECT_GT(apart, 50);
  EXPECT_GT(overlapping, 50);
}

}  // namespace triangle_tests_test_cases
