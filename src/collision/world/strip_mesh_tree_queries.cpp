#include "collision/world/strip_mesh_tree_queries.h"

#include "collision/tests/box_tests.h"
#include "collision/tests/pair_frames.h"
#include "collision/tests/shape_conversions.h"
#include "collision/world/narrow_phase/narrow_phase_reports.h"
#include "collision/world/narrow_phase/strip_mesh_narrow_phase.h"
#include "collision/world/tree_query.h"
#include "collision/world/tree_query_walk.h"
#include "kernel/matrix_functions.h"

void ComposePlacements(KtTransform* out, const KtTransform& first, const KtTransform& second) {
  const auto direction = [&](const KtVector& v) {
    return KtVector{v.x * second.row0.x + v.y * second.row1.x + v.z * second.row2.x,
                    v.x * second.row0.y + v.y * second.row1.y + v.z * second.row2.y,
                    v.x * second.row0.z + v.y * second.row1.z + v.z * second.row2.z, v.w};
  };
  out->row0 = direction(first.row0);
  out->row1 = direction(first.row1);
  out->row2 = direction(first.row2);
  const KtVector t = direction(first.translation);
  out->translation = {t.x + second.translation.x, t.y + second.translation.y, t.z + second.translation.z,
                      first.translation.w};
}

KtTransform PlacementInFrame(const KtTransform& placement, const KtTransform* frame) {
  if (frame == nullptr) return placement;
  KtTransform out;
  ComposePlacements(&out, placement, *frame);
  return out;
}

void InvertPlacement(KtTransform* out, const KtTransform& placement) {
  KtMatrix m{{{placement.row0.x, placement.row0.y, placement.row0.z, placement.row0.w},
              {placement.row1.x, placement.row1.y, placement.row1.z, placement.row1.w},
              {placement.row2.x, placement.row2.y, placement.row2.z, placement.row2.w},
              {placement.translation.x, placement.translation.y, placement.translation.z, placement.translation.w}}};
  MatrixInverse(&m, &m, false);
  out->row0 = {m.m[0][0], m.m[0][1], m.m[0][2], m.m[0][3]};
  out->row1 = {m.m[1][0], m.m[1][1], m.m[1][2], m.m[1][3]};
  out->row2 = {m.m[2][0], m.m[2][1], m.m[2][2], m.m[2][3]};
  out->translation = {m.m[3][0], m.m[3][1], m.m[3][2], m.m[3][3]};
}

void RelativePlacement(KtTransform* out, const KtTransform& placement, const KtTransform& frame) {
  KtTransform inverse;
  InvertPlacement(&inverse, frame);
  ComposePlacements(out, placement, inverse);
}

namespace {

using collision_tree_walk::WalkedChild;

KtAabb Grown(const KtAabb& b, float r) {
  return KtAabb{{b.minimum.x - r, b.minimum.y - r, b.minimum.z - r, b.minimum.w},
                {b.maximum.x + r, b.maximum.y + r, b.maximum.z + r, b.maximum.w}};
}

// The shape tests report (query shape, cell, entry, element of the query
// mesh): one report of the user's callback, with the walker's placement.
class MeshQueryAdapter : public KtTreeQueryCallback {
 public:
  MeshQueryAdapter(KtMeshQueryCallback* callback, const KtStripMesh& mesh, const KtTransform* placement)
      : callback_(callback), mesh_(mesh), placement_(placement) {}
  int32_t OnEntry(const KtTreeQueryShape&, KtCollisionTreeNode* cell, int32_t entry_index, int32_t element) override {
    return callback_->OnElement(mesh_, element, placement_, cell, entry_index, 0);
  }

 private:
  KtMeshQueryCallback* callback_;
  const KtStripMesh& mesh_;
  const KtTransform* placement_;
};

// What the strip and the thick walks differ in: the tests of each entry kind
// with the query mesh in the mesh position.
struct StripQuery {
  using Mesh = KtStripMesh;
  static KtStripMesh Strips(const KtStripMesh& q) { return q; }
  static KtAabb Reach(const KtStripMesh& q) { return q.bounds; }
  static int32_t Sphere(const KtSphereQuery& s, const KtStripMesh& q, KtTreeQueryCallback* cb,
                        KtCollisionTreeNode* cell, int32_t i) {
    return SphereVsStripMesh(s, q, cb, cell, i);
  }
  static int32_t Capsule(const KtCapsuleQuery& c, const KtStripMesh& q, KtTreeQueryCallback* cb,
                         KtCollisionTreeNode* cell, int32_t i) {
    return CapsuleStripMeshQuery(c, q, cb, cell, i);
  }
  static int32_t Aabb(const KtAabb& b, const KtStripMesh& q, KtTreeQueryCallback* cb, KtCollisionTreeNode* cell,
                      int32_t i) {
    return AabbStripMeshQuery(b, q, cb, cell, i);
  }
  static int32_t Triangle(const KtTriangle& t, const KtStripMesh& q, KtTreeQueryCallback* cb, KtCollisionTreeNode* cell,
                          int32_t i) {
    return TriangleStripMeshQuery(t, q, cb, cell, i);
  }
  static int32_t Obb(const KtObb& b, const KtStripMesh& q, KtTreeQueryCallback* cb, KtCollisionTreeNode* cell,
                     int32_t i) {
    return ObbStripMeshQuery(b, q, cb, cell, i);
  }
  static int32_t StripEntry(const KtStripMesh& entry, const KtStripMesh& q, const KtTransform* placement,
                            KtMeshQueryCallback* cb, KtCollisionTreeNode* cell, int32_t i) {
    return placement == nullptr ? StripMeshStripMeshQuery(entry, q, cb, cell, i)
                                : StripMeshStripMeshQueryPlaced(q, *placement, entry, cb, cell, i);
  }
  static int32_t ThickEntry(const KtThickStripMesh& entry, const KtStripMesh& q, const KtTransform* placement,
                            KtMeshQueryCallback* cb, KtCollisionTreeNode* cell, int32_t i) {
    return placement == nullptr ? StripMeshThickStripMeshQuery(q, entry, cb, cell, i)
                                : StripMeshThickStripMeshQueryPlaced(q, *placement, entry, cb, cell, i);
  }
};

struct ThickQuery {
  using Mesh = KtThickStripMesh;
  static KtStripMesh Strips(const KtThickStripMesh& q) { return StripMeshOf(q); }
  static KtAabb Reach(const KtThickStripMesh& q) { return Grown(q.bounds, q.radius); }
  static int32_t Sphere(const KtSphereQuery& s, const KtThickStripMesh& q, KtTreeQueryCallback* cb,
                        KtCollisionTreeNode* cell, int32_t i) {
    return SphereVsThickStripMesh(s, q, cb, cell, i);
  }
  static int32_t Capsule(const KtCapsuleQuery& c, const KtThickStripMesh& q, KtTreeQueryCallback* cb,
                         KtCollisionTreeNode* cell, int32_t i) {
    return CapsuleThickStripMeshQuery(c, q, cb, cell, i);
  }
  static int32_t Aabb(const KtAabb& b, const KtThickStripMesh& q, KtTreeQueryCallback* cb, KtCollisionTreeNode* cell,
                      int32_t i) {
    return AabbThickStripMeshQuery(b, q, cb, cell, i);
  }
  static int32_t Triangle(const KtTriangle& t, const KtThickStripMesh& q, KtTreeQueryCallback* cb,
                          KtCollisionTreeNode* cell, int32_t i) {
    return TriangleThickStripMeshQuery(t, q, cb, cell, i);
  }
  static int32_t Obb(const KtObb& b, const KtThickStripMesh& q, KtTreeQueryCallback* cb, KtCollisionTreeNode* cell,
                     int32_t i) {
    return ObbThickStripMeshQuery(b, q, cb, cell, i);
  }
  // The strip entry is the pair test's frame: the thick query goes into it
  // by the placement's inverse, and its reports are turned round.
  static int32_t StripEntry(const KtStripMesh& entry, const KtThickStripMesh& q, const KtTransform* placement,
                            KtMeshQueryCallback* cb, KtCollisionTreeNode* cell, int32_t i) {
    const KtStripMesh strips = StripMeshOf(q);
    // The pair test reports the entry's element first, in the entry's frame:
    // told to the user as the query mesh's element, with the walker's placement.
    ReportForwarder swap(cb, strips, placement);
    KtMeshQueryCallback* report = cb != nullptr ? static_cast<KtMeshQueryCallback*>(&swap) : nullptr;
    if (placement == nullptr) return StripMeshThickStripMeshQuery(entry, q, report, cell, i);
    KtTransform inverse;
    InvertPlacement(&inverse, *placement);
    return StripMeshThickStripMeshQueryPlaced(entry, inverse, q, report, cell, i);
  }
  static int32_t ThickEntry(const KtThickStripMesh& entry, const KtThickStripMesh& q, const KtTransform* placement,
                            KtMeshQueryCallback* cb, KtCollisionTreeNode* cell, int32_t i) {
    return placement == nullptr ? ThickStripMeshThickStripMeshQuery(entry, q, cb, cell, i)
                                : ThickStripMeshThickStripMeshQueryPlaced(q, *placement, entry, cb, cell, i);
  }
};

// Whether the cell's bounds, in the mesh's frame, meet the mesh's reach.
bool CellMeets(const KtAabb& reach, const KtAabb& bounds, const KtTransform* placement) {
  if (placement == nullptr) return AabbOverlap(reach, bounds) != 0;
  KtObb placed;
  TransformAabbToObb(&placed, *placement, bounds);
  return AabbObbOverlap(reach, placed) != 0;
}

// One shape entry (kinds 1 to 5) against the mesh, placed into its frame
// first when there is a placement.
template <class Q>
int32_t ShapeEntry(const KtCollisionTreeEntry& e, const typename Q::Mesh& q, const KtTransform* p,
                   KtTreeQueryCallback* cb, KtCollisionTreeNode* cell, int32_t i) {
  switch (e.kind) {
    case kKtCollisionEntrySphere: {
      KtSphere s = *e.Sphere();
      if (p != nullptr) TransformSphere(&s, *p, *e.Sphere());
      KtSphereQuery query;
      MakeSphereQuery(&query, s, nullptr);
      return Q::Sphere(query, q, cb, cell, i);
    }
    case kKtCollisionEntryCapsule: {
      KtCapsule c = *e.Capsule();
      if (p != nullptr) TransformCapsule(&c, *p, *e.Capsule());
      KtCapsuleQuery query;
      MakeCapsuleQuery(&query, c, nullptr);
      return Q::Capsule(query, q, cb, cell, i);
    }
    case kKtCollisionEntryBox: {
      if (p == nullptr) return Q::Aabb(*e.Box(), q, cb, cell, i);
      KtObb placed;
      TransformAabbToObb(&placed, *p, *e.Box());
      return Q::Obb(placed, q, cb, cell, i);
    }
    case kKtCollisionEntryTriangle: {
      if (p == nullptr) return Q::Triangle(*e.Triangle(), q, cb, cell, i);
      KtTriangle placed;
      TransformTriangle(&placed, *p, *e.Triangle());
      return Q::Triangle(placed, q, cb, cell, i);
    }
    case kKtCollisionEntryOrientedBox: {
      if (p == nullptr) return Q::Obb(*e.OrientedBox(), q, cb, cell, i);
      KtObb placed;
      TransformObb(&placed, *p, *e.OrientedBox());
      return Q::Obb(placed, q, cb, cell, i);
    }
    default:
      return 0;
  }
}

// The walk of both walkers: placement null for a cell in the mesh's frame.
template <class Q>
int32_t QueryCellMesh(const typename Q::Mesh& q, const KtTransform* placement, KtCollisionTreeNode* cell,
                      KtMeshQueryCallback* callback) {
  if (!CellMeets(Q::Reach(q), cell->bounds, placement)) return 0;
  const KtStripMesh strips = Q::Strips(q);
  MeshQueryAdapter adapter(callback, strips, placement);
  KtTreeQueryCallback* shape_report = callback != nullptr ? &adapter : nullptr;
  // The count is read again at each step: a callback may remove its entry.
  for (int32_t i = 0; i < cell->count; ++i) {
    const KtCollisionTreeEntry& entry = cell->entries[i];
    int32_t stop = 0;
    switch (entry.kind) {
      case kKtCollisionEntryCell: {
        if (!WalkedChild(entry)) break;
        KtCollisionTreeNode* child = entry.Cell();
        if (child->transform == nullptr) {
          stop = QueryCellMesh<Q>(q, placement, child, callback);
        } else if (placement == nullptr) {
          stop = QueryCellMesh<Q>(q, child->transform, child, callback);
        } else {
          KtTransform combined;
          ComposePlacements(&combined, *child->transform, *placement);
          stop = QueryCellMesh<Q>(q, &combined, child, callback);
        }
        break;
      }
      case kKtCollisionEntryStripMesh:
        stop = Q::StripEntry(*entry.StripMesh(), q, placement, callback, cell, i);
        break;
      case kKtCollisionEntryThickStripMesh:
        stop = Q::ThickEntry(*entry.ThickStripMesh(), q, placement, callback, cell, i);
        break;
      default:
        stop = ShapeEntry<Q>(entry, q, placement, shape_report, cell, i);
        break;
    }
    if (stop != 0) return 1;
  }
  return 0;
}

template <class Q>
int32_t QueryTreeMesh(const typename Q::Mesh& q, KtCollisionTreeNode* cell, KtMeshQueryCallback* callback) {
  cell->RefitBounds();
  if (cell->empty != 0) return 0;
  return QueryCellMesh<Q>(q, cell->transform, cell, callback);
}

// Whether an entry of the cell (kinds 1 to 7) overlaps the mesh.
template <class Q>
bool OwnEntryMeets(const typename Q::Mesh& q, const KtTransform* placement, KtCollisionTreeNode* cell, int32_t i) {
  const KtCollisionTreeEntry& entry = cell->entries[i];
  switch (entry.kind) {
    case kKtCollisionEntryStripMesh:
      return Q::StripEntry(*entry.StripMesh(), q, placement, nullptr, cell, i) != 0;
    case kKtCollisionEntryThickStripMesh:
      return Q::ThickEntry(*entry.ThickStripMesh(), q, placement, nullptr, cell, i) != 0;
    default:
      return ShapeEntry<Q>(entry, q, placement, nullptr, cell, i) != 0;
  }
}

template <class Q>
KtCollisionTreeNode* LocateCellMesh(const typename Q::Mesh& q, const KtTransform* start_placement,
                                    KtCollisionTreeNode* cell) {
  KtTransform placement_storage;
  const KtTransform* placement = start_placement;
  if (placement != nullptr) {
    placement_storage = *placement;
    placement = &placement_storage;
  }
  for (;;) {
    KtCollisionTreeNode* candidate = nullptr;
    KtTransform candidate_placement;
    bool candidate_placed = false;
    for (int32_t i = 0; i < cell->count; ++i) {
      const KtCollisionTreeEntry& entry = cell->entries[i];
      if (entry.kind == kKtCollisionEntryCell) {
        if (!WalkedChild(entry)) continue;
        KtCollisionTreeNode* child = entry.Cell();
        KtTransform child_placement;
        const KtTransform* p = placement;
        if (child->transform != nullptr) {
          child_placement = PlacementInFrame(*child->transform, placement);
          p = &child_placement;
        }
        int32_t meets;
        if (p == nullptr) {
          meets = Q::Aabb(child->bounds, q, nullptr, nullptr, 0);
        } else {
          KtObb placed;
          TransformAabbToObb(&placed, *p, child->bounds);
          meets = Q::Obb(placed, q, nullptr, nullptr, 0);
        }
        if (!meets) continue;
        if (candidate != nullptr) return cell;
        candidate = child;
        candidate_placed = p != nullptr;
        if (candidate_placed) candidate_placement = *p;
      } else if (entry.kind >= kKtCollisionEntrySphere && entry.kind <= kKtCollisionEntryThickStripMesh) {
        if (OwnEntryMeets<Q>(q, placement, cell, i)) return cell;
      }
    }
    if (candidate == nullptr) return nullptr;
    cell = candidate;
    if (candidate_placed) {
      placement_storage = candidate_placement;
      placement = &placement_storage;
    }
  }
}

template <class Q>
KtCollisionTreeNode* LocateTreeMesh(KtCollisionTreeNode* cell, const typename Q::Mesh& q) {
  cell->RefitBounds();
  if (cell->empty != 0) return nullptr;
  if (!CellMeets(Q::Reach(q), cell->bounds, cell->transform)) return nullptr;
  return LocateCellMesh<Q>(q, cell->transform, cell);
}

}  // namespace

int32_t QueryCellStripMesh(const KtStripMesh& mesh, KtCollisionTreeNode* cell, KtMeshQueryCallback* callback) {
  return QueryCellMesh<StripQuery>(mesh, nullptr, cell, callback);
}
int32_t QueryCellStripMeshPlaced(const KtStripMesh& mesh, const KtTransform& placement, KtCollisionTreeNode* cell,
                                 KtMeshQueryCallback* callback) {
  return QueryCellMesh<StripQuery>(mesh, &placement, cell, callback);
}
int32_t QueryCellThickStripMesh(const KtThickStripMesh& mesh, KtCollisionTreeNode* cell,
                                KtMeshQueryCallback* callback) {
  return QueryCellMesh<ThickQuery>(mesh, nullptr, cell, callback);
}
int32_t QueryCellThickStripMeshPlaced(const KtThickStripMesh& mesh, const KtTransform& placement,
                                      KtCollisionTreeNode* cell, KtMeshQueryCallback* callback) {
  return QueryCellMesh<ThickQuery>(mesh, &placement, cell, callback);
}

int32_t QueryTreeStripMesh(const KtStripMesh* mesh, KtCollisionTreeNode* cell, KtMeshQueryCallback* callback) {
  return mesh != nullptr && cell != nullptr ? QueryTreeMesh<StripQuery>(*mesh, cell, callback) : 0;
}
int32_t QueryTreeThickStripMesh(const KtThickStripMesh* mesh, KtCollisionTreeNode* cell,
                                KtMeshQueryCallback* callback) {
  return mesh != nullptr && cell != nullptr ? QueryTreeMesh<ThickQuery>(*mesh, cell, callback) : 0;
}

KtCollisionTreeNode* LocateTreeStripMesh(KtCollisionTreeNode* cell, const KtStripMesh* mesh) {
  return cell != nullptr && mesh != nullptr ? LocateTreeMesh<StripQuery>(cell, *mesh) : nullptr;
}
KtCollisionTreeNode* LocateTreeThickStripMesh(KtCollisionTreeNode* cell, const KtThickStripMesh* mesh) {
  return cell != nullptr && mesh != nullptr ? LocateTreeMesh<ThickQuery>(cell, *mesh) : nullptr;
}
