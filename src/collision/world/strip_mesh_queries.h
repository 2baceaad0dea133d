#pragma once
// Query shapes against the strip-mesh entries of a collision tree, triangle
// by triangle, and the helpers that turn one strip element into a triangle,
// an edge or a point.
//
// The strip walk: each strip of the index list starts with two point indices
// and every further index completes the triangle of the last two corners and
// itself (positions count indices from 0; StripRestartIndex ends a strip).
// A triangle is reported by its corner 0's position in the index list. The
// winding is not alternated: each triangle's normal follows its own corners.
// A marker where a strip's first point belongs starts the next strip after
// it, so no walk ever reads a point for a marker; the lists never name a
// point past their points (their builders refuse such lists).
//
// The queries: each first tests the query against the mesh's head bounds
// (stale bounds reject without reading the list), then walks the triangles.
// With no callback they answer 1 at the first touching triangle; with one
// they report every touching triangle in walk order as (query, cell, entry,
// triangle position) and answer 1 as soon as a report answers nonzero. The
// reported query is the caller's record unless a function says otherwise.
// Nothing here allocates or writes the tree.
#include <cstdint>

#include "collision/tests/shape_records.h"
#include "collision/world/collision_tree_node.h"
#include "collision/world/tree_query.h"

// A thick mesh's strips as a plain strip mesh (the lists are shared).
inline KtStripMesh StripMeshOf(const KtThickStripMesh& mesh) {
  return KtStripMesh{mesh.bounds, mesh.index_count, mesh.indices, mesh.points};
}

// The strip walk: visit(corner0, corner1, corner2, corner 0's position) for
// each triangle in order (the corners are the mesh's points); a nonzero
// answer ends the walk with 1, else 0 at the list's end. A marker where a
// strip's first or second point belongs starts the next strip after it.
template <class Visit>
int32_t WalkStripTriangles(const KtStripMesh& mesh, Visit&& visit) {
  const int32_t n = mesh.index_count;
  const uint16_t* indices = mesh.indices;
  const KtVector* points = mesh.points;
  if (n <= 0 || indices == nullptr || points == nullptr) return 0;
  int32_t i = 0;
  while (i < n) {
    if (indices[i] == StripRestartIndex) {
      ++i;
      continue;
    }
    if (i + 1 >= n) return 0;
    if (indices[i + 1] == StripRestartIndex) {
      i += 2;
      continue;
    }
    const KtVector* a = &points[indices[i]];
    const KtVector* b = &points[indices[i + 1]];
    int32_t p = i + 2;
    for (; p < n && indices[p] != StripRestartIndex; ++p) {
      const KtVector* c = &points[indices[p]];
      if (visit(*a, *b, *c, p - 2)) return 1;
      a = b;
      b = c;
    }
    i = p + 1;
  }
  return 0;
}

// The entry tests of the capsule and segment walks (strip_mesh_narrow_phase.h
// after the mesh's bounds). The thick capsule form reports a copy of the
// query whose radius carries the mesh's too; the thick segment form tests the
// segment as a capsule of the mesh's radius and reports the segment query.
int32_t CapsuleStripMeshQuery(const KtCapsuleQuery& query, const KtStripMesh& mesh, KtTreeQueryCallback* callback,
                              KtCollisionTreeNode* cell, int32_t entry_index);
int32_t CapsuleThickStripMeshQuery(const KtCapsuleQuery& query, const KtThickStripMesh& mesh,
                                   KtTreeQueryCallback* callback, KtCollisionTreeNode* cell, int32_t entry_index);
int32_t SegmentStripMeshQuery(const KtSegmentQuery& query, const KtStripMesh& mesh, KtTreeQueryCallback* callback,
                              KtCollisionTreeNode* cell, int32_t entry_index);
int32_t SegmentThickStripMeshQuery(const KtSegmentQuery& query, const KtThickStripMesh& mesh,
                                   KtTreeQueryCallback* callback, KtCollisionTreeNode* cell, int32_t entry_index);

// Planes, boxes, triangles and thick triangles, each element through the
// primitive test of its pair (a thick mesh's elements as thick triangles of
// its radius); rays and spheres are in strip_mesh_narrow_phase.h. The thick
// thick-triangle form reports a copy with the radii added, the thick
// triangle form reports the caller's triangle.
int32_t PlaneStripMeshQuery(const KtPlane& plane, const KtStripMesh& mesh, KtTreeQueryCallback* callback,
                            KtCollisionTreeNode* cell, int32_t entry_index);
int32_t PlaneThickStripMeshQuery(const KtPlane& plane, const KtThickStripMesh& mesh, KtTreeQueryCallback* callback,
                                 KtCollisionTreeNode* cell, int32_t entry_index);
int32_t AabbStripMeshQuery(const KtAabb& box, const KtStripMesh& mesh, KtTreeQueryCallback* callback,
                           KtCollisionTreeNode* cell, int32_t entry_index);
int32_t AabbThickStripMeshQuery(const KtAabb& box, const KtThickStripMesh& mesh, KtTreeQueryCallback* callback,
                                KtCollisionTreeNode* cell, int32_t entry_index);
int32_t TriangleStripMeshQuery(const KtTriangle& triangle, const KtStripMesh& mesh, KtTreeQueryCallback* callback,
                               KtCollisionTreeNode* cell, int32_t entry_index);
int32_t TriangleThickStripMeshQuery(const KtTriangle& triangle, const KtThickStripMesh& mesh,
                                    KtTreeQueryCallback* callback, KtCollisionTreeNode* cell, int32_t entry_index);
int32_t ThickTriangleStripMeshQuery(const KtThickTriangle& triangle, const KtStripMesh& mesh,
                                    KtTreeQueryCallback* callback, KtCollisionTreeNode* cell, int32_t entry_index);
int32_t ThickTriangleThickStripMeshQuery(const KtThickTriangle& triangle, const KtThickStripMesh& mesh,
                                         KtTreeQueryCallback* callback, KtCollisionTreeNode* cell, int32_t entry_index);

// Oriented boxes: a strip corner inside the box (the first two corners of a
// strip report the strip's first position, even for a strip of two), or a
// triangle no separating axis keeps from the box; the face axis needs a
// penetration above 2^-16. Each touching triangle is reported once. The thick
// form grows the box by the mesh's radius on every test.
int32_t ObbStripMeshQuery(const KtObb& box, const KtStripMesh& mesh, KtTreeQueryCallback* callback,
                          KtCollisionTreeNode* cell, int32_t entry_index);
int32_t ObbThickStripMeshQuery(const KtObb& box, const KtThickStripMesh& mesh, KtTreeQueryCallback* callback,
                               KtCollisionTreeNode* cell, int32_t entry_index);

// Mesh against mesh. What a pair test reports: the mesh it is asked about
// (the strips of the query mesh), the position of its overlapping element,
// the placement of the entry's mesh in that mesh's frame (null: none), the
// entry, and the position of the element of the other mesh. A nonzero answer
// stops the test.
class KtMeshQueryCallback {
 public:
  virtual ~KtMeshQueryCallback() = default;
  virtual int32_t OnElement(const KtStripMesh& mesh, int32_t element, const KtTransform* placement,
                            KtCollisionTreeNode* cell, int32_t entry_index, int32_t other_element) {
    (void)mesh, (void)element, (void)placement, (void)cell, (void)entry_index, (void)other_element;
    return 0;
  }
};

// Every overlapping pair of triangles (in the order of the query mesh's
// triangles, then the entry mesh's), after the two meshes' head bounds.
// With no callback 1 at the first pair. StripMeshStripMeshQuery reports the
// query mesh's element first; the placed forms place the entry mesh (the
// third argument) into the query mesh's frame and report the placement;
// the strip/thick forms report the strip mesh's element first (the thick one
// as the other); the thick/thick forms test the first mesh's strips against
// the second grown by the first's radius and report in the order of the
// unplaced strip form (the second mesh's element first) or of the placed one.
int32_t StripMeshStripMeshQuery(const KtStripMesh& entry_mesh, const KtStripMesh& query_mesh,
                                KtMeshQueryCallback* callback, KtCollisionTreeNode* cell, int32_t entry_index);
int32_t StripMeshStripMeshQueryPlaced(const KtStripMesh& query_mesh, const KtTransform& placement,
                                      const KtStripMesh& entry_mesh, KtMeshQueryCallback* callback,
                                      KtCollisionTreeNode* cell, int32_t entry_index);
int32_t StripMeshThickStripMeshQuery(const KtStripMesh& mesh, const KtThickStripMesh& thick,
                                     KtMeshQueryCallback* callback, KtCollisionTreeNode* cell, int32_t entry_index);
int32_t StripMeshThickStripMeshQueryPlaced(const KtStripMesh& mesh, const KtTransform& placement,
                                           const KtThickStripMesh& thick, KtMeshQueryCallback* callback,
                                           KtCollisionTreeNode* cell, int32_t entry_index);
int32_t ThickStripMeshThickStripMeshQuery(const KtThickStripMesh& entry_mesh, const KtThickStripMesh& query_mesh,
                                          KtMeshQueryCallback* callback, KtCollisionTreeNode* cell,
                                          int32_t entry_index);
int32_t ThickStripMeshThickStripMeshQueryPlaced(const KtThickStripMesh& query_mesh, const KtTransform& placement,
                                                const KtThickStripMesh& entry_mesh, KtMeshQueryCallback* callback,
                                                KtCollisionTreeNode* cell, int32_t entry_index);

// Record builders of thick shapes. The inflated mesh shares the source's
// lists. MakeThickTriangle answers MakeTriangle's result.
void InflateThickStripMesh(KtThickStripMesh* out, const KtThickStripMesh& source, float x);
int32_t MakeThickTriangle(KtThickTriangle* out, const KtVector& corner0, const KtVector& corner1,
                          const KtVector& corner2, float radius);
void InflateThickTriangle(KtThickTriangle* out, const KtThickTriangle& source, float x);

// Strip elements: the element at index position s is the triangle of the
// indices s, s + 1, s + 2. A position outside the list, or on a marker,
// names no element: the tests answer 0 and the builders write nothing.
//   StripTriangleValid: the three indices exist, none is a marker, and the
//     corners span an area (|cross|^2 >= 2^-32).
//   StripEdgeValid: the element collapses onto exactly one edge (or, at a
//     strip's end, its two points are distinct).
//   StripEdgeSegment: that edge ({a, b} unless a and b coincide; at a
//     strip's end with no second point {a, a}).
int32_t StripTriangleValid(const KtStripMesh& mesh, int32_t s);
int32_t StripTriangleValid(const KtThickStripMesh& mesh, int32_t s);
int32_t StripEdgeValid(const KtStripMesh& mesh, int32_t s);
int32_t StripEdgeValid(const KtThickStripMesh& mesh, int32_t s);
int32_t StripEdgeSegment(KtSegment* out, const KtStripMesh& mesh, int32_t s);
int32_t StripEdgeSegment(KtSegment* out, const KtThickStripMesh& mesh, int32_t s);
int32_t StripEdgeCapsule(KtCapsule* out, const KtThickStripMesh& mesh, int32_t s);
int32_t StripPointSphere(KtSphere* out, const KtThickStripMesh& mesh, int32_t s);
// MakeTriangle of the three corners (0 for a degenerate one, or when the
// position names no three points: then nothing is written).
int32_t StripTriangle(KtTriangle* out, const KtStripMesh& mesh, int32_t s);
int32_t StripTriangle(KtTriangle* out, const KtThickStripMesh& mesh, int32_t s);
int32_t StripThickTriangle(KtThickTriangle* out, const KtThickStripMesh& mesh, int32_t s);
