#pragma once
// A strip mesh (or thick strip mesh) as the query of a collision tree. The
// mesh is never moved: where a cell has a placement, each entry's shape is
// placed into the mesh's frame and tested there, by the strip-mesh test of
// the entry's shape with the query mesh in the mesh position (so the roles
// are the shape queries' turned round). Mesh entries go through the
// mesh-pair tests.
//
// What the callback hears (KtMeshQueryCallback): the query mesh's strips
// (for a thick query its strips, the same lists), the position in its index
// list of the element that overlaps, the placement of the reported cell's
// contents in the mesh's frame (null below no transform), the cell and entry,
// and for a mesh entry the position of its own element (else 0). Reports come
// in cell order, child cells depth first at their link; a nonzero answer
// stops the query.
#include <cstdint>

#include "collision/tests/shape_records.h"
#include "collision/world/collision_tree_node.h"
#include "collision/world/strip_mesh_queries.h"

// The entry functions refit the start cell (a query writes the tree), answer
// 0 for an empty one and start placed by its transform when it has one. 1
// when stopped: an overlap with no callback, or a callback answering nonzero.
// A thick mesh's triangles reach its radius beyond its head bounds, and the
// cell tests grow the bounds by it.
int32_t QueryTreeStripMesh(const KtStripMesh* mesh, KtCollisionTreeNode* cell, KtMeshQueryCallback* callback);
int32_t QueryTreeThickStripMesh(const KtThickStripMesh* mesh, KtCollisionTreeNode* cell, KtMeshQueryCallback* callback);

// The walkers: the cell's contents in the mesh's frame, or placed into it by
// the placement.
int32_t QueryCellStripMesh(const KtStripMesh& mesh, KtCollisionTreeNode* cell, KtMeshQueryCallback* callback);
int32_t QueryCellStripMeshPlaced(const KtStripMesh& mesh, const KtTransform& placement, KtCollisionTreeNode* cell,
                                 KtMeshQueryCallback* callback);
int32_t QueryCellThickStripMesh(const KtThickStripMesh& mesh, KtCollisionTreeNode* cell, KtMeshQueryCallback* callback);
int32_t QueryCellThickStripMeshPlaced(const KtThickStripMesh& mesh, const KtTransform& placement,
                                      KtCollisionTreeNode* cell, KtMeshQueryCallback* callback);

// Where the mesh first touches anything below the cell: going down, the
// first cell in which the mesh overlaps an entry of its own or meets two of
// its children (a child's bounds placed forward into the mesh's frame as an
// oriented box, tested against the mesh's triangles); null when nothing
// overlaps.
KtCollisionTreeNode* LocateTreeStripMesh(KtCollisionTreeNode* cell, const KtStripMesh* mesh);
KtCollisionTreeNode* LocateTreeThickStripMesh(KtCollisionTreeNode* cell, const KtThickStripMesh* mesh);

// Placements of rigid frames (rows w 0, translation w 1; row vectors).
// out = first x second: first applied, then second. out may alias neither.
void ComposePlacements(KtTransform* out, const KtTransform& first, const KtTransform& second);
// A placement seen from a frame: `placement` x `frame`, or `placement` itself
// without a frame (null).
KtTransform PlacementInFrame(const KtTransform& placement, const KtTransform* frame);
// The inverse of a rigid placement (the rows transposed, the translation
// turned back by them).
void InvertPlacement(KtTransform* out, const KtTransform& placement);
// placement x inverse(frame): what places into a parent frame seen from the
// frame of a transform placed in that parent.
void RelativePlacement(KtTransform* out, const KtTransform& placement, const KtTransform& frame);
