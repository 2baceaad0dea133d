#pragma once
// The walk behind the tree's shape queries and locations (tree_query.cpp,
// cylinder_disc_queries.cpp): one template over a walk record that says what
// the query shapes differ in. Internal to this folder.
//
// A walk W brings:
//   Record      the query as the walk carries it;
//   Child       the walk that goes on below a transformed child (W itself
//               unless the frame change turns the query into another shape);
//   Bounds      the test of a cell's bounds when querying;
//   Box         the test of a cell's bounds when locating (the exact box test
//               of the shape where Bounds is a looser one);
//   Shape       the pair tests of entry kinds 1 to 5;
//   Mesh        the tests of kinds 6 and 7, reporting through the callback;
//   ToLocal     the move into a transformed child's frame (a Child::Record);
//   Reported    the query as the callback sees it (a walk whose queries take
//               no callback leaves it out).
#include <concepts>
#include <cstdint>

#include "collision/world/collision_tree_node.h"
#include "collision/world/tree_query.h"

namespace collision_tree_walk {

template <class W>
concept ReportingWalk = requires(const typename W::Record& q, KtObb* storage) {
  { W::Reported(q, storage) } -> std::same_as<KtTreeQueryShape>;
};

// Reports an overlapping shape entry: with no callback the query stops.
inline int32_t Report(KtTreeQueryCallback* callback, const KtTreeQueryShape& query, KtCollisionTreeNode* cell,
                      int32_t i) {
  return callback == nullptr ? 1 : (callback->OnEntry(query, cell, i, 0) != 0 ? 1 : 0);
}

inline bool WalkedChild(const KtCollisionTreeEntry& entry) {
  if (entry.kind != kKtCollisionEntryCell) return false;
  const KtCollisionTreeNode* child = entry.Cell();
  return child->active != 0 && child->empty == 0;
}

template <class W>
int32_t QueryCell(const typename W::Record& q, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  if (!W::Bounds(cell->bounds, q)) return 0;
  KtObb storage;
  KtTreeQueryShape reported{};
  if constexpr (ReportingWalk<W>) reported = W::Reported(q, &storage);
  // The count is read again at each step: a callback may remove its entry.
  for (int32_t i = 0; i < cell->count; ++i) {
    const KtCollisionTreeEntry& entry = cell->entries[i];
    if (entry.kind == kKtCollisionEntryCell) {
      if (!WalkedChild(entry)) continue;
      KtCollisionTreeNode* child = entry.Cell();
      if (child->transform != nullptr) {
        typename W::Child::Record local;
        W::ToLocal(&local, *child->transform, q);
        if (QueryCell<typename W::Child>(local, child, callback)) return 1;
      } else if (QueryCell<W>(q, child, callback)) {
        return 1;
      }
    } else if (entry.kind >= kKtCollisionEntrySphere && entry.kind <= kKtCollisionEntryOrientedBox) {
      if (W::Shape(entry, q) && Report(callback, reported, cell, i)) return 1;
    } else if (entry.kind == kKtCollisionEntryStripMesh || entry.kind == kKtCollisionEntryThickStripMesh) {
      if (W::Mesh(entry, q, callback, cell, i)) return 1;
    }
  }
  return 0;
}

// The entry functions' common start: refit, an empty cell answers 0, a
// transformed start cell takes the query in its frame.
template <class W, class Start>
int32_t QueryTree(const Start& q, KtCollisionTreeNode* cell, KtTreeQueryCallback* callback) {
  cell->RefitBounds();
  if (cell->empty != 0) return 0;
  if (cell->transform != nullptr) {
    typename W::Child::Record local;
    W::ToLocal(&local, *cell->transform, q);
    return QueryCell<typename W::Child>(local, cell, callback);
  }
  return QueryCell<W>(q, cell, callback);
}

template <class W>
KtCollisionTreeNode* LocateCell(KtCollisionTreeNode* cell, const typename W::Record& q) {
  KtCollisionTreeNode* candidate = nullptr;
  for (int32_t i = 0; i < cell->count; ++i) {
    const KtCollisionTreeEntry& entry = cell->entries[i];
    if (entry.kind == kKtCollisionEntryCell) {
      if (!WalkedChild(entry)) continue;
      KtCollisionTreeNode* child = entry.Cell();
      int32_t meets;
      if (child->transform != nullptr) {
        typename W::Child::Record local;
        W::ToLocal(&local, *child->transform, q);
        meets = W::Child::Box(child->bounds, local);
      } else {
        meets = W::Box(child->bounds, q);
      }
      if (!meets) continue;
      if (candidate != nullptr) return cell;
      candidate = child;
    } else if (entry.kind >= kKtCollisionEntrySphere && entry.kind <= kKtCollisionEntryOrientedBox) {
      if (W::Shape(entry, q)) return cell;
    } else if (entry.kind == kKtCollisionEntryStripMesh || entry.kind == kKtCollisionEntryThickStripMesh) {
      if (W::Mesh(entry, q, nullptr, nullptr, 0)) return cell;
    }
  }
  if (candidate == nullptr) return nullptr;
  if (candidate->transform != nullptr) {
    typename W::Child::Record local;
    W::ToLocal(&local, *candidate->transform, q);
    return LocateCell<typename W::Child>(candidate, local);
  }
  return LocateCell<W>(candidate, q);
}

template <class W>
KtCollisionTreeNode* LocateStart(KtCollisionTreeNode* cell, const typename W::Record& q) {
  if (!W::Box(cell->bounds, q)) return nullptr;
  return LocateCell<W>(cell, q);
}

template <class W, class Start>
KtCollisionTreeNode* LocateTree(KtCollisionTreeNode* cell, const Start& q) {
  cell->RefitBounds();
  if (cell->empty != 0) return nullptr;
  if (cell->transform != nullptr) {
    typename W::Child::Record local;
    W::ToLocal(&local, *cell->transform, q);
    return LocateStart<typename W::Child>(cell, local);
  }
  return LocateStart<W>(cell, q);
}

}  // namespace collision_tree_walk
