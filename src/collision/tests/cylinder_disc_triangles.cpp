#include "collision/tests/cylinder_disc_triangles.h"

#include <cmath>
#include <initializer_list>

#include "collision/tests/cylinder_disc_tests.h"
#include "collision/tests/lane_math.h"
#include "collision/tests/point_distances.h"
#include "collision/tests/radius_tests.h"
#include "collision/tests/triangle_tests.h"

using namespace collision_lanes;

int32_t TriangleCylinderOverlap(const KtTriangle& triangle, const KtCylinder& cylinder) {
  if (SegmentTriangleOverlap(KtSegment{cylinder.point0, cylinder.point1}, triangle)) return 1;
  const KtVector* corners[3] = {&triangle.corner0, &triangle.corner1, &triangle.corner2};
  for (int e = 0; e < 3; ++e) {
    if (SegmentCylinderOverlap(KtSegment{*corners[e], *corners[(e + 1) % 3]}, cylinder)) return 1;
  }
  // Neither the axis nor an edge: an end disc's rim may still cross the
  // triangle's inside, along the line where the end plane meets its plane.
  const KtVector& n = triangle.normal;
  const KtVector d = Sub0(cylinder.point1, cylinder.point0);
  const KtVector line = Cross(n, d);
  const float w = Dot(line, line);
  if (w < kKtCollisionEpsilon) return 0;  // end discs parallel to the triangle
  const KtVector lq = Scale0(line, 1.0f / w);
  const float rr = cylinder.radius * cylinder.radius * w;
  const float ht = Dot(n, triangle.corner0);
  const KtVector* ends[2] = {&cylinder.point0, &cylinder.point1};
  for (const KtVector* end : ends) {
    const float he = Dot(d, *end);
    const KtVector x0 = Cross(Sub0(Scale0(d, ht), Scale0(n, he)), lq);
    const KtVector g = Sub0(x0, *end);
    const float s = Dot(line, g);
    const float q = s * s - Dot(g, g) * w + rr;
    if (q < 0.0f) continue;
    const float sq = q > 0.0f ? std::sqrt(q) : 0.0f;
    if (PointInTriangle(triangle, Mad(x0, lq, -s - sq))) return 1;
    if (PointInTriangle(triangle, Mad(x0, lq, sq - s))) return 1;
  }
  return 0;
}

int32_t TriangleDiscOverlap(const KtTriangle& triangle, const KtDisc& disc) {
  const KtVector& n = disc.normal;
  const float h = Dot(n, disc.centre);
  const KtVector* corners[3] = {&triangle.corner0, &triangle.corner1, &triangle.corner2};
  const float heights[3] = {Dot(n, triangle.corner0), Dot(n, triangle.corner1), Dot(n, triangle.corner2)};
  KtVector crossings[3];
  int count = 0;
  for (int e = 0; e < 3; ++e) {
    const int f = (e + 1) % 3;
    const float rise = heights[f] - heights[e];
    if (!(std::fabs(rise) > kKtCollisionEpsilon)) continue;
    const float t = (h - heights[e]) / rise;
    if (t < 0.0f || t >= 1.0f) continue;
    const KtVector& a = *corners[e];
    const KtVector& b = *corners[f];
    const float u = 1.0f - t;
    crossings[count++] = KtVector{u * a.x + t * b.x, u * a.y + t * b.y, u * a.z + t * b.z, 1.0f};
  }
  const KtSphere ball{disc.centre, disc.radius};
  switch (count) {
    case 0:
      return 0;
    case 1:
      return disc.radius * disc.radius > LengthSq(Sub0(disc.centre, crossings[0])) ? 1 : 0;
    case 2:
      // Both points lie in the disc's plane: the ball's distance is the disc's.
      return SphereSegmentOverlap(ball, KtSegment{crossings[0], crossings[1]});
    default:
      return SphereTriangleOverlap(ball, triangle);
  }
}

namespace {

// The thick triangle's faces and edge capsules through the two tests.
// A shape whose surface crosses none of them lies wholly inside the thick
// triangle or outside it: one point of it (`inside`) tells which.
template <class Face, class Edge>
int32_t ThickTriangleParts(const KtThickTriangle& thick, const KtVector& inside, Face&& face, Edge&& edge) {
  const KtVector& n = thick.normal;
  for (float side : {thick.radius, -thick.radius}) {
    const KtTriangle moved{Mad(thick.corner0, n, side), Mad(thick.corner1, n, side), Mad(thick.corner2, n, side), n};
    if (face(moved)) return 1;
  }
  const KtVector* corners[3] = {&thick.corner0, &thick.corner1, &thick.corner2};
  for (int e = 0; e < 3; ++e) {
    if (edge(KtCapsule{*corners[e], *corners[(e + 1) % 3], thick.radius})) return 1;
  }
  return PointThickTriangleOverlap(inside, thick);
}

}  // namespace

int32_t ThickTriangleCylinderOverlap(const KtThickTriangle& triangle, const KtCylinder& cylinder) {
  return ThickTriangleParts(
      triangle, cylinder.point0, [&](const KtTriangle& t) { return TriangleCylinderOverlap(t, cylinder); },
      [&](const KtCapsule& c) { return CapsuleCylinderOverlap(c, cylinder); });
}

int32_t ThickTriangleDiscOverlap(const KtThickTriangle& triangle, const KtDisc& disc) {
  return ThickTriangleParts(
      triangle, disc.centre, [&](const KtTriangle& t) { return TriangleDiscOverlap(t, disc); },
      [&](const KtCapsule& c) { return CapsuleDiscOverlap(c, disc); });
}
