#include "collision/world/shape_entry_dispatchers.h"

#include <cmath>

#include "collision/tests/aabb_sphere_closest_points.h"
#include "collision/tests/box_segment_tests.h"
#include "collision/tests/box_tests.h"
#include "collision/tests/closest_point_on_shape.h"
#include "collision/tests/pair_closest_points.h"
#include "collision/tests/pair_frames.h"
#include "collision/tests/radius_tests.h"
#include "collision/tests/segment_box_closest_points.h"
#include "collision/tests/segment_triangle_closest_points.h"
#include "collision/tests/triangle_box_closest_points.h"
#include "collision/tests/triangle_closest_points.h"
#include "collision/tests/triangle_tests.h"
#include "collision/world/physics_object.h"
#include "collision/world/strip_mesh_queries.h"

namespace {

// An entry's shape in world space, as the record its pair tests take.
struct EntryShape {
  enum Kind { kNone, kSphere, kCapsule, kAabb, kObb, kTriangle, kThickTriangle, kSegment, kPoint };
  Kind kind = kNone;
  KtSphere sphere;
  KtCapsule capsule;
  KtAabb aabb;
  KtObb obb;
  KtTriangle triangle;
  KtThickTriangle thick;
  KtSegment segment;
  KtVector point;
};

// A strip element in the mesh's frame: its triangle, else the edge or the
// point it collapses to; a thick mesh rounds each by its radius.
void FetchElement(EntryShape* out, const KtStripMesh& mesh, int32_t sub) {
  if (StripTriangleValid(mesh, sub) != 0 && StripTriangle(&out->triangle, mesh, sub) != 0) {
    out->kind = EntryShape::kTriangle;
  } else if (StripEdgeValid(mesh, sub) != 0 && StripEdgeSegment(&out->segment, mesh, sub) != 0) {
    out->kind = EntryShape::kSegment;
  } else if (sub >= 0 && sub < mesh.index_count && mesh.indices[sub] != StripRestartIndex) {
    out->kind = EntryShape::kPoint;
    out->point = mesh.points[mesh.indices[sub]];
  }
}
void FetchElement(EntryShape* out, const KtThickStripMesh& mesh, int32_t sub) {
  if (StripTriangleValid(mesh, sub) != 0 && StripThickTriangle(&out->thick, mesh, sub) != 0) {
    out->kind = EntryShape::kThickTriangle;
  } else if (StripEdgeValid(mesh, sub) != 0 && StripEdgeCapsule(&out->capsule, mesh, sub) != 0) {
    out->kind = EntryShape::kCapsule;
  } else if (StripPointSphere(&out->sphere, mesh, sub) != 0) {
    out->kind = EntryShape::kSphere;
  }
}

// The point placed with its own w: x * row0 + y * row1 + z * row2 + w * t.
KtVector PlacePoint(const KtTransform& t, const KtVector& p) {
  return KtVector{p.x * t.row0.x + p.y * t.row1.x + p.z * t.row2.x + p.w * t.translation.x,
                  p.x * t.row0.y + p.y * t.row1.y + p.z * t.row2.y + p.w * t.translation.y,
                  p.x * t.row0.z + p.y * t.row1.z + p.z * t.row2.z + p.w * t.translation.z,
                  p.x * t.row0.w + p.y * t.row1.w + p.z * t.row2.w + p.w * t.translation.w};
}

// Fetches the entry's shape and places it by the cell's world transform; a
// placed box becomes an oriented box. kNone when there is no such shape.
EntryShape FetchEntryShape(const KtCollisionTreeNode* cell, int32_t entry, int32_t sub) {
  EntryShape s;
  if (cell == nullptr || entry < 0 || entry >= cell->count || entry >= KtCollisionTreeNode::kMaxEntries) return s;
  KtMatrix world;
  const bool placed = cell->GetWorldTransform(&world) != 0;
  const KtTransform w = TransformOfMatrix(world);
  const KtCollisionTreeEntry& e = cell->entries[entry];
  switch (e.kind) {
    case kKtCollisionEntrySphere:
      s.kind = EntryShape::kSphere;
      s.sphere = *e.Sphere();
      break;
    case kKtCollisionEntryCapsule:
      s.kind = EntryShape::kCapsule;
      s.capsule = *e.Capsule();
      break;
    case kKtCollisionEntryBox:
      if (placed) {
        s.kind = EntryShape::kObb;
        TransformAabbToObb(&s.obb, w, *e.Box());
        return s;
      }
      s.kind = EntryShape::kAabb;
      s.aabb = *e.Box();
      break;
    case kKtCollisionEntryTriangle:
      s.kind = EntryShape::kTriangle;
      s.triangle = *e.Triangle();
      break;
    case kKtCollisionEntryOrientedBox:
      s.kind = EntryShape::kObb;
      s.obb = *e.OrientedBox();
      break;
    case kKtCollisionEntryStripMesh:
      FetchElement(&s, *e.StripMesh(), sub);
      break;
    case kKtCollisionEntryThickStripMesh:
      FetchElement(&s, *e.ThickStripMesh(), sub);
      break;
    default:
      break;
  }
  if (!placed) return s;
  EntryShape p = s;
  switch (s.kind) {
    case EntryShape::kSphere:
      TransformSphere(&p.sphere, w, s.sphere);
      break;
    case EntryShape::kCapsule:
      TransformCapsule(&p.capsule, w, s.capsule);
      break;
    case EntryShape::kObb:
      TransformObb(&p.obb, w, s.obb);
      break;
    case EntryShape::kTriangle:
      TransformTriangle(&p.triangle, w, s.triangle);
      break;
    case EntryShape::kThickTriangle:
      TransformThickTriangle(&p.thick, w, s.thick);
      break;
    case EntryShape::kSegment:
      TransformSegment(&p.segment, w, s.segment);
      break;
    case EntryShape::kPoint:
      p.point = PlacePoint(w, s.point);
      break;
    default:
      break;
  }
  return p;
}

}  // namespace

int32_t OverlapObbEntry(const KtObb& box, const KtCollisionTreeNode* cell, int32_t entry, int32_t sub) {
  const EntryShape e = FetchEntryShape(cell, entry, sub);
  switch (e.kind) {
    case EntryShape::kSphere:
      return SphereObbOverlap(e.sphere, box);
    case EntryShape::kCapsule:
      return CapsuleObbOverlap(e.capsule, box);
    case EntryShape::kAabb:
      return AabbObbOverlap(e.aabb, box);
    case EntryShape::kObb:
      return ObbObbOverlap(box, e.obb);
    case EntryShape::kTriangle:
      return TriangleObbOverlap(e.triangle, box);
    case EntryShape::kThickTriangle:
      return ThickTriangleObbOverlap(box, e.thick);
    case EntryShape::kSegment:
      return SegmentObbOverlap(e.segment, box);
    case EntryShape::kPoint:
      return PointObbOverlap(e.point, box);
    default:
      return 0;
  }
}

int32_t OverlapAabbEntry(const KtAabb& box, const KtCollisionTreeNode* cell, int32_t entry, int32_t sub) {
  const EntryShape e = FetchEntryShape(cell, entry, sub);
  switch (e.kind) {
    case EntryShape::kSphere:
      return SphereAabbOverlap(e.sphere, box);
    case EntryShape::kCapsule:
      return CapsuleAabbOverlap(e.capsule, box);
    case EntryShape::kAabb:
      return AabbOverlap(box, e.aabb);
    case EntryShape::kObb:
      return AabbObbOverlap(box, e.obb);
    case EntryShape::kTriangle:
      return AabbTriangleOverlap(box, e.triangle);
    case EntryShape::kThickTriangle:
      return ThickTriangleAabbOverlap(box, e.thick);
    case EntryShape::kSegment:
      return SegmentAabbOverlap(box, e.segment);
    case EntryShape::kPoint:
      return PointAabbOverlap(e.point, box);
    default:
      return 0;
  }
}

int32_t OverlapCapsuleEntry(const KtCapsule& capsule, const KtCollisionTreeNode* cell, int32_t entry, int32_t sub) {
  const EntryShape e = FetchEntryShape(cell, entry, sub);
  switch (e.kind) {
    case EntryShape::kSphere:
      return SphereCapsuleOverlap(e.sphere, capsule);
    case EntryShape::kCapsule:
      return CapsuleCapsuleOverlap(capsule, e.capsule);
    case EntryShape::kAabb:
      return CapsuleAabbOverlap(capsule, e.aabb);
    case EntryShape::kObb:
      return CapsuleObbOverlap(capsule, e.obb);
    case EntryShape::kTriangle:
      return CapsuleTriangleOverlap(capsule, e.triangle);
    case EntryShape::kThickTriangle:
      return CapsuleThickTriangleOverlap(capsule, e.thick);
    case EntryShape::kSegment:
      return CapsuleSegmentOverlap(capsule, e.segment);
    case EntryShape::kPoint:
      return PointCapsuleOverlap(e.point, capsule);
    default:
      return 0;
  }
}

int32_t OverlapSphereEntry(const KtSphere& sphere, const KtCollisionTreeNode* cell, int32_t entry, int32_t sub) {
  const EntryShape e = FetchEntryShape(cell, entry, sub);
  switch (e.kind) {
    case EntryShape::kSphere:
      return SphereSphereOverlap(sphere, e.sphere);
    case EntryShape::kCapsule:
      return SphereCapsuleOverlap(sphere, e.capsule);
    case EntryShape::kAabb:
      return SphereAabbOverlap(sphere, e.aabb);
    case EntryShape::kObb:
      return SphereObbOverlap(sphere, e.obb);
    case EntryShape::kTriangle:
      return SphereTriangleOverlap(sphere, e.triangle);
    case EntryShape::kThickTriangle:
      return SphereThickTriangleOverlap(sphere, e.thick);
    case EntryShape::kSegment:
      return SphereSegmentOverlap(sphere, e.segment);
    case EntryShape::kPoint:
      return PointSphereOverlap(e.point, sphere);
    default:
      return 0;
  }
}

int32_t OverlapThickTriangleEntry(const KtThickTriangle& triangle, const KtCollisionTreeNode* cell, int32_t entry,
                                  int32_t sub) {
  const EntryShape e = FetchEntryShape(cell, entry, sub);
  switch (e.kind) {
    case EntryShape::kSphere:
      return SphereThickTriangleOverlap(e.sphere, triangle);
    case EntryShape::kCapsule:
      return CapsuleThickTriangleOverlap(e.capsule, triangle);
    case EntryShape::kAabb:
      return ThickTriangleAabbOverlap(e.aabb, triangle);
    case EntryShape::kObb:
      return ThickTriangleObbOverlap(e.obb, triangle);
    case EntryShape::kTriangle:
      return TriangleThickTriangleOverlap(e.triangle, triangle);
    case EntryShape::kThickTriangle:
      return ThickTriangleThickTriangleOverlap(triangle, e.thick);
    case EntryShape::kSegment:
      return SegmentThickTriangleOverlap(e.segment, triangle);
    case EntryShape::kPoint:
      return PointThickTriangleOverlap(e.point, triangle);
    default:
      return 0;
  }
}

namespace {

// Below this squared distance (2^-12, a distance of 1/64) a rounded
// object shape's core lies on the entry and gives no direction to its
// surface: no points then.
constexpr float kRadiusRuleEpsilonSquared = 1.0f / 4096.0f;

// The rounded shape's point from its core point q towards b.
// Writes both points only when there is a direction.
int32_t RoundedPoint(const KtVector& q, const KtVector& b, float radius, KtVector* a, KtVector* b_out) {
  const KtVector v{b.x - q.x, b.y - q.y, b.z - q.z, 0.0f};
  const float d2 = v.x * v.x + v.y * v.y + v.z * v.z;
  if (!(d2 >= kRadiusRuleEpsilonSquared)) return 0;
  const float k = radius / std::sqrt(d2);
  *a = KtVector{q.x + v.x * k, q.y + v.y * k, q.z + v.z * k, q.w};
  *b_out = b;
  return 1;
}

}  // namespace

int32_t ClosestPointsObbEntry(const KtObb& box, const KtCollisionTreeNode* cell, int32_t entry, int32_t sub,
                              KtVector* a, KtVector* b) {
  const EntryShape e = FetchEntryShape(cell, entry, sub);
  switch (e.kind) {
    case EntryShape::kSphere:
      ObbSphereClosestPoints(box, e.sphere, a, b);
      return 1;
    case EntryShape::kCapsule:
      ObbCapsuleClosestPoints(box, e.capsule, a, b, 1);
      return 1;
    case EntryShape::kAabb:
      AabbObbContactPoints(e.aabb, box, b, a, 1);
      return 1;
    case EntryShape::kObb:
      ObbObbContactPoints(box, e.obb, a, b, 1);
      return 1;
    case EntryShape::kTriangle:
      TriangleObbClosestPoints(e.triangle, box, b, a, 1);
      return 1;
    case EntryShape::kThickTriangle:
      ObbThickTriangleClosestPoints(box, e.thick, a, b, 1);
      return 1;
    case EntryShape::kSegment:
      SegmentObbClosestPoints(e.segment, box, b, a, 1);
      return 1;
    case EntryShape::kPoint:
      *b = e.point;
      ClosestPointOnObb(box, e.point, a);
      return 1;
    default:
      return 0;
  }
}

int32_t ClosestPointsAabbEntry(const KtAabb& box, const KtCollisionTreeNode* cell, int32_t entry, int32_t sub,
                               KtVector* a, KtVector* b) {
  const EntryShape e = FetchEntryShape(cell, entry, sub);
  switch (e.kind) {
    case EntryShape::kSphere:
      AabbSphereClosestPoints(box, e.sphere, a, b);
      return 1;
    case EntryShape::kCapsule:
      AabbCapsuleClosestPoints(box, e.capsule, a, b, 1);
      return 1;
    case EntryShape::kAabb:
      AabbAabbClosestPoints(box, e.aabb, a, b, 1);
      return 1;
    case EntryShape::kObb:
      AabbObbContactPoints(box, e.obb, a, b, 1);
      return 1;
    case EntryShape::kTriangle:
      TriangleAabbClosestPoints(e.triangle, box, b, a, 1);
      return 1;
    case EntryShape::kThickTriangle:
      AabbThickTriangleClosestPoints(box, e.thick, a, b, 1);
      return 1;
    case EntryShape::kSegment:
      SegmentAabbClosestPoints(e.segment, box, b, a, 1);
      return 1;
    case EntryShape::kPoint:
      *b = e.point;
      ClosestPointOnAabb(box, e.point, a);
      return 1;
    default:
      return 0;
  }
}

int32_t ClosestPointsTriangleEntry(const KtTriangle& triangle, const KtCollisionTreeNode* cell, int32_t entry,
                                   int32_t sub, KtVector* a, KtVector* b) {
  const EntryShape e = FetchEntryShape(cell, entry, sub);
  switch (e.kind) {
    case EntryShape::kSphere:
      TriangleSphereClosestPoints(triangle, e.sphere, a, b);
      return 1;
    case EntryShape::kCapsule:
      TriangleCapsuleClosestPoints(triangle, e.capsule, a, b);
      return 1;
    case EntryShape::kAabb:
      TriangleAabbClosestPoints(triangle, e.aabb, a, b, 1);
      return 1;
    case EntryShape::kObb:
      TriangleObbClosestPoints(triangle, e.obb, a, b, 1);
      return 1;
    case EntryShape::kTriangle:
      TriangleTriangleClosestPoints(triangle, e.triangle, a, b, 1);
      return 1;
    case EntryShape::kThickTriangle:
      TriangleThickTriangleClosestPoints(triangle, e.thick, a, b);
      return 1;
    case EntryShape::kSegment:
      SegmentTriangleClosestPoints(e.segment, triangle, b, a);
      return 1;
    case EntryShape::kPoint:
      *b = e.point;
      ClosestPointOnTriangle(triangle, e.point, a);
      return 1;
    default:
      return 0;
  }
}

int32_t ClosestPointsCapsuleEntry(const KtCapsule& capsule, const KtCollisionTreeNode* cell, int32_t entry, int32_t sub,
                                  KtVector* a, KtVector* b) {
  const EntryShape e = FetchEntryShape(cell, entry, sub);
  const KtSegment axis{capsule.point0, capsule.point1};
  KtVector q, p;
  switch (e.kind) {
    case EntryShape::kSphere:
      SegmentSphereClosestPoints(axis, e.sphere, &q, &p);
      break;
    case EntryShape::kCapsule:
      SegmentCapsuleClosestPoints(axis, e.capsule, &q, &p);
      break;
    case EntryShape::kAabb:
      SegmentAabbClosestPoints(axis, e.aabb, &q, &p, 1);
      break;
    case EntryShape::kObb:
      SegmentObbClosestPoints(axis, e.obb, &q, &p, 1);
      break;
    case EntryShape::kTriangle:
      SegmentTriangleClosestPoints(axis, e.triangle, &q, &p);
      break;
    case EntryShape::kThickTriangle:
      SegmentThickTriangleClosestPoints(axis, e.thick, &q, &p);
      break;
    case EntryShape::kSegment:
      ClosestSegmentPoints(axis, e.segment, &q, &p);
      break;
    case EntryShape::kPoint:
      p = e.point;
      ClosestPointOnSegment(axis, e.point, &q);
      break;
    default:
      return 0;
  }
  return RoundedPoint(q, p, capsule.radius, a, b);
}

int32_t ClosestPointsSphereEntry(const KtSphere& sphere, const KtCollisionTreeNode* cell, int32_t entry, int32_t sub,
                                 KtVector* a, KtVector* b) {
  const EntryShape e = FetchEntryShape(cell, entry, sub);
  const KtVector& c = sphere.centre;
  KtVector p;
  switch (e.kind) {
    case EntryShape::kSphere:
      ClosestPointOnSphere(e.sphere, c, &p);
      break;
    case EntryShape::kCapsule:
      ClosestPointOnCapsule(e.capsule, c, &p);
      break;
    case EntryShape::kAabb:
      ClosestPointOnAabb(e.aabb, c, &p);
      break;
    case EntryShape::kObb:
      ClosestPointOnObb(e.obb, c, &p);
      break;
    case EntryShape::kTriangle:
      ClosestPointOnTriangle(e.triangle, c, &p);
      break;
    case EntryShape::kThickTriangle:
      ClosestPointOnThickTriangle(e.thick, c, &p);
      break;
    case EntryShape::kSegment:
      ClosestPointOnSegment(e.segment, c, &p);
      break;
    case EntryShape::kPoint:
      p = e.point;
      break;
    default:
      return 0;
  }
  return RoundedPoint(c, p, sphere.radius, a, b);
}
