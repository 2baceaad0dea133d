#pragma once
// Capsules, spheres, segments and rays against the triangles of a strip mesh,
// and the nearest ray hit: the narrow phase the tree queries run on strip-mesh
// entries (a thick mesh's triangles through their thin core, the query grown
// by the mesh's radius).
//
// The strips are those of strip_mesh_queries.h; a triangle is named by its
// corner 0's position in the index list. A marker where a strip's first point
// belongs starts the next strip after it (no point is ever read for one).
//
// Every test answers 1 when it found a touch and has no callback, or when a
// report answered nonzero (it stops at once), and 0 when the walk ended,
// reported or not. The reporting forms report each touching triangle once,
// in the order the walk proves it; the capsule and sphere walks test each
// point and edge of a strip once, so a point inside the shape reports the
// three triangles that share it (the current one at once, the next two when
// the walk reaches them), and a strip of one or two indices can report its
// first position although no triangle starts there. The only tolerance is
// 2^-16 (and its square). Nothing here allocates; the callback runs inside.
// The report form and the forwarder: narrow_phase_reports.h.
#include <cstdint>

#include "collision/tests/shape_records.h"
#include "collision/world/collision_tree_node.h"
#include "collision/world/narrow_phase/narrow_phase_reports.h"
#include "collision/world/tree_query.h"

// A capsule's segment within its radius of a triangle (strict): its points
// inside the capsule, its edges (2^-16 long at least) near an end or the
// segment, the segment crossing the face or an end above it. No bounds test.
// The two forms differ only where a triple product of the face test is
// exactly 0 (a segment through an edge or a point of the triangle).
int32_t CapsuleStripMeshOverlap(const KtCapsule& capsule, const KtStripMesh& mesh);
int32_t CapsuleStripMeshReport(const KtCapsuleQuery& query, const KtStripMesh& mesh, ShapeReportFn* callback,
                               KtCollisionTreeNode* cell, int32_t entry_index);

// A sphere's centre nearer than its radius to a triangle (strict): its
// points, its edges, and each new triangle's face or closing edge where the
// centre lies over them. The Vs forms test the mesh's bounds first (the
// centre's squared distance to them must lie below r^2) and report with a
// callback, answer the overlap form without; the thick form tests and
// reports a copy whose radius carries the mesh's too.
int32_t SphereStripMeshOverlap(const KtSphere& sphere, const KtStripMesh& mesh);
int32_t SphereStripMeshReport(const KtSphereQuery& query, const KtStripMesh& mesh, ShapeReportFn* callback,
                              KtCollisionTreeNode* cell, int32_t entry_index);
int32_t SphereVsStripMesh(const KtSphereQuery& query, const KtStripMesh& mesh, ShapeReportFn* callback,
                          KtCollisionTreeNode* cell, int32_t entry_index);
int32_t SphereVsThickStripMesh(const KtSphereQuery& query, const KtThickStripMesh& mesh,
                               ShapeReportFn* callback, KtCollisionTreeNode* cell, int32_t entry_index);

// The triangles a segment crosses: the plane met at a parameter in [0, 1)
// heading along the triangle's normal, (0, 1] heading against it, inside the
// triangle or on its boundary; a segment within 2^-16 of parallel meets
// nothing. No bounds test (the segment query has made it).
int32_t SegmentStripMeshOverlap(const KtSegment& segment, const KtStripMesh& mesh);
int32_t SegmentStripMeshReport(const KtSegmentQuery& query, const KtStripMesh& mesh, ShapeReportFn* callback,
                               KtCollisionTreeNode* cell, int32_t entry_index);

// A ray as its probe segment, from its origin 2^17 directions along (the
// direction is not normalised). The thin form tests the probe against the
// mesh's bounds, then each triangle: crossed strictly after the origin, or,
// when the probe runs parallel to the plane, met in the plane. The thick
// form is the probe grown into a capsule of the mesh's radius (bounds, then
// the capsule walk) and reports the ray, not the capsule.
int32_t RayVsStripMesh(const KtRay& ray, const KtStripMesh& mesh, ShapeReportFn* callback,
                       KtCollisionTreeNode* cell, int32_t entry_index);
int32_t RayVsThickStripMesh(const KtRay& ray, const KtThickStripMesh& mesh, ShapeReportFn* callback,
                            KtCollisionTreeNode* cell, int32_t entry_index);

// The nearest hit along a ray (parameters in direction lengths; pass unit
// directions for the thick form, whose spheres and cylinders are lengths):
// 1 with the smallest parameter and its triangle's position (the position
// may be null), 0 with nothing written. A later triangle replaces the best
// only when strictly nearer. The thin form takes a triangle crossed strictly
// after the origin, either face, or met in its plane by a ray parallel to it;
// the thick form enters the mesh swept by a sphere of its radius (point
// spheres, edge cylinders, face slabs) and answers 0 from inside, at once
// with the slab's triangle when the origin lies inside a face slab.
int32_t RayHitStripMesh(const KtRay& ray, const KtStripMesh& mesh, float* distance, int32_t* position);
int32_t RayHitThickStripMesh(const KtRay& ray, const KtThickStripMesh& mesh, float* distance, int32_t* position);
