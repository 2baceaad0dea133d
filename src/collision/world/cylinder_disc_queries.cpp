#include "collision/world/cylinder_disc_queries.h"

#include "collision/tests/cylinder_disc_boxes.h"
#include "collision/tests/cylinder_disc_tests.h"
#include "collision/tests/cylinder_disc_triangles.h"
#include "collision/tests/pair_frames.h"
#include "collision/world/strip_mesh_queries.h"
#include "collision/world/tree_query_walk.h"

using namespace collision_tree_walk;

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

// The walk records (tree_query_walk.h): no callback, so nothing reported,
// one bounds test for querying and locating, the shape kept in the child's
// frame.
struct CylinderWalk {
  using Record = KtCylinder;
  using Child = CylinderWalk;
  static int32_t Bounds(const KtAabb& b, const KtCylinder& q) { return AabbCylinderOverlap(b, q); }
  static int32_t Box(const KtAabb& b, const KtCylinder& q) { return AabbCylinderOverlap(b, q); }
  static int32_t Shape(const KtCollisionTreeEntry& e, const KtCylinder& q) {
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
      default:
        return 0;
    }
  }
  static int32_t Mesh(const KtCollisionTreeEntry& e, const KtCylinder& q, KtTreeQueryCallback*, KtCollisionTreeNode*,
                      int32_t) {
    return e.kind == kKtCollisionEntryStripMesh ? CylinderStripMeshOverlap(q, *e.StripMesh())
                                                : CylinderThickStripMeshOverlap(q, *e.ThickStripMesh());
  }
  static void ToLocal(KtCylinder* out, const KtTransform& t, const KtCylinder& q) { CylinderToLocal(out, t, q); }
};

struct DiscWalk {
  using Record = KtDisc;
  using Child = DiscWalk;
  static int32_t Bounds(const KtAabb& b, const KtDisc& q) { return AabbDiscOverlap(b, q); }
  static int32_t Box(const KtAabb& b, const KtDisc& q) { return AabbDiscOverlap(b, q); }
  static int32_t Shape(const KtCollisionTreeEntry& e, const KtDisc& q) {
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
      default:
        return 0;
    }
  }
  static int32_t Mesh(const KtCollisionTreeEntry& e, const KtDisc& q, KtTreeQueryCallback*, KtCollisionTreeNode*,
                      int32_t) {
    return e.kind == kKtCollisionEntryStripMesh ? DiscStripMeshOverlap(q, *e.StripMesh())
                                                : DiscThickStripMeshOverlap(q, *e.ThickStripMesh());
  }
  static void ToLocal(KtDisc* out, const KtTransform& t, const KtDisc& q) { DiscToLocal(out, t, q); }
};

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
  return QueryCell<CylinderWalk>(cylinder, cell, nullptr);
}
int32_t QueryCellDisc(const KtDisc& disc, KtCollisionTreeNode* cell) {
  return QueryCell<DiscWalk>(disc, cell, nullptr);
}

int32_t QueryTreeCylinder(const KtCylinder* cylinder, KtCollisionTreeNode* cell) {
  return cylinder != nullptr && cell != nullptr ? QueryTree<CylinderWalk>(*cylinder, cell, nullptr) : 0;
}
int32_t QueryTreeDisc(const KtDisc* disc, KtCollisionTreeNode* cell) {
  return disc != nullptr && cell != nullptr ? QueryTree<DiscWalk>(*disc, cell, nullptr) : 0;
}

KtCollisionTreeNode* LocateTreeCylinder(KtCollisionTreeNode* cell, const KtCylinder* cylinder) {
  return cell != nullptr && cylinder != nullptr ? LocateTree<CylinderWalk>(cell, *cylinder) : nullptr;
}
KtCollisionTreeNode* LocateTreeDisc(KtCollisionTreeNode* cell, const KtDisc* disc) {
  return cell != nullptr && disc != nullptr ? LocateTree<DiscWalk>(cell, *disc) : nullptr;
}
