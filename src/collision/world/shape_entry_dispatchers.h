#pragma once
// A physics object's shape against one tree entry: the entry's shape is
// fetched (for a strip mesh, the element at the sub-index as the simplest
// shape it still is: triangle, segment or point, rounded by a thick mesh's
// radius), placed in world space when its cell lies under transforms, and
// met with the pair test that fits the two shapes. The object's shape is
// already in world space.
//
// The overlap dispatchers answer 1 when the pair test reports an overlap,
// else 0 (also for a child-cell entry, an unknown kind, an entry index past
// the cell's count or a sub-index that names no element of the mesh).
//
// The closest-points dispatchers write A, the point on the object's shape,
// and B, the point on the entry, from the pair test asked for nearest
// features only (an overlapping pair gives a pair of surface features), and
// answer 1. They write nothing and answer 0 where the overlap dispatchers
// answer 0 for want of an entry, and for a capsule or sphere whose axis or
// centre lies within 1/64 of the entry (squared distance below 2^-12): the
// core then gives no direction to the surface, and no contact or hit is
// made of it.
#include <cstdint>

#include "collision/tests/shape_records.h"
#include "collision/world/collision_tree_node.h"

int32_t OverlapObbEntry(const KtObb& box, const KtCollisionTreeNode* cell, int32_t entry, int32_t sub);
int32_t OverlapAabbEntry(const KtAabb& box, const KtCollisionTreeNode* cell, int32_t entry, int32_t sub);
int32_t OverlapCapsuleEntry(const KtCapsule& capsule, const KtCollisionTreeNode* cell, int32_t entry, int32_t sub);
int32_t OverlapSphereEntry(const KtSphere& sphere, const KtCollisionTreeNode* cell, int32_t entry, int32_t sub);
int32_t OverlapThickTriangleEntry(const KtThickTriangle& triangle, const KtCollisionTreeNode* cell, int32_t entry,
                                  int32_t sub);

int32_t ClosestPointsObbEntry(const KtObb& box, const KtCollisionTreeNode* cell, int32_t entry, int32_t sub,
                              KtVector* a, KtVector* b);
int32_t ClosestPointsAabbEntry(const KtAabb& box, const KtCollisionTreeNode* cell, int32_t entry, int32_t sub,
                               KtVector* a, KtVector* b);
int32_t ClosestPointsTriangleEntry(const KtTriangle& triangle, const KtCollisionTreeNode* cell, int32_t entry,
                                   int32_t sub, KtVector* a, KtVector* b);
// The capsule's point from its axis point by the radius.
int32_t ClosestPointsCapsuleEntry(const KtCapsule& capsule, const KtCollisionTreeNode* cell, int32_t entry, int32_t sub,
                                  KtVector* a, KtVector* b);
// B the entry's point nearest the centre, A the sphere's towards it.
int32_t ClosestPointsSphereEntry(const KtSphere& sphere, const KtCollisionTreeNode* cell, int32_t entry, int32_t sub,
                                 KtVector* a, KtVector* b);
