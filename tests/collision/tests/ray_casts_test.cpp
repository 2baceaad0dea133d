// Ray casts: the slab test's inside origin and parallel lanes, a triangle hit
// from either face, outside an edge and in its plane; ray casts of spheres,
// capsules, thick triangles, oriented boxes, planes, segments and rays at the
// cases worked by hand; random rays whose hits land on the surface and whose
// misses stay clear of it; the segment crossings.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "collision/tests/point_distances.h"
#include "collision/tests/ray_casts.h"
#include "collision/tests/triangle_distances.h"
#include "collision_points.h"

namespace {

using collision_points::P;
using collision_points::V;

KtVector Mad3(const KtVector& a, const KtVector& d, float s) { return P(a.x + d.x * s, a.y + d.y * s, a.z + d.z * s); }

TEST(RayCastsTest, RayAgainstABox) {
  const KtAabb box{{-1, -1, -1, 1}, {1, 1, 1, 1}};
  struct Case {
    const char* what;
    KtRay ray;
    int32_t hit;
    float t;
  } cases[] = {
      {"along z", {{0, 0, -5, 1}, {0, 0, 1, 0}}, 1, 4.0f},
      {"direction in units", {{0, 0, -5, 1}, {0, 0, 2, 0}}, 1, 2.0f},
      {"origin on a face is inside", {{1, 0, 0, 1}, {1, 0, 0, 0}}, 1, 0.0f},
      {"pointing away", {{0, 0, -5, 1}, {0, 0, -1, 0}}, 0, 0.0f},
      {"parallel lane outside its slab", {{0, 1.5f, -5, 1}, {0, 1e-6f, 1, 0}}, 0, 0.0f},
      {"down onto the top", {{0.5f, 3, 0.5f, 1}, {0, -1, 0, 0}}, 1, 2.0f},
  };
  for (const Case& c : cases) {
    float t = -7.0f;
    EXPECT_EQ(RayAabbCast(c.ray, box, &t), c.hit) << c.what;
    EXPECT_FLOAT_EQ(t, c.hit != 0 ? c.t : -7.0f) << c.what << ": a miss writes nothing";
  }
}

TEST(RayCastsTest, RayAgainstATriangle) {
  const KtTriangle tri{{0, 0, 0, 1}, {4, 0, 0, 1}, {0, 4, 0, 1}, {0, 0, 1, 0}};
  struct Case {
    const char* what;
    KtRay ray;
    int32_t hit;
    float t;
  } cases[] = {
      {"from the front face", {{1, 1, 5, 1}, {0, 0, -1, 0}}, 1, 5.0f},
      {"from the back face", {{1, 1, -3, 1}, {0, 0, 1, 0}}, 1, 3.0f},
      {"outside an edge", {{3, 3, 5, 1}, {0, 0, -1, 0}}, 0, 0.0f},
      {"behind the origin", {{1, 1, 5, 1}, {0, 0, 1, 0}}, 0, 0.0f},
      {"in the plane onto an edge's thin cylinder", {{-3, 1, 0, 1}, {1, 0, 0, 0}}, 1, 3.0f - 1.0f / 256.0f},
      {"in the plane from inside", {{1, 1, 0, 1}, {1, 0, 0, 0}}, 1, 0.0f},
      {"in the plane past a corner", {{-3, 5, 0, 1}, {1, 0, 0, 0}}, 0, 0.0f},
      {"in the plane pointing away", {{-3, 1, 0, 1}, {-1, 0, 0, 0}}, 0, 0.0f},
  };
  for (const Case& c : cases) {
    float t = -7.0f;
    EXPECT_EQ(RayTriangleCast(c.ray, tri, &t), c.hit) << c.what;
    EXPECT_FLOAT_EQ(t, c.hit != 0 ? c.t : -7.0f) << c.what;
  }
}


// One row: a cast of a shape, what it answers and the parameter of a hit.
struct CastCase {
  const char* what;
  int32_t hit;
  float t;
  int32_t (*cast)(float*);
};

TEST(RayCastsTest, TheWorkedCasesOfEveryShape) {
  static const KtTriangle flat{P(0, 0, 0), P(4, 0, 0), P(0, 4, 0), V(0, 0, 1)};
  static const KtThickTriangle thick{P(0, 0, 0), P(4, 0, 0), P(0, 4, 0), V(0, 0, 1), 0.5f};
  static const KtCapsule rod{P(0, -1, 0), P(0, 1, 0), 0.5f};
  static const KtRay along_z{P(0, 0, -5), V(0, 0, 1)};
  const CastCase cases[] = {
      {"sphere ahead", 1, 4.0f,
       [](float* t) { return RaySphereCast(along_z, KtSphere{P(0, 0, 0), 1.0f}, t); }},
      {"sphere from inside", 1, 0.0f,
       [](float* t) { return RaySphereCast(KtRay{P(0.2f, 0, 0), V(0, 0, 1)}, KtSphere{P(0, 0, 0), 1.0f}, t); }},
      {"sphere behind", 0, 0.0f,
       [](float* t) { return RaySphereCast(KtRay{P(0, 0, 5), V(0, 0, 1)}, KtSphere{P(0, 0, 0), 1.0f}, t); }},
      {"sphere passed beside", 0, 0.0f,
       [](float* t) { return RaySphereCast(KtRay{P(0, 1.5f, -5), V(0, 0, 1)}, KtSphere{P(0, 0, 0), 1.0f}, t); }},
      {"capsule side", 1, 4.5f, [](float* t) { return RayCapsuleCast(along_z, rod, t); }},
      {"capsule end cap along the axis", 1, 3.5f,
       [](float* t) { return RayCapsuleCast(KtRay{P(0, -5, 0), V(0, 1, 0)}, rod, t); }},
      {"capsule far cap along the axis", 1, 3.5f,
       [](float* t) { return RayCapsuleCast(KtRay{P(0, 5, 0), V(0, -1, 0)}, rod, t); }},
      {"capsule axis leaving", 0, 0.0f,
       [](float* t) { return RayCapsuleCast(KtRay{P(0, 5, 0), V(0, 1, 0)}, rod, t); }},
      {"capsule parallel outside", 0, 0.0f,
       [](float* t) { return RayCapsuleCast(KtRay{P(0.6f, -5, 0), V(0, 1, 0)}, rod, t); }},
      {"capsule from inside", 1, 0.0f,
       [](float* t) { return RayCapsuleCast(KtRay{P(0.1f, 1.2f, 0), V(1, 0, 0)}, rod, t); }},
      // Beyond an end and inside the infinite cylinder, tilted: the side's
      // entry lies behind the origin, yet the end cap is met ahead (the line
      // (-0.2 + 0.28s, -2 + 0.96s) meets the sphere of 0.5 round (0, -1) at
      // s^2 - 2.032s + 0.79 = 0).
      {"capsule cap from beyond its end, tilted", 1, (2.032f - std::sqrt(2.032f * 2.032f - 4 * 0.79f)) / 2,
       [](float* t) { return RayCapsuleCast(KtRay{P(-0.2f, -2, 0), V(0.28f, 0.96f, 0)}, rod, t); }},
      {"segment", 1, 5.0f - 1.0f / 65536.0f,
       [](float* t) { return RaySegmentCast(KtRay{P(0, 0, -5), V(0, 0, 1)}, KtSegment{P(-1, 0, 0), P(1, 0, 0)}, t); }},
      {"segment passed", 0, 0.0f,
       [](float* t) { return RaySegmentCast(KtRay{P(2, 0, -5), V(0, 0, 1)}, KtSegment{P(-1, 0, 0), P(1, 0, 0)}, t); }},
      {"ray met far along it", 1, 5.0f - 1.0f / 65536.0f,
       [](float* t) { return RayRayCast(KtRay{P(0, 0, -5), V(0, 0, 1)}, KtRay{P(-100, 0, 0), V(1, 0, 0)}, t); }},
      {"ray behind the other's origin", 0, 0.0f,
       [](float* t) { return RayRayCast(KtRay{P(0, 0, -5), V(0, 0, 1)}, KtRay{P(1, 0, 0), V(1, 0, 0)}, t); }},
      {"plane in units of the direction", 1, 3.0f,
       [](float* t) { return RayPlaneCast(KtRay{P(0, 0, -5), V(0, 0, 2)}, KtPlane{0, 0, 1, 1}, t); }},
      {"plane from its far side", 1, 2.0f,
       [](float* t) { return RayPlaneCast(KtRay{P(0, 0, 5), V(0, 0, -2)}, KtPlane{0, 0, 1, 1}, t); }},
      {"plane left behind", 0, 0.0f,
       [](float* t) { return RayPlaneCast(KtRay{P(0, 0, 5), V(0, 0, 1)}, KtPlane{0, 0, 1, 1}, t); }},
      {"plane: origin on it, parallel", 1, 0.0f,
       [](float* t) { return RayPlaneCast(KtRay{P(3, 2, 1), V(1, 0, 0)}, KtPlane{0, 0, 1, 1}, t); }},
      {"plane: parallel off it", 0, 0.0f,
       [](float* t) { return RayPlaneCast(KtRay{P(3, 2, 0), V(1, 0, 0)}, KtPlane{0, 0, 1, 1}, t); }},
      {"oriented box turned a quarter about z", 1, 3.0f,
       [](float* t) {
         const KtObb box{P(2, 1, 1), {V(0, 1, 0), V(-1, 0, 0), V(0, 0, 1)}, P(0, 0, 0)};
         return RayObbCast(KtRay{P(-4, 0, 0), V(1, 0, 0)}, box, t);
       }},
      {"oriented box: its long side now spans y", 1, 3.0f,
       [](float* t) {
         const KtObb box{P(2, 1, 1), {V(0, 1, 0), V(-1, 0, 0), V(0, 0, 1)}, P(0, 0, 0)};
         return RayObbCast(KtRay{P(-4, 1.5f, 0), V(1, 0, 0)}, box, t);
       }},
      {"oriented box passed beside", 0, 0.0f,
       [](float* t) {
         const KtObb box{P(2, 1, 1), {V(0, 1, 0), V(-1, 0, 0), V(0, 0, 1)}, P(0, 0, 0)};
         return RayObbCast(KtRay{P(-4, 2.5f, 0), V(1, 0, 0)}, box, t);
       }},
      {"triangle in its plane onto an edge", 1, 3.0f - 1.0f / 256.0f,
       [](float* t) { return RayTriangleCast(KtRay{P(-3, 1, 0), V(1, 0, 0)}, flat, t); }},
      {"thick triangle from above", 1, 4.5f,
       [](float* t) { return RayThickTriangleCast(KtRay{P(1, 1, 5), V(0, 0, -1)}, thick, t); }},
      {"thick triangle from below", 1, 4.5f,
       [](float* t) { return RayThickTriangleCast(KtRay{P(1, 1, -5), V(0, 0, 1)}, thick, t); }},
      {"thick triangle's edge capsule", 1, 4.6f,
       [](float* t) { return RayThickTriangleCast(KtRay{P(2, -0.3f, 5), V(0, 0, -1)}, thick, t); }},
      {"thick triangle passed beside", 0, 0.0f,
       [](float* t) { return RayThickTriangleCast(KtRay{P(2, -0.6f, 5), V(0, 0, -1)}, thick, t); }},
      {"thick triangle from inside", 1, 0.0f,
       [](float* t) { return RayThickTriangleCast(KtRay{P(1, 1, 0.2f), V(0, 0, -1)}, thick, t); }},
  };
  for (const CastCase& c : cases) {
    float t = -7.0f;
    EXPECT_EQ(c.cast(&t), c.hit) << c.what;
    if (c.hit != 0) {
      // The thin capsules lose their 2^-16 radius to rounding at this distance.
      EXPECT_NEAR(t, c.t, 2e-5f) << c.what;
    } else {
      EXPECT_EQ(t, -7.0f) << c.what << ": a miss writes nothing";
    }
  }
}

TEST(RayCastsTest, SegmentCrossings) {
  const KtPlane plane{0, 0, 1, 1};
  const KtTriangle tri{P(0, 0, 1), P(4, 0, 1), P(0, 4, 1), V(0, 0, 1)};
  KtVector at{-7, -7, -7, -7};
  EXPECT_EQ(SegmentPlaneCrossing(plane, KtSegment{P(1, 2, 1), P(1, 2, 5)}, &at), 1) << "at end point 0";
  EXPECT_FLOAT_EQ(at.z, 1.0f);
  EXPECT_EQ(SegmentPlaneCrossing(plane, KtSegment{P(1, 2, -3), P(1, 2, 1)}, &at), 1) << "at end point 1";
  EXPECT_EQ(SegmentPlaneCrossing(plane, KtSegment{P(1, 2, -3), P(3, 2, 5)}, &at), 1);
  EXPECT_FLOAT_EQ(at.x, 2.0f);
  at = KtVector{-7, -7, -7, -7};
  EXPECT_EQ(SegmentPlaneCrossing(plane, KtSegment{P(1, 2, 2), P(1, 2, 5)}, &at), 0) << "short of the plane";
  EXPECT_EQ(SegmentPlaneCrossing(plane, KtSegment{P(1, 2, 2), P(5, 2, 2)}, &at), 0) << "parallel";
  EXPECT_EQ(at.x, -7.0f);
  EXPECT_EQ(SegmentTriangleCrossing(tri, KtSegment{P(1, 1, 0), KtVector{1, 1, 2, 0.5f}}, &at), 1);
  EXPECT_FLOAT_EQ(at.z, 1.0f);
  EXPECT_EQ(at.w, 0.5f) << "the crossing takes end point 1's w";
  at = KtVector{-7, -7, -7, -7};
  EXPECT_EQ(SegmentTriangleCrossing(tri, KtSegment{P(3, 3, 0), P(3, 3, 2)}, &at), 0) << "outside the triangle";
  EXPECT_FLOAT_EQ(at.x, 3.0f) << "the plane's crossing is written all the same";
  at = KtVector{-7, -7, -7, -7};
  EXPECT_EQ(SegmentTriangleCrossing(tri, KtSegment{P(1, 1, 2), P(1, 1, 3)}, &at), 0);
  EXPECT_EQ(at.x, -7.0f);
}

// Random rays (unit directions) at random shapes: a hit's point lies on the
// surface and the ray up to it stays outside; a miss keeps the whole reach of
// the ray outside. The distances are the library's own exact functions.
template <class Distance>
void ExpectCastLandsOnTheSurface(const char* what, const KtRay& ray, float r, int32_t hit, float t, Distance core) {
  const float reach = 50.0f;
  const KtVector at{ray.origin.x + t * ray.direction.x, ray.origin.y + t * ray.direction.y,
                    ray.origin.z + t * ray.direction.z, 1.0f};
  const float tolerance = 2e-3f * (1.0f + r);
  if (hit == 0) {
    const KtSegment all{ray.origin, P(ray.origin.x + reach * ray.direction.x, ray.origin.y + reach * ray.direction.y,
                                       ray.origin.z + reach * ray.direction.z)};
    EXPECT_GE(std::sqrt(core(all)), r - tolerance) << what << ": a miss that passes through";
    return;
  }
  const float origin_distance = std::sqrt(core(KtSegment{ray.origin, ray.origin}));
  if (t == 0.0f) {
    EXPECT_LE(origin_distance, r + tolerance) << what << ": a hit at 0 from outside";
    return;
  }
  EXPECT_GT(t, 0.0f) << what;
  EXPECT_NEAR(std::sqrt(core(KtSegment{at, at})), r, tolerance) << what << ": the hit is off the surface at " << t;
  const KtSegment before{ray.origin, Mad3(ray.origin, ray.direction, t * 0.999f)};
  EXPECT_GE(std::sqrt(core(before)), r - tolerance) << what << ": the ray was inside before " << t;
}

TEST(RayCastsTest, RayCastsOfSpheresCapsulesAndThickTrianglesLandOnTheSurface) {
  std::mt19937 rng(8411);
  std::uniform_real_distribution<float> pick(-3.0f, 3.0f);
  std::uniform_real_distribution<float> radius(0.05f, 1.5f);
  auto point = [&] { return P(pick(rng), pick(rng), pick(rng)); };
  auto unit = [&] {
    for (;;) {
      const KtVector v = V(pick(rng), pick(rng), pick(rng));
      const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
      if (length > 0.1f) return V(v.x / length, v.y / length, v.z / length);
    }
  };
  int hits[3] = {0, 0, 0}, misses[3] = {0, 0, 0};
  for (int n = 0; n < 3000; ++n) {
    // Aimed near the shape half the time, so both answers come often.
    const KtVector origin = point();
    const KtVector a = point(), b = point(), c = point();
    KtRay ray{origin, unit()};
    if (n % 2 == 0) {
      const KtVector to{a.x - origin.x + 0.3f * pick(rng), a.y - origin.y + 0.3f * pick(rng), a.z - origin.z, 0.0f};
      const float length = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
      if (length > 0.1f) ray.direction = V(to.x / length, to.y / length, to.z / length);
    }
    const float r = radius(rng);
    float t = -1.0f;
    const int kind = n % 3;
    int32_t hit = 0;
    if (kind == 0) {
      hit = RaySphereCast(ray, KtSphere{a, r}, &t);
      ExpectCastLandsOnTheSurface("sphere", ray, r, hit, t,
                                  [&](const KtSegment& s) { return PointSegmentDistanceSq(s, a); });
    } else if (kind == 1) {
      hit = RayCapsuleCast(ray, KtCapsule{a, b, r}, &t);
      ExpectCastLandsOnTheSurface("capsule", ray, r, hit, t,
                                  [&](const KtSegment& s) { return SegmentSegmentDistanceSq(s, KtSegment{a, b}); });
    } else {
      KtTriangle tri;
      if (MakeTriangle(&tri, a, b, c) == 0) continue;
      hit = RayThickTriangleCast(ray, KtThickTriangle{tri.corner0, tri.corner1, tri.corner2, tri.normal, r}, &t);
      ExpectCastLandsOnTheSurface("thick triangle", ray, r, hit, t,
                                  [&](const KtSegment& s) { return TriangleSegmentDistanceSq(tri, s); });
    }
    (hit != 0 ? hits : misses)[kind] += 1;
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "case " << n;
      return;
    }
  }
  for (int kind = 0; kind < 3; ++kind) {
    EXPECT_GT(hits[kind], 100) << kind;
    EXPECT_GT(misses[kind], 100) << kind;
  }
}

}  // namespace
