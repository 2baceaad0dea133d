// The cylinder and disc basic tests: the section discs, the segment,
// sphere and capsule cases through each step (side, end planes, the
// parallel rule, the end discs, the touching rules), the zero-length
// cylinder, and random shapes against sampled references.
#include "collision/tests/cylinder_disc_tests.h"

#include <gtest/gtest.h>

#include <random>

#include "collision_points.h"
#include "cylinder_disc_reference.h"

namespace cylinder_disc_tests_cases {

using collision_points::P;
using collision_points::V;
namespace ref = cylinder_disc_reference;

// The cylinder of most cases: along y from 0 to 2, radius 1.
const KtCylinder kUpright{P(0, 0, 0), P(0, 2, 0), 1.0f};

KtSegment Seg(const KtVector& a, const KtVector& b) { return KtSegment{a, b}; }

TEST(CylinderDiscTests, SectionDiscsAreNotClamped) {
  KtDisc d;
  CylinderSectionDisc(&d, kUpright, 0.5f);
  EXPECT_EQ(d.centre.y, 1.0f);
  EXPECT_EQ(d.centre.w, 1.0f);
  EXPECT_EQ(d.radius, 1.0f);
  EXPECT_EQ(d.normal.y, 1.0f);
  EXPECT_EQ(d.normal.x, 0.0f);
  CylinderSectionDisc(&d, kUpright, 2.0f);
  EXPECT_EQ(d.centre.y, 4.0f);
  CylinderSectionDisc(&d, KtCylinder{P(1, 2, 3), P(1, 2, 3), 1.0f}, 0.3f);
  EXPECT_EQ(d.normal.x, 0.0f);
  EXPECT_EQ(d.normal.y, 0.0f);
  EXPECT_EQ(d.normal.z, 0.0f);
  EXPECT_EQ(d.centre.x, 1.0f);
}

TEST(CylinderDiscTests, SegmentCases) {
  const KtCylinder tilted{P(0, 0, 0), P(1, 2, 0), 0.5f};
  struct Case {
    const char* what;
    KtSegment segment;
    const KtCylinder& cylinder;
    int32_t expect;
  } cases[] = {
      {"through the side", Seg(P(-3, 1, 0), P(3, 1, 0)), kUpright, 1},
      {"wholly below P's end plane", Seg(P(0, -1, 0), P(0, -0.5f, 0)), kUpright, 0},
      {"wholly above Q's end plane", Seg(P(0, 2.5f, 0), P(3, 3, 0)), kUpright, 0},
      {"parallel inside the radius", Seg(P(0.5f, -1, 0), P(0.5f, 3, 0)), kUpright, 1},
      {"parallel outside the radius", Seg(P(2, -1, 0), P(2, 3, 0)), kUpright, 0},
      {"in through Q's end disc", Seg(P(0.2f, 3, 0), P(0.6f, 1.5f, 0)), kUpright, 1},
      {"out through Q's end disc", Seg(P(0.6f, 1.5f, 0), P(0.2f, 3, 0)), kUpright, 1},
      {"in through P's end disc", Seg(P(0.2f, -1, 0), P(0.6f, 0.5f, 0)), kUpright, 1},
      {"past Q's rim", Seg(P(1.5f, 3, 0), P(0.9f, 1.9f, 0.9f)), kUpright, 0},
      {"side line missed", Seg(P(-3, 1, 2), P(3, 1, 2)), kUpright, 0},
      {"wholly inside", Seg(P(0.1f, 0.5f, 0), P(-0.2f, 1.5f, 0.1f)), kUpright, 1},
      {"short of the side", Seg(P(-3, 1, 0), P(-1.5f, 1, 0)), kUpright, 0},
      {"touching the side", Seg(P(1, -1, 0), P(1, 3, 0)), kUpright, 1},
      {"tilted axis crossed", Seg(P(-1, 1, 0), P(2, 1, 0)), tilted, 1},
      {"tilted axis passed beside", Seg(P(-1, 1, 1), P(2, 1, 1)), tilted, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SegmentCylinderOverlap(c.segment, c.cylinder), c.expect) << c.what;
}

TEST(CylinderDiscTests, DiscSegmentAndRayCases) {
  const KtDisc floor{P(0, 0, 0), 1.0f, V(0, 1, 0)};
  struct Case {
    const char* what;
    KtSegment segment;
    int32_t expect;
  } cases[] = {
      {"crossing inside", Seg(P(0.5f, -1, 0), P(0.5f, 1, 0)), 1},
      {"crossing outside", Seg(P(1.5f, -1, 0), P(1.5f, 1, 0)), 0},
      {"crossing at the rim (strict)", Seg(P(1, -1, 0), P(1, 1, 0)), 0},
      {"lying in the plane", Seg(P(-0.5f, 0, 0), P(0.5f, 0, 0)), 0},
      {"ending on the disc", Seg(P(0.2f, 1, 0), P(0.2f, 0, 0)), 1},
      {"starting on the disc", Seg(P(0.2f, 0, 0.3f), P(0.2f, 1, 0)), 1},
      {"stopping short", Seg(P(0.2f, 1, 0), P(0.2f, 0.01f, 0)), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SegmentDiscOverlap(c.segment, floor), c.expect) << c.what;
  // Rays reach 2^17 along their direction from the origin.
  EXPECT_EQ(RayDiscOverlap(KtRay{P(0.3f, 1000, 0), V(0, -1, 0)}, floor), 1);
  EXPECT_EQ(RayDiscOverlap(KtRay{P(0.3f, 1000, 0), V(0, 1, 0)}, floor), 0);
  EXPECT_EQ(RayCylinderOverlap(KtRay{P(-5000, 1, 0), V(1, 0, 0)}, kUpright), 1);
  EXPECT_EQ(RayCylinderOverlap(KtRay{P(5, 1, 0), V(1, 0, 0)}, kUpright), 0);
}

TEST(CylinderDiscTests, SphereAndCapsuleTouchingRules) {
  struct Case {
    const char* what;
    int32_t got;
    int32_t expect;
  } cases[] = {
      {"sphere touching the side", SphereCylinderOverlap(KtSphere{P(1.5f, 1, 0), 0.5f}, kUpright), 0},
      {"sphere into the side", SphereCylinderOverlap(KtSphere{P(1.5f, 1, 0), 0.51f}, kUpright), 1},
      {"sphere above Q, over the disc", SphereCylinderOverlap(KtSphere{P(0.5f, 2.4f, 0), 0.5f}, kUpright), 1},
      {"sphere above Q, off the rim", SphereCylinderOverlap(KtSphere{P(1.4f, 2.4f, 0), 0.5f}, kUpright), 0},
      {"sphere below P, near the rim", SphereCylinderOverlap(KtSphere{P(1.2f, -0.2f, 0), 0.3f}, kUpright), 1},
      {"sphere on a disc", SphereDiscOverlap(KtSphere{P(0.5f, 0.3f, 0), 0.31f}, KtDisc{P(0, 0, 0), 1, V(0, 1, 0)}), 1},
      {"sphere touching a disc", SphereDiscOverlap(KtSphere{P(0.5f, 0.5f, 0), 0.5f}, KtDisc{P(0, 0, 0), 1, V(0, 1, 0)}),
       0},
      {"parallel capsule beside", CapsuleCylinderOverlap(KtCapsule{P(1.5f, 0.5f, 0), P(1.5f, 3, 0), 0.6f}, kUpright),
       1},
      {"parallel capsule too far", CapsuleCylinderOverlap(KtCapsule{P(1.7f, 0.5f, 0), P(1.7f, 3, 0), 0.6f}, kUpright),
       0},
      {"capsule over Q's disc", CapsuleCylinderOverlap(KtCapsule{P(-3, 2.3f, 0), P(3, 2.3f, 0), 0.4f}, kUpright), 1},
      {"capsule over Q's disc, too high",
       CapsuleCylinderOverlap(KtCapsule{P(-3, 2.5f, 0), P(3, 2.5f, 0), 0.4f}, kUpright), 0},
      {"capsule off Q's rim", CapsuleCylinderOverlap(KtCapsule{P(1.3f, 2.3f, -3), P(1.3f, 2.3f, 3), 0.4f}, kUpright),
       0},
      {"capsule through a disc",
       CapsuleDiscOverlap(KtCapsule{P(0, -1, 0), P(0, 1, 0), 0.1f}, KtDisc{P(0, 0, 0), 1, V(0, 1, 0)}), 1},
      {"capsule beside a disc",
       CapsuleDiscOverlap(KtCapsule{P(1.2f, -1, 0), P(1.2f, 1, 0), 0.1f}, KtDisc{P(0, 0, 0), 1, V(0, 1, 0)}), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expect) << c.what;
}

// A cylinder without an axis is tested as its section disc (whose normal is
// zero: a ball of its radius for the sphere, crossed by no segment); nothing
// divides by its length.
TEST(CylinderDiscTests, ZeroLengthCylinderIsItsDisc) {
  const KtCylinder flat{P(1, 1, 1), P(1, 1, 1), 0.5f};
  EXPECT_EQ(SphereCylinderOverlap(KtSphere{P(1.2f, 1, 1), 0.1f}, flat), 1);
  EXPECT_EQ(SphereCylinderOverlap(KtSphere{P(3, 1, 1), 0.1f}, flat), 0);
  EXPECT_EQ(SegmentCylinderOverlap(Seg(P(5, 5, 5), P(6, 5, 5)), flat), 0);
}

// Random shapes against the sampled references; undecided pairs skipped.
TEST(CylinderDiscTests, RandomShapesAgreeWithSampledReferences) {
  std::mt19937 random(8541);
  int decided = 0;
  for (int n = 0; n < 300; ++n) {
    const KtCylinder cyl = ref::RandomCylinder(random, 1.0f);
    const double step = 0.02, margin = 1e-3;
    // Segment: its samples against the solid cylinder.
    {
      const KtSegment s{ref::RandomPoint(random, 2.5f), ref::RandomPoint(random, 2.5f)};
      ref::Verdict v{margin, step};
      ref::SampleSegment(ref::Of(s.point0), ref::Of(s.point1), step,
                         [&](const ref::D3& p) { v.Take(ref::CylinderDepth(cyl, p)); });
      if (v.Expect() >= 0) {
        ++decided;
        EXPECT_EQ(SegmentCylinderOverlap(s, cyl), v.Expect()) << n;
      }
    }
    // Sphere: exact.
    {
      const KtSphere sphere{ref::RandomPoint(random, 2.0f), ref::Uniform(random, 0.05f, 1.0f)};
      const double gap = -ref::CylinderDepth(cyl, ref::Of(sphere.centre)) - sphere.radius;
      if (std::fabs(gap) > margin) {
        ++decided;
        EXPECT_EQ(SphereCylinderOverlap(sphere, cyl), gap < 0 ? 1 : 0) << n;
      }
    }
    // Capsule: its core's samples within its radius of the cylinder.
    {
      const KtCapsule cap{ref::RandomPoint(random, 2.5f), ref::RandomPoint(random, 2.5f),
                          ref::Uniform(random, 0.05f, 0.6f)};
      ref::Verdict v{margin, step};
      ref::SampleSegment(ref::Of(cap.point0), ref::Of(cap.point1), step,
                         [&](const ref::D3& p) { v.Take(ref::CylinderDepth(cyl, p) + cap.radius); });
      if (v.Expect() >= 0) {
        ++decided;
        EXPECT_EQ(CapsuleCylinderOverlap(cap, cyl), v.Expect()) << n;
      }
    }
    // Sphere and capsule against a disc: their cores' distance to it.
    {
      const KtDisc disc = ref::RandomDisc(random, 1.0f);
      const KtSphere sphere{ref::RandomPoint(random, 2.0f), ref::Uniform(random, 0.05f, 1.0f)};
      const double gap = ref::DiscDistance(disc, ref::Of(sphere.centre)) - sphere.radius;
      if (std::fabs(gap) > margin) {
        EXPECT_EQ(SphereDiscOverlap(sphere, disc), gap < 0 ? 1 : 0) << n;
      }
      const KtCapsule cap{ref::RandomPoint(random, 2.5f), ref::RandomPoint(random, 2.5f),
                          ref::Uniform(random, 0.05f, 0.6f)};
      ref::Verdict v{margin, step};
      ref::SampleSegment(ref::Of(cap.point0), ref::Of(cap.point1), step,
                         [&](const ref::D3& p) { v.Take(cap.radius - ref::DiscDistance(disc, p)); });
      if (v.Expect() >= 0) {
        EXPECT_EQ(CapsuleDiscOverlap(cap, disc), v.Expect()) << n;
      }
    }
  }
  EXPECT_GT(decided, 600);
}

}  // namespace cylinder_disc_tests_cases
