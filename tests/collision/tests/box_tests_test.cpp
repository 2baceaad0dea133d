// Box separating-axis tests; segments, rays, capsules and points against
// boxes; the radius overlap tests of spheres. Tables of the cases that define
// touching and the 2^-16 margins, and random capsules against exact distances.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "collision_points.h"
#include "collision/tests/box_segment_tests.h"
#include "collision/tests/box_tests.h"
#include "collision/tests/pair_frames.h"
#include "collision/tests/radius_tests.h"
#include "collision/tests/shape_conversions.h"

namespace box_tests_test_cases {

using collision_points::P;
using collision_points::V;
using collision_points::kE;

KtObb UnitCubeAt(const KtVector& centre) { return KtObb{P(1, 1, 1), {V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)}, centre}; }

TEST(SeparatingAxis, ObbObbGapsAndCrossAxes) {
  struct Case {
    const char* what;
    KtObb a, b;
    int32_t expect;
  };
  const KtObb turned{P(1, 1, 1), {V(0.707107f, -0.5f, 0.5f), V(0.707107f, 0.5f, -0.5f), V(0, 0.707107f, 0.707107f)},
                     P(2.015254f, 2.015254f, 0)};
  KtObb turned_near = turned;
  turned_near.center = P(1.9f, 1.9f, 0);
  const Case cases[] = {
      {"identical", UnitCubeAt(P(0, 0, 0)), UnitCubeAt(P(0, 0, 0)), 1},
      {"faces touching", UnitCubeAt(P(0, 0, 0)), UnitCubeAt(P(2, 0, 0)), 1},
      {"2^-16 apart: within the widening", UnitCubeAt(P(0, 0, 0)), UnitCubeAt(P(2 + kE, 0, 0)), 1},
      {"2^-14 apart", UnitCubeAt(P(0, 0, 0)), UnitCubeAt(P(2 + 4 * kE, 0, 0)), 0},
      {"a cross-product axis separates", UnitCubeAt(P(0, 0, 0)), turned, 0},
      {"the same turned box nearer", UnitCubeAt(P(0, 0, 0)), turned_near, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ObbObbOverlap(c.a, c.b), c.expect) << c.what;
  // The turned box: no face axis of either box separates it.
  const KtAabb unit{P(-1, -1, -1), P(1, 1, 1)};
  EXPECT_EQ(AabbObbOverlap(unit, turned), 0);
  EXPECT_EQ(AabbObbOverlap(unit, turned_near), 1);
}

TEST(SeparatingAxis, AabbOverlapCountsSharedFacesEdgesAndCorners) {
  const KtAabb box{P(0, 0, 0), P(1, 1, 1)};
  struct Case {
    const char* what;
    KtAabb other;
    int32_t expect;
  };
  const Case cases[] = {
      {"a face", {P(1, 0, 0), P(2, 1, 1)}, 1},
      {"an edge", {P(1, 1, 0), P(2, 2, 1)}, 1},
      {"a corner", {P(1, 1, 1), P(2, 2, 2)}, 1},
      {"apart on x", {P(1.001f, 0, 0), P(2, 1, 1)}, 0},
      {"apart on z", {P(0, 0, -2), P(1, 1, -0.0001f)}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AabbOverlap(box, c.other), c.expect) << c.what;
    // With world axes the oriented test agrees, up to its widening.
    KtObb o;
    AabbToObb(&o, c.other);
    EXPECT_EQ(AabbObbOverlap(box, o), c.expect) << c.what;
  }
}

TEST(CapsuleAabbOverlap, TouchingRulesAndTheEdgeAndCornerCases) {
  const KtAabb unit{P(0, 0, 0), P(1, 1, 1)};
  const KtAabb centred{P(-1, -1, -1), P(1, 1, 1)};
  struct Case {
    const char* what;
    KtCapsule capsule;
    KtAabb box;
    int32_t expect;
  };
  const Case cases[] = {
      {"a sphere 1 from a face, radius 1.01", {P(2, 0, 0), P(2, 0, 0), 1.01f}, centred, 1},
      {"the same, radius 0.99", {P(2, 0, 0), P(2, 0, 0), 0.99f}, centred, 0},
      {"touching a face exactly", {P(2, -0.5f, 0), P(2, 0.5f, 0), 1.0f}, centred, 1},
      {"an edge at exactly the radius", {P(1.75f, 2.0f, -0.5f), P(1.75f, 2.0f, 0.5f), 1.25f}, centred, 0},
      {"a corner at exactly the radius", {P(1.75f, 2.0f, 1.0f), P(1.75f, 2.0f, 1.0f), 1.25f}, centred, 0},
      {"along an edge, 0.42426 away, radius 0.45", {P(1.3f, 0.5f, 1.3f), P(1.3f, 3, 1.3f), 0.45f}, unit, 1},
      {"the same, radius 0.42", {P(1.3f, 0.5f, 1.3f), P(1.3f, 3, 1.3f), 0.42f}, unit, 0},
      {"past the corner, 0.65574 away, radius 0.66", {P(1.3f, 1.5f, 1.3f), P(1.3f, 3, 1.3f), 0.66f}, unit, 1},
      {"the same, radius 0.6", {P(1.3f, 1.5f, 1.3f), P(1.3f, 3, 1.3f), 0.6f}, unit, 0},
      {"a flat box's rim, inside the radius", {P(1.2f, 0, 0.5f), P(1.2f, 0.0f, 0.6f), 0.25f}, {P(0, 0, 0), P(1, 0, 1)}, 1},
      {"a flat box's rim, beyond the radius", {P(1.2f, 0.2f, 0.5f), P(1.2f, 0.2f, 0.6f), 0.25f}, {P(0, 0, 0), P(1, 0, 1)}, 0},
      {"through the box", {P(-3, 0.5f, 0.5f), P(3, 0.5f, 0.5f), 0.01f}, unit, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(CapsuleAabbOverlap(c.capsule, c.box), c.expect) << c.what;
  // The axis-only form keeps the square corners of the grown box.
  const KtCapsule corner{P(1.3f, 1.5f, 1.3f), P(1.3f, 3, 1.3f), 0.6f};
  EXPECT_EQ(CapsuleAabbAxisOverlap(corner, unit), 1);
}

// The squared distance from a point to a box (0 inside) and, by a fine
// bracketed search (the distance is convex along the segment), from a segment.
float PointBoxSq(const KtVector& p, const KtAabb& b) {
  float s = 0;
  for (int i = 0; i < 3; ++i) {
    const float v = (&p.x)[i], lo = (&b.minimum.x)[i], hi = (&b.maximum.x)[i];
    const float d = v < lo ? lo - v : (v > hi ? v - hi : 0);
    s += d * d;
  }
  return s;
}
double SegmentBoxSq(const KtVector& a, const KtVector& b, const KtAabb& box) {
  double lo = 0, hi = 1;
  auto at = [&](double t) {
    const KtVector p{float(a.x + (b.x - a.x) * t), float(a.y + (b.y - a.y) * t), float(a.z + (b.z - a.z) * t), 1};
    return double(PointBoxSq(p, box));
  };
  for (int i = 0; i < 200; ++i) {
    const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    (at(m1) < at(m2) ? hi : lo) = at(m1) < at(m2) ? m2 : m1;
  }
  return std::min({at(0), at(1), at((lo + hi) / 2)});
}

TEST(CapsuleAabbOverlap, RandomCapsulesAgreeWithTheExactDistance) {
  std::mt19937 random(83);
  std::uniform_real_distribution<float> place(-3.0f, 3.0f), reach(0.05f, 1.5f);
  const KtAabb box{P(-1, -0.5f, -0.75f), P(1, 0.5f, 0.75f)};
  int32_t checked = 0;
  for (int i = 0; i < 4000; ++i) {
    const KtCapsule c{P(place(random), place(random), place(random)), P(place(random), place(random), place(random)),
                      reach(random)};
    const double d = std::sqrt(SegmentBoxSq(c.point0, c.point1, box));
    // Leave out capsules within rounding of touching.
    if (std::fabs(d - c.radius) < 1e-3) continue;
    ++checked;
    EXPECT_EQ(CapsuleAabbOverlap(c, box), d < c.radius ? 1 : 0) << i << " distance " << d << " radius " << c.radius;
  }
  EXPECT_GT(checked, 3900);
}

TEST(CapsuleAabbOverlap, OrientedFormsMoveIntoTheBoxFrame) {
  const float c = std::sqrt(0.5f);
  const KtObb turned{P(1, 1, 1), {V(c, c, 0), V(-c, c, 0), V(0, 0, 1)}, P(0, 0, 0)};
  EXPECT_EQ(CapsuleObbOverlap(KtCapsule{P(1.3f, 0, -3), P(1.3f, 0, 3), 0.1f}, turned), 1) << "inside the turned corner";
  EXPECT_EQ(CapsuleObbOverlap(KtCapsule{P(1.5f, 0, -3), P(1.5f, 0, 3), 0.05f}, turned), 0);
  EXPECT_EQ(SegmentObbOverlap(KtSegment{P(1.3f, 0, -3), P(1.3f, 0, 3)}, turned), 1);
  EXPECT_EQ(SegmentObbOverlap(KtSegment{P(1.5f, 0, -3), P(1.5f, 0, 3)}, turned), 0);
  EXPECT_EQ(RayObbOverlap(turned, KtRay{P(5, 0, 0), V(-1, 0, 0)}), 1);
  EXPECT_EQ(RayObbOverlap(turned, KtRay{P(5, 0, 0), V(1, 0, 0)}), 0);
  EXPECT_EQ(PointObbOverlap(P(1.3f, 0, 0.5f), turned), 1);
  EXPECT_EQ(PointObbOverlap(P(1.5f, 0, 0.5f), turned), 0);
  EXPECT_EQ(PointObbOverlap(P(0, 0, 1), turned), 1) << "on a face";
}

TEST(SegmentAabbOverlap, FacesPointsAndRays) {
  const KtAabb unit{P(0, 0, 0), P(1, 1, 1)};
  struct Case {
    const char* what;
    KtSegment s;
    int32_t expect;
  };
  const Case cases[] = {
      {"along a face", {P(-1, 1, 0.5f), P(2, 1, 0.5f)}, 1},
      {"a point inside", {P(0.5f, 0.5f, 0.5f), P(0.5f, 0.5f, 0.5f)}, 1},
      {"a point on a corner", {P(1, 1, 1), P(1, 1, 1)}, 1},
      {"a point outside", {P(1.01f, 0.5f, 0.5f), P(1.01f, 0.5f, 0.5f)}, 0},
      {"across a corner's outside", {P(1.6f, 0.5f, 0.5f), P(0.5f, 1.6f, 0.5f)}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SegmentAabbOverlap(unit, c.s), c.expect) << c.what;
  EXPECT_EQ(RayAabbOverlap(unit, KtRay{P(0.5f, 0.5f, 0.5f), V(0, 0, 1)}), 1) << "from inside";
  EXPECT_EQ(RayAabbOverlap(unit, KtRay{P(5, 0.5f, 0.5f), V(1, 0, 0)}), 0);
  EXPECT_EQ(RayAabbOverlap(unit, KtRay{P(5, 0.5f, 0.5f), V(-1, 0, 0)}), 1);
  // Far from the frame's origin the ray still reaches back from its own origin.
  EXPECT_EQ(RayAabbOverlap(KtAabb{P(1000, 0, 0), P(1001, 1, 1)}, KtRay{P(900, 0.5f, 0.5f), V(1, 0, 0)}), 1);
  // A point inside or on a box counts; outside it does not.
  EXPECT_EQ(PointAabbOverlap(P(0.5f, 0.5f, 0.5f), unit), 1);
  EXPECT_EQ(PointAabbOverlap(P(1, 0, 1), unit), 1);
  EXPECT_EQ(PointAabbOverlap(P(0.5f, -0.01f, 0.5f), unit), 0);
}

TEST(RadiusOverlap, SpheresTouchAsTheirRulesSay) {
  const KtAabb box{P(0, 0, 0), P(1, 1, 1)};
  EXPECT_EQ(SphereSphereOverlap(KtSphere{P(0, 0, 0), 1}, KtSphere{P(3, 0, 0), 2}), 1) << "touching spheres overlap";
  EXPECT_EQ(SphereSphereOverlap(KtSphere{P(0, 0, 0), 1}, KtSphere{P(3.01f, 0, 0), 2}), 0);
  EXPECT_EQ(PointSphereOverlap(P(1, 0, 0), KtSphere{P(0, 0, 0), 1}), 0) << "a point on the surface does not";
  EXPECT_EQ(PointSphereOverlap(P(0.99f, 0, 0), KtSphere{P(0, 0, 0), 1}), 1);
  EXPECT_EQ(SphereAabbOverlap(KtSphere{P(2, 0.5f, 0.5f), 1}, box), 0) << "touching a box face does not";
  EXPECT_EQ(SphereAabbOverlap(KtSphere{P(1.99f, 0.5f, 0.5f), 1}, box), 1);
  EXPECT_EQ(SphereAabbOverlap(KtSphere{P(1.6f, 1.6f, 1.6f), 1}, box), 0) << "beyond the corner";
  const KtObb cube = UnitCubeAt(P(0, 0, 0));
  EXPECT_EQ(SphereObbOverlap(KtSphere{P(0.2f, 0, 0), 0.001f}, cube), 1) << "centre inside, any radius";
  EXPECT_EQ(SphereObbOverlap(KtSphere{P(0.2f, 0, 0), 0.0f}, cube), 0) << "radius 0";
  EXPECT_EQ(SphereRayOverlap(KtSphere{P(0, 0, 0), 1}, KtRay{P(3, 0, 0), V(1, 0, 0)}), 0) << "pointing away";
  EXPECT_EQ(SphereRayOverlap(KtSphere{P(0, 0, 0), 1}, KtRay{P(3, 0, 0), V(-1, 0, 0)}), 1);
  EXPECT_EQ(SphereRayOverlap(KtSphere{P(0, 0, 0), 1}, KtRay{P(0.5f, 0, 0), V(1, 0, 0)}), 1) << "from inside";
  EXPECT_EQ(SphereRayOverlap(KtSphere{P(0, 0, 0), 1}, KtRay{P(3, 1.01f, 0), V(-1, 0, 0)}), 0) << "passing by";
}

TEST(RadiusOverlap, CapsulesSegmentsAndRaysByTheirSegmentsDistance) {
  const KtSegment x_axis{P(0, 0, 0), P(2, 0, 0)};
  // At exactly the radius, and up to r^2 + 2^-16 beyond it.
  EXPECT_EQ(CapsuleSegmentOverlap(KtCapsule{P(0, 0, 0), P(2, 0, 0), 0.5f}, KtSegment{P(1, 0.5f, -1), P(1, 0.5f, 1)}), 1);
  const float beyond = std::sqrt(0.25f + 0.5f * kE);
  EXPECT_EQ(CapsuleSegmentOverlap(KtCapsule{P(0, 0, 0), P(2, 0, 0), 0.5f}, KtSegment{P(1, beyond, -1), P(1, beyond, 1)}), 1);
  EXPECT_EQ(CapsuleSegmentOverlap(KtCapsule{P(0, 0, 0), P(2, 0, 0), 0.5f}, KtSegment{P(1, 0.51f, -1), P(1, 0.51f, 1)}), 0);
  EXPECT_EQ(CapsuleCapsuleOverlap(KtCapsule{P(0, 0, 0), P(2, 0, 0), 0.5f}, KtCapsule{P(1, 0.9f, -1), P(1, 0.9f, 1), 0.5f}), 1);
  EXPECT_EQ(CapsuleCapsuleOverlap(KtCapsule{P(0, 0, 0), P(2, 0, 0), 0.5f}, KtCapsule{P(1, 1, -1), P(1, 1, 1), 0.5f}), 0)
      << "touching capsules do not overlap";
  EXPECT_EQ(CapsuleRayOverlap(KtCapsule{P(0, 0, 0), P(2, 0, 0), 0.5f}, KtRay{P(1, 5, 0), V(0, -1, 0)}), 1);
  EXPECT_EQ(CapsuleRayOverlap(KtCapsule{P(0, 0, 0), P(2, 0, 0), 0.5f}, KtRay{P(1, 5, 0), V(0, 1, 0)}), 0);
  // Far from the frame's origin the long segment still starts at the ray's origin.
  EXPECT_EQ(CapsuleRayOverlap(KtCapsule{P(500, 0, 0), P(502, 0, 0), 0.5f}, KtRay{P(501, 5, 0), V(0, -1, 0)}), 1);
  // Touching thin shapes: a squared distance of 2^-16.
  EXPECT_EQ(SegmentSegmentTouch(x_axis, KtSegment{P(1, -1, 0), P(1, 1, 0)}), 1) << "crossing";
  EXPECT_EQ(SegmentSegmentTouch(x_axis, KtSegment{P(0, 0.001f, 0), P(2, 0.001f, 0)}), 1) << "0.001 apart";
  EXPECT_EQ(SegmentSegmentTouch(x_axis, KtSegment{P(0, 0.01f, 0), P(2, 0.01f, 0)}), 0) << "0.01 apart";
  EXPECT_EQ(SegmentRayTouch(x_axis, KtRay{P(1, 3, 0), V(0, -1, 0)}), 1);
  EXPECT_EQ(RayRayTouch(KtRay{P(0, 0, 0), V(1, 0, 0)}, KtRay{P(3, 3, 0), V(0, -1, 0)}), 1);
  EXPECT_EQ(RayRayTouch(KtRay{P(0, 0, 0), V(1, 0, 0)}, KtRay{P(3, 3, 0), V(0, 1, 0)}), 0);
}

}  // namespace box_tests_test_cases
