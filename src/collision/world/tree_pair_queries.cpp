#include "collision/world/tree_pair_queries.h"

#include "collision/tests/box_tests.h"
#include "collision/tests/pair_frames.h"
#include "collision/world/strip_mesh_tree_queries.h"
#include "collision/world/tree_query.h"
#include "collision/world/tree_query_walk.h"

namespace {

using collision_tree_walk::WalkedChild;

// A report of a shape query of A with B's entry: one pair.
class TreePairAdapter : public KtTreeQueryCallback {
 public:
  TreePairAdapter(KtTreePairCallback* callback, const KtTransform* placement, KtCollisionTreeNode* cell_b,
                  int32_t entry_b)
      : callback_(callback), placement_(placement), cell_b_(cell_b), entry_b_(entry_b) {}
  int32_t OnEntry(const KtTreeQueryShape&, KtCollisionTreeNode* cell, int32_t entry_index, int32_t sub) override {
    return callback_->OnPair(cell, entry_index, sub, placement_, cell_b_, entry_b_, 0);
  }

 private:
  KtTreePairCallback* callback_;
  const KtTransform* placement_;
  KtCollisionTreeNode* cell_b_;
  int32_t entry_b_;
};

// A report of a strip-mesh query of A with B's mesh: its element is B's,
// the other (of a mesh of A) is A's.
class TreePairMeshAdapter : public KtMeshQueryCallback {
 public:
  TreePairMeshAdapter(KtTreePairCallback* callback, const KtTransform* placement, KtCollisionTreeNode* cell_b,
                      int32_t entry_b)
      : callback_(callback), placement_(placement), cell_b_(cell_b), entry_b_(entry_b) {}
  int32_t OnElement(const KtStripMesh&, int32_t element, const KtTransform*, KtCollisionTreeNode* cell,
                    int32_t entry_index, int32_t other) override {
    return callback_->OnPair(cell, entry_index, other, placement_, cell_b_, entry_b_, element);
  }

 private:
  KtTreePairCallback* callback_;
  const KtTransform* placement_;
  KtCollisionTreeNode* cell_b_;
  int32_t entry_b_;
};

// B's entry i (kinds 1 to 7) as a query of A, placed into A's frame first
// when there is a placement (a mesh stays: A is walked placed in its frame).
int32_t EntryAgainst(KtCollisionTreeNode* a, const KtTransform* m, KtCollisionTreeNode* b, int32_t i,
                     KtTreePairCallback* callback) {
  const KtCollisionTreeEntry& e = b->entries[i];
  TreePairAdapter adapter(callback, m, b, i);
  KtTreeQueryCallback* report = callback != nullptr ? &adapter : nullptr;
  switch (e.kind) {
    case kKtCollisionEntrySphere: {
      KtSphere s = *e.Sphere();
      if (m != nullptr) TransformSphere(&s, *m, *e.Sphere());
      KtSphereQuery query;
      MakeSphereQuery(&query, s, report);
      return QueryCellSphere(query, a);
    }
    case kKtCollisionEntryCapsule: {
      KtCapsule c = *e.Capsule();
      if (m != nullptr) TransformCapsule(&c, *m, *e.Capsule());
      KtCapsuleQuery query;
      MakeCapsuleQuery(&query, c, report);
      return QueryCellCapsule(query, a);
    }
    case kKtCollisionEntryBox: {
      if (m == nullptr) return QueryCellAabb(*e.Box(), a, report);
      KtObb placed;
      TransformAabbToObb(&placed, *m, *e.Box());
      return QueryCellObb(placed, a, report);
    }
    case kKtCollisionEntryTriangle: {
      if (m == nullptr) return QueryCellTriangle(*e.Triangle(), a, report);
      KtTriangle placed;
      TransformTriangle(&placed, *m, *e.Triangle());
      return QueryCellTriangle(placed, a, report);
    }
    case kKtCollisionEntryOrientedBox: {
      if (m == nullptr) return QueryCellObb(*e.OrientedBox(), a, report);
      KtObb placed;
      TransformObb(&placed, *m, *e.OrientedBox());
      return QueryCellObb(placed, a, report);
    }
    case kKtCollisionEntryStripMesh:
    case kKtCollisionEntryThickStripMesh: {
      TreePairMeshAdapter mesh_adapter(callback, m, b, i);
      KtMeshQueryCallback* mesh_report = callback != nullptr ? &mesh_adapter : nullptr;
      const bool thick = e.kind == kKtCollisionEntryThickStripMesh;
      if (m == nullptr) {
        return thick ? QueryCellThickStripMesh(*e.ThickStripMesh(), a, mesh_report)
                     : QueryCellStripMesh(*e.StripMesh(), a, mesh_report);
      }
      KtTransform back;
      InvertPlacement(&back, *m);
      return thick ? QueryCellThickStripMeshPlaced(*e.ThickStripMesh(), back, a, mesh_report)
                   : QueryCellStripMeshPlaced(*e.StripMesh(), back, a, mesh_report);
    }
    default:
      return 0;
  }
}

// The walk of both walkers: m null when B's contents are in A's frame.
int32_t WalkTree(KtCollisionTreeNode* a, const KtTransform* m, KtCollisionTreeNode* b, KtTreePairCallback* callback) {
  if (m == nullptr) {
    if (!AabbOverlap(a->bounds, b->bounds)) return 0;
  } else {
    KtObb placed;
    TransformAabbToObb(&placed, *m, b->bounds);
    if (!AabbObbOverlap(a->bounds, placed)) return 0;
  }
  for (int32_t i = 0; i < b->count; ++i) {
    const KtCollisionTreeEntry& e = b->entries[i];
    int32_t stop = 0;
    if (e.kind == kKtCollisionEntryCell) {
      if (!WalkedChild(e)) continue;
      KtCollisionTreeNode* child = e.Cell();
      if (child->transform == nullptr) {
        stop = WalkTree(a, m, child, callback);
      } else if (m == nullptr) {
        stop = WalkTree(a, child->transform, child, callback);
      } else {
        KtTransform combined;
        ComposePlacements(&combined, *child->transform, *m);
        stop = WalkTree(a, &combined, child, callback);
      }
    } else {
      stop = EntryAgainst(a, m, b, i, callback);
    }
    if (stop != 0) return 1;
  }
  return 0;
}

// The placement of B's contents in A's, given B's parent frame placed in
// A's parent frame by m (null: the same frame); false when it is none.
bool StartPlacement(const KtCollisionTreeNode* a, const KtTransform* m, const KtCollisionTreeNode* b,
                    KtTransform* out) {
  KtTransform b_in_parent_a;
  bool placed = false;
  if (b->transform != nullptr && m != nullptr) {
    ComposePlacements(&b_in_parent_a, *b->transform, *m);
    placed = true;
  } else if (b->transform != nullptr) {
    b_in_parent_a = *b->transform;
    placed = true;
  } else if (m != nullptr) {
    b_in_parent_a = *m;
    placed = true;
  }
  if (a->transform == nullptr) {
    if (placed) *out = b_in_parent_a;
    return placed;
  }
  if (placed) {
    RelativePlacement(out, b_in_parent_a, *a->transform);
  } else {
    InvertPlacement(out, *a->transform);
  }
  return true;
}

int32_t QueryTrees(KtCollisionTreeNode* a, const KtTransform* m, KtCollisionTreeNode* b, KtTreePairCallback* callback) {
  if (a == nullptr || b == nullptr) return 0;
  a->RefitBounds();
  b->RefitBounds();
  if (a->empty != 0 || b->empty != 0) return 0;
  KtTransform start;
  const bool placed = StartPlacement(a, m, b, &start);
  return WalkTree(a, placed ? &start : nullptr, b, callback);
}

// Whether a shape or mesh entry, placed into the common frame by p (null:
// it is there), overlaps anything below b.
int32_t EntryMeetsTree(const KtCollisionTreeEntry& e, const KtTransform* p, KtCollisionTreeNode* b) {
  switch (e.kind) {
    case kKtCollisionEntrySphere: {
      KtSphere s = *e.Sphere();
      if (p != nullptr) TransformSphere(&s, *p, *e.Sphere());
      return QueryTreeSphere(&s, b, nullptr);
    }
    case kKtCollisionEntryCapsule: {
      KtCapsule c = *e.Capsule();
      if (p != nullptr) TransformCapsule(&c, *p, *e.Capsule());
      return QueryTreeCapsule(&c, b, nullptr);
    }
    case kKtCollisionEntryBox: {
      if (p == nullptr) return QueryTreeAabb(e.Box(), b, nullptr);
      KtObb placed;
      TransformAabbToObb(&placed, *p, *e.Box());
      return QueryTreeObb(&placed, b, nullptr);
    }
    case kKtCollisionEntryTriangle: {
      if (p == nullptr) return QueryTreeTriangle(e.Triangle(), b, nullptr);
      KtTriangle placed;
      TransformTriangle(&placed, *p, *e.Triangle());
      return QueryTreeTriangle(&placed, b, nullptr);
    }
    case kKtCollisionEntryOrientedBox: {
      if (p == nullptr) return QueryTreeObb(e.OrientedBox(), b, nullptr);
      KtObb placed;
      TransformObb(&placed, *p, *e.OrientedBox());
      return QueryTreeObb(&placed, b, nullptr);
    }
    case kKtCollisionEntryStripMesh:
    case kKtCollisionEntryThickStripMesh: {
      const bool thick = e.kind == kKtCollisionEntryThickStripMesh;
      if (p == nullptr) {
        return thick ? QueryTreeThickStripMesh(e.ThickStripMesh(), b, nullptr)
                     : QueryTreeStripMesh(e.StripMesh(), b, nullptr);
      }
      // The mesh stays in its frame: b is walked placed in it.
      b->RefitBounds();
      if (b->empty != 0) return 0;
      KtTransform into_mesh;
      if (b->transform != nullptr) {
        RelativePlacement(&into_mesh, *b->transform, *p);
      } else {
        InvertPlacement(&into_mesh, *p);
      }
      return thick ? QueryCellThickStripMeshPlaced(*e.ThickStripMesh(), into_mesh, b, nullptr)
                   : QueryCellStripMeshPlaced(*e.StripMesh(), into_mesh, b, nullptr);
    }
    default:
      return 0;
  }
}

// Whether a child's bounds, placed into the common frame by p, meet b.
int32_t BoundsMeetTree(const KtAabb& bounds, const KtTransform* p, KtCollisionTreeNode* b) {
  if (p == nullptr) return QueryTreeAabb(&bounds, b, nullptr);
  KtObb placed;
  TransformAabbToObb(&placed, *p, bounds);
  return QueryTreeObb(&placed, b, nullptr);
}

}  // namespace

int32_t QueryCellTree(KtCollisionTreeNode* a, KtCollisionTreeNode* b, KtTreePairCallback* callback) {
  return WalkTree(a, nullptr, b, callback);
}
int32_t QueryCellTreePlaced(KtCollisionTreeNode* a, const KtTransform& placement, KtCollisionTreeNode* b,
                            KtTreePairCallback* callback) {
  return WalkTree(a, &placement, b, callback);
}

int32_t QueryTreeTree(KtCollisionTreeNode* a, KtCollisionTreeNode* b, KtTreePairCallback* callback) {
  return QueryTrees(a, nullptr, b, callback);
}
int32_t QueryTreeTreePlaced(KtCollisionTreeNode* a, const KtTransform& placement, KtCollisionTreeNode* b,
                            KtTreePairCallback* callback) {
  return QueryTrees(a, &placement, b, callback);
}

KtCollisionTreeNode* LocateTreeTree(KtCollisionTreeNode* a, KtCollisionTreeNode* b) {
  if (a == nullptr || b == nullptr) return nullptr;
  a->RefitBounds();
  b->RefitBounds();
  if (a->empty != 0 || b->empty != 0) return nullptr;
  // p places the current cell's contents into the common frame.
  KtTransform storage;
  const KtTransform* p = nullptr;
  if (a->transform != nullptr) {
    storage = *a->transform;
    p = &storage;
  }
  if (!BoundsMeetTree(a->bounds, p, b)) return nullptr;
  KtCollisionTreeNode* cell = a;
  for (;;) {
    KtCollisionTreeNode* candidate = nullptr;
    KtTransform candidate_placement;
    bool candidate_placed = false;
    for (int32_t i = 0; i < cell->count; ++i) {
      const KtCollisionTreeEntry& e = cell->entries[i];
      if (e.kind == kKtCollisionEntryCell) {
        if (!WalkedChild(e)) continue;
        KtCollisionTreeNode* child = e.Cell();
        KtTransform child_placement;
        const KtTransform* q = p;
        if (child->transform != nullptr) {
          child_placement = PlacementInFrame(*child->transform, p);
          q = &child_placement;
        }
        if (!BoundsMeetTree(child->bounds, q, b)) continue;
        if (candidate != nullptr) return cell;
        candidate = child;
        candidate_placed = q != nullptr;
        if (candidate_placed) candidate_placement = *q;
      } else if (e.kind >= kKtCollisionEntrySphere && e.kind <= kKtCollisionEntryThickStripMesh) {
        if (EntryMeetsTree(e, p, b)) return cell;
      }
    }
    if (candidate == nullptr) return nullptr;
    cell = candidate;
    if (candidate_placed) {
      storage = candidate_placement;
      p = &storage;
    }
  }
}

int32_t QueryTreeSelf(KtCollisionTreeNode* cell) {
  if (cell == nullptr) return 0;
  cell->RefitBounds();
  if (cell->empty != 0) return 0;
  for (int32_t i = 0; i < cell->count; ++i) {
    const KtCollisionTreeEntry& first = cell->entries[i];
    const bool first_child = first.kind == kKtCollisionEntryCell;
    if (first_child && !WalkedChild(first)) continue;
    if (!first_child && (first.kind < kKtCollisionEntrySphere || first.kind > kKtCollisionEntryThickStripMesh)) {
      continue;
    }
    for (int32_t j = i + 1; j < cell->count; ++j) {
      const KtCollisionTreeEntry& second = cell->entries[j];
      const bool second_child = second.kind == kKtCollisionEntryCell;
      if (!first_child && !second_child) continue;
      if (second_child && !WalkedChild(second)) continue;
      int32_t meets = 0;
      if (first_child && second_child) {
        meets = QueryTreeTree(first.Cell(), second.Cell(), nullptr);
      } else if (first_child) {
        meets = EntryMeetsTree(second, nullptr, first.Cell());
      } else {
        meets = EntryMeetsTree(first, nullptr, second.Cell());
      }
      if (meets != 0) return 1;
    }
  }
  return 0;
}
