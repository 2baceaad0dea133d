// Triangles and thick triangles against cylinders and discs: the cases of
// each step (the axis, an edge, an end disc's rim, parallel end discs, the
// plane crossings of the disc test), the thick triangle's faces and edges,
// and random triangles against sampled references.
#include "collision/tests/cylinder_disc_triangles.h"

#include <gtest/gtest.h>

#include <random>

#include "collision_points.h"
#include "cylinder_disc_reference.h"

namespace cylinder_disc_triangles_cases {

using collision_points::P;
using collision_points::V;
namespace ref = cylinder_disc_reference;

KtTriangle MakeTri(const KtVector& a, const KtVector& b, const KtVector& c) {
  KtTriangle t;
  MakeTriangle(&t, a, b, c);
  return t;
}

const KtCylinder kUpright{P(0, 0, 0), P(0, 2, 0), 1.0f};

TEST(CylinderDiscTriangles, CylinderCases) {
  const KtCylinder leaning{P(0, 0, 0), P(1, 2, 0), 1.0f};
  struct Case {
    const char* what;
    KtTriangle triangle;
    const KtCylinder& cylinder;
    int32_t expect;
  } cases[] = {
      {"pierced by the axis", MakeTri(P(-5, 1, -5), P(5, 1, -5), P(0, 1, 5)), kUpright, 1},
      {"small, beside the axis within the radius", MakeTri(P(0.8f, 1, -0.1f), P(0.95f, 1, 0.1f), P(0.9f, 1.2f, 0)),
       kUpright, 1},
      {"small, outside the side", MakeTri(P(1.2f, 1, -0.1f), P(1.35f, 1, 0.1f), P(1.3f, 1.2f, 0)), kUpright, 0},
      {"reached by a tilted end disc's rim", MakeTri(P(-5, 2.1f, -5), P(5, 2.1f, -5), P(0, 2.1f, 5)), leaning, 1},
      {"above the tilted end disc's rim", MakeTri(P(-5, 2.6f, -5), P(5, 2.6f, -5), P(0, 2.6f, 5)), leaning, 0},
      {"parallel to the end discs, above", MakeTri(P(-5, 3, -5), P(5, 3, -5), P(0, 3, 5)), kUpright, 0},
      {"degenerate, through the cylinder", MakeTri(P(-3, 1, 0), P(0, 1, 0), P(3, 1, 0)), kUpright, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(TriangleCylinderOverlap(c.triangle, c.cylinder), c.expect) << c.what;
}

TEST(CylinderDiscTriangles, DiscCases) {
  const KtDisc floor{P(0, 0, 0), 1.0f, V(0, 1, 0)};
  struct Case {
    const char* what;
    KtTriangle triangle;
    int32_t expect;
  } cases[] = {
      {"lying in the disc's plane over it", MakeTri(P(-0.5f, 0, 0), P(0.5f, 0, 0), P(0, 0, 0.5f)), 0},
      {"its chord through the disc", MakeTri(P(-0.5f, -1, 0), P(0.5f, -1, 0), P(0, 1, 0)), 1},
      {"its chord beside the disc", MakeTri(P(2.5f, -1, 0), P(3.5f, -1, 0), P(3, 1, 0)), 0},
      {"one corner on the disc", MakeTri(P(0.2f, 0, 0), P(0, 1, 0.5f), P(0.5f, 1, -0.5f)), 1},
      {"one corner on the plane outside", MakeTri(P(1.2f, 0, 0), P(1, 1, 0.5f), P(1.5f, 1, -0.5f)), 0},
      {"wholly above", MakeTri(P(-0.5f, 0.1f, 0), P(0.5f, 0.1f, 0), P(0, 1, 0)), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TriangleDiscOverlap(c.triangle, floor), c.expect) << c.what;
}

TEST(CylinderDiscTriangles, ThickTrianglesByFacesAndEdges) {
  const KtTriangle ground = MakeTri(P(-50, 0, -50), P(0, 0, 50), P(50, 0, -50));
  const auto thick = [&](float r) {
    return KtThickTriangle{ground.corner0, ground.corner1, ground.corner2, ground.normal, r};
  };
  // Crossing the upper face, or above it.
  EXPECT_EQ(ThickTriangleCylinderOverlap(thick(0.5f), KtCylinder{P(0, 0.3f, 0), P(0, 2, 0), 0.2f}), 1);
  EXPECT_EQ(ThickTriangleCylinderOverlap(thick(0.5f), KtCylinder{P(0, 0.6f, 0), P(0, 2, 0), 0.2f}), 0);
  // Wholly inside, clear of the faces and the edges; and beside the triangle
  // within the slab's height.
  EXPECT_EQ(ThickTriangleCylinderOverlap(thick(5), KtCylinder{P(-1, 0, 0), P(1, 0, 0), 1}), 1);
  EXPECT_EQ(ThickTriangleDiscOverlap(thick(5), KtDisc{P(0, 2, 0), 1, V(1, 0, 0)}), 1);
  EXPECT_EQ(ThickTriangleCylinderOverlap(thick(5), KtCylinder{P(-1, 0, 70), P(1, 0, 70), 1}), 0);
  // The edge capsules: a cylinder beyond the corner (50, 0, -50).
  EXPECT_EQ(ThickTriangleCylinderOverlap(thick(0.5f), KtCylinder{P(51, -3, -50), P(51, 3, -50), 0.6f}), 1);
  EXPECT_EQ(ThickTriangleCylinderOverlap(thick(0.5f), KtCylinder{P(51, -3, -50), P(51, 3, -50), 0.4f}), 0);
  // A disc crossing the lower face; a disc beside the edge (0,0,50)-(50,0,-50).
  EXPECT_EQ(ThickTriangleDiscOverlap(thick(0.5f), KtDisc{P(3, -0.5f, 0), 1, V(1, 0, 0)}), 1);
  EXPECT_EQ(ThickTriangleDiscOverlap(thick(0.5f), KtDisc{P(3, -2, 0), 1, V(1, 0, 0)}), 0);
  EXPECT_EQ(ThickTriangleDiscOverlap(thick(0.5f), KtDisc{P(25.7f, 0, 0.7f), 0.5f, V(0, 1, 0)}), 1);
  EXPECT_EQ(ThickTriangleDiscOverlap(thick(0.5f), KtDisc{P(26.2f, 0, 1.2f), 0.5f, V(0, 1, 0)}), 0);
}

// Triangles sampled against the solid cylinder (both sides), discs sampled
// against triangles (a gap must answer 0), cylinders sampled against thick
// triangles (both sides).
TEST(CylinderDiscTriangles, RandomTrianglesAgreeWithSampledReferences) {
  std::mt19937 random(8544);
  const double step = 0.04, margin = 1e-3;
  int decided = 0;
  for (int n = 0; n < 300; ++n) {
    const KtCylinder cyl = ref::RandomCylinder(random, 1.0f);
    const KtTriangle t =
        MakeTri(ref::RandomPoint(random, 2.0f), ref::RandomPoint(random, 2.0f), ref::RandomPoint(random, 2.0f));
    ref::Verdict v{margin, step};
    ref::SampleTriangle(ref::Of(t.corner0), ref::Of(t.corner1), ref::Of(t.corner2), step,
                        [&](const ref::D3& p) { v.Take(ref::CylinderDepth(cyl, p)); });
    if (v.Expect() >= 0) {
      ++decided;
      EXPECT_EQ(TriangleCylinderOverlap(t, cyl), v.Expect()) << n;
    }
    const KtDisc disc = ref::RandomDisc(random, 1.0f);
    ref::Verdict flat{margin, step};
    ref::SampleDisc(disc, step, [&](const ref::D3& p) {
      flat.Take(
          -std::sqrt(exact_distances::PointTriangleSq(ref::Of(t.corner0), ref::Of(t.corner1), ref::Of(t.corner2), p)));
    });
    if (flat.Expect() == 0) {
      ++decided;
      EXPECT_EQ(TriangleDiscOverlap(t, disc), 0) << n;
    }
  }
  EXPECT_GT(decided, 350);
  // Thick triangles: the cylinder sampled against points within the radius.
  int thick_decided = 0;
  for (int n = 0; n < 120; ++n) {
    const KtCylinder cyl = ref::RandomCylinder(random, 1.0f);
    const KtTriangle t =
        MakeTri(ref::RandomPoint(random, 2.0f), ref::RandomPoint(random, 2.0f), ref::RandomPoint(random, 2.0f));
    const KtThickTriangle thick{t.corner0, t.corner1, t.corner2, t.normal, ref::Uniform(random, 0.05f, 0.8f)};
    ref::Verdict v{margin, 0.07};
    ref::SampleCylinder(cyl, 0.07, [&](const ref::D3& p) {
      v.Take(thick.radius - std::sqrt(exact_distances::PointTriangleSq(ref::Of(t.corner0), ref::Of(t.corner1),
                                                                       ref::Of(t.corner2), p)));
    });
    if (v.Expect() >= 0) {
      ++thick_decided;
      EXPECT_EQ(ThickTriangleCylinderOverlap(thick, cyl), v.Expect()) << n;
    }
  }
  EXPECT_GT(thick_decided, 70);
}

}  // namespace cylinder_disc_triangles_cases
