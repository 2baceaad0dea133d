#include "collision/world/strip_mesh_queries.h"

#include <cmath>

#include "collision/tests/box_segment_tests.h"
#include "collision/tests/box_tests.h"
#include "collision/tests/lane_math.h"
#include "collision/tests/pair_frames.h"
#include "collision/tests/plane_frustum_tests.h"
#include "collision/tests/point_distances.h"
#include "collision/tests/radius_tests.h"
#include "collision/tests/shape_conversions.h"
#include "collision/tests/triangle_tests.h"
#include "collision/world/narrow_phase/narrow_phase_reports.h"
#include "collision/world/narrow_phase/strip_mesh_narrow_phase.h"

using namespace collision_lanes;

namespace {

int32_t Report(KtTreeQueryCallback* callback, const KtTreeQueryShape& reported, KtCollisionTreeNode* cell,
               int32_t entry_index, int32_t position) {
  return callback == nullptr ? 1 : (callback->OnEntry(reported, cell, entry_index, position) != 0 ? 1 : 0);
}

// Each triangle (as a KtTriangle) through the test; the touching ones reported.
template <class Test>
int32_t VisitTriangles(const KtStripMesh& mesh, KtTreeQueryCallback* callback, const KtTreeQueryShape& reported,
                       KtCollisionTreeNode* cell, int32_t entry_index, Test&& test) {
  return WalkStripTriangles(mesh, [&](const KtVector& a, const KtVector& b, const KtVector& c, int32_t position) {
    KtTriangle triangle;
    MakeTriangle(&triangle, a, b, c);
    if (!test(triangle)) return 0;
    return Report(callback, reported, cell, entry_index, position);
  });
}

// The same over a thick mesh's elements as thick triangles of its radius.
template <class Test>
int32_t VisitThickTriangles(const KtThickStripMesh& mesh, KtTreeQueryCallback* callback,
                            const KtTreeQueryShape& reported, KtCollisionTreeNode* cell, int32_t entry_index,
                            Test&& test) {
  return VisitTriangles(StripMeshOf(mesh), callback, reported, cell, entry_index, [&](const KtTriangle& t) {
    const KtThickTriangle thick{t.corner0, t.corner1, t.corner2, t.normal, mesh.radius};
    return test(thick);
  });
}

// A thick mesh's head bounds hold its points; its triangles reach the radius
// further.
KtAabb GrownBounds(const KtAabb& bounds, float radius) {
  return KtAabb{{bounds.minimum.x - radius, bounds.minimum.y - radius, bounds.minimum.z - radius, bounds.minimum.w},
                {bounds.maximum.x + radius, bounds.maximum.y + radius, bounds.maximum.z + radius, bounds.maximum.w}};
}

KtCapsuleQuery GrownCapsule(const KtCapsuleQuery& query, float radius) {
  KtCapsuleQuery grown = query;
  grown.capsule.radius = query.capsule.radius + radius;
  grown.doubled_radius = 2.0f * grown.capsule.radius;
  return grown;
}

}  // namespace

// Capsules and segments.

int32_t CapsuleStripMeshQuery(const KtCapsuleQuery& query, const KtStripMesh& mesh, KtTreeQueryCallback* callback,
                              KtCollisionTreeNode* cell, int32_t entry_index) {
  if (!CapsuleAabbOverlap(query.capsule, mesh.bounds)) return 0;
  if (callback != nullptr) return CapsuleStripMeshReport(query, mesh, callback, cell, entry_index);
  return CapsuleStripMeshOverlap(query.capsule, mesh);
}

int32_t CapsuleThickStripMeshQuery(const KtCapsuleQuery& query, const KtThickStripMesh& mesh,
                                   KtTreeQueryCallback* callback, KtCollisionTreeNode* cell, int32_t entry_index) {
  const KtCapsuleQuery grown = GrownCapsule(query, mesh.radius);
  return CapsuleStripMeshQuery(grown, StripMeshOf(mesh), callback, cell, entry_index);
}

int32_t SegmentStripMeshQuery(const KtSegmentQuery& query, const KtStripMesh& mesh, KtTreeQueryCallback* callback,
                              KtCollisionTreeNode* cell, int32_t entry_index) {
  if (!SegmentAabbOverlap(mesh.bounds, query.segment)) return 0;
  if (callback != nullptr) return SegmentStripMeshReport(query, mesh, callback, cell, entry_index);
  return SegmentStripMeshOverlap(query.segment, mesh);
}

int32_t SegmentThickStripMeshQuery(const KtSegmentQuery& query, const KtThickStripMesh& mesh,
                                   KtTreeQueryCallback* callback, KtCollisionTreeNode* cell, int32_t entry_index) {
  KtCapsuleQuery capsule;
  MakeCapsuleQuery(&capsule, KtCapsule{query.segment.point0, query.segment.point1, mesh.radius}, nullptr);
  if (!CapsuleAabbOverlap(capsule.capsule, mesh.bounds)) return 0;
  const KtStripMesh strips = StripMeshOf(mesh);
  if (callback == nullptr) return CapsuleStripMeshOverlap(capsule.capsule, strips);
  ReportForwarder forward(callback, KtTreeQueryShape{KtTreeQueryShape::kSegment, &query});
  return CapsuleStripMeshReport(capsule, strips, &forward, cell, entry_index);
}

// Planes, boxes and triangles.

int32_t PlaneStripMeshQuery(const KtPlane& plane, const KtStripMesh& mesh, KtTreeQueryCallback* callback,
                            KtCollisionTreeNode* cell, int32_t entry_index) {
  if (!PlaneAabbOverlap(mesh.bounds, plane)) return 0;
  return VisitTriangles(mesh, callback, KtTreeQueryShape{KtTreeQueryShape::kPlane, &plane}, cell, entry_index,
                        [&](const KtTriangle& t) { return PlaneTriangleOverlap(plane, t); });
}

int32_t PlaneThickStripMeshQuery(const KtPlane& plane, const KtThickStripMesh& mesh, KtTreeQueryCallback* callback,
                                 KtCollisionTreeNode* cell, int32_t entry_index) {
  if (!PlaneAabbOverlap(GrownBounds(mesh.bounds, mesh.radius), plane)) return 0;
  return VisitThickTriangles(mesh, callback, KtTreeQueryShape{KtTreeQueryShape::kPlane, &plane}, cell, entry_index,
                             [&](const KtThickTriangle& t) { return PlaneThickTriangleOverlap(plane, t); });
}

int32_t AabbStripMeshQuery(const KtAabb& box, const KtStripMesh& mesh, KtTreeQueryCallback* callback,
                           KtCollisionTreeNode* cell, int32_t entry_index) {
  if (!AabbOverlap(mesh.bounds, box)) return 0;
  return VisitTriangles(mesh, callback, KtTreeQueryShape{KtTreeQueryShape::kAabb, &box}, cell, entry_index,
                        [&](const KtTriangle& t) { return AabbTriangleOverlap(box, t); });
}

int32_t AabbThickStripMeshQuery(const KtAabb& box, const KtThickStripMesh& mesh, KtTreeQueryCallback* callback,
                                KtCollisionTreeNode* cell, int32_t entry_index) {
  if (!AabbOverlap(GrownBounds(mesh.bounds, mesh.radius), box)) return 0;
  return VisitThickTriangles(mesh, callback, KtTreeQueryShape{KtTreeQueryShape::kAabb, &box}, cell, entry_index,
                             [&](const KtThickTriangle& t) { return ThickTriangleAabbOverlap(box, t); });
}

int32_t TriangleStripMeshQuery(const KtTriangle& triangle, const KtStripMesh& mesh, KtTreeQueryCallback* callback,
                               KtCollisionTreeNode* cell, int32_t entry_index) {
  if (!AabbTriangleOverlap(mesh.bounds, triangle)) return 0;
  return VisitTriangles(mesh, callback, KtTreeQueryShape{KtTreeQueryShape::kTriangle, &triangle}, cell, entry_index,
                        [&](const KtTriangle& t) { return TriangleTriangleOverlap(triangle, t); });
}

int32_t TriangleThickStripMeshQuery(const KtTriangle& triangle, const KtThickStripMesh& mesh,
                                    KtTreeQueryCallback* callback, KtCollisionTreeNode* cell, int32_t entry_index) {
  const KtThickTriangle thick{triangle.corner0, triangle.corner1, triangle.corner2, triangle.normal, mesh.radius};
  const KtStripMesh strips = StripMeshOf(mesh);
  if (callback == nullptr) return ThickTriangleStripMeshQuery(thick, strips, nullptr, cell, entry_index);
  ReportForwarder forward(callback, KtTreeQueryShape{KtTreeQueryShape::kTriangle, &triangle});
  return ThickTriangleStripMeshQuery(thick, strips, &forward, cell, entry_index);
}

int32_t ThickTriangleStripMeshQuery(const KtThickTriangle& triangle, const KtStripMesh& mesh,
                                    KtTreeQueryCallback* callback, KtCollisionTreeNode* cell, int32_t entry_index) {
  if (!ThickTriangleAabbOverlap(mesh.bounds, triangle)) return 0;
  return VisitTriangles(mesh, callback, KtTreeQueryShape{KtTreeQueryShape::kThickTriangle, &triangle}, cell,
                        entry_index, [&](const KtTriangle& t) { return TriangleThickTriangleOverlap(t, triangle); });
}

int32_t ThickTriangleThickStripMeshQuery(const KtThickTriangle& triangle, const KtThickStripMesh& mesh,
                                         KtTreeQueryCallback* callback, KtCollisionTreeNode* cell,
                                         int32_t entry_index) {
  KtThickTriangle grown;
  InflateThickTriangle(&grown, triangle, mesh.radius);
  return ThickTriangleStripMeshQuery(grown, StripMeshOf(mesh), callback, cell, entry_index);
}

// Oriented boxes.

namespace {

constexpr float kMargin = kKtCollisionEpsilon;

// The box and the mesh radius every test grows it by (0 for a thin mesh).
struct BoxFrame {
  const KtObb& box;
  float rho;
  bool thick;

  KtVector Local(const KtVector& p) const {
    KtVector l;
    RotateByRows(&l, Sub0(p, box.center), box.axes[0], box.axes[1], box.axes[2]);
    return l;
  }

  bool CornerInside(const KtVector& l) const {
    const KtVector& h = box.half_extents;
    const float x = std::fabs(l.x), y = std::fabs(l.y), z = std::fabs(l.z);
    if (!thick) return x <= h.x && y <= h.y && z <= h.z;
    // The box grown by the radius along one axis at a time; a corner near a
    // box edge or corner is left to the triangle test.
    return (x <= h.x + rho && y <= h.y && z <= h.z) || (x <= h.x && y <= h.y + rho && z <= h.z) ||
           (x <= h.x && y <= h.y && z <= h.z + rho);
  }

  float Radius(const KtVector& a) const {
    const KtVector& h = box.half_extents;
    const float r = std::fabs(a.x) * h.x + std::fabs(a.y) * h.y + std::fabs(a.z) * h.z;
    return thick ? r + rho * Length(a) : r + kMargin;
  }

  // The three box axes crossed with the edge e; p and q the triangle's two
  // projections on them.
  bool EdgeSeparates(const KtVector& e, const KtVector& p, const KtVector& q) const {
    const KtVector axes[3] = {{0.0f, e.z, -e.y, 0.0f}, {-e.z, 0.0f, e.x, 0.0f}, {e.y, -e.x, 0.0f, 0.0f}};
    for (const KtVector& a : axes) {
      const float r = Radius(a);
      const float u = Dot(a, p), v = Dot(a, q);
      if (std::fmin(u, v) > r || std::fmax(u, v) < -r) return true;
    }
    return false;
  }

  bool TriangleTouches(const KtVector& a, const KtVector& b, const KtVector& c) const {
    const KtVector lo = Min(Min(a, b), c), hi = Max(Max(a, b), c);
    for (int k = 0; k < 3; ++k) {
      const float h = Lane(box.half_extents, k) + rho;
      if (Lane(lo, k) > h || Lane(hi, k) < -h) return false;
    }
    const KtVector e0 = Sub0(b, a), e1 = Sub0(c, b), e2 = Sub0(a, c);
    if (EdgeSeparates(e0, a, c) || EdgeSeparates(e1, a, b) || EdgeSeparates(e2, b, c)) return false;
    const KtVector n = Cross(e1, e0);
    const KtVector& h = box.half_extents;
    const float extent = std::fabs(n.x) * h.x + std::fabs(n.y) * h.y + std::fabs(n.z) * h.z;
    const float offset = std::fabs(Dot(n, a));
    if (!thick) return offset + kMargin < extent;
    const float length = Length(n);
    return length >= kMargin && offset + kMargin < rho * length + extent;
  }
};

// The box walk of the strips: each point moved into box coordinates once,
// tested as a corner when read, each triangle then by its axes; a triangle
// is reported at most once.
int32_t BoxStripWalk(const BoxFrame& frame, const KtStripMesh& mesh, KtTreeQueryCallback* callback,
                     KtCollisionTreeNode* cell, int32_t entry_index) {
  const int32_t n = mesh.index_count;
  const uint16_t* indices = mesh.indices;
  const KtVector* points = mesh.points;
  if (n <= 0 || indices == nullptr || points == nullptr) return 0;
  const KtTreeQueryShape reported{KtTreeQueryShape::kObb, &frame.box};
  bool done = false;  // the current triangle was reported
  const auto report = [&](int32_t position) -> int32_t {
    if (callback == nullptr) return 1;
    if (done) return 0;
    done = true;
    return callback->OnEntry(reported, cell, entry_index, position) != 0 ? 1 : 0;
  };
  int32_t i = 0;
  while (i < n) {
    if (indices[i] == StripRestartIndex) {
      ++i;
      continue;
    }
    done = false;
    KtVector a = frame.Local(points[indices[i]]);
    if (frame.CornerInside(a) && report(i)) return 1;
    if (i + 1 >= n) return 0;
    if (indices[i + 1] == StripRestartIndex) {
      i += 2;
      continue;
    }
    KtVector b = frame.Local(points[indices[i + 1]]);
    if (frame.CornerInside(b) && report(i)) return 1;
    int32_t p = i + 2;
    for (; p < n && indices[p] != StripRestartIndex; ++p) {
      const KtVector c = frame.Local(points[indices[p]]);
      if (frame.CornerInside(c) && report(p - 2)) return 1;
      if (!done && frame.TriangleTouches(a, b, c) && report(p - 2)) return 1;
      a = b;
      b = c;
      done = false;
    }
    i = p + 1;
  }
  return 0;
}

}  // namespace

int32_t ObbStripMeshQuery(const KtObb& box, const KtStripMesh& mesh, KtTreeQueryCallback* callback,
                          KtCollisionTreeNode* cell, int32_t entry_index) {
  if (!AabbObbOverlap(mesh.bounds, box)) return 0;
  return BoxStripWalk(BoxFrame{box, 0.0f, false}, mesh, callback, cell, entry_index);
}

int32_t ObbThickStripMeshQuery(const KtObb& box, const KtThickStripMesh& mesh, KtTreeQueryCallback* callback,
                               KtCollisionTreeNode* cell, int32_t entry_index) {
  if (!AabbObbOverlap(GrownBounds(mesh.bounds, mesh.radius), box)) return 0;
  return BoxStripWalk(BoxFrame{box, mesh.radius, true}, StripMeshOf(mesh), callback, cell, entry_index);
}

// Mesh against mesh.

namespace {

// The pairs of the first mesh's triangles (outer) with the second's, the
// second's placed by the placement when there is one (thick: the second's
// triangles grown by its radius); each triangle of one mesh first tested
// against the other mesh's bounds. report(first position, second position).
template <class Report>
int32_t VisitTrianglePairs(const KtStripMesh& first, const KtAabb& second_bounds, const KtStripMesh& second,
                           const KtTransform* placement, float second_radius, bool thick, Report&& report) {
  return WalkStripTriangles(first, [&](const KtVector& a, const KtVector& b, const KtVector& c, int32_t p) {
    KtTriangle outer;
    MakeTriangle(&outer, a, b, c);
    KtAabb outer_bounds;
    ComputeTriangleAabb(&outer_bounds, outer);
    const KtAabb grown{{outer_bounds.minimum.x - second_radius, outer_bounds.minimum.y - second_radius,
                        outer_bounds.minimum.z - second_radius, 1.0f},
                       {outer_bounds.maximum.x + second_radius, outer_bounds.maximum.y + second_radius,
                        outer_bounds.maximum.z + second_radius, 1.0f}};
    if (!AabbOverlap(grown, second_bounds)) return 0;
    return WalkStripTriangles(second, [&](const KtVector& d, const KtVector& e, const KtVector& f, int32_t q) {
      KtTriangle inner;
      MakeTriangle(&inner, d, e, f);
      if (placement != nullptr) {
        KtTriangle placed;
        TransformTriangle(&placed, *placement, inner);
        inner = placed;
      }
      const int32_t overlap =
          thick ? TriangleThickTriangleOverlap(
                      outer, KtThickTriangle{inner.corner0, inner.corner1, inner.corner2, inner.normal, second_radius})
                : TriangleTriangleOverlap(outer, inner);
      return overlap ? report(p, q) : 0;
    });
  });
}

// The second mesh's bounds in the first's frame (placed: the box that holds
// the placed oriented box), and whether they meet the first's.
bool MeshBoundsMeet(const KtAabb& first, const KtAabb& second, const KtTransform* placement, KtAabb* second_here) {
  if (placement == nullptr) {
    *second_here = second;
    return AabbOverlap(first, second) != 0;
  }
  KtObb placed;
  TransformAabbToObb(&placed, *placement, second);
  ComputeObbAabb(second_here, placed);
  return AabbObbOverlap(first, placed) != 0;
}

int32_t MeshPairs(const KtStripMesh& first, const KtStripMesh& second, const KtTransform* placement, float radius,
                  bool thick, KtMeshQueryCallback* callback, bool second_reports_first, KtCollisionTreeNode* cell,
                  int32_t entry_index) {
  KtAabb second_bounds;
  const KtAabb grown = GrownBounds(second.bounds, radius);
  if (!MeshBoundsMeet(first.bounds, grown, placement, &second_bounds)) return 0;
  return VisitTrianglePairs(first, second_bounds, second, placement, radius, thick, [&](int32_t p, int32_t q) {
    if (callback == nullptr) return 1;
    const int32_t stop = second_reports_first ? callback->OnElement(second, q, placement, cell, entry_index, p)
                                              : callback->OnElement(first, p, placement, cell, entry_index, q);
    return stop != 0 ? 1 : 0;
  });
}

}  // namespace

int32_t StripMeshStripMeshQuery(const KtStripMesh& entry_mesh, const KtStripMesh& query_mesh,
                                KtMeshQueryCallback* callback, KtCollisionTreeNode* cell, int32_t entry_index) {
  return MeshPairs(query_mesh, entry_mesh, nullptr, 0.0f, false, callback, false, cell, entry_index);
}

int32_t StripMeshStripMeshQueryPlaced(const KtStripMesh& query_mesh, const KtTransform& placement,
                                      const KtStripMesh& entry_mesh, KtMeshQueryCallback* callback,
                                      KtCollisionTreeNode* cell, int32_t entry_index) {
  return MeshPairs(query_mesh, entry_mesh, &placement, 0.0f, false, callback, false, cell, entry_index);
}

int32_t StripMeshThickStripMeshQuery(const KtStripMesh& mesh, const KtThickStripMesh& thick,
                                     KtMeshQueryCallback* callback, KtCollisionTreeNode* cell, int32_t entry_index) {
  return MeshPairs(mesh, StripMeshOf(thick), nullptr, thick.radius, true, callback, false, cell, entry_index);
}

int32_t StripMeshThickStripMeshQueryPlaced(const KtStripMesh& mesh, const KtTransform& placement,
                                           const KtThickStripMesh& thick, KtMeshQueryCallback* callback,
                                           KtCollisionTreeNode* cell, int32_t entry_index) {
  return MeshPairs(mesh, StripMeshOf(thick), &placement, thick.radius, true, callback, false, cell, entry_index);
}

int32_t ThickStripMeshThickStripMeshQuery(const KtThickStripMesh& entry_mesh, const KtThickStripMesh& query_mesh,
                                          KtMeshQueryCallback* callback, KtCollisionTreeNode* cell,
                                          int32_t entry_index) {
  // The entry's strips against the query grown by the entry's radius; the
  // query mesh's element reported first.
  return MeshPairs(StripMeshOf(entry_mesh), StripMeshOf(query_mesh), nullptr, entry_mesh.radius + query_mesh.radius,
                   true, callback, true, cell, entry_index);
}

int32_t ThickStripMeshThickStripMeshQueryPlaced(const KtThickStripMesh& query_mesh, const KtTransform& placement,
                                                const KtThickStripMesh& entry_mesh, KtMeshQueryCallback* callback,
                                                KtCollisionTreeNode* cell, int32_t entry_index) {
  return MeshPairs(StripMeshOf(query_mesh), StripMeshOf(entry_mesh), &placement, query_mesh.radius + entry_mesh.radius,
                   true, callback, false, cell, entry_index);
}

// Record builders.

void InflateThickStripMesh(KtThickStripMesh* out, const KtThickStripMesh& source, float x) {
  *out = source;
  out->bounds = GrownBounds(source.bounds, x);
  out->radius = source.radius + x;
}

int32_t MakeThickTriangle(KtThickTriangle* out, const KtVector& corner0, const KtVector& corner1,
                          const KtVector& corner2, float radius) {
  KtTriangle t;
  const int32_t made = MakeTriangle(&t, corner0, corner1, corner2);
  *out = KtThickTriangle{t.corner0, t.corner1, t.corner2, t.normal, radius};
  return made;
}

void InflateThickTriangle(KtThickTriangle* out, const KtThickTriangle& source, float x) {
  *out = source;
  out->radius = source.radius + x;
}

// Strip elements.

namespace {

constexpr float kElementMargin = 1.0f / 4294967296.0f;  // 2^-32, squared lengths

// The point index at s, or -1 when s is outside the list or a marker.
int32_t PointAt(const KtStripMesh& mesh, int32_t s) {
  if (s < 0 || s >= mesh.index_count || mesh.indices == nullptr || mesh.points == nullptr) return -1;
  const uint16_t index = mesh.indices[s];
  return index == StripRestartIndex ? -1 : int32_t(index);
}

float PointDistanceSq(const KtStripMesh& mesh, int32_t i, int32_t j) {
  return LengthSq(Sub0(mesh.points[i], mesh.points[j]));
}

}  // namespace

int32_t StripTriangleValid(const KtStripMesh& mesh, int32_t s) {
  const int32_t a = PointAt(mesh, s), b = PointAt(mesh, s + 1), c = PointAt(mesh, s + 2);
  if (a < 0 || b < 0 || c < 0) return 0;
  const KtVector& p = mesh.points[a];
  const KtVector n = Cross(Sub0(mesh.points[b], p), Sub0(mesh.points[c], p));
  return LengthSq(n) >= kElementMargin ? 1 : 0;
}

int32_t StripTriangleValid(const KtThickStripMesh& mesh, int32_t s) { return StripTriangleValid(StripMeshOf(mesh), s); }

int32_t StripEdgeValid(const KtStripMesh& mesh, int32_t s) {
  const int32_t a = PointAt(mesh, s), b = PointAt(mesh, s + 1);
  if (a < 0 || b < 0) return 0;
  const float d = PointDistanceSq(mesh, a, b);
  const int32_t c = PointAt(mesh, s + 2);
  if (c < 0) return d >= kElementMargin ? 1 : 0;
  const float f = PointDistanceSq(mesh, b, c), g = PointDistanceSq(mesh, c, a);
  const bool d_long = d >= kElementMargin, f_long = f >= kElementMargin, g_long = g >= kElementMargin;
  return (d_long && !f_long) || (f_long && !g_long) || (g_long && !d_long) ? 1 : 0;
}

int32_t StripEdgeValid(const KtThickStripMesh& mesh, int32_t s) { return StripEdgeValid(StripMeshOf(mesh), s); }

int32_t StripEdgeSegment(KtSegment* out, const KtStripMesh& mesh, int32_t s) {
  const int32_t a = PointAt(mesh, s);
  if (a < 0) return 0;
  const int32_t b = PointAt(mesh, s + 1);
  // A strip's last point has no edge of its own: the segment collapses on it.
  if (b < 0) {
    *out = KtSegment{mesh.points[a], mesh.points[a]};
    return 1;
  }
  const int32_t c = PointAt(mesh, s + 2);
  if (PointDistanceSq(mesh, a, b) < kElementMargin && c >= 0) {
    if (PointDistanceSq(mesh, b, c) >= kElementMargin) {
      *out = KtSegment{mesh.points[b], mesh.points[c]};
      return 1;
    }
    if (PointDistanceSq(mesh, c, a) >= kElementMargin) {
      *out = KtSegment{mesh.points[c], mesh.points[a]};
      return 1;
    }
  }
  *out = KtSegment{mesh.points[a], mesh.points[b]};
  return 1;
}

int32_t StripEdgeSegment(KtSegment* out, const KtThickStripMesh& mesh, int32_t s) {
  return StripEdgeSegment(out, StripMeshOf(mesh), s);
}

int32_t StripEdgeCapsule(KtCapsule* out, const KtThickStripMesh& mesh, int32_t s) {
  KtSegment edge;
  if (!StripEdgeSegment(&edge, mesh, s)) return 0;
  *out = KtCapsule{edge.point0, edge.point1, mesh.radius};
  return 1;
}

int32_t StripPointSphere(KtSphere* out, const KtThickStripMesh& mesh, int32_t s) {
  const int32_t a = PointAt(StripMeshOf(mesh), s);
  if (a < 0) return 0;
  *out = KtSphere{mesh.points[a], mesh.radius};
  return 1;
}

int32_t StripTriangle(KtTriangle* out, const KtStripMesh& mesh, int32_t s) {
  const int32_t a = PointAt(mesh, s), b = PointAt(mesh, s + 1), c = PointAt(mesh, s + 2);
  if (a < 0 || b < 0 || c < 0) return 0;
  return MakeTriangle(out, mesh.points[a], mesh.points[b], mesh.points[c]);
}

int32_t StripTriangle(KtTriangle* out, const KtThickStripMesh& mesh, int32_t s) {
  return StripTriangle(out, StripMeshOf(mesh), s);
}

int32_t StripThickTriangle(KtThickTriangle* out, const KtThickStripMesh& mesh, int32_t s) {
  KtTriangle t;
  const KtStripMesh strips = StripMeshOf(mesh);
  if (PointAt(strips, s) < 0 || PointAt(strips, s + 1) < 0 || PointAt(strips, s + 2) < 0) return 0;
  const int32_t made = StripTriangle(&t, strips, s);
  *out = KtThickTriangle{t.corner0, t.corner1, t.corner2, t.normal, mesh.radius};
  return made;
}
