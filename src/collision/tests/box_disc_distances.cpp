#include "collision/tests/box_disc_distances.h"

#include <cmath>

#include "collision/tests/box_segment_tests.h"
#include "collision/tests/lane_math.h"
#include "collision/tests/point_distances.h"
#include "collision/tests/root_solvers.h"
#include "collision/tests/segment_closest_points.h"
#include "collision/tests/triangle_distances.h"
#include "collision/tests/triangle_tests.h"
#include "kernel/sum_by_magnitude.h"

using namespace collision_lanes;

namespace {

constexpr float kLargest = 3.4028235e38f;

KtVector BoxCorner(const KtAabb& box, int i) {
  return KtVector{(i & 1) ? box.maximum.x : box.minimum.x, (i & 2) ? box.maximum.y : box.minimum.y,
                  (i & 4) ? box.maximum.z : box.minimum.z, 1.0f};
}

// The twelve edges as corner pairs: four along each axis.
void BoxEdges(const KtAabb& box, KtSegment* edges) {
  int n = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const int bit = 1 << axis;
    for (int i = 0; i < 8; ++i) {
      if (i & bit) continue;
      edges[n++] = KtSegment{BoxCorner(box, i), BoxCorner(box, i | bit)};
    }
  }
}

// The point of a clipped piece a-b nearest to m.
KtVector NearestOnPiece(const KtSegment& piece, const KtVector& m) {
  const KtVector& a = piece.point0;
  const KtVector d = Sub0(piece.point1, a);
  const float dd = Dot(d, d);
  const float t = Dot(Sub0(m, a), d);
  if (dd < kKtCollisionEpsilon || t <= 0.0f) return a;
  if (dd <= t) return piece.point1;
  return Mad(a, d, t / dd);
}

}  // namespace

float AabbSegmentDistanceSq(const KtAabb& box, const KtSegment& segment) {
  if (SegmentAabbOverlap(box, segment) != 0) return 0.0f;
  float best = AabbPointDistanceSq(box, segment.point0);
  const float end1 = AabbPointDistanceSq(box, segment.point1);
  if (end1 < best) best = end1;
  const KtVector d = Sub0(segment.point1, segment.point0);
  const float dd = Dot(d, d);
  for (int i = 0; i < 8; ++i) {
    const KtVector c = Sub0(BoxCorner(box, i), segment.point0);
    const float j = Dot(c, d);
    if (j > 0.0f && j < dd) {
      const float v = Dot(c, c) - j * j / dd;
      if (v < best) best = v;
    }
  }
  KtSegment edges[12];
  BoxEdges(box, edges);
  for (const KtSegment& edge : edges) {
    const KtVector e1 = Sub0(edge.point1, edge.point0);
    const KtVector r = Sub0(edge.point0, segment.point0);
    const float a11 = Dot(e1, e1), a12 = Dot(e1, d), a22 = dd, f = Dot(e1, r), g = Dot(d, r);
    const float det = a11 * a22 - a12 * a12;
    const float s_num = a12 * g - a22 * f, t_num = a11 * g - a12 * f;
    if (!(s_num > 0.0f && s_num < det && t_num > 0.0f && t_num < det)) continue;
    const float v = Dot(r, r) + (s_num * f - t_num * g) / det;
    if (v < best) best = v;
  }
  return best;
}

float AabbTriangleDistanceSq(const KtAabb& box, const KtTriangle& triangle) {
  if (AabbTriangleOverlap(box, triangle) != 0) return 0.0f;
  const KtVector k[3] = {triangle.corner0, triangle.corner1, triangle.corner2};
  const KtVector& n = triangle.normal;
  float best = kLargest;
  for (const KtVector& c : k) {
    const float v = AabbPointDistanceSq(box, c);
    if (v < best) best = v;
  }
  const KtVector e[3] = {Sub0(k[1], k[0]), Sub0(k[2], k[1]), Sub0(k[0], k[2])};
  const KtVector side[3] = {Cross(e[0], n), Cross(e[1], n), Cross(e[2], n)};
  const float plane = Dot(n, k[0]);
  // A triangle whose corners lie on one line has no face (a zero normal):
  // every box corner would pass the side tests at height 0. It is its edges.
  const bool has_face = Dot(n, n) > 0.0f;
  for (int i = 0; has_face && i < 8; ++i) {
    const KtVector corner = BoxCorner(box, i);
    const float h = Dot(n, corner) - plane;
    const KtVector p = Mad(corner, n, -h);
    if (Dot(side[0], Sub0(p, k[0])) < kKtCollisionEpsilon && Dot(side[1], Sub0(p, k[1])) < kKtCollisionEpsilon &&
        Dot(side[2], Sub0(p, k[0])) < kKtCollisionEpsilon && h * h < best) {
      best = h * h;
    }
  }
  KtSegment edges[12];
  BoxEdges(box, edges);
  for (int i = 0; i < 3; ++i) {
    const KtSegment side_segment{k[i], k[(i + 1) % 3]};
    for (const KtSegment& edge : edges) {
      const float v = SegmentSegmentDistanceSq(side_segment, edge);
      if (v < best) best = v;
    }
  }
  return best;
}

float DiscSegmentDistanceSq(const KtDisc& disc, const KtSegment& segment) {
  // A disc of no radius is its centre; the unit frame below would divide by 0.
  if (!(disc.radius > 0.0f)) return PointSegmentDistanceSq(segment, disc.centre);
  const KtVector& n = disc.normal;
  KtVector b = Sub0(segment.point0, disc.centre);
  KtVector e = Sub0(segment.point1, disc.centre);
  const float f = n.y * n.y + n.z * n.z;
  if (f > kKtCollisionEpsilon) {
    const KtVector k{0.0f, n.z, -n.y, 0.0f};
    const float g = (1.0f - n.x) / f;
    auto rotate = [&](const KtVector& v) {
      const KtVector kv = Cross(k, v);
      const float kd = Dot(k, v) * g;
      return KtVector{n.x * v.x + kv.x + kd * k.x, n.x * v.y + kv.y + kd * k.y, n.x * v.z + kv.z + kd * k.z, 0.0f};
    };
    b = rotate(b);
    e = rotate(e);
  }
  const float inv_r = 1.0f / disc.radius;
  b = Scale0(b, inv_r);
  e = Scale0(e, inv_r);
  float best = UnitDiscPointDistanceSq(e);
  const float start = UnitDiscPointDistanceSq(b);
  if (start < best) best = start;
  const KtVector along = Sub0(e, b);
  const float length = Length(along);
  if (length > 0.0f) {
    const KtVector u = Scale0(along, 1.0f / length);
    const double ux = u.x, uy = u.y, uz = u.z, bx = b.x, by = b.y, bz = b.z;
    const double qa = 1.0 - ux * ux;
    const double qb = uy * by + uz * bz;
    const double qc = by * by + bz * bz;
    const double qd = ux * bx + uy * by + uz * bz;
    double a2_terms[4] = {qc, 4.0 * qd * qb, -qa * qa, qa * qd * qd};
    double a1_terms[3] = {2.0 * qd * qc, -2.0 * qa * qb, 2.0 * qd * qd * qb};
    const double a4 = qa;
    const double a3 = 2.0 * qd * qa + 2.0 * qb;
    const double a2 = SumByMagnitude(a2_terms, 4);
    const double a1 = SumByMagnitude(a1_terms, 3);
    const double a0 = qc * qd * qd - qb * qb;
    float roots[4];
    const int32_t count = SolveQuartic(roots, a4, a3, a2, a1, a0);
    for (int32_t i = 0; i < count; ++i) {
      const float s = roots[i];
      if (!(s >= 0.0f && s <= length)) continue;
      const float v = UnitDiscPointDistanceSq(Mad(b, u, s));
      if (v < best) best = v;
    }
  }
  return disc.radius * disc.radius * best;
}

int32_t TriangleAabbCentralPoint(const KtTriangle& triangle, const KtAabb& box, KtVector* out) {
  const KtVector m{(box.minimum.x + box.maximum.x) * 0.5f, (box.minimum.y + box.maximum.y) * 0.5f,
                   (box.minimum.z + box.maximum.z) * 0.5f, 1.0f};
  float best = LengthSq(Sub0(box.minimum, m));
  KtVector answer = box.minimum;
  int32_t found = 0;
  auto offer = [&](const KtVector& p) {
    const float d2 = LengthSq(Sub0(p, m));
    if (d2 < best) {
      best = d2;
      answer = KtVector{p.x, p.y, p.z, 1.0f};
      found = 1;
    }
  };
  const KtSegment sides[3] = {
      {triangle.corner0, triangle.corner1}, {triangle.corner0, triangle.corner2}, {triangle.corner1, triangle.corner2}};
  for (const KtSegment& side : sides) {
    KtSegment piece;
    if (SegmentAabbClip(box, side, &piece) != 0) offer(NearestOnPiece(piece, m));
  }
  const KtVector& n = triangle.normal;
  const float plane = Dot(n, triangle.corner0);
  const KtVector face = Mad(m, n, -(Dot(n, m) - plane));
  bool within = true;
  for (int k = 0; k < 3; ++k) {
    within = within && Lane(box.minimum, k) < Lane(face, k) && Lane(face, k) < Lane(box.maximum, k);
  }
  if (within && PointInTriangle(triangle, face) != 0) offer(face);
  // Where the triangle's plane cuts each face plane of the box.
  const float reach = Length(Sub0(box.maximum, box.minimum)) + kKtCollisionEpsilon;
  for (int axis = 0; axis < 3; ++axis) {
    KtVector across = n;  // the normal within the face plane
    Lane(across, axis) = 0.0f;
    across.w = 0.0f;
    const float across_sq = Dot(across, across);
    if (!(across_sq > kKtCollisionEpsilon)) continue;
    KtVector unit_axis{0.0f, 0.0f, 0.0f, 0.0f};
    Lane(unit_axis, axis) = 1.0f;
    const KtVector direction = Normalize(Cross(n, unit_axis));
    for (int end = 0; end < 2; ++end) {
      KtVector on_face = m;
      Lane(on_face, axis) = Lane(end == 0 ? box.minimum : box.maximum, axis);
      const KtVector centre = Mad(on_face, across, (plane - Dot(n, on_face)) / across_sq);
      const KtSegment line{Mad(centre, direction, -reach), Mad(centre, direction, reach)};
      KtSegment piece;
      if (SegmentAabbClip(box, line, &piece) == 0) continue;
      const KtVector p = NearestOnPiece(piece, m);
      if (PointInTriangle(triangle, p) != 0) offer(p);
    }
  }
  *out = answer;
  return found;
}
