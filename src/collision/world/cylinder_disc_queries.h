#pragma once
// The tree's cylinder and disc queries: whether anything below a cell
// overlaps a flat-ended cylinder or a disc, and where the shape first
// touches anything. They follow the rules of the other shape queries
// (tree_query.h: refit the start cell, an empty one answers 0, the shape
// moved into each transformed cell's frame, cells pruned by their bounds,
// entries in cell order, children depth first at their link, inactive or
// empty children and kinds above 7 passed over) but take no callback: the
// first overlapping entry or strip triangle answers 1.
#include <cstdint>

#include "collision/tests/shape_records.h"
#include "collision/world/collision_tree_node.h"

int32_t QueryTreeCylinder(const KtCylinder* cylinder, KtCollisionTreeNode* cell);
int32_t QueryTreeDisc(const KtDisc* disc, KtCollisionTreeNode* cell);
// The walkers take the shape already in the cell's frame.
int32_t QueryCellCylinder(const KtCylinder& cylinder, KtCollisionTreeNode* cell);
int32_t QueryCellDisc(const KtDisc& disc, KtCollisionTreeNode* cell);

// The first cell going down in which the shape overlaps one of the cell's
// own entries or meets the bounds of two or more children; null when
// nothing overlaps.
KtCollisionTreeNode* LocateTreeCylinder(KtCollisionTreeNode* cell, const KtCylinder* cylinder);
KtCollisionTreeNode* LocateTreeDisc(KtCollisionTreeNode* cell, const KtDisc* disc);

// Strip-mesh entries triangle by triangle, after the mesh's bounds (a thick
// mesh's grown by its radius, which its triangles reach beyond its points);
// a degenerate triangle with a zero normal is tested all the same.
int32_t CylinderStripMeshOverlap(const KtCylinder& cylinder, const KtStripMesh& mesh);
int32_t CylinderThickStripMeshOverlap(const KtCylinder& cylinder, const KtThickStripMesh& mesh);
int32_t DiscStripMeshOverlap(const KtDisc& disc, const KtStripMesh& mesh);
int32_t DiscThickStripMeshOverlap(const KtDisc& disc, const KtThickStripMesh& mesh);
