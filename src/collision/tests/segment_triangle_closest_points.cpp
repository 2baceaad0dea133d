#include "collision/tests/segment_triangle_closest_points.h"

#include "collision/tests/closest_point_on_shape.h"
#include "collision/tests/lane_math.h"

using namespace collision_lanes;

namespace {

struct Edges {
  KtVector corner[3];
  KtVector edge[3];     // corner i to corner i + 1
  KtVector inward[3];   // normal x edge: towards the triangle's inside
  float length_sq[3];
  KtVector normal;
};

// What the end point steps need of one end point p: the values
// (n x e_i).(c_i - p) (all negative or none negative: p projects inside),
// p - c_i and (p - c_i).e_i.
struct EndPoint {
  const KtVector* p;
  float side[3];
  KtVector from_corner[3];
  float along[3];
  bool inside;
};

EndPoint Measure(const Edges& t, const KtVector& p) {
  EndPoint m;
  m.p = &p;
  int negative = 0;
  for (int i = 0; i < 3; ++i) {
    m.side[i] = Dot(t.inward[i], Sub0(t.corner[i], p));
    negative += m.side[i] < 0.0f ? 1 : 0;
    m.from_corner[i] = Sub0(p, t.corner[i]);
    m.along[i] = Dot(m.from_corner[i], t.edge[i]);
  }
  m.inside = negative == 0 || negative == 3;
  return m;
}

// The end point against the triangle's boundary: the first corner region
// holding it decides alone; else the edge whose region holds it (edge 2 when
// neither 0 nor 1 does). A zero-length edge has no region and no interior to
// divide by; when edge 2 is one, corners 2 and 0 coincide, the triangle is
// the segment of edge 0, and an end point past both corners' regions lies
// along it.
void EndAgainstBoundary(const Edges& t, const EndPoint& m, BestPair* best) {
  const KtVector& p = *m.p;
  for (int i = 0; i < 3; ++i) {
    if (m.along[i] <= 0.0f && Dot(m.from_corner[i], Sub0(t.corner[(i + 2) % 3], t.corner[i])) <= 0.0f) {
      const float u = LengthSq(m.from_corner[i]);
      best->Consider(u, p, t.corner[i]);
      return;
    }
  }
  int chosen = 2;
  for (int i = 0; i < 2; ++i) {
    const float length = t.length_sq[i];
    if (!(length > 0.0f)) continue;
    const float at = m.along[i] / length;
    if (!(at > 0.0f && at < 1.0f)) continue;
    // p on the far side of edge i from the opposite corner.
    const bool corner_negative = Dot(t.inward[i], Sub0(t.corner[i], t.corner[(i + 2) % 3])) < 0.0f;
    if ((m.side[i] < 0.0f) == corner_negative) continue;
    chosen = i;
    break;
  }
  if (chosen == 2 && !(t.length_sq[2] > 0.0f)) chosen = 0;
  const float length = t.length_sq[chosen];
  if (!(length > 0.0f)) return;
  const float along = m.along[chosen];
  best->Consider(LengthSq(m.from_corner[chosen]) - along * along / length, p,
                 Mad(t.corner[chosen], t.edge[chosen], along / length));
}

}  // namespace

int32_t SegmentTriangleClosestPointsWithHeights(const KtSegment& segment, const KtTriangle& triangle, float above0,
                                                float above1, KtVector* point_on_segment,
                                                KtVector* point_on_triangle) {
  const KtVector& p0 = segment.point0;
  const KtVector& p1 = segment.point1;
  const KtVector o = Sub0(p1, p0);
  Edges t;
  t.corner[0] = triangle.corner0;
  t.corner[1] = triangle.corner1;
  t.corner[2] = triangle.corner2;
  t.normal = triangle.normal;
  for (int i = 0; i < 3; ++i) {
    t.edge[i] = Sub0(t.corner[(i + 1) % 3], t.corner[i]);
    t.inward[i] = Cross(t.normal, t.edge[i]);
    t.length_sq[i] = LengthSq(t.edge[i]);
  }
  const float j = above0, k = above1;
  KtVector from_p0[3];  // c_i - p0
  for (int i = 0; i < 3; ++i) from_p0[i] = Sub0(t.corner[i], p0);
  if (j * k < 0.0f) {
    // Through the triangle when the segment passes the three edges on one
    // side: the signed volumes of (c_i - p0, c_i+1 - p0, o) agree.
    int negative = 0;
    for (int i = 0; i < 3; ++i) negative += Dot(Cross(from_p0[i], from_p0[(i + 1) % 3]), o) < 0.0f ? 1 : 0;
    if (negative == 0 || negative == 3) {
      const KtVector x = Mad(p0, o, j / (j - k));
      *point_on_segment = x;
      *point_on_triangle = x;
      return 1;
    }
  }
  BestPair best;
  const EndPoint end0 = Measure(t, p0), end1 = Measure(t, p1);
  if (end0.inside) best.Take(j * j, p0, Mad(p0, t.normal, j));
  if (end1.inside) best.Consider(k * k, p1, Mad(p1, t.normal, k));
  if (end0.inside && end1.inside) return best.Write(point_on_segment, point_on_triangle);
  if (!end0.inside) EndAgainstBoundary(t, end0, &best);
  if (!end1.inside) EndAgainstBoundary(t, end1, &best);
  // The segment's inner points against the corners (compared multiplied
  // through by |o|^2), then against the edges' inner points.
  const float oo = LengthSq(o);
  float ro[3];  // (c_i - p0).o
  for (int i = 0; i < 3; ++i) ro[i] = Dot(from_p0[i], o);
  for (int i = 0; i < 3; ++i) {
    const float w = ro[i];
    if (!(w >= 0.0f && w < oo)) continue;
    const float scaled = LengthSq(from_p0[i]) * oo - w * w;
    if (best.written && !(scaled < best.distance * oo)) continue;
    best.Take(scaled / oo, Mad(p0, o, w / oo), t.corner[i]);
  }
  for (int i = 0; i < 3; ++i) {
    const float ee = t.length_sq[i];
    if (!(ee > 0.0f)) continue;
    const KtVector& e = t.edge[i];
    const float oe = Dot(o, e), re = Dot(e, from_p0[i]);
    const float den = ee * oo - oe * oe;
    const float s_num = ee * ro[i] - oe * re;
    const float t_num = oe * ro[i] - oo * re;
    if (!(s_num > 0.0f && s_num < den && t_num > 0.0f && t_num < den)) continue;
    const KtVector on_segment = Mad(p0, o, s_num / den);
    const KtVector on_edge = Mad(t.corner[i], e, t_num / den);
    best.Consider(LengthSq(Sub0(on_segment, on_edge)), on_segment, on_edge);
  }
  return best.Write(point_on_segment, point_on_triangle);
}

int32_t SegmentTriangleClosestPoints(const KtSegment& segment, const KtTriangle& triangle,
                                     KtVector* point_on_segment, KtVector* point_on_triangle) {
  return SegmentTriangleClosestPointsWithHeights(segment, triangle,
                                                 Dot(triangle.normal, Sub0(triangle.corner0, segment.point0)),
                                                 Dot(triangle.normal, Sub0(triangle.corner0, segment.point1)),
                                                 point_on_segment, point_on_triangle);
}

int32_t SegmentThickTriangleClosestPoints(const KtSegment& segment, const KtThickTriangle& triangle,
                                          KtVector* point_on_segment, KtVector* point_on_thick_triangle) {
  const KtTriangle core{triangle.corner0, triangle.corner1, triangle.corner2, triangle.normal};
  KtVector q;
  SegmentTriangleClosestPoints(segment, core, point_on_segment, &q);
  return RadiusRule(q, *point_on_segment, triangle.radius, 1, point_on_thick_triangle);
}

int32_t TriangleCapsuleClosestPoints(const KtTriangle& triangle, const KtCapsule& capsule,
                                     KtVector* point_on_triangle, KtVector* point_on_capsule) {
  KtVector p;
  SegmentTriangleClosestPoints(KtSegment{capsule.point0, capsule.point1}, triangle, &p, point_on_triangle);
  return RadiusRule(p, *point_on_triangle, capsule.radius, 1, point_on_capsule);
}
