// Plane-triangle closest points and the contact point tests: the tables of
// their cases (crossings, level edges, the deepest corner; the cylinder's
// side, end disc and rim; box faces; a capsule over a triangle), and random
// cylinders, spheres, triangles and capsules against exact distances.
#include "collision/tests/contact_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "collision/tests/plane_triangle_closest_points.h"
#include "collision/tests/triangle_distances.h"
#include "collision_points.h"
#include "exact_distances.h"

namespace contact_points_test_cases {

using collision_points::P;
using collision_points::V;

KtTriangle ContactTri(const KtVector& a, const KtVector& b, const KtVector& c) {
  KtTriangle t;
  MakeTriangle(&t, a, b, c);
  return t;
}

void ExpectContactPoint(const KtVector& got, const KtVector& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-6f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-6f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-6f) << what;
}

TEST(ContactPointPlaneTriangle, ClosestPointsTable) {
  struct Case {
    const char* what;
    KtTriangle triangle;
    int32_t result;
    KtVector on_plane, on_triangle;
  };
  const float third = 1.0f / 3.0f;
  const Case cases[] = {
      {"crossing: the mean of two crossing points", ContactTri(P(0, 0, -1), P(1, 0, 1), P(0, 1, 1)), 1,
       P(0.25f, 0.25f, 0), P(0.25f, 0.25f, 0)},
      {"above: the lowest corner", ContactTri(P(0, 0, 1), P(1, 0, 2), P(0, 1, 3)), 0, P(0, 0, 0), P(0, 0, 1)},
      {"below: the deepest corner", ContactTri(P(0, 0, -1), P(1, 0, -2), P(0, 1, -3)), 0, P(0, 1, 0), P(0, 1, -3)},
      {"edge 0 level and lowest: its middle", ContactTri(P(0, 0, 1), P(1, 0, 1), P(0, 1, 2)), 0, P(0.5f, 0, 0),
       P(0.5f, 0, 1)},
      {"edge 0 level, the far corner lower", ContactTri(P(0, 0, 2), P(1, 0, 2), P(0, 1, 1)), 0, P(0, 1, 0), P(0, 1, 1)},
      {"edge 1 level and lowest: its middle", ContactTri(P(0, 0, 2), P(1, 0, 1), P(0, 1, 1)), 0, P(0.5f, 0.5f, 0),
       P(0.5f, 0.5f, 1)},
      {"edge 2 level and lowest: its middle", ContactTri(P(0, 0, 1), P(1, 0, 2), P(0, 1, 1)), 0, P(0, 0.5f, 0),
       P(0, 0.5f, 1)},
      {"all level: the centroid", ContactTri(P(0, 0, 1), P(1, 0, 1), P(0, 1, 1)), 0, P(third, third, 0),
       P(third, third, 1)},
      {"one edge's parameter negative", ContactTri(P(0, 0, -1), P(1, 0, 1), P(0, 1, 2)), 1, P(0.25f, 1.0f / 6.0f, 0),
       P(0.25f, 1.0f / 6.0f, 0)},
      {"a corner on the plane counts twice", ContactTri(P(0, 0, 0), P(1, 0, 1), P(0, 1, 2)), 1, P(0, 0, 0), P(0, 0, 0)},
      {"lying in the plane: no crossing, the centroid", ContactTri(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)), 0,
       P(third, third, 0), P(third, third, 0)},
  };
  const KtPlane plane = V(0, 0, 1);
  for (const Case& c : cases) {
    KtVector on_plane, on_triangle;
    EXPECT_EQ(PlaneTriangleClosestPoints(plane, c.triangle, &on_plane, &on_triangle), c.result) << c.what;
    ExpectContactPoint(on_plane, c.on_plane, c.what);
    ExpectContactPoint(on_triangle, c.on_triangle, c.what);
    // The crossing mean is no point of either record (w 0); otherwise the
    // chosen corner's w goes to both.
    EXPECT_EQ(on_plane.w, c.result == 1 ? 0.0f : 1.0f) << c.what;
    EXPECT_EQ(on_triangle.w, on_plane.w) << c.what;
  }
  // An offset plane measures from its offset: z = 2 passes through corner 1
  // of the "above" triangle (counted twice) and crosses edge 2 at (0, 0.5, 2).
  KtVector on_plane, on_triangle;
  EXPECT_EQ(PlaneTriangleClosestPoints(KtPlane{0, 0, 1, 2}, cases[1].triangle, &on_plane, &on_triangle), 1);
  ExpectContactPoint(on_plane, P(2.0f / 3.0f, 1.0f / 6.0f, 2), "offset plane");
}

// A triangle clear of a tilted plane: its point is its lowest point, and the
// plane's point that point's foot.
TEST(ContactPointPlaneTriangle, RandomClearTrianglesGiveTheirLowestPoint) {
  std::mt19937 random(85);
  std::uniform_real_distribution<float> u(-4.0f, 4.0f);
  int tested = 0;
  for (int n = 0; n < 400; ++n) {
    KtVector normal = V(u(random), u(random), u(random));
    Vec3Normalize(&normal, &normal);
    const KtPlane plane{normal.x, normal.y, normal.z, u(random) * 0.25f};
    const KtTriangle t = ContactTri(P(u(random), u(random), u(random)), P(u(random), u(random), u(random)),
                                    P(u(random), u(random), u(random)));
    const KtVector* c[3] = {&t.corner0, &t.corner1, &t.corner2};
    float lowest = 1e30f, highest = -1e30f;
    for (const KtVector* k : c) {
      const float d = plane.x * k->x + plane.y * k->y + plane.z * k->z - plane.w;
      lowest = std::fmin(lowest, d);
      highest = std::fmax(highest, d);
    }
    KtVector on_plane, on_triangle;
    const int32_t result = PlaneTriangleClosestPoints(plane, t, &on_plane, &on_triangle);
    if (lowest < -1e-3f && highest > 1e-3f) {
      EXPECT_EQ(result, 1) << n;
      const float d = plane.x * on_plane.x + plane.y * on_plane.y + plane.z * on_plane.z - plane.w;
      EXPECT_NEAR(d, 0.0f, 1e-4f) << n;
      continue;
    }
    if (lowest * highest <= 0.0f) continue;
    ++tested;
    EXPECT_EQ(result, 0) << n;
    const float d = plane.x * on_triangle.x + plane.y * on_triangle.y + plane.z * on_triangle.z - plane.w;
    EXPECT_NEAR(d, lowest, 1e-4f) << n;
    const float foot = plane.x * on_plane.x + plane.y * on_plane.y + plane.z * on_plane.z - plane.w;
    EXPECT_NEAR(foot, 0.0f, 1e-4f) << n;
  }
  EXPECT_GT(tested, 100);
}

TEST(ContactPointCylinderSphere, Table) {
  struct Case {
    const char* what;
    KtVector centre;
    float radius;
    int32_t result;
    KtVector out;
  };
  const KtCylinder cylinder{P(0, 0, 0), P(0, 4, 0), 1.0f};
  const Case cases[] = {
      {"beside the side", P(2, 2, 0), 1.5f, 1, P(1, 2, 0)},
      {"beside the side, too small", P(2, 2, 0), 0.9f, 0, {}},
      {"beyond the end: the end disc", P(0.5f, 5, 0), 1.2f, 1, P(0.5f, 4, 0)},
      {"beyond the end, too small", P(0.5f, 5, 0), 0.9f, 0, {}},
      {"off the rim by exactly the radius", P(3, 5.5f, 0), 2.5f, 0, {}},
      {"off the rim: the rim point", P(3, 5.5f, 0), 2.6f, 1, P(1, 4, 0)},
      {"on the axis, lower half: point0", P(0, 1, 0), 0.1f, 1, P(0, 0, 0)},
      {"on the axis, upper half: point1", P(0, 3, 0), 0.1f, 1, P(0, 4, 0)},
      {"below on the axis: the end's centre", P(0, -0.5f, 0), 0.6f, 1, P(0, 0, 0)},
  };
  for (const Case& c : cases) {
    KtVector out{-7, -7, -7, -7};
    EXPECT_EQ(CylinderSphereContactPoint(cylinder, KtSphere{c.centre, c.radius}, &out), c.result) << c.what;
    if (c.result == 1) {
      ExpectContactPoint(out, c.out, c.what);
    } else {
      EXPECT_EQ(out.x, -7.0f) << c.what << ": written without contact";
    }
  }
  // A cylinder of no length answers from point0 without dividing by its length.
  KtVector out;
  EXPECT_EQ(CylinderSphereContactPoint(KtCylinder{P(1, 1, 1), P(1, 1, 1), 1.0f}, KtSphere{P(3, 1, 1), 1.5f}, &out), 1);
  ExpectContactPoint(out, P(2, 1, 1), "no length");
  EXPECT_EQ(CylinderSphereContactPoint(KtCylinder{P(1, 1, 1), P(1, 1, 1), 1.0f}, KtSphere{P(3, 1, 1), 0.5f}, &out), 0);
}

// The exact distance from a point to a solid flat-ended cylinder.
double SolidCylinderDistance(const KtCylinder& c, const KtVector& q) {
  using namespace exact_distances;
  const D3 p0 = Of(c.point0), f = Of(c.point1) - p0, o = Of(q) - p0;
  const double len = std::sqrt(Dot(f, f));
  const double along = Dot(o, f) / len;
  const D3 radial = o - f * (along / len);
  const double r = std::sqrt(Dot(radial, radial));
  const double da = along < 0.0 ? -along : (along > len ? along - len : 0.0);
  const double dr = r > c.radius ? r - c.radius : 0.0;
  return std::sqrt(da * da + dr * dr);
}

// Outside the cylinder the point is the nearest one, at the exact distance;
// contact exactly when that distance is below the sphere's radius.
TEST(ContactPointCylinderSphere, RandomAgainstExactDistance) {
  std::mt19937 random(851);
  std::uniform_real_distribution<float> u(-3.0f, 3.0f);
  int contacts = 0;
  for (int n = 0; n < 2000; ++n) {
    const KtCylinder c{P(u(random), u(random), u(random)), P(u(random), u(random), u(random)),
                       0.2f + std::fabs(u(random)) * 0.3f};
    const KtVector q = P(u(random), u(random), u(random));
    const double distance = SolidCylinderDistance(c, q);
    if (distance == 0.0) continue;
    const float rs = std::fabs(u(random));
    if (std::fabs(distance - rs) < 1e-3) continue;
    KtVector out;
    const int32_t result = CylinderSphereContactPoint(c, KtSphere{q, rs}, &out);
    ASSERT_EQ(result, distance < rs ? 1 : 0) << n << " distance " << distance << " radius " << rs;
    if (result == 0) continue;
    ++contacts;
    const double dx = out.x - q.x, dy = out.y - q.y, dz = out.z - q.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), distance, 1e-4) << n;
    EXPECT_LT(SolidCylinderDistance(c, out), 1e-4) << n;
  }
  EXPECT_GT(contacts, 100);
}

TEST(ContactPointAabbAabb, Table) {
  const KtAabb a{P(0, 0, 0), P(2, 2, 2)};
  struct Case {
    const char* what;
    KtAabb b;
    int32_t result;
    KtVector out;
  };
  const Case cases[] = {
      {"overlapping beyond a's +x face", {P(1.5f, 0.5f, 0.5f), P(3, 1.5f, 1.5f)}, 1, P(2, 1, 1)},
      {"inside, nearest the -x face", {P(0.2f, 0.8f, 0.8f), P(0.4f, 1.2f, 1.2f)}, 1, P(0, 1, 1)},
      {"inside, nearest the +z face", {P(0.8f, 0.9f, 1.7f), P(1.2f, 1.1f, 1.9f)}, 1, P(1, 1, 2)},
      {"touching a's +y face", {P(0.5f, 2, 0.5f), P(1.5f, 3, 1.5f)}, 1, P(1, 2, 1)},
      {"apart along z", {P(0.5f, 0.5f, 2.1f), P(1.5f, 1.5f, 3)}, 0, {}},
  };
  for (const Case& c : cases) {
    KtVector out{-7, -7, -7, -7};
    EXPECT_EQ(AabbAabbContactPoint(a, c.b, &out), c.result) << c.what;
    if (c.result == 1) {
      ExpectContactPoint(out, c.out, c.what);
    } else {
      EXPECT_EQ(out.x, -7.0f) << c.what;
    }
  }
}

TEST(ContactPointTriangleCapsule, Table) {
  const KtTriangle t = ContactTri(P(0, 0, 0), P(2, 0, 0), P(0, 2, 0));
  struct Case {
    const char* what;
    KtCapsule capsule;
    int32_t result;
    KtVector out;
  };
  const Case cases[] = {
      {"over the face, within the radius", {P(0.5f, 0.5f, 1), P(0.5f, 0.5f, 3), 1.2f}, 1, P(0.5f, 0.5f, 0)},
      {"over the face, beyond the radius", {P(0.5f, 0.5f, 1), P(0.5f, 0.5f, 3), 0.9f}, 0, P(0.5f, 0.5f, 0)},
      {"crossing the face: the crossing point", {P(0.5f, 0.25f, -1), P(0.5f, 0.25f, 1), 0.01f}, 1, P(0.5f, 0.25f, 0)},
      {"beside an edge: the edge's point", {P(1.5f, 1.5f, -1), P(1.5f, 1.5f, 1), 0.8f}, 1, P(1, 1, 0)},
      {"beside an edge, beyond the radius", {P(1.5f, 1.5f, -1), P(1.5f, 1.5f, 1), 0.6f}, 0, P(1, 1, 0)},
      {"lying level over the face", {P(0.2f, 0.2f, 0.5f), P(1.0f, 0.2f, 0.5f), 0.6f}, 1, P(0.6f, 0.2f, 0)},
  };
  for (const Case& c : cases) {
    KtVector out{-7, -7, -7, -7};
    EXPECT_EQ(TriangleCapsuleContactPoint(t, c.capsule, &out), c.result) << c.what;
    // The point is written with or without contact.
    const KtSegment axis{c.capsule.point0, c.capsule.point1};
    if (std::string(c.what).rfind("lying", 0) == 0) {
      EXPECT_NEAR(out.z, 0.0f, 1e-6f) << c.what;
      EXPECT_NEAR(TriangleSegmentDistanceSq(t, axis), 0.25f, 1e-6f);
    } else {
      ExpectContactPoint(out, c.out, c.what);
    }
  }
}

// Contact exactly when the segment comes within the radius (or crosses), and
// the point is a triangle point at the segment's distance.
TEST(ContactPointTriangleCapsule, RandomAgainstExactDistance) {
  std::mt19937 random(852);
  std::uniform_real_distribution<float> u(-3.0f, 3.0f);
  int contacts = 0;
  for (int n = 0; n < 2000; ++n) {
    const KtTriangle t = ContactTri(P(u(random), u(random), u(random)), P(u(random), u(random), u(random)),
                                    P(u(random), u(random), u(random)));
    const KtCapsule c{P(u(random), u(random), u(random)), P(u(random), u(random), u(random)),
                      std::fabs(u(random)) * 0.5f};
    const double distance = std::sqrt(double(TriangleSegmentDistanceSq(t, KtSegment{c.point0, c.point1})));
    if (std::fabs(distance - c.radius) < 1e-3) continue;
    KtVector out;
    const int32_t result = TriangleCapsuleContactPoint(t, c, &out);
    ASSERT_EQ(result, distance < c.radius ? 1 : 0) << n << " distance " << distance << " radius " << c.radius;
    contacts += result;
    // Within 2^-8 the test stops at the first point nearer than that.
    if (distance < 0.01) continue;
    using namespace exact_distances;
    EXPECT_LT(PointTriangleSq(Of(t.corner0), Of(t.corner1), Of(t.corner2), Of(out)), 1e-8) << n;
    EXPECT_NEAR(std::sqrt(PointSegmentSq(Of(c.point0), Of(c.point1), Of(out))), distance, 1e-3) << n;
  }
  EXPECT_GT(contacts, 100);
}

}  // namespace contact_points_test_cases
