#pragma once
// The nearest ray hit of a collision tree: which entry below a cell a ray
// meets first, at what distance, in which cell, and for a strip mesh which
// triangle.
//
// Distances are the ray casts' parameters. Sphere and capsule casts measure
// lengths, the box and triangle casts units of the direction, so a caller
// passes a unit direction (then every kind measures lengths alike); the
// cells' placements are rigid, so distances found in a child's frame compare
// with those of its parent.
#include <cstdint>

#include "collision/tests/shape_records.h"
#include "collision/world/collision_tree_node.h"

// The best hit of a walk: distance 3.4028235e38 and no cell while none.
struct KtRayCastHit {
  float distance;
  KtCollisionTreeNode* cell;
  int32_t entry_index;
  int32_t sub_index;  // the hit triangle's position in a strip mesh's index list, else 0
};

// Refits the start cell (a query writes the tree); 0 for an empty one or a
// ray that meets nothing, with nothing written. On a hit 1, the distance
// written and each other output that is not null. Ties keep the entry met
// first in walk order (cell order, children depth first where they are linked).
int32_t RayCastTree(const KtRay& ray, KtCollisionTreeNode* cell, float* distance, KtCollisionTreeNode** hit_cell,
                    int32_t* entry_index, int32_t* sub_index);
// The walker: the ray in the cell's frame; skips a cell whose bounds lie no
// nearer than the best so far, else casts at every entry and walks every
// active, non-empty child (in its frame).
void RayCastCell(const KtRay& ray, KtCollisionTreeNode* cell, KtRayCastHit* best);
