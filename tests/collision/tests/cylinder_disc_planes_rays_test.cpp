// Planes and rays against cylinders and discs: the cases of each step (the
// axis crossing the plane, an end disc cut by it, a plane parallel to the
// end discs; the side, the end discs, an origin inside, parallel rays, rays
// starting beyond an end within the side's reach), and random planes and
// rays against exact extents and sampled references.
#include "collision/tests/cylinder_disc_planes_rays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "collision_points.h"
#include "cylinder_disc_reference.h"

namespace cylinder_disc_planes_rays_cases {

using collision_points::P;
using collision_points::V;
namespace ref = cylinder_disc_reference;

KtPlane Plane(float x, float y, float z, float offset) { return KtPlane{x, y, z, offset}; }

TEST(CylinderDiscPlanesRays, PlaneCases) {
  const KtPlane ground = Plane(0, 1, 0, 0);
  EXPECT_EQ(PlaneDiscOverlap(ground, KtDisc{P(0, 0.5f, 0), 1, V(1, 0, 0)}), 1);
  EXPECT_EQ(PlaneDiscOverlap(ground, KtDisc{P(0, 1.5f, 0), 1, V(1, 0, 0)}), 0);
  EXPECT_EQ(PlaneDiscOverlap(ground, KtDisc{P(0, 0, 0), 1, V(0, 1, 0)}), 0) << "lying in the plane";
  const KtCylinder diagonal{P(0, 0, 0), P(2, 2, 0), 1};
  EXPECT_EQ(PlaneCylinderOverlap(Plane(0, 1, 0, 1), diagonal), 1) << "crossing the axis";
  EXPECT_EQ(PlaneCylinderOverlap(Plane(0, 1, 0, 2.5f), diagonal), 1) << "cutting the end disc at (2, 2, 0)";
  EXPECT_EQ(PlaneCylinderOverlap(Plane(0, 1, 0, 2.8f), diagonal), 0) << "above that disc's rim at 2.707";
  EXPECT_EQ(PlaneCylinderOverlap(Plane(0, 1, 0, -0.6f), diagonal), 1) << "cutting the end disc at P";
  // Parallel to the end discs: the axis decides.
  const KtCylinder upright{P(0, 0, 0), P(0, 0, 2), 1};
  EXPECT_EQ(PlaneCylinderOverlap(Plane(0, 0, 1, 1), upright), 1);
  EXPECT_EQ(PlaneCylinderOverlap(Plane(0, 0, 1, 2), upright), 1) << "touching the end";
  EXPECT_EQ(PlaneCylinderOverlap(Plane(0, 0, 1, 3), upright), 0);
  EXPECT_EQ(PlaneCylinderOverlap(Plane(0, 0, -1, 3), upright), 0);
}

TEST(CylinderDiscPlanesRays, RayCases) {
  const KtCylinder upright{P(0, 0, 0), P(0, 2, 0), 1};
  const KtDisc floor{P(0, 0, 0), 1, V(0, 1, 0)};
  struct Case {
    const char* what;
    KtRay ray;
    bool cylinder;
    int32_t expect;
    float t;
  } cases[] = {
      {"disc: from its plane inside it", {P(0.5f, 0, 0), V(0, 1, 1)}, false, 1, 0.0f},
      {"disc: from above, down through it", {P(0.5f, 3, 0), V(0, -2, 0)}, false, 1, 1.5f},
      {"disc: pointing away, the disc behind", {P(0.5f, 3, 0), V(0, 1, 0)}, false, 0, 0},
      {"disc: crossing outside the radius", {P(1.5f, 3, 0), V(0, -1, 0)}, false, 0, 0},
      {"disc: parallel", {P(0, 0, 0), V(1, 0, 0)}, false, 0, 0},
      {"cylinder: origin inside", {P(0.2f, 1, 0), V(1, 0, 0)}, true, 1, 0.0f},
      {"cylinder: the side", {P(-5, 1, 0), V(1, 0, 0)}, true, 1, 4.0f},
      {"cylinder: the side, passing above", {P(-5, 2.5f, 0), V(1, 0, 0)}, true, 0, 0},
      {"cylinder: along the axis to P's disc", {P(0, -5, 0), V(0, 1, 0)}, true, 1, 5.0f},
      {"cylinder: along the axis outside", {P(3, -5, 0), V(0, 1, 0)}, true, 0, 0},
      {"cylinder: along the axis, away", {P(0, -5, 0), V(0, -1, 0)}, true, 0, 0},
      {"cylinder: down onto Q's disc", {P(0.5f, 6, 0), V(0, -2, 0)}, true, 1, 2.0f},
      {"cylinder: nearly along the axis to P's disc", {P(0, -5, 0), V(0.01f, 1, 0)}, true, 1, 5.0f},
      {"cylinder: through Q's disc at a slant", {P(-3, 5, 0), V(1, -1, 0)}, true, 1, 3.0f},
      {"cylinder: the side, entering at a slant", {P(-3, 2.5f, 0), V(1, -0.5f, 0)}, true, 1, 2.0f},
      {"cylinder: passing the side beyond Q", {P(-3, 3.5f, 0), V(1, -0.1f, 0)}, true, 0, 0},
  };
  for (const Case& c : cases) {
    float t = -1.0f;
    const int32_t got = c.cylinder ? RayCylinderCast(c.ray, upright, &t) : RayDiscCast(c.ray, floor, &t);
    EXPECT_EQ(got, c.expect) << c.what;
    if (c.expect == 1) {
      EXPECT_NEAR(t, c.t, 1e-4f) << c.what;
    } else {
      EXPECT_EQ(t, -1.0f) << c.what << ": t written on a miss";
    }
  }
  // A cylinder without an axis: its section disc has no normal to cross.
  float t = -1.0f;
  EXPECT_EQ(RayCylinderCast(KtRay{P(0, -5, 0), V(0, 1, 0)}, KtCylinder{P(0, 0, 0), P(0, 0, 0), 1}, &t), 0);
  EXPECT_EQ(t, -1.0f);
}

TEST(CylinderDiscPlanesRays, RandomPlanesAndRaysAgreeWithReferences) {
  std::mt19937 random(8542);
  int decided = 0;
  for (int n = 0; n < 400; ++n) {
    const KtCylinder cyl = ref::RandomCylinder(random, 1.0f);
    const KtVector nv = ref::RandomUnit(random);
    const KtPlane plane{nv.x, nv.y, nv.z, ref::Uniform(random, -2.5f, 2.5f)};
    // The cylinder's extent along the normal.
    const ref::D3 nn = ref::Of(nv), u = ref::Unit(ref::Of(cyl.point1) - ref::Of(cyl.point0));
    const double k = Dot(nn, u), spread = cyl.radius * std::sqrt(std::max(0.0, 1 - k * k));
    const double p0 = Dot(nn, ref::Of(cyl.point0)), p1 = Dot(nn, ref::Of(cyl.point1));
    const double lo = std::min(p0, p1) - spread, hi = std::max(p0, p1) + spread;
    if (std::fabs(plane.w - lo) > 1e-3 && std::fabs(plane.w - hi) > 1e-3) {
      ++decided;
      EXPECT_EQ(PlaneCylinderOverlap(plane, cyl), plane.w > lo && plane.w < hi ? 1 : 0) << n;
    }
    const KtDisc disc = ref::RandomDisc(random, 1.0f);
    const double kd = Dot(nn, ref::Of(disc.normal)), s = Dot(nn, ref::Of(disc.centre)) - plane.w;
    const double reach = disc.radius * std::sqrt(std::max(0.0, 1 - kd * kd));
    if (std::fabs(std::fabs(s) - reach) > 1e-3) {
      ++decided;
      EXPECT_EQ(PlaneDiscOverlap(plane, disc), std::fabs(s) < reach ? 1 : 0) << n;
    }
    // A unit-speed ray sampled along 12 units: the first sample deep inside
    // bounds the hit from above, the first one near the surface from below.
    const KtRay ray{ref::RandomPoint(random, 3.0f), ref::RandomUnit(random)};
    const double step = 0.005, margin = 1e-3;
    double first_near = -1, first_deep = -1, deepest = -1e30;
    for (double h = 0; h <= 12.0; h += step) {
      const double depth = ref::CylinderDepth(cyl, ref::Of(ray.origin) + ref::Of(ray.direction) * h);
      deepest = std::max(deepest, depth);
      if (first_near < 0 && depth > -margin - step) first_near = h;
      if (first_deep < 0 && depth > margin) first_deep = h;
    }
    float t = -1.0f;
    const int32_t got = RayCylinderCast(ray, cyl, &t);
    if (first_deep >= 0) {
      ++decided;
      EXPECT_EQ(got, 1) << n;
      EXPECT_GE(t, first_near - step) << n;
      EXPECT_LE(t, first_deep + 1e-4) << n;
    } else if (deepest < -margin - step) {
      ++decided;
      EXPECT_EQ(got, 0) << n;
    }
  }
  EXPECT_GT(decided, 1000);
}

}  // namespace cylinder_disc_planes_rays_cases

namespace cylinder_disc_planes_rays_test_rotation {

// The rotation entry writes the kernel's rotation into a collision transform:
// a quarter turn about z carries x onto y and y onto -x, about a tilted axis
// the axis itself stays, and the translation row is (0, 0, 0, 1).
TEST(CylinderDiscPlanesRays, AxisRotationEntryIsTheKernelsRotationByRows) {
  KtTransform turn{};
  AxisRotationEntry(&turn, KtVector{0, 0, 1, 0}, 1.0f, 0.0f);
  const float expected[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  const KtVector* rows[4] = {&turn.row0, &turn.row1, &turn.row2, &turn.translation};
  for (int r = 0; r < 4; ++r) {
    EXPECT_NEAR(rows[r]->x, expected[r][0], 1e-6f) << r;
    EXPECT_NEAR(rows[r]->y, expected[r][1], 1e-6f) << r;
    EXPECT_NEAR(rows[r]->z, expected[r][2], 1e-6f) << r;
    EXPECT_NEAR(rows[r]->w, expected[r][3], 1e-6f) << r;
  }
  const float k = 1.0f / std::sqrt(3.0f);
  KtTransform tilted{};
  AxisRotationEntry(&tilted, KtVector{k, k, k, 0}, std::sin(0.7f), std::cos(0.7f));
  // Row vectors: the axis times the rotation is the axis.
  const float x = k * tilted.row0.x + k * tilted.row1.x + k * tilted.row2.x;
  const float y = k * tilted.row0.y + k * tilted.row1.y + k * tilted.row2.y;
  const float z = k * tilted.row0.z + k * tilted.row1.z + k * tilted.row2.z;
  EXPECT_NEAR(x, k, 1e-6f);
  EXPECT_NEAR(y, k, 1e-6f);
  EXPECT_NEAR(z, k, 1e-6f);
}

}  // namespace cylinder_disc_planes_rays_test_rotation
