// Radius overlap tests against triangles, thick triangles, capsules and
// segments: a table of the touching rules (strict or not, per test), crossing
// triangles with radius 0, rays as their long segments far from the origin;
// random shapes against exact distances.
#include "collision/tests/radius_tests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "collision/tests/pair_frames.h"
#include "collision_points.h"
#include "exact_distances.h"

namespace radius_tests_test_cases {

using collision_points::P;
using collision_points::V;
using namespace exact_distances;

KtTriangle TriangleOf(const KtVector& a, const KtVector& b, const KtVector& c) {
  KtTriangle t;
  MakeTriangle(&t, a, b, c);
  return t;
}

KtThickTriangle Thick(const KtTriangle& t, float radius) {
  return KtThickTriangle{t.corner0, t.corner1, t.corner2, t.normal, radius};
}

// The unit right triangle in the plane z = 0.
const KtTriangle kFloor = TriangleOf(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0));

TEST(RadiusOverlap, TrianglesAndThickTrianglesByTheirTouchingRules) {
  struct Case {
    const char* what;
    int32_t got;
    int32_t expect;
  };
  const KtThickTriangle thick = Thick(kFloor, 0.5f);
  const KtThickTriangle thin = Thick(kFloor, 0.0f);
  // A vertical triangle through the floor's face, and one standing 1 above it.
  const KtTriangle upright = TriangleOf(P(0.25f, 0.25f, -0.5f), P(0.25f, 0.25f, 0.5f), P(0.25f, 0.0f, 0.5f));
  const KtTriangle above = TriangleOf(P(0.25f, 0.25f, 1), P(0.25f, 0.25f, 2), P(0.25f, 0.0f, 2));
  const KtObb turned{
      P(0.5f, 0.5f, 0.5f), {V(0.70710678f, 0.70710678f, 0), V(-0.70710678f, 0.70710678f, 0), V(0, 0, 1)}, P(-2, -2, 0)};
  const Case cases[] = {
      // Sphere against a bare triangle: strict.
      {"sphere touching the face", SphereTriangleOverlap(KtSphere{P(0.25f, 0.25f, 1), 1}, kFloor), 0},
      {"sphere into the face", SphereTriangleOverlap(KtSphere{P(0.25f, 0.25f, 0.99f), 1}, kFloor), 1},
      {"sphere over the edge's outside", SphereTriangleOverlap(KtSphere{P(0.5f, -0.6f, 0), 0.5f}, kFloor), 0},
      {"sphere beyond the hypotenuse", SphereTriangleOverlap(KtSphere{P(1, 1, 0), 0.7f}, kFloor), 0},
      {"sphere reaching the hypotenuse", SphereTriangleOverlap(KtSphere{P(1, 1, 0), 0.71f}, kFloor), 1},
      // Sphere against a thick triangle: both radii, touching counts.
      {"sphere touching the thick face", SphereThickTriangleOverlap(KtSphere{P(0.25f, 0.25f, 1.5f), 1}, thick), 1},
      {"sphere off the thick face", SphereThickTriangleOverlap(KtSphere{P(0.25f, 0.25f, 1.51f), 1}, thick), 0},
      // Points: strict.
      {"point on the thick surface", PointThickTriangleOverlap(P(0.25f, 0.25f, 0.5f), thick), 0},
      {"point inside the thick triangle", PointThickTriangleOverlap(P(0.25f, 0.25f, -0.49f), thick), 1},
      {"point on a radius-0 triangle", PointThickTriangleOverlap(P(0.25f, 0.25f, 0), thin), 0},
      {"point on the capsule", PointCapsuleOverlap(P(1, 0.5f, 0), KtCapsule{P(0, 0, 0), P(2, 0, 0), 0.5f}), 0},
      {"point in the capsule's cap", PointCapsuleOverlap(P(2.4f, 0, 0), KtCapsule{P(0, 0, 0), P(2, 0, 0), 0.5f}), 1},
      // Spheres against capsules (touching counts) and segments (strict).
      {"sphere touching the capsule",
       SphereCapsuleOverlap(KtSphere{P(1, 1.5f, 0), 1}, KtCapsule{P(0, 0, 0), P(2, 0, 0), 0.5f}), 1},
      {"sphere off the capsule",
       SphereCapsuleOverlap(KtSphere{P(1, 1.51f, 0), 1}, KtCapsule{P(0, 0, 0), P(2, 0, 0), 0.5f}), 0},
      {"sphere touching the segment", SphereSegmentOverlap(KtSphere{P(1, 1, 0), 1}, KtSegment{P(0, 0, 0), P(2, 0, 0)}),
       0},
      {"sphere past the segment's end",
       SphereSegmentOverlap(KtSphere{P(2.9f, 0, 0), 1}, KtSegment{P(0, 0, 0), P(2, 0, 0)}), 1},
      // Capsules against triangles: touching counts on a bare one, not on a thick one.
      {"capsule touching the face", CapsuleTriangleOverlap(KtCapsule{P(0, 0, 1), P(1, 1, 1), 1}, kFloor), 1},
      {"capsule off the face", CapsuleTriangleOverlap(KtCapsule{P(0, 0, 1.01f), P(1, 1, 1.01f), 1}, kFloor), 0},
      {"capsule of radius 0 through the face",
       CapsuleTriangleOverlap(KtCapsule{P(0.2f, 0.2f, -1), P(0.2f, 0.2f, 1), 0}, kFloor), 1},
      {"capsule touching the thick face",
       CapsuleThickTriangleOverlap(KtCapsule{P(0, 0, 1.5f), P(1, 1, 1.5f), 1}, thick), 0},
      {"capsule into the thick face", CapsuleThickTriangleOverlap(KtCapsule{P(0, 0, 1.49f), P(1, 1, 1.49f), 1}, thick),
       1},
      // Segments and rays against thick triangles: touching counts.
      {"segment touching the thick face", SegmentThickTriangleOverlap(KtSegment{P(0, 0, 0.5f), P(1, 1, 0.5f)}, thick),
       1},
      {"segment off the thick face", SegmentThickTriangleOverlap(KtSegment{P(0, 0, 0.51f), P(1, 1, 0.51f)}, thick), 0},
      {"segment through a radius-0 triangle",
       SegmentThickTriangleOverlap(KtSegment{P(0.2f, 0.2f, 1), P(0.2f, 0.2f, -1)}, thin), 1},
      {"ray down onto the thick triangle", RayThickTriangleOverlap(KtRay{P(0.2f, 0.2f, 50), V(0, 0, -1)}, thick), 1},
      {"ray up away from it", RayThickTriangleOverlap(KtRay{P(0.2f, 0.2f, 50), V(0, 0, 1)}, thick), 0},
      {"ray far from the frame's origin",
       RayThickTriangleOverlap(KtRay{P(500.2f, 0.2f, 50), V(0, 0, -1)},
                               Thick(TriangleOf(P(500, 0, 0), P(501, 0, 0), P(500, 1, 0)), 0.1f)),
       1},
      // Boxes: strict.
      {"box touching the thick triangle", ThickTriangleAabbOverlap(KtAabb{P(0, 0, 0.5f), P(1, 1, 2)}, thick), 0},
      {"box into the thick triangle", ThickTriangleAabbOverlap(KtAabb{P(0, 0, 0.49f), P(1, 1, 2)}, thick), 1},
      {"box around a radius-0 triangle", ThickTriangleAabbOverlap(KtAabb{P(-1, -1, -1), P(2, 2, 1)}, thin), 0},
      // The turned box shows a face to the triangle's corner 0 along the
      // diagonal, 2*sqrt(2) - 0.5 = 2.3284 away; the aligned box in its place
      // shows a corner, 1.5*sqrt(2) = 2.1213 away.
      {"turned box short of the radius", ThickTriangleObbOverlap(turned, Thick(kFloor, 2.32f)), 0},
      {"turned box within the radius", ThickTriangleObbOverlap(turned, Thick(kFloor, 2.34f)), 1},
      {"aligned box short of the radius",
       ThickTriangleAabbOverlap(KtAabb{P(-2.5f, -2.5f, -0.5f), P(-1.5f, -1.5f, 0.5f)}, Thick(kFloor, 2.12f)), 0},
      {"aligned box within the radius",
       ThickTriangleAabbOverlap(KtAabb{P(-2.5f, -2.5f, -0.5f), P(-1.5f, -1.5f, 0.5f)}, Thick(kFloor, 2.13f)), 1},
      // Triangle pairs: crossing always overlaps; apart, touching counts.
      {"crossing triangles, radius 0", TriangleThickTriangleOverlap(upright, thin), 1},
      {"crossing thick triangles, radii 0", ThickTriangleThickTriangleOverlap(Thick(upright, 0), thin), 1},
      {"triangle touching the thick one", TriangleThickTriangleOverlap(above, Thick(kFloor, 1)), 1},
      {"triangle off the thick one", TriangleThickTriangleOverlap(above, Thick(kFloor, 0.99f)), 0},
      {"thick pair touching", ThickTriangleThickTriangleOverlap(Thick(above, 0.25f), Thick(kFloor, 0.75f)), 1},
      {"thick pair apart", ThickTriangleThickTriangleOverlap(Thick(above, 0.25f), Thick(kFloor, 0.74f)), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expect) << c.what;
}

// The answer of a rule against an exact squared distance, or -1 when the
// distance lies too near the limit for float rounding to decide.
int Expected(double distance_sq, double limit_sq) {
  if (std::abs(distance_sq - limit_sq) < 1e-4 * (1 + limit_sq)) return -1;
  return distance_sq < limit_sq ? 1 : 0;
}

TEST(RadiusOverlap, RandomShapesAgreeWithTheExactDistances) {
  std::mt19937 rng(8383);
  std::uniform_real_distribution<float> pick(-2.0f, 2.0f);
  std::uniform_real_distribution<float> radius(0.0f, 1.5f);
  auto point = [&] { return P(pick(rng), pick(rng), pick(rng)); };
  int hits = 0, misses = 0;
  auto check = [&](int32_t got, double distance_sq, double limit, const char* what, int n) {
    const int want = Expected(distance_sq, limit * limit);
    if (want < 0) return;
    (want ? hits : misses) += 1;
    EXPECT_EQ(got, want) << what << " " << n << ": exact " << distance_sq << " against " << limit * limit;
  };
  for (int n = 0; n < 300; ++n) {
    KtTriangle t, u;
    if (MakeTriangle(&t, point(), point(), point()) == 0) continue;
    if (MakeTriangle(&u, point(), point(), point()) == 0) continue;
    const D3 k[3] = {Of(t.corner0), Of(t.corner1), Of(t.corner2)};
    const D3 l[3] = {Of(u.corner0), Of(u.corner1), Of(u.corner2)};
    const float ra = radius(rng), rb = radius(rng);
    const KtVector c = point(), e0 = point(), e1 = point();
    const D3 dc = Of(c), d0 = Of(e0), d1 = Of(e1);

    const double point_tri = PointTriangleSq(k[0], k[1], k[2], dc);
    check(SphereTriangleOverlap(KtSphere{c, ra}, t), point_tri, ra, "sphere-triangle", n);
    check(SphereThickTriangleOverlap(KtSphere{c, ra}, Thick(t, rb)), point_tri, ra + rb, "sphere-thick", n);
    check(PointThickTriangleOverlap(c, Thick(t, rb)), point_tri, rb, "point-thick", n);

    const double point_seg = PointSegmentSq(d0, d1, dc);
    check(SphereCapsuleOverlap(KtSphere{c, ra}, KtCapsule{e0, e1, rb}), point_seg, ra + rb, "sphere-capsule", n);
    check(SphereSegmentOverlap(KtSphere{c, ra}, KtSegment{e0, e1}), point_seg, ra, "sphere-segment", n);
    check(PointCapsuleOverlap(c, KtCapsule{e0, e1, rb}), point_seg, rb, "point-capsule", n);

    // The distance to a convex set is convex along the segment.
    const double seg_tri = MinAlong(d0, d1, [&](const D3& p) { return PointTriangleSq(k[0], k[1], k[2], p); });
    check(CapsuleTriangleOverlap(KtCapsule{e0, e1, ra}, t), seg_tri, ra, "capsule-triangle", n);
    check(CapsuleThickTriangleOverlap(KtCapsule{e0, e1, ra}, Thick(t, rb)), seg_tri, ra + rb, "capsule-thick", n);
    check(SegmentThickTriangleOverlap(KtSegment{e0, e1}, Thick(t, rb)), seg_tri, rb, "segment-thick", n);

    // Apart, a triangle pair's nearest points lie on an edge of one of them.
    double tri_tri = 1e30;
    for (int i = 0; i < 3; ++i) {
      tri_tri = std::min(
          tri_tri, MinAlong(k[i], k[(i + 1) % 3], [&](const D3& p) { return PointTriangleSq(l[0], l[1], l[2], p); }));
      tri_tri = std::min(
          tri_tri, MinAlong(l[i], l[(i + 1) % 3], [&](const D3& p) { return PointTriangleSq(k[0], k[1], k[2], p); }));
    }
    check(TriangleThickTriangleOverlap(u, Thick(t, rb)), tri_tri, rb, "triangle-thick", n);
    check(ThickTriangleThickTriangleOverlap(Thick(u, ra), Thick(t, rb)), tri_tri, ra + rb, "thick-thick", n);

    // A box at the origin, aligned and then turned about a random axis; the
    // reference measures in the box's own frame.
    const KtVector h{0.25f + 0.5f * std::abs(pick(rng)), 0.25f + 0.5f * std::abs(pick(rng)),
                     0.25f + 0.5f * std::abs(pick(rng)), 1.0f};
    const D3 lo{-h.x, -h.y, -h.z}, hi{h.x, h.y, h.z};
    double tri_box = 1e30;
    for (int i = 0; i < 3; ++i) {
      tri_box = std::min(tri_box, MinAlong(k[i], k[(i + 1) % 3], [&](const D3& p) { return PointBoxSq(lo, hi, p); }));
    }
    for (int axis = 0; axis < 3; ++axis) {
      for (int i = 0; i < 8; ++i) {
        if (i & (1 << axis)) continue;
        const int j = i | (1 << axis);
        const D3 b0{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        const D3 b1{(j & 1) ? hi.x : lo.x, (j & 2) ? hi.y : lo.y, (j & 4) ? hi.z : lo.z};
        tri_box =
            std::min(tri_box, MinAlong(b0, b1, [&](const D3& p) { return PointTriangleSq(k[0], k[1], k[2], p); }));
      }
    }
    check(ThickTriangleAabbOverlap(KtAabb{P(lo.x, lo.y, lo.z), P(hi.x, hi.y, hi.z)}, Thick(t, rb)), tri_box, rb,
          "aabb-thick", n);
    // Turn the box and the triangle together by an angle about z, then move both.
    const float a = pick(rng);
    const float ca = std::cos(a), sa = std::sin(a);
    const KtVector shift = V(pick(rng), pick(rng), pick(rng));
    const KtObb box{h, {V(ca, sa, 0), V(-sa, ca, 0), V(0, 0, 1)}, P(shift.x, shift.y, shift.z)};
    KtThickTriangle placed;
    TransformThickTriangle(&placed, AsTransform(box), Thick(t, rb));
    check(ThickTriangleObbOverlap(box, placed), tri_box, rb, "obb-thick", n);
  }
  EXPECT_GT(hits, 500);
  EXPECT_GT(misses, 500);
}

}  // namespace radius_tests_test_cases
