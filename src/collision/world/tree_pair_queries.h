#pragma once
// One collision tree against another (or two sub-trees, placed or not), and
// the entries of one cell against each other. Every entry of tree B becomes
// a query of tree A (the shape queries, strip meshes through the strip-mesh
// queries), so B is visited once and A is pruned by its bounds for each.
#include <cstdint>

#include "collision/tests/shape_records.h"
#include "collision/world/collision_tree_node.h"

// One call per overlapping pair: the entry of A (its cell, index and for a
// strip mesh the overlapping element's position, else 0), the placement of
// B's reported cell's contents in the frame of A's start cell's contents
// (null when neither tree is placed), and the entry of B likewise. A nonzero
// answer stops the query.
class KtTreePairCallback {
 public:
  virtual ~KtTreePairCallback() = default;
  virtual int32_t OnPair(KtCollisionTreeNode* cell_a, int32_t entry_a, int32_t sub_a, const KtTransform* placement,
                         KtCollisionTreeNode* cell_b, int32_t entry_b, int32_t sub_b) {
    (void)cell_a, (void)entry_a, (void)sub_a, (void)placement, (void)cell_b, (void)entry_b, (void)sub_b;
    return 0;
  }
};

// The entry functions refit both start cells and answer 0 when either is
// empty; the two start cells stand in one frame, each placed in it by its
// own transform when it has one (QueryTreeTreePlaced: B's frame placed in
// A's by the placement). 1 when stopped: an overlap with no callback, or a
// callback answering nonzero. Pairs come in B's entry order, each B entry's
// pairs in A's walk order.
int32_t QueryTreeTree(KtCollisionTreeNode* a, KtCollisionTreeNode* b, KtTreePairCallback* callback);
int32_t QueryTreeTreePlaced(KtCollisionTreeNode* a, const KtTransform& placement, KtCollisionTreeNode* b,
                            KtTreePairCallback* callback);

// The walkers: B's contents in A's frame, or placed into it by the placement.
int32_t QueryCellTree(KtCollisionTreeNode* a, KtCollisionTreeNode* b, KtTreePairCallback* callback);
int32_t QueryCellTreePlaced(KtCollisionTreeNode* a, const KtTransform& placement, KtCollisionTreeNode* b,
                            KtTreePairCallback* callback);

// The first cell of A, going down, in which an entry of A's own overlaps
// anything of B or two of its children meet B (a child's bounds placed
// forward into the common frame); null when none.
KtCollisionTreeNode* LocateTreeTree(KtCollisionTreeNode* a, KtCollisionTreeNode* b);

// Whether two different entries of the cell overlap, one of them at least a
// child sub-tree (a shape or mesh against everything below a child, two
// children as trees); two plain shapes are never examined. 1 at the first
// overlapping pair, else 0 (0 for an empty cell).
int32_t QueryTreeSelf(KtCollisionTreeNode* cell);
