// Shape records, their bounds, the frame changes and the conversions between
// shapes, on the edge cases they are defined by.
#include <gtest/gtest.h>

#include <cmath>

#include "collision_points.h"
#include "collision/tests/pair_frames.h"
#include "collision/tests/shape_conversions.h"
#include "collision/tests/shape_records.h"

namespace shape_records_test_cases {

using collision_points::P;
using collision_points::V;
using collision_points::kE;


void ExpectNear(const KtVector& got, const KtVector& want, float tolerance, const char* what) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// A turn about (1, 2, 2)/3 and a move: a rigid placement that is no axis swap.
KtTransform Turned() {
  const float c = std::cos(0.7f), s = std::sin(0.7f);
  const float k[3] = {1.0f / 3, 2.0f / 3, 2.0f / 3};
  KtVector rows[3];
  for (int i = 0; i < 3; ++i) {
    float e[3] = {0, 0, 0};
    e[i] = 1;
    const float kx = k[1] * e[2] - k[2] * e[1], ky = k[2] * e[0] - k[0] * e[2], kz = k[0] * e[1] - k[1] * e[0];
    rows[i] = V((1 - c) * k[i] * k[0] + c * e[0] + s * kx, (1 - c) * k[i] * k[1] + c * e[1] + s * ky,
                (1 - c) * k[i] * k[2] + c * e[2] + s * kz);
  }
  return KtTransform{rows[0], rows[1], rows[2], P(3, -1, 2)};
}

TEST(ShapeBounds, EdgeCasesOfEachShape) {
  KtAabb b;
  ComputeSphereAabb(&b, KtSphere{P(1, 2, 3), 0});
  EXPECT_TRUE(VectorEqual(b.minimum, P(1, 2, 3)) && VectorEqual(b.maximum, P(1, 2, 3))) << "radius 0";
  ComputeTriangleAabb(&b, KtTriangle{P(1, 1, 1), P(1, 1, 1), P(1, 1, 1), V(0, 0, 0)});
  EXPECT_FLOAT_EQ(b.maximum.x - b.minimum.x, kE);
  EXPECT_FLOAT_EQ(b.maximum.w - b.minimum.w, kE) << "w widened too";
  ComputeSegmentAabb(&b, KtSegment{P(-1, 0, 0), P(3, 0, 0)});
  EXPECT_FLOAT_EQ(b.maximum.x - b.minimum.x, 4.0f);
  EXPECT_FLOAT_EQ(b.maximum.y - b.minimum.y, kE);
  ComputeCylinderAabb(&b, KtCylinder{P(2, 2, 2), P(2, 2, 2), 5});
  EXPECT_FLOAT_EQ(b.maximum.x, 2 + kE) << "a zero-length cylinder is its end point widened";
  ComputeCylinderAabb(&b, KtCylinder{P(0, 0, 0), P(0, 4, 0), 2});
  ExpectNear(b.minimum, P(-2, -kE, -2), 1e-7f, "cylinder min");
  ExpectNear(b.maximum, P(2, 4 + kE, 2), 1e-6f, "cylinder max");
  ComputeDiscAabb(&b, KtDisc{P(0, 0, 0), 1, V(0, 1, 0)});
  ExpectNear(b.minimum, P(-1, -kE, -1), 1e-7f, "disc min");
  ExpectNear(b.maximum, P(1, kE, 1), 1e-7f, "disc max");
  ComputeThickTriangleAabb(&b, KtThickTriangle{P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), V(0, 0, 1), 0.5f});
  EXPECT_FLOAT_EQ(b.minimum.z, -0.5f);
  const KtObb axis_box{P(1, 2, 3), {V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)}, P(5, 5, 5)};
  ComputeObbAabb(&b, axis_box);
  EXPECT_TRUE(VectorEqual(b.minimum, P(4, 3, 2)) && VectorEqual(b.maximum, P(6, 7, 8)));
  ComputeCapsuleAabb(&b, KtCapsule{P(0, 0, 0), P(1, -1, 2), 0.5f});
  EXPECT_FLOAT_EQ(b.minimum.y, -1.5f);
  EXPECT_FLOAT_EQ(b.maximum.z, 2.5f);
}

TEST(ShapeBounds, TransformAabbAndVectorEqual) {
  const KtAabb box{P(1, 0, 0), P(3, 2, 0)};
  const KtTransform identity{V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), P(0, 0, 0)};
  const KtTransform quarter{V(0, 1, 0), V(-1, 0, 0), V(0, 0, 1), P(0, 0, 0)};
  KtAabb out;
  TransformAabb(&out, box, identity);
  EXPECT_TRUE(VectorEqual(out.minimum, box.minimum) && VectorEqual(out.maximum, box.maximum));
  TransformAabb(&out, box, quarter);
  ExpectNear(out.minimum, P(-2, 1, 0), 0, "quarter turn");
  ExpectNear(out.maximum, P(0, 3, 0), 0, "quarter turn");
  EXPECT_EQ(VectorEqual(P(1, 2, 3), V(1, 2, 3)), 0) << "w decides too";
  EXPECT_EQ(VectorEqual(V(0.0f, 0, 0), V(-0.0f, 0, 0)), 1);
  EXPECT_EQ(VectorEqual(V(NAN, 0, 0), V(NAN, 0, 0)), 0);
  KtTriangle t;
  EXPECT_EQ(MakeTriangle(&t, P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)), 1);
  EXPECT_FLOAT_EQ(t.normal.z, 1.0f);
  EXPECT_EQ(MakeTriangle(&t, P(0, 0, 0), P(1, 0, 0), P(2, 0, 0)), 0);
  EXPECT_EQ(t.normal.z, 0.0f);
}

TEST(PairFrames, ToLocalAndPlacingAreInverse) {
  const KtTransform t = Turned();
  const KtTransform identity{V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), P(0, 0, 0)};
  const KtCapsule c{P(1, 2, 3), P(-2, 0, 1), 0.5f};
  KtCapsule local, back;
  CapsuleToLocal(&local, identity, c);
  ExpectNear(local.point0, c.point0, 0, "identity copies");
  CapsuleToLocal(&local, t, c);
  TransformCapsule(&back, t, local);
  ExpectNear(back.point0, c.point0, 1e-5f, "round trip");
  ExpectNear(back.point1, c.point1, 1e-5f, "round trip");
  EXPECT_EQ(back.radius, 0.5f);
  // A box by its own placement: centred at the origin with the unit axes.
  const KtObb box{P(1, 2, 3), {t.row0, t.row1, t.row2}, t.translation};
  KtObb own;
  ObbToLocal(&own, t, box);
  ExpectNear(own.center, V(0, 0, 0), 1e-5f, "own centre");
  ExpectNear(own.axes[0], V(1, 0, 0), 1e-5f, "own axis 0");
  ExpectNear(own.axes[2], V(0, 0, 1), 1e-5f, "own axis 2");
  // AabbToLocalObb then TransformObb: the coordinate axes, the box's centre and half extents.
  const KtAabb aabb{P(-1, 0, 2), P(3, 1, 4)};
  KtObb seen, placed;
  AabbToLocalObb(&seen, t, aabb);
  TransformObb(&placed, t, seen);
  ExpectNear(placed.axes[1], V(0, 1, 0), 1e-5f, "axis");
  ExpectNear(placed.center, P(1, 0.5f, 3), 1e-5f, "centre");
  ExpectNear(placed.half_extents, V(2, 0.5f, 1), 0, "half extents");
  // Planes: inverse, parallel planes keep their distance, a move shifts the offset.
  const KtPlane p{0.6f, 0.0f, 0.8f, 2.5f}, q{0.6f, 0.0f, 0.8f, 4.0f};
  KtPlane lp, lq, bp;
  PlaneToLocal(&lp, t, p);
  PlaneToLocal(&lq, t, q);
  TransformPlane(&bp, t, lp);
  ExpectNear(bp, p, 1e-5f, "plane back");
  EXPECT_NEAR(bp.w, p.w, 1e-5f);
  EXPECT_NEAR(lq.w - lp.w, 1.5f, 1e-5f);
  const KtTransform moved{V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), P(1, 2, 3)};
  PlaneToLocal(&lp, moved, p);
  EXPECT_FLOAT_EQ(lp.w, 2.5f - (0.6f * 1 + 0.8f * 3));
  // TransformAabbToObb is TransformObb of AabbToObb, centre w included.
  KtObb direct, via, as_obb;
  TransformAabbToObb(&direct, t, aabb);
  AabbToObb(&as_obb, aabb);
  TransformObb(&via, t, as_obb);
  ExpectNear(direct.center, via.center, 1e-5f, "same box");
  EXPECT_EQ(direct.center.w, via.center.w);
  ExpectNear(direct.axes[0], via.axes[0], 1e-6f, "same axes");
}

TEST(PairFrames, PlacedFrustumCornersKeepTheirPlanes) {
  const KtTransform camera{V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), P(0, 0, -2)};
  const float s = std::sqrt(0.5f);
  const KtViewFrustum view{KtVector{s, -s, s, -s}, KtVector{s, s, s, s}, V(0.57735f, 0.57735f, 0.57735f), 1.0f,
                           std::sqrt(3.0f)};
  KtFrustum f, placed;
  MakeViewFrustum(&f, camera, view);
  // The eye at (0, 0, 2); plane 0 bounds +x and plane 2 +y, so corner 0 is
  // the near corner (+x, +y), 1 ahead, and corner 3 the (-x, -y) one.
  ExpectNear(f.corners[0], P(1, 1, 3), 1e-4f, "near corner 0");
  ExpectNear(f.corners[3], P(-1, -1, 3), 1e-4f, "near corner 3");
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 6; ++j) {
      const KtVector& n = f.planes[j];
      EXPECT_GE(n.x * f.corners[i].x + n.y * f.corners[i].y + n.z * f.corners[i].z - n.w, -1e-2f) << i << " " << j;
    }
  // A turned camera: the corners still lie on their planes, the near ones on
  // the near plane, the far ones 2^17 out along the view direction.
  KtFrustum turned;
  MakeViewFrustum(&turned, Turned(), view);
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 6; ++j) {
      const KtVector& n = turned.planes[j];
      const KtVector& c = turned.corners[i];
      EXPECT_GE(n.x * c.x + n.y * c.y + n.z * c.z - n.w, i < 4 ? -1e-4f : -0.1f) << i << " " << j;
    }
    const KtVector& n = turned.planes[i < 4 ? 4 : 5];
    const KtVector& c = turned.corners[i];
    EXPECT_NEAR(n.x * c.x + n.y * c.y + n.z * c.z - n.w, 0.0f, i < 4 ? 1e-4f : 0.1f) << i;
  }
  const KtTransform t = Turned();
  TransformFrustum(&placed, t, f);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 6; ++j) {
      const KtVector& a = f.corners[i];
      const KtVector& b = placed.corners[i];
      const float before = f.planes[j].x * a.x + f.planes[j].y * a.y + f.planes[j].z * a.z - f.planes[j].w;
      const float after = placed.planes[j].x * b.x + placed.planes[j].y * b.y + placed.planes[j].z * b.z - placed.planes[j].w;
      // Far corners lie 2^17 out: their rounding is that of such coordinates.
      EXPECT_NEAR(after, before, i < 4 ? 1e-4f : 0.1f) << i << " " << j;
    }
}

TEST(ShapeConversions, BoxesAroundShapesTakeThePerpendicularFrame) {
  KtObb b;
  CapsuleToObb(&b, KtCapsule{P(0, 0, 0), P(0, 0, 4), 1});
  ExpectNear(b.axes[0], V(0, 0, 1), 0, "capsule axis0");
  ExpectNear(b.axes[2], V(0, 1, 0), 0, "capsule axis2");
  ExpectNear(b.axes[1], V(1, 0, 0), 0, "capsule axis1");
  ExpectNear(b.center, P(0, 0, 2), 0, "capsule centre");
  EXPECT_EQ(b.center.w, 1.0f);
  ExpectNear(b.half_extents, V(3, 1, 1), 0, "capsule half extents");
  SegmentToObb(&b, KtSegment{P(0, 0, 0), P(2, 0, 0)});
  ExpectNear(b.axes[2], V(0, 0, 1), 0, "segment axis2");
  ExpectNear(b.axes[1], V(0, 1, 0), 0, "segment axis1");
  ExpectNear(b.half_extents, V(1, kE, kE), 0, "segment half extents");
  SegmentToObb(&b, KtSegment{P(0, 0, 0), P(1, 1, 0)});
  ExpectNear(b.axes[2], V(0, 0, 1), 1e-6f, "|x| = |y|: x counts as the largest, e = y, axis2 = unit(a x y)");
  CapsuleToObb(&b, KtCapsule{P(1, 1, 1), P(1, 1, 1), 0.5f});
  ExpectNear(b.axes[0], V(0, 0, 0), 0, "zero axes");
  ExpectNear(b.half_extents, V(0.5f, 0.5f, 0.5f), 0, "zero-length capsule");
  TriangleToObb(&b, KtTriangle{P(0, 0, 0), P(4, 0, 0), P(2, 3, 0), V(0, 0, 1)});
  ExpectNear(b.axes[1], V(1, 0, 0), 0, "triangle axis1");
  ExpectNear(b.axes[2], V(0, 1, 0), 0, "triangle axis2");
  ExpectNear(b.center, P(2, 1.5f, 0), 0, "triangle centre");
  ExpectNear(b.half_extents, V(kE, 2, 1.5f), 0, "triangle half extents");
}

TEST(ShapeConversions, SpheresCapsulesPlanesAndRays) {
  KtSphere s;
  TriangleCircumsphere(&s, KtTriangle{P(0, 0, 0), P(4, 0, 0), P(0, 3, 0), V(0, 0, 1)});
  ExpectNear(s.centre, P(2, 1.5f, 0), 1e-6f, "circumcentre");
  EXPECT_FLOAT_EQ(s.radius, 2.5f);
  // Collinear corners: the centroid and radius 0, never NaN.
  TriangleCircumsphere(&s, KtTriangle{P(0, 0, 0), P(1, 1, 1), P(2, 2, 2), V(0, 0, 0)});
  ExpectNear(s.centre, P(1, 1, 1), 1e-6f, "centroid");
  EXPECT_EQ(s.radius, 0.0f);
  CylinderBoundingSphere(&s, KtCylinder{P(0, 0, 0), P(0, 0, 2), 1});
  ExpectNear(s.centre, P(0, 0, 1), 0, "cylinder sphere centre");
  EXPECT_FLOAT_EQ(s.radius, 1 + std::sqrt(2.0f));
  KtCapsule c;
  const KtObb o{P(1, 2, 2), {V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)}, P(4, 4, 4)};
  ObbSweptCapsule(&c, o, o);
  EXPECT_TRUE(VectorEqual(c.point0, c.point1));
  EXPECT_FLOAT_EQ(c.radius, 3.0f);
  const KtAabb a{P(0, 0, 0), P(2, 4, 4)};
  AabbSweptCapsule(&c, a, a);
  EXPECT_FLOAT_EQ(c.radius, 3.0f);
  SphereSweptCapsule(&c, KtSphere{P(0, 0, 0), 2}, KtSphere{P(0, 0, 0), 2});
  EXPECT_FLOAT_EQ(c.radius, 2.0f);
  KtRay ray;
  SegmentToRay(&ray, KtSegment{P(1, 1, 1), KtVector{1, 1, 1, 7}});
  ExpectNear(ray.direction, V(0, 0, 0), 0, "zero-length segment");
  EXPECT_EQ(ray.direction.w, 7.0f);
  SegmentToRay(&ray, KtSegment{P(1, 1, 1), P(1, 1, 4)});
  ExpectNear(ray.direction, V(0, 0, 1), 0, "unit direction");
  // The long segment leaves from the origin: origin + 2^17 * direction.
  KtSegment far;
  RayToLongSegment(&far, KtRay{P(5, 6, 7), V(0, 1, 0)});
  ExpectNear(far.point0, P(5, 6, 7), 0, "near end");
  ExpectNear(far.point1, P(5, 6 + 131072.0f, 7), 0, "far end");
  KtPlane plane;
  TrianglePlane(&plane, KtTriangle{P(0, 2, 0), P(1, 2, 0), P(0, 2, 1), V(0, 1, 0)});
  EXPECT_FLOAT_EQ(plane.w, 2.0f);
  KtTriangle moved;
  TranslateTriangle(&moved, KtTriangle{P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), V(0, 0, 1)}, KtVector{1, 2, 3, 9});
  EXPECT_EQ(moved.corner1.x, 2.0f);
  EXPECT_EQ(moved.corner1.w, 1.0f) << "the offset's w does not move the corner";
}

}  // namespace shape_records_test_cases
