#include "collision/world/cylinder_disc_queries.h"

#include "collision/tests/cylinder_disc_boxes.h"
#include "collision/tests/cylinder_disc_tests.h"
#include "collision/tests/cylinder_disc_triangles.h"
#include "collision/tests/pair_frames.h"
#include "collision/world/strip_mesh_queries.h"

namespace {

KtAabb Grown(const KtAabb& b, float r) {
  return KtAabb{{b.minimum.x - r, b.minimum.y - r, b.minimum.z - r, b.minimum.w},
                {b.maximum.x + r, b.maximum.y + r, b.maximum.z + r, b.maximum.w}};
}

template <class Test>
int32_t AnyTriangle(const KtStripMesh& mesh, Test&& test) {
  return WalkStripTriangles(mesh, [&](const KtVector& a, const KtVector& b, const KtVector& c, int32_t) {
    KtTriangle t;
    MakeTriangle(&t, a, b, c);
    return test(t);
  });
}

// What the two walks differ in: the record, the cell-bounds test, the pair
// tests of the entry kinds and the move into a child's frame.
struct CylinderWalk {
  using Record = KtCylinder;
  static int32_t Bounds(const KtAabb& b, const KtCylinder& q) { return AabbCylinderOverlap(b, q); }
  static int32_t Entry(const KtCollisionTreeEntry& e, const KtCylinder& q) {
    switch (e.kind) {
      case kKtCollisionEntrySphere:
        return SphereCylinderOverlap(*e.Sphere(), q);
      case kKtCollisionEntryCapsule:
        return CapsuleCylinderOverlap(*e.Capsule(), q);
      case kKtCollisionEntryBox:
        return AabbCylinderOverlap(*e.Box(), q);
      case kKtCollisionEntryTriangle:
        return TriangleCylinderOverlap(*e.Triangle(), q);
      case kKtCollisionEntryOrientedBox:
        return ObbCylinderOverlap(*e.OrientedBox(), q);
      case kKtCollisionEntryStripMesh:
        return CylinderStripMeshOverlap(q, *e.StripMesh());
      case kKtCollisionEntryThickStripMesh:
        return CylinderThickStripMeshOverlap(q, *e.ThickStripMesh());
      default:
        return 0;
    }
  }
  static void ToLocal(KtCylinder* out, const KtTransform& t, const KtCylinder& q) { CylinderToLocal(out, t, q); }
};

struct DiscWalk {
  using Record = KtDisc;
  static int32_t Bounds(const KtAabb& b, const KtDisc& q) { return AabbDiscOverlap(b, q); }
  static int32_t Entry(const KtCollisionTreeEntry& e, const KtDisc& q) {
    switch (e.kind) {
      case kKtCollisionEntrySphere:
        return SphereDiscOverlap(*e.Sphere(), q);
      case kKtCollisionEntryCapsule:
        return CapsuleDiscOverlap(*e.Capsule(), q);
      case kKtCollisionEntryBox:
        return AabbDiscOverlap(*e.Box(), q);
      case kKtCollisionEntryTriangle:
        return TriangleDiscOverlap(*e.Triangle(), q);
      case kKtCollisionEntryOrientedBox:
        return ObbDiscOverlap(*e.OrientedBox(), q);
      case kKtCollisionEntryStripMesh:
        return DiscStripMeshOverlap(q, *e.StripMesh());
      case kKtCollisionEntryThickStripMesh:
        return DiscThickStripMeshOverlap(q, *e.ThickStripMesh());
      default:
        return 0;
    }
  }
  static void ToLocal(KtDisc* out, const KtTransform& t, const KtDisc& q) { DiscToLocal(out, t, q); }
};

const KtCollisionTreeNode* WalkedChild(const KtCollisionTreeEntry& entry) {
  if (entry.kind != kKtCollisionEntryCell) return nullptr;
  const KtCollisionTreeNode* child = entry.Cell();
  return child->active != 0 && child->empty == 0 ? child : nullptr;
}

template <class W>
int32_t QueryCell(const typename W::Record& q, KtCollisionTreeNode* cell) {
  if (!W::Bounds(cell->bounds, q)) return 0;
  for (int32_t i = 0; i < cell->count; ++i) {
    const KtCollisionTreeEntry& entry = cell->entries[i];
    if (entry.kind == kKtCollisionEntryCell) {
      if (WalkedChild(entry) == nullptr) continue;
      KtCollisionTreeNode* child = entry.Cell();
      if (child->transform != nullptr) {
        typename W::Record local;
        W::ToLocal(&local, *child->transform, q);
        if (QueryCell<W>(local, child)) return 1;
      } else if (QueryCell<W>(q, child)) {
        return 1;
      }
    } else if (W::Entry(entry, q)) {
      return 1;
    }
  }
  return 0;
}

template <class W>
int32_t QueryTree(const typename W::Record& q, KtCollisionTreeNode* cell) {
  cell->RefitBounds();
  if (cell->empty != 0) return 0;
  if (cell->transform != nullptr) {
    typename W::Record local;
    W::ToLocal(&local, *cell->transform, q);
    return QueryCell<W>(local, cell);
  }
  return QueryCell<W>(q, cell);
}

template <class W>
KtCollisionTreeNode* LocateCell(KtCollisionTreeNode* cell, const typename W::Record& q) {
  KtCollisionTreeNode* candidate = nullptr;
  for (int32_t i = 0; i < cell->count; ++i) {
    const KtCollisionTreeEntry& entry = cell->entries[i];
    if (entry.kind == kKtCollisionEntryCell) {
      if (WalkedChild(entry) == nullptr) continue;
      KtCollisionTreeNode* child = entry.Cell();
      int32_t meets;
      if (child->transform != nullptr) {
        typename W::Record local;
        W::ToLocal(&local, *child->transform, q);
        meets = W::Bounds(child->bounds, local);
      } else {
        meets = W::Bounds(child->bounds, q);
      }
      if (!meets) continue;
      if (candidate != nullptr) return cell;
      candidate = child;
    } else if (W::Entry(entry, q)) {
      return cell;
    }
  }
  if (candidate == nullptr) return nullptr;
  if (candidate->transform != nullptr) {
    typename W::Record local;
    W::ToLocal(&local, *candidate->transform, q);
    return LocateCell<W>(candidate, local);
  }
  return LocateCell<W>(candidate, q);
}

template <class W>
KtCollisionTreeNode* LocateTree(KtCollisionTreeNode* cell, const typename W::Record& q) {
  cell->RefitBounds();
  if (cell->empty != 0) return nullptr;
  typename W::Record local = q;
  if (cell->transform != nullptr) W::ToLocal(&local, *cell->transform, q);
  if (!W::Bounds(cell->bounds, local)) return nullptr;
  return LocateCell<W>(cell, local);
}

}  // namespace

int32_t CylinderStripMeshOverlap(const KtCylinder& cylinder, const KtStripMesh& mesh) {
  if (!AabbCylinderOverlap(mesh.bounds, cylinder)) return 0;
  return AnyTriangle(mesh, [&](const KtTriangle& t) { return TriangleCylinderOverlap(t, cylinder); });
}

int32_t CylinderThickStripMeshOverlap(const KtCylinder& cylinder, const KtThickStripMesh& mesh) {
  if (!AabbCylinderOverlap(Grown(mesh.bounds, mesh.radius), cylinder)) return 0;
  return AnyTriangle(StripMeshOf(mesh), [&](const KtTriangle& t) {
    return ThickTriangleCylinderOverlap(KtThickTriangle{t.corner0, t.corner1, t.corner2, t.normal, mesh.radius},
                                        cylinder);
  });
}

int32_t DiscStripMeshOverlap(const KtDisc& disc, const KtStripMesh& mesh) {
  if (!AabbDiscOverlap(mesh.bounds, disc)) return 0;
  return AnyTriangle(mesh, [&](const KtTriangle& t) { return TriangleDiscOverlap(t, disc); });
}

int32_t DiscThickStripMeshOverlap(const KtDisc& disc, const KtThickStripMesh& mesh) {
  if (!AabbDiscOverlap(Grown(mesh.bounds, mesh.radius), disc)) return 0;
  return AnyTriangle(StripMeshOf(mesh), [&](const KtTriangle& t) {
    return ThickTriangleDiscOverlap(KtThickTriangle{t.corner0, t.corner1, t.corner2, t.normal, mesh.radius}, disc);
  });
}

int32_t QueryCellCylinder(const KtCylinder& cylinder, KtCollisionTreeNode* cell) {
  return QueryCell<CylinderWalk>(cylinder, cell);
}
int32_t QueryCellDisc(const KtDisc& disc, KtCollisionTreeNode* cell) { return QueryCell<DiscWalk>(disc, cell); }

int32_t QueryTreeCylinder(const KtCylinder* cylinder, KtCollisionTreeNode* cell) {
  return cylinder != nullptr && cell != nullptr ? QueryTree<CylinderWalk>(*cylinder, cell) : 0;
}
int32_t QueryTreeDisc(const KtDisc* disc, KtCollisionTreeNode* cell) {
  return disc != nullptr && cell != nullptr ? QueryTree<DiscWalk>(*disc, cell) : 0;
}

KtCollisionTreeNode* LocateTreeCylinder(KtCollisionTreeNode* cell, const KtCylinder* cylinder) {
  return cell != nullptr && cylinder != nullptr ? LocateTree<CylinderWalk>(cell, *cylinder) : nullptr;
}
KtCollisionTreeNode* LocateTreeDisc(KtCollisionTreeNode* cell, const KtDisc* disc) {
  return cell != nullptr && disc != nullptr ? LocateTree<DiscWalk>(cell, *disc) : nullptr;
}
