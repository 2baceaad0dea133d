// Moving a physics object's shapes in place, and the small shape helpers that
// go with it.
#include "collision/tests/lane_math.h"
#include "collision/tests/swept_strip_mesh.h"
#include "collision/world/physics_object.h"

namespace {

namespace lanes = collision_lanes;

// x, y, z moved by d, w kept.
void MoveXyz(KtVector* p, const KtVector& d) {
  p->x += d.x;
  p->y += d.y;
  p->z += d.z;
}

// The object's shapes and transforms are its caller's writable records; the
// cell holds them read-only only because the queries never write them.
template <class T>
T* Writable(const T* record) {
  return const_cast<T*>(record);
}

void MarkFromParent(KtCollisionTreeNode* cell) {
  if (cell->parent != nullptr) cell->parent->MarkDirty();
}

}  // namespace

void KtPhysicsObject::TranslateCell(KtCollisionTreeNode* cell, const KtVector& d) {
  for (int32_t i = 0; i < cell->count; ++i) {
    const KtCollisionTreeEntry& entry = cell->entries[i];
    switch (entry.kind) {
      case kKtCollisionEntryCell: {
        KtCollisionTreeNode* child = entry.Cell();
        if (child->empty != 0) break;
        if (child->transform != nullptr) {
          // A placed child moves as a whole; its shapes keep their local
          // coordinates.
          MoveXyz(&Writable(child->transform)->translation, d);
          cell->MarkDirty();
        } else {
          TranslateCell(child, d);
        }
        break;
      }
      case kKtCollisionEntrySphere:
        MoveXyz(&Writable(entry.Sphere())->centre, d);
        cell->MarkDirty();
        break;
      case kKtCollisionEntryCapsule:
        TranslatePairInPlace(Writable(entry.Capsule()), d);
        cell->MarkDirty();
        break;
      case kKtCollisionEntryBox:
        TranslatePairInPlace(Writable(entry.Box()), d);
        cell->MarkDirty();
        break;
      case kKtCollisionEntryTriangle:
        TranslateTriangleInPlace(Writable(entry.Triangle()), d);
        cell->MarkDirty();
        break;
      case kKtCollisionEntryOrientedBox:
        TranslateObbInPlace(Writable(entry.OrientedBox()), d);
        cell->MarkDirty();
        break;
      default:
        // Strip meshes point into their owner's buffers and stay put.
        break;
    }
  }
}

void KtPhysicsObject::TranslateInFrame(KtCollisionTreeNode* cell, const KtTransform& w, const KtVector& d) {
  // d in the cell's frame (w's rotation rows are orthonormal).
  const KtVector local{lanes::Dot(d, w.row0), lanes::Dot(d, w.row1), lanes::Dot(d, w.row2), 0.0f};
  if (cell->transform != nullptr) {
    KtTransform* t = Writable(cell->transform);
    t->translation.x += local.x * t->row0.x + local.y * t->row1.x + local.z * t->row2.x;
    t->translation.y += local.x * t->row0.y + local.y * t->row1.y + local.z * t->row2.y;
    t->translation.z += local.x * t->row0.z + local.y * t->row1.z + local.z * t->row2.z;
    MarkFromParent(cell);
  } else {
    TranslateCell(cell, local);
  }
}

void AddScalarXyzInPlace(KtVector* v, float k) {
  v->x += k;
  v->y += k;
  v->z += k;
}
void InflateCapsuleInPlace(KtCapsule* capsule, float k) { capsule->radius += k; }
void InflateAabbInPlace(KtAabb* box, float k) {
  AddScalarXyzInPlace(&box->minimum, -k);
  AddScalarXyzInPlace(&box->maximum, k);
}
void InflateSphereInPlace(KtSphere* sphere, float k) { sphere->radius += k; }
void TranslateObbInPlace(KtObb* box, const KtVector& d) { MoveXyz(&box->center, d); }
void TranslatePairInPlace(KtCapsule* capsule, const KtVector& d) {
  MoveXyz(&capsule->point0, d);
  MoveXyz(&capsule->point1, d);
}
void TranslatePairInPlace(KtAabb* box, const KtVector& d) {
  MoveXyz(&box->minimum, d);
  MoveXyz(&box->maximum, d);
}
void TranslatePairInPlace(KtSegment* segment, const KtVector& d) {
  MoveXyz(&segment->point0, d);
  MoveXyz(&segment->point1, d);
}
void TranslatePointInPlace(KtVector* point, const KtVector& d) { MoveXyz(point, d); }
void TranslateTriangleInPlace(KtTriangle* triangle, const KtVector& d) {
  MoveXyz(&triangle->corner0, d);
  MoveXyz(&triangle->corner1, d);
  MoveXyz(&triangle->corner2, d);
}
void InflateObb(KtObb* out, const KtObb& box, float k) {
  *out = box;
  AddScalarXyzInPlace(&out->half_extents, k);
}
void TranslateObb(KtObb* out, const KtObb& box, const KtVector& d) {
  *out = box;
  MoveXyz(&out->center, d);
}
void InflateCapsule(KtCapsule* out, const KtCapsule& capsule, float k) {
  *out = capsule;
  out->radius += k;
}
void InflateSphere(KtSphere* out, const KtSphere& sphere, float k) {
  *out = sphere;
  out->radius += k;
}
void TranslateAabb(KtAabb* out, const KtAabb& box, const KtVector& d) {
  *out = box;
  TranslatePairInPlace(out, d);
}
void SweptSphereCapsule(KtCapsule* out, const KtSphere& sphere, const KtVector& d) {
  out->point0 = sphere.centre;
  out->point1 = sphere.centre;
  MoveXyz(&out->point1, d);
  out->radius = sphere.radius;
}
void SweptObbStripMesh(KtStripMesh* out, const KtObb& box, const KtVector& d, KtVector* points) {
  KtObb moved;
  TranslateObb(&moved, box, d);
  ObbPairStripMesh(out, box, moved, points);
}
void SweptAabbStripMesh(KtStripMesh* out, const KtAabb& box, const KtVector& d, KtVector* points) {
  KtAabb moved;
  TranslateAabb(&moved, box, d);
  AabbPairStripMesh(out, box, moved, points);
}
void SweptTriangleStripMesh(KtStripMesh* out, const KtTriangle& triangle, const KtVector& d, KtVector* points) {
  KtTriangle moved = triangle;
  TranslateTriangleInPlace(&moved, d);
  TrianglePairStripMesh(out, triangle, moved, points);
}
void ThickenTriangle(KtThickTriangle* out, const KtTriangle& triangle, float k) {
  out->corner0 = triangle.corner0;
  out->corner1 = triangle.corner1;
  out->corner2 = triangle.corner2;
  out->normal = triangle.normal;
  out->radius = k;
}
