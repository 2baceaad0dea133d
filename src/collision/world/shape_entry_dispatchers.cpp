#include "collision/world/shape_entry_dispatchers.h"

#include "collision/tests/box_segment_tests.h"
#include "collision/tests/box_tests.h"
#include "collision/tests/pair_frames.h"
#include "collision/tests/radius_tests.h"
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
  if (cell == nullptr || entry < 0 || entry >= cell->count) return s;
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
    case EntryShape::kSphere: TransformSphere(&p.sphere, w, s.sphere); break;
    case EntryShape::kCapsule: TransformCapsule(&p.capsule, w, s.capsule); break;
    case EntryShape::kObb: TransformObb(&p.obb, w, s.obb); break;
    case EntryShape::kTriangle: TransformTriangle(&p.triangle, w, s.triangle); break;
    case EntryShape::kThickTriangle: TransformThickTriangle(&p.thick, w, s.thick); break;
    case EntryShape::kSegment: TransformSegment(&p.segment, w, s.segment); break;
    case EntryShape::kPoint: p.point = PlacePoint(w, s.point); break;
    default: break;
  }
  return p;
}

}  // namespace

int32_t OverlapObbEntry(const KtObb& box, const KtCollisionTreeNode* cell, int32_t entry, int32_t sub) {
  const EntryShape e = FetchEntryShape(cell, entry, sub);
  switch (e.kind) {
    case EntryShape::kSphere: return SphereObbOverlap(e.sphere, box);
    case EntryShape::kCapsule: return CapsuleObbOverlap(e.capsule, box);
    case EntryShape::kAabb: return AabbObbOverlap(e.aabb, box);
    case EntryShape::kObb: return ObbObbOverlap(box, e.obb);
    case EntryShape::kTriangle: return TriangleObbOverlap(e.triangle, box);
    case EntryShape::kThickTriangle: return ThickTriangleObbOverlap(box, e.thick);
    case EntryShape::kSegment: return SegmentObbOverlap(e.segment, box);
    case EntryShape::kPoint: return PointObbOverlap(e.point, box);
    default: return 0;
  }
}

int32_t OverlapAabbEntry(const KtAabb& box, const KtCollisionTreeNode* cell, int32_t entry, int32_t sub) {
  const EntryShape e = FetchEntryShape(cell, entry, sub);
  switch (e.kind) {
    case EntryShape::kSphere: return SphereAabbOverlap(e.sphere, box);
    case EntryShape::kCapsule: return CapsuleAabbOverlap(e.capsule, box);
    case EntryShape::kAabb: return AabbOverlap(box, e.aabb);
    case EntryShape::kObb: return AabbObbOverlap(box, e.obb);
    case EntryShape::kTriangle: return AabbTriangleOverlap(box, e.triangle);
    case EntryShape::kThickTriangle: return ThickTriangleAabbOverlap(box, e.thick);
    case EntryShape::kSegment: return SegmentAabbOverlap(box, e.segment);
    case EntryShape::kPoint: return PointAabbOverlap(e.point, box);
    default: return 0;
  }
}

int32_t OverlapCapsuleEntry(const KtCapsule& capsule, const KtCollisionTreeNode* cell, int32_t entry, int32_t sub) {
  const EntryShape e = FetchEntryShape(cell, entry, sub);
  switch (e.kind) {
    case EntryShape::kSphere: return SphereCapsuleOverlap(e.sphere, capsule);
    case EntryShape::kCapsule: return CapsuleCapsuleOverlap(capsule, e.capsule);
    case EntryShape::kAabb: return CapsuleAabbOverlap(capsule, e.aabb);
    case EntryShape::kObb: return CapsuleObbOverlap(capsule, e.obb);
    case EntryShape::kTriangle: return CapsuleTriangleOverlap(capsule, e.triangle);
    case EntryShape::kThickTriangle: return CapsuleThickTriangleOverlap(capsule, e.thick);
    case EntryShape::kSegment: return CapsuleSegmentOverlap(capsule, e.segment);
    case EntryShape::kPoint: return PointCapsuleOverlap(e.point, capsule);
    default: return 0;
  }
}

int32_t OverlapSphereEntry(const KtSphere& sphere, const KtCollisionTreeNode* cell, int32_t entry, int32_t sub) {
  const EntryShape e = FetchEntryShape(cell, entry, sub);
  switch (e.kind) {
    case EntryShape::kSphere: return SphereSphereOverlap(sphere, e.sphere);
    case EntryShape::kCapsule: return SphereCapsuleOverlap(sphere, e.capsule);
    case EntryShape::kAabb: return SphereAabbOverlap(sphere, e.aabb);
    case EntryShape::kObb: return SphereObbOverlap(sphere, e.obb);
    case EntryShape::kTriangle: return SphereTriangleOverlap(sphere, e.triangle);
    case EntryShape::kThickTriangle: return SphereThickTriangleOverlap(sphere, e.thick);
    case EntryShape::kSegment: return SphereSegmentOverlap(sphere, e.segment);
    case EntryShape::kPoint: return PointSphereOverlap(e.point, sphere);
    default: return 0;
  }
}

int32_t OverlapThickTriangleEntry(const KtThickTriangle& triangle, const KtCollisionTreeNode* cell, int32_t entry,
                                  int32_t sub) {
  const EntryShape e = FetchEntryShape(cell, entry, sub);
  switch (e.kind) {
    case EntryShape::kSphere: return SphereThickTriangleOverlap(e.sphere, triangle);
    case EntryShape::kCapsule: return CapsuleThickTriangleOverlap(e.capsule, triangle);
    case EntryShape::kAabb: return ThickTriangleAabbOverlap(e.aabb, triangle);
    case EntryShape::kObb: return ThickTriangleObbOverlap(e.obb, triangle);
    case EntryShape::kTriangle: return TriangleThickTriangleOverlap(e.triangle, triangle);
    case EntryShape::kThickTriangle: return ThickTriangleThickTriangleOverlap(triangle, e.thick);
    case EntryShape::kSegment: return SegmentThickTriangleOverlap(e.segment, triangle);
    case EntryShape::kPoint: return PointThickTriangleOverlap(e.point, triangle);
    default: return 0;
  }
}
